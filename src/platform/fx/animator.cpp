/*
 * Plays keyframe clips on a game object and its descendants. Starting a clip looks it up by name
 * in a list loaded on first need and rewinds the time; FxSystem then calls advance, which moves
 * the time on and writes each track's sample into the target's transform, sprite or active flag.
 * Attaching and detaching put the animator on and off FxSystem's list. Posing can switch objects
 * on or off and so re-enter this class, which is why playback state is settled before the pose is
 * applied.
 */
#include "platform/fx/animator.hpp"

#include "platform/core/engine.hpp"
#include "platform/scene/asset_paths.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/system/log.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// The descendant at a relative path ("a/b"); the object itself for "".
GameObject* descendant(GameObject& root, std::string_view path) {
    // Walks one step per pass: "a/b" looks up a, then b below it. Empty steps are skipped, and a
    // child that is not found ends the walk with null.
    GameObject* at = &root;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) at = at->findChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

}  // namespace

// "handTap" becomes "animations/handTap.json", but any '/' or '.' makes the entry a path used as
// it stands, so "handTap.json" is looked for directly under the assets root.
std::string clipAssetPath(std::string_view entry) {
    bool bare = entry.find('/') == std::string_view::npos && entry.find('.') == std::string_view::npos;
    return bare ? "animations/" + std::string(entry) + ".json" : std::string(entry);
}

void Animator::loadClips() {
    // Reloaded when the list changed; clip files themselves are cached by FxSystem.
    if (loadedOnce_ && loadedFrom_ == clips) return;
    loadedOnce_ = true;
    // Recorded before loading, so a clip that fails is not tried again on every call but only once
    // the list changes.
    loadedFrom_ = clips;
    loaded_.clear();
    const AssetPaths assets = assetPathsOf(engine());
    FxSystem* fx = engine().system<FxSystem>();
    for (const std::string& entry : clips) {
        if (entry.empty()) continue;
        auto file = assets.resolve(clipAssetPath(entry));
        auto clip = fx ? fx->clip(file) : loadClipLogged(file);
        if (clip) loaded_.push_back(std::move(clip));
    }
}

// Clips are named after the file's stem, so two entries from different folders can share a name;
// the earlier entry wins.
std::shared_ptr<const AnimationClip> Animator::find(std::string_view name) {
    loadClips();
    for (const auto& clip : loaded_)
        if (clip->name == name) return clip;
    return nullptr;
}

bool Animator::hasClip(std::string_view name) { return find(name) != nullptr; }

std::vector<std::string> Animator::clipNames() {
    loadClips();
    std::vector<std::string> names;
    for (const auto& clip : loaded_) names.push_back(clip->name);
    return names;
}

void Animator::play(std::string_view name) {
    auto clip = find(name);
    if (!clip) {
        // A missing or damaged clip costs only its look: the step that plays it goes on.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            log::warn("animator on \"{}\" has no clip \"{}\"; the object stays as it is", gameObject().path(),
                      name);
        }
        return;
    }
    current_ = std::move(clip);
    // play() passes a view of currentName_ itself, so the text is copied into a new string before
    // the old one is replaced.
    currentName_ = std::string(name);
    time_ = 0;
    playing_ = true;
    fresh_ = true;
}

void Animator::play() {
    // The name stays empty until a clip has really started, so a default clip that failed to load
    // is asked for again here.
    if (currentName_.empty()) {
        if (defaultClip.empty()) missing("animator on \"" + gameObject().path() + "\" has no clip to play");
        play(defaultClip);
        return;
    }
    play(currentName_);
}

// The time is kept for clipTime(), but there is no resuming: both forms of play rewind to zero.
void Animator::stop() { playing_ = false; }

void Animator::advance(float dt) {
    if (!playing_ || !current_) return;
    // Keep the clip alive while posing: posing may reach code that replaces it.
    std::shared_ptr<const AnimationClip> clip = current_;
    // With steps of 0.1 the first pose is at 0 and the second at 0.1, so keys at time 0 are shown
    // however long the first frame was.
    if (fresh_) {
        fresh_ = false;
    } else {
        time_ += std::max(dt, 0.0f);
    }
    // Wraps the time: with length 2, time 2.5 becomes 0.5. A zero length would make fmod return
    // NaN, so such a clip takes the other branch and ends after one pose.
    if (clip->loop && clip->length > 0) {
        time_ = std::fmod(time_, clip->length);
    } else if (time_ >= clip->length) {
        time_ = clip->length;
        // Cleared before posing, so that a play() reached from apply is not undone afterwards.
        playing_ = false;
    }
    apply(*clip, time_);
}

void Animator::apply(const AnimationClip& clip, float time) {
    for (const AnimationTrack& track : clip.tracks) {
        GameObject* target = descendant(gameObject(), track.path);
        if (!target) continue;  // a clip may animate parts some objects lack
        Transform& t = target->transform();
        switch (track.property) {
        case AnimatedProperty::position:
            t.setLocalPosition(track.vectorAt(time));
            break;
        case AnimatedProperty::rotation:
            t.setLocalRotation(track.numberAt(time));
            break;
        case AnimatedProperty::scale:
            t.setLocalScale(track.vectorAt(time));
            break;
        case AnimatedProperty::sprite:
            if (auto* sprite = target->getComponent<SpriteRenderer>()) sprite->sprite = track.stepAt(time).picture;
            break;
        case AnimatedProperty::opacity:
            if (auto* sprite = target->getComponent<SpriteRenderer>()) sprite->color.a = track.numberAt(time);
            break;
        case AnimatedProperty::active:
            target->setActive(track.stepAt(time).flag);
            break;
        }
        // Switching the animator's own object off ends this pose.
        if (!isActiveAndEnabled()) return;
    }
}

void Animator::attached() {
    if (auto* fx = engine().system<FxSystem>()) fx->add(this);
}

void Animator::detached() {
    if (auto* fx = engine().system<FxSystem>()) fx->remove(this);
}

// Each activation restarts the default clip, even if another was playing. Without a default, a
// clip interrupted by deactivation carries on from its old time.
void Animator::activeChanged(bool nowActive) {
    if (nowActive && !defaultClip.empty()) guarded(this, "default clip", [&] { play(defaultClip); });
}

}  // namespace vel
