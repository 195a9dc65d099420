#pragma once
// What a hair scene holds under the hair stations' tools, tables and grids, by name (looked up
// with `piece`). The tools' sensors are the children their contact rows name.

#include "level/scene_pieces.hpp"

#include <string_view>

namespace velvetina::hair {

namespace pieces {

// Under the styling brush and the colour spray: what the tool gives off while it works (a
// ParticleSystem).
inline constexpr std::string_view kStyleBrushSparkles = "sparkles";
inline constexpr std::string_view kColourSprayMist = "mist";

// Under each curler: its sparkles (a ParticleSystem); its curl is found by `curlOf`.
inline constexpr std::string_view kCurlerSparkles = "sparkles";

// Under `shiner` and `removerH`: the spray (a ParticleSystem).
inline constexpr std::string_view kShineSpray = "spray";

// Under `scissor`: the snips (a ParticleSystem) and the blade that snaps (a RotateHelper).
inline constexpr std::string_view kScissorSnips = "snips";
inline constexpr std::string_view kScissorBlade = "blade";

// Under `tableF`: the page arrows. Under `table`: the style pages, found by `stylePage`.
inline constexpr std::string_view kArrowBack = "arrowBack";
inline constexpr std::string_view kArrowNext = "arrowNext";

// Under a colour or ornament grid: its buttons and its scrollbar; under a colour button, the
// hair it shows, under an ornament button, the ornament (both Images).
inline constexpr std::string_view kGridCells = "cells";
inline constexpr std::string_view kGridScrollbar = "scrollbar";
inline constexpr std::string_view kColourButtonHair = "hair";
inline constexpr std::string_view kOrnamentImage = "ornament";

}  // namespace pieces

// The curl a curler gives: its child named by the curler's number, a sprite of the curled hair.
vel::GameObject& curlOf(const vel::GameObject& curler);
// The curler's number, the name of its curl.
int curlerNumber(const vel::GameObject& curler);
// The style page numbered `page` under `table`.
vel::GameObject& stylePage(const vel::GameObject& table, int page);

}  // namespace velvetina::hair
