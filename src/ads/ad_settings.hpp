#pragma once
// Ad settings from the settings file ("ads.*"). A value of the wrong type is logged and its
// default used, so a bad settings file never takes the game down.

#include "platform/ads/local_ad_network.hpp"
#include "platform/storage/settings.hpp"

#include <string>
#include <vector>

namespace velvetina {

struct AdSettings {
    bool enabled = true;
    std::string bannerUnit = "local-banner";
    std::string interstitialUnit = "local-interstitial";
    std::string rewardedUnit = "local-rewarded";
    std::string rewardedInterstitialUnit = "local-rewarded-interstitial";
    std::string appOpenUnit = "local-app-open";
    std::vector<std::string> testDevices{"SIMULATOR", "velvetina-test-tablet"};
    std::string keyword = "velvetina-local-ads";
    vel::ads::LocalAdNetworkOptions network;

    // Defaults for everything when `settings` is null.
    static AdSettings read(const vel::Settings* settings);
};

}  // namespace velvetina
