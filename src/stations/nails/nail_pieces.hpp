#pragma once
// What a nail scene holds under the nail stations' tools and the hand's nails, by name (looked
// up with `piece`). The tools' sensors are the children their contact rows name.

#include "level/scene_pieces.hpp"

#include <array>
#include <string_view>

namespace velvetina::nails::pieces {

// Under `group2`: the tool sets that bounce in and out.
inline constexpr std::string_view kCuttingSet = "cuttingSet";
inline constexpr std::string_view kFilingSet = "filingSet";

// Under each nail: the long tip the cutter takes off, the cut edge the file fades, the polish
// layer (its picture the finished colour) and the decoration layers above it.
inline constexpr std::string_view kTip = "tip";
inline constexpr std::string_view kEdge = "edge";
inline constexpr std::string_view kPolish = "polish";
inline constexpr std::array<std::string_view, 3> kDecorationLayers{"layer2", "layer3", "layer4"};

// Under the polish layer: the chosen colour drawn inside the painted patches, and the patches.
inline constexpr std::string_view kPolishPreview = "preview";
inline constexpr std::string_view kPolishPatches = velvetina::kPatches;

// Under each makeup layer: the chosen makeup drawn inside the painted patches, and the patches.
// (A makeup brush's sensor is the child its contact rows name.)
inline constexpr std::string_view kMakeupPreview = "preview";
inline constexpr std::string_view kMakeupPatches = velvetina::kPatches;

// Under `nailFiler`: the dust it throws while it files (a ParticleSystem).
inline constexpr std::string_view kFileDust = "dust";

}  // namespace velvetina::nails::pieces
