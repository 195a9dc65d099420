/*
 * Turns a clip's JSON into keyframe tracks and samples those tracks by time. Loading reads the
 * file under a size limit, parses the text under a nesting limit, then checks tracks and keys in
 * turn, stopping with a ClipError at the first problem. Each level adds its place to the message,
 * from key to track to file. The sampling methods search by time without checking for an empty
 * list, so they depend on parseClip having left at least one key per track, in time order.
 */
#include "platform/fx/animation_clip.hpp"

#include "platform/system/file_text.hpp"
#include "platform/system/json_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vel {

namespace {

using nlohmann::json;

// Being noreturn, this works as a guard: the lines after a failed check can rely on what was
// checked, and propertyNamed can end without a return.
[[noreturn]] void bad(const std::string& problem) { throw ClipError(problem); }

AnimatedProperty propertyNamed(const std::string& name, const std::string& where) {
    if (name == "position") return AnimatedProperty::position;
    if (name == "rotation") return AnimatedProperty::rotation;
    if (name == "scale") return AnimatedProperty::scale;
    if (name == "sprite") return AnimatedProperty::sprite;
    if (name == "opacity") return AnimatedProperty::opacity;
    if (name == "active") return AnimatedProperty::active;
    bad(where + ": unknown property \"" + name +
        "\" (position, rotation, scale, sprite, opacity or active)");
}

// defaultZ fills in a missing third number: [2, 3] becomes (2, 3, 0) for a position and (2, 3, 1)
// for a scale.
Vec3 readVector(const json& value, float defaultZ, const std::string& where) {
    if (!value.is_array() || value.size() < 2 || value.size() > 3)
        bad(where + ": value must be [x, y] or [x, y, z]");
    for (const auto& n : value)
        if (!n.is_number()) bad(where + ": value must hold numbers");
    return {value[0].get<float>(), value[1].get<float>(), value.size() == 3 ? value[2].get<float>() : defaultZ};
}

// The property decides which one value field of the key is filled; the others keep their defaults,
// so a key must be read through the field that matches its track.
AnimationKey readKey(const json& item, AnimatedProperty property, const std::string& where) {
    if (!item.is_object()) bad(where + ": a key must be an object {\"time\": ..., \"value\": ...}");
    auto time = item.find("time");
    auto value = item.find("value");
    if (time == item.end() || !time->is_number()) bad(where + ": \"time\" must be a number");
    if (value == item.end()) bad(where + ": missing \"value\"");
    AnimationKey key;
    key.time = time->get<float>();
    // The finite check is for JSON numbers too large for a float, which can arrive here as
    // infinity and would spoil both the sort order and the clip length.
    if (!std::isfinite(key.time) || key.time < 0) bad(where + ": \"time\" must be zero or more");
    switch (property) {
    case AnimatedProperty::position:
        key.vector = readVector(*value, 0.0f, where);
        break;
    case AnimatedProperty::scale:
        key.vector = readVector(*value, 1.0f, where);  // [x, y] keeps z at 1
        break;
    case AnimatedProperty::rotation:
    case AnimatedProperty::opacity:
        if (!value->is_number()) bad(where + ": value must be a number");
        key.number = value->get<float>();
        break;
    case AnimatedProperty::sprite: {
        if (!value->is_string()) bad(where + ": value must be a picture path");
        std::string problem;
        auto picture = Picture::parse(value->get<std::string>(), &problem);
        if (!picture) bad(where + ": " + problem);
        key.picture = std::move(*picture);
        break;
    }
    case AnimatedProperty::active:
        if (!value->is_boolean()) bad(where + ": value must be true or false");
        key.flag = value->get<bool>();
        break;
    }
    return key;
}

}  // namespace

// With keys at 0, 1 and 2, time 1 finds the key at 2 as the first later one and steps back to the
// key at 1. Where several keys share a time, the last of them wins. The reference points into keys
// and lasts only until that list changes.
const AnimationKey& AnimationTrack::stepAt(float time) const {
    // Keys are sorted; the last one whose time is reached wins.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const AnimationKey& k) { return t < k.time; });
    return after == keys.begin() ? keys.front() : *(after - 1);
}

namespace {
// Shared by vectors and numbers: get picks the field of a key and lerp blends two such values.
template <typename Get, typename T>
T interpolate(const std::vector<AnimationKey>& keys, float time, Get get, T (*lerp)(T, T, float)) {
    // Besides holding the end values, these two returns ensure that the search below finds a key
    // that is neither the first nor past the last, so both neighbours exist.
    if (time <= keys.front().time) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    // Two inner keys with the same time make a jump: before that time the blend heads for the
    // first of them, and from that time on it starts at the second.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& a = *(next - 1);
    const AnimationKey& b = *next;
    float span = b.time - a.time;
    // For keys at 1 and 3 holding 10 and 20, time 1.5 gives (1.5 - 1) / 2 = 0.25 and so 12.5.
    return lerp(get(a), get(b), span > 0 ? (time - a.time) / span : 1.0f);
}
float lerpFloat(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

Vec3 AnimationTrack::vectorAt(float time) const {
    return interpolate(keys, time, [](const AnimationKey& k) { return k.vector; }, &Vec3::lerp);
}

// Rotations blend as plain numbers with no wrap-around: halfway from 350 to 10 is 180, not 0.
float AnimationTrack::numberAt(float time) const {
    return interpolate(keys, time, [](const AnimationKey& k) { return k.number; }, &lerpFloat);
}

AnimationClip parseClip(const json& document, std::string name) {
    if (!document.is_object()) bad("a clip file must hold an object");
    AnimationClip clip;
    clip.name = std::move(name);
    if (auto loop = document.find("loop"); loop != document.end()) {
        if (!loop->is_boolean()) bad("\"loop\" must be true or false");
        clip.loop = loop->get<bool>();
    }
    auto tracks = document.find("tracks");
    if (tracks == document.end() || !tracks->is_array()) bad("\"tracks\" must be an array");
    float lastKey = 0;
    for (std::size_t i = 0; i < tracks->size(); ++i) {
        const json& item = (*tracks)[i];
        // Tracks and keys are counted from zero in messages, as in "track 0, key 2: ...".
        std::string where = "track " + std::to_string(i);
        if (!item.is_object()) bad(where + " must be an object");
        AnimationTrack track;
        if (auto path = item.find("path"); path != item.end()) {
            if (!path->is_string()) bad(where + ": \"path\" must be a string");
            track.path = path->get<std::string>();
        }
        auto property = item.find("property");
        if (property == item.end() || !property->is_string()) bad(where + ": \"property\" must be a string");
        track.property = propertyNamed(property->get<std::string>(), where);
        auto keys = item.find("keys");
        if (keys == item.end() || !keys->is_array() || keys->empty())
            bad(where + ": \"keys\" must be a non-empty array");
        for (std::size_t k = 0; k < keys->size(); ++k)
            track.keys.push_back(readKey((*keys)[k], track.property, where + ", key " + std::to_string(k)));
        // Files may list keys in any order. The stable sort keeps file order among equal times, so
        // the key written later is the one that wins in stepAt.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        // Must follow the sort, since only then is the back key the latest one.
        lastKey = std::max(lastKey, track.keys.back().time);
        clip.tracks.push_back(std::move(track));
    }
    // Tracks ending at 0.5 and 1.2 give a length of 1.2, unless the file sets its own below. A
    // shorter length cuts off the later keys in playback; a longer one holds the last values.
    clip.length = lastKey;
    if (auto length = document.find("length"); length != document.end()) {
        if (!length->is_number() || !std::isfinite(length->get<float>()) || length->get<float>() < 0)
            bad("\"length\" must be a number of seconds, zero or more");
        clip.length = length->get<float>();
    }
    return clip;
}

AnimationClip loadClipFile(const std::filesystem::path& file) {
    std::string why;
    std::optional<std::string> text = readFileText(file, &why, kMaxClipFileBytes);
    if (!text) throw ClipError(file.string() + ": " + why);
    json document;
    try {
        document = parseJsonText(*text, JsonLimits{kMaxClipDepth, true});
    } catch (const JsonTextError& problem) {
        throw ClipError(file.string() + ": not valid JSON " + problem.what());
    }
    // parseClip does not know the file, so its message is put behind the file name here.
    try {
        return parseClip(document, file.stem().string());
    } catch (const ClipError& problem) {
        throw ClipError(file.string() + ": " + problem.what());
    }
}

}  // namespace vel
