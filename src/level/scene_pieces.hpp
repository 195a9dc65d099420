#pragma once
// Pieces of a scene by name: the stations ask for the child they need instead of counting
// children. A piece the scene lacks ends the handler that asked for it, with one warning (per
// scene) naming the object and the piece. Each family keeps its own table of piece names.

#include "platform/core/game_object.hpp"

#include <string_view>

namespace velvetina {

// The layer of patches under a layer group (a foam, a mask, a nail's polish, a makeup layer).
inline constexpr std::string_view kPatches = "patches";

// The child of `owner` named `name`; a missing one is reported as missing scene data.
vel::GameObject& piece(const vel::GameObject& owner, std::string_view name);

// A component of that child, reported the same way when the child or the component is missing.
template <typename T>
T& piece(const vel::GameObject& owner, std::string_view name) {
    return piece(owner, name).require<T>();
}

}  // namespace velvetina
