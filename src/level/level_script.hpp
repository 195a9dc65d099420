#pragma once
// A level's chain in one place: for each step that ends (a completion, a tray arriving, the
// photo), which sequences start next, and the per-level values its stations read (tray
// positions, extra waits, which rinse leads where). One script per level scene, in
// src/level/scripts/, written as a table that reads top to bottom:
//
//   const velvetina::LevelScript kLevel0{
//       "level0",
//       velvetina::then{"start", {"groupCome2"}},
//       velvetina::then{"groupCome2", {"pasteBlink"}},
//       velvetina::value{"maskTrayX", -6.7f},
//       velvetina::flag{"dryerOnHair"},
//   };
//   const velvetina::LevelScriptRegistration kLevel0Registration{kLevel0};
//
// Stations ask the script (Station::next, Station::script) instead of testing the scene name.
// A step the script names nothing for ends the chain there. Every move from one step to the next
// goes through a script: a station announces the end of its step, and never starts another
// station's sequence itself; a loop is a step whose end brings its own offer back.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velvetina {

// The end of a step, as the part that ends it announces it; the level script says what starts
// after it. Each is declared once, next to its owner (STATION_STEP in station.hpp, the core's in
// level3.hpp), so the scripts can be checked against what the parts send.
class Step {
public:
    constexpr explicit Step(const char* name) : name_(name) {}
    const char* name() const { return name_; }

private:
    const char* name_;
};

// After `step`, start `sequences` in this order (offer sequences, or any operation of the
// controller).
struct then {
    then(std::string step, std::initializer_list<const char*> sequences)
        : step(std::move(step)), sequences(sequences.begin(), sequences.end()) {}
    std::string step;
    std::vector<std::string> sequences;
};

// A number the stations of this level read.
struct value {
    value(std::string key, float number) : key(std::move(key)), number(number) {}
    std::string key;
    float number;
};

// A switch the stations of this level read; absent means off.
struct flag {
    explicit flag(std::string key) : key(std::move(key)) {}
    std::string key;
};

class LevelScript;

// A named run of entries several scripts share (the spa block of the hair levels), written once
// and taken into a script with `include{block}` where it stands.
class ScriptBlock {
public:
    template <typename... Entries>
    explicit ScriptBlock(std::string name, Entries&&... entries) : name_(std::move(name)) {
        (add(std::forward<Entries>(entries)), ...);
    }
    const std::string& name() const { return name_; }

private:
    friend class LevelScript;
    void add(then entry) { steps_.push_back(std::move(entry)); }
    void add(value entry) { values_.push_back(std::move(entry)); }
    void add(velvetina::flag entry) { flags_.push_back(std::move(entry.key)); }

    std::string name_;
    std::vector<then> steps_;
    std::vector<value> values_;
    std::vector<std::string> flags_;
};

// Takes a block's entries into a script.
struct include {
    explicit include(const ScriptBlock& block) : block(block) {}
    const ScriptBlock& block;
};

class LevelScript {
public:
    template <typename... Entries>
    explicit LevelScript(std::string scene, Entries&&... entries) : scene_(std::move(scene)) {
        (add(std::forward<Entries>(entries)), ...);
    }

    const std::string& scene() const { return scene_; }
    // What starts after `step`; empty when the chain ends there.
    const std::vector<std::string>& next(std::string_view step) const;
    std::optional<float> number(std::string_view key) const;
    bool flag(std::string_view key) const;

    const std::vector<then>& steps() const { return steps_; }

private:
    void add(then entry) { steps_.push_back(std::move(entry)); }
    void add(value entry) { values_.push_back(std::move(entry)); }
    void add(velvetina::flag entry) { flags_.push_back(std::move(entry.key)); }
    void add(const include& entry) {
        const ScriptBlock& block = entry.block;
        steps_.insert(steps_.end(), block.steps_.begin(), block.steps_.end());
        values_.insert(values_.end(), block.values_.begin(), block.values_.end());
        flags_.insert(flags_.end(), block.flags_.begin(), block.flags_.end());
    }

    std::string scene_;
    std::vector<then> steps_;
    std::vector<value> values_;
    std::vector<std::string> flags_;
};

// The scripts of the build, by scene name.
class LevelScripts {
public:
    static LevelScripts& global();
    void add(const LevelScript& script);
    void remove(const LevelScript& script);
    // The script of `scene`, or null.
    const LevelScript* find(std::string_view scene) const;
    // A script with no steps and no values: what a scene without a script runs.
    static const LevelScript& none();

private:
    std::vector<const LevelScript*> scripts_;
};

// Registers a script for its own lifetime (a static next to each script, a local in tests).
class LevelScriptRegistration {
public:
    explicit LevelScriptRegistration(const LevelScript& script) : script_(&script) {
        LevelScripts::global().add(script);
    }
    ~LevelScriptRegistration() { LevelScripts::global().remove(*script_); }
    LevelScriptRegistration(const LevelScriptRegistration&) = delete;
    LevelScriptRegistration& operator=(const LevelScriptRegistration&) = delete;

private:
    const LevelScript* script_;
};

}  // namespace velvetina
