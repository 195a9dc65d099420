#pragma once
// Where the ad controller plugs into the level start: when set, every level start (a replay
// included) asks it for an interstitial.

#include <functional>

namespace velvetina {

inline std::function<void()> showInterstitialAtLevelStart;

}  // namespace velvetina
