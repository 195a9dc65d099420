#pragma once
// Frame animation: named clips (animation_clip.hpp) played on the animator's object and its
// descendants. Advanced by FxSystem after the per-frame callbacks with game time; an inactive
// object's or a disabled animator does not advance.

#include "platform/core/component.hpp"
#include "platform/fx/animation_clip.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class Animator : public Component {
    VEL_COMPONENT(Animator)
public:
    // Clip files under the assets folder ("animations/handTap.json"); a bare name ("handTap")
    // stands for animations/<name>.json. A clip is named after its file.
    VEL_FIELD(std::vector<std::string>, clips);
    // Played each time the animator becomes active (object activated or animator enabled).
    VEL_FIELD(std::string, defaultClip);

    // Makes `name` the current clip and plays it from its start. A clip the animator does not
    // hold (missing, or its file damaged) is a warning, once, and nothing changes.
    void play(std::string_view name);
    // Plays the current clip (the default clip when none was played yet) from its start.
    void play();
    // Stops where it is; the pose stays.
    void stop();
    const std::string& currentClip() const { return currentName_; }
    bool isPlaying() const { return playing_; }
    float clipTime() const { return time_; }
    bool hasClip(std::string_view name);
    // Names of the clips that loaded.
    std::vector<std::string> clipNames();

    // Advances by `dt` game seconds and poses the objects (FxSystem calls this).
    void advance(float dt);

    void attached() override;
    void detached() override;
    void activeChanged(bool nowActive) override;

private:
    void loadClips();
    std::shared_ptr<const AnimationClip> find(std::string_view name);
    void apply(const AnimationClip& clip, float time);

    std::vector<std::shared_ptr<const AnimationClip>> loaded_;
    std::vector<std::string> loadedFrom_;  // the `clips` list the loaded clips came from
    bool loadedOnce_ = false;
    std::shared_ptr<const AnimationClip> current_;
    std::string currentName_;
    float time_ = 0;
    bool playing_ = false;
    std::vector<std::string> warned_;  // clips asked for and missing, said once each
    bool fresh_ = false;  // started; the next step poses time 0 without advancing
};

// Resolves an entry of Animator::clips to a path relative to the assets folder.
std::string clipAssetPath(std::string_view entry);

}  // namespace vel
