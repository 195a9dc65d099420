/*
 * Builds the two inputs of the ads code: the content of the house ad, with its lines taken from
 * the string table, and the ad settings, read key by key. Defaults live in AdSettings itself,
 * since reads pass the current member as the fallback, except for the seed.
 */
#include "ads/ad_settings.hpp"

#include "platform/locale/string_table.hpp"
#include "platform/system/log.hpp"

namespace velvetina {

vel::ads::HouseAd houseAd(const vel::StringTable& texts) {
    vel::ads::HouseAd ad;
    ad.bannerText = texts.text("ad.banner");
    ad.bannerPicture = "sprites/menu/star.svg";
    ad.title = "Velvetina";
    ad.picture = "sprites/doll/doll_card_0.svg";
    ad.line = texts.text("ad.interstitial");
    ad.welcomeBackLine = texts.text("ad.app_open");
    ad.rewardLine = texts.text("ad.reward");
    ad.adLabel = texts.text("ad.label");
    return ad;
}

AdSettings AdSettings::read(const vel::Settings* settings) {
    AdSettings s;
    // Without settings the defaults are returned untouched.
    if (!settings) return s;
    const vel::Settings& in = *settings;
    constexpr vel::SettingRange kNotNegative{0};
    constexpr vel::SettingRange kChance{0, 1};
    s.enabled = in.getBool("ads.enabled", s.enabled);
    s.bannerUnit = in.getString("ads.units.banner", s.bannerUnit);
    s.interstitialUnit = in.getString("ads.units.interstitial", s.interstitialUnit);
    s.rewardedUnit = in.getString("ads.units.rewarded", s.rewardedUnit);
    s.rewardedInterstitialUnit = in.getString("ads.units.rewardedInterstitial", s.rewardedInterstitialUnit);
    s.appOpenUnit = in.getString("ads.units.appOpen", s.appOpenUnit);
    s.testDevices = in.getStringList("ads.testDevices", s.testDevices);
    s.keyword = in.getString("ads.keyword", s.keyword);
    auto& n = s.network;
    // The fallback is narrowed to float on the way in, so a default of 0.1 is passed as about
    // 0.1000000015.
    auto number = [&](std::string_view key, double& value, vel::SettingRange range) {
        value = in.getFloat(key, static_cast<float>(value), range);
    };
    number("ads.latency", n.latency, kNotNegative);
    number("ads.fill", n.fill, kChance);
    number("ads.errorRate", n.errorRate, kChance);
    number("ads.rewardAmount", n.rewardAmount, kNotNegative);
    n.errorMessage = in.getString("ads.errorMessage", n.errorMessage);
    n.rewardType = in.getString("ads.rewardType", n.rewardType);
    // The fallback is 0, not the member's value. The lower bound matters because a negative number
    // would wrap in the cast: -1 would become 4294967295 with a 32-bit unsigned.
    n.seed = static_cast<unsigned>(in.getInt("ads.seed", 0, kNotNegative));
    return s;
}

}  // namespace velvetina
