/*
 * Finds a child by name and reports a missing one with the owner's path, so callers need no null
 * check.
 */
#include "level/scene_pieces.hpp"

#include "platform/core/errors.hpp"

#include <string>

namespace velvetina {

vel::GameObject& piece(const vel::GameObject& owner, std::string_view name) {
    vel::GameObject* found = owner.findChild(name);
    if (found == nullptr) vel::missing("\"" + owner.path() + "\" has no child \"" + std::string(name) + "\"");
    return *found;
}

}  // namespace velvetina
