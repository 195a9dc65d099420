#include "ads/ad_settings.hpp"

#include "platform/locale/string_table.hpp"
#include "platform/system/log.hpp"

namespace velvetina {

namespace {
template <typename T, typename Get>
void readInto(T& out, Get get) {
    try {
        out = get();
    } catch (const vel::SettingsError& e) {
        vel::log::warn("{}; using the default", e.what());
    }
}
}  // namespace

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
    if (!settings) return s;
    const vel::Settings& in = *settings;
    readInto(s.enabled, [&] { return in.getBool("ads.enabled", s.enabled); });
    readInto(s.bannerUnit, [&] { return in.getString("ads.units.banner", s.bannerUnit); });
    readInto(s.interstitialUnit, [&] { return in.getString("ads.units.interstitial", s.interstitialUnit); });
    readInto(s.rewardedUnit, [&] { return in.getString("ads.units.rewarded", s.rewardedUnit); });
    readInto(s.rewardedInterstitialUnit,
             [&] { return in.getString("ads.units.rewardedInterstitial", s.rewardedInterstitialUnit); });
    readInto(s.appOpenUnit, [&] { return in.getString("ads.units.appOpen", s.appOpenUnit); });
    readInto(s.testDevices, [&] { return in.getStringList("ads.testDevices", s.testDevices); });
    readInto(s.keyword, [&] { return in.getString("ads.keyword", s.keyword); });
    auto& n = s.network;
    readInto(n.latency, [&] { return static_cast<double>(in.getFloat("ads.latency", static_cast<float>(n.latency))); });
    readInto(n.fill, [&] { return static_cast<double>(in.getFloat("ads.fill", static_cast<float>(n.fill))); });
    readInto(n.errorRate,
             [&] { return static_cast<double>(in.getFloat("ads.errorRate", static_cast<float>(n.errorRate))); });
    readInto(n.errorMessage, [&] { return in.getString("ads.errorMessage", n.errorMessage); });
    readInto(n.rewardAmount, [&] {
        return static_cast<double>(in.getFloat("ads.rewardAmount", static_cast<float>(n.rewardAmount)));
    });
    readInto(n.rewardType, [&] { return in.getString("ads.rewardType", n.rewardType); });
    int seed = 0;
    readInto(seed, [&] { return in.getInt("ads.seed", 0); });
    n.seed = static_cast<unsigned>(seed);
    return s;
}

}  // namespace velvetina
