/*
 * Answers what a level does after a step and which values it has, by linear search through its
 * entries, and keeps the list of registered scripts. A lookup stops at the first match, so of two
 * entries with one key the earlier wins, wherever a block was included. The list holds plain
 * pointers, so a script must outlive its registration.
 */
#include "level/level_script.hpp"

#include "platform/system/log.hpp"

#include <algorithm>

namespace velvetina {

const std::vector<std::string>& LevelScript::next(std::string_view step) const {
    // The result is a reference, so the no-match case needs an empty list that outlives the call.
    static const std::vector<std::string> nothing;
    for (const auto& entry : steps_)
        if (entry.step == step) return entry.sequences;
    return nothing;
}

std::optional<float> LevelScript::number(std::string_view key) const {
    for (const auto& entry : values_)
        if (entry.key == key) return entry.number;
    return std::nullopt;
}

bool LevelScript::flag(std::string_view key) const {
    return std::find(flags_.begin(), flags_.end(), key) != flags_.end();
}

LevelScripts& LevelScripts::global() {
    static LevelScripts scripts;
    return scripts;
}

void LevelScripts::add(const LevelScript& script) {
    if (find(script.scene())) {
        vel::log::error("level script: a second script for scene \"{}\" is ignored", script.scene());
        return;
    }
    scripts_.push_back(&script);
}

void LevelScripts::remove(const LevelScript& script) {
    // Compares addresses, not scene names: removing a script that add() turned away leaves the
    // registered one in place.
    scripts_.erase(std::remove(scripts_.begin(), scripts_.end(), &script), scripts_.end());
}

const LevelScript* LevelScripts::find(std::string_view scene) const {
    for (const LevelScript* script : scripts_)
        if (script->scene() == scene) return script;
    return nullptr;
}

const LevelScript& LevelScripts::none() {
    static const LevelScript empty{""};
    return empty;
}

}  // namespace velvetina
