#pragma once
// Ad settings from the settings file ("ads.*"). A value of the wrong type is logged and its
// default used, so a bad settings file never takes the game down.
//
//   ads.enabled (bool)                 false: no network, no controller, one "Ads are off." line
//   ads.units.banner / interstitial / rewarded / rewardedInterstitial / appOpen (string)
//   ads.testDevices (list of strings)  the request configuration's test devices
//   ads.keyword (string)               the one keyword of every request
//   ads.latency (seconds), ads.fill (0..1), ads.errorRate (0..1), ads.errorMessage (string),
//   ads.rewardAmount (number), ads.rewardType (string), ads.seed (int, 0: random)
//                                      the local network's behaviour

#include "platform/ads/local_ad_network.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/storage/settings.hpp"

#include <string>
#include <vector>

namespace velvetina {

// The game's own ad, which the local network shows, in the texts' language.
vel::ads::HouseAd houseAd(const vel::StringTable& texts);

struct AdSettings {
    bool enabled = true;
    std::string bannerUnit = "local-banner";
    std::string interstitialUnit = "local-interstitial";
    std::string rewardedUnit = "local-rewarded";
    std::string rewardedInterstitialUnit = "local-rewarded-interstitial";
    std::string appOpenUnit = "local-app-open";
    std::vector<std::string> testDevices{"SIMULATOR", "velvetina-test-tablet"};
    std::string keyword = "velvetina-local-ads";
    vel::ads::LocalAdNetworkOptions network;  // the house ad comes from the texts (houseAd)

    // Defaults for everything when `settings` is null.
    static AdSettings read(const vel::Settings* settings);
};

}  // namespace velvetina
