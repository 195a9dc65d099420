#pragma once
// The scene-piece lookup lives in src/level/scene_pieces.hpp, below the stations; this name is
// kept for the files that still include it from here.

#include "level/scene_pieces.hpp"
