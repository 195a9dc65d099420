#pragma once
// What a spa scene holds under the spa stations' tools and layers, by name (looked up with
// `piece`).

#include "level/scene_pieces.hpp"

#include <string_view>

namespace velvetina::spa {

namespace pieces {

// Under `foam` and `foam2`: the layer of patches the tools touch (foam patches, mask patches).
inline constexpr std::string_view kPatches = velvetina::kPatches;
// Under `foam` where the scene has the sponge: the lather the sponge wash shows.
inline constexpr std::string_view kLather = "lather";
// Under each mask patch: the glossy wet look that comes with it.
inline constexpr std::string_view kGloss = "gloss";

// Under the tools: the sensor that touches (the tool's contact rows name it too) and what the
// tool shows while it works.
inline constexpr std::string_view kSoapSensor = "soapCollider";
inline constexpr std::string_view kShampooPour = "pour";  // a ParticleSystem
inline constexpr std::string_view kShampooSensor = "shampooCollider";
inline constexpr std::string_view kShampooBottle = "bottle";  // an Animator
inline constexpr std::string_view kShowerSensor = "showerCollider2";
inline constexpr std::string_view kShowerWater = "water";  // a ParticleSystem, for the mask-patch rinse
inline constexpr std::string_view kSpongeSensor = "spongeCollider";
inline constexpr std::string_view kPasteOnBrush = "pasteBlob";  // under `brushT`
inline constexpr std::string_view kTowelOpen = "towelOpen";  // a sprite
inline constexpr std::string_view kMaskBrushSensor = "brushMCollider";
inline constexpr std::string_view kMaskDrips = "maskDrips";  // a ParticleSystem
inline constexpr std::string_view kHotAir = "hotAir";  // a ParticleSystem, under `dryer`
inline constexpr std::string_view kOilDrip = "drip";  // a ParticleSystem
inline constexpr std::string_view kOilBottle = "bottle";  // an Animator
inline constexpr std::string_view kTweezersSensor = "twizerCollider";
inline constexpr std::string_view kPluckSparkle = "pluckSparkle";  // a ParticleSystem
inline constexpr std::string_view kUsedStrip = "usedStrip";  // under `blackHeads`

}  // namespace pieces

}  // namespace velvetina::spa
