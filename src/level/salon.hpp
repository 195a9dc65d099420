#pragma once
// The salon conventions every station follows (progress meter, rub and patch fill, completion
// feedback, offering, retiring and sending tools home, rays, hand indicator) and the numbers
// they share: rub rates, completion thresholds, tool-home timings and ray parking spots.

#include "platform/core/math.hpp"
#include "platform/tween/easing.hpp"

class level3;

namespace vel {
class GameObject;
class ParticleSystem;
class SoundSource;
}  // namespace vel

namespace velvetina::salon {

// Rub fill rates per contact step.
inline constexpr float kRubRate = 0.009f;       // toothbrush, towel, dryer, oil, scissors, comb, file
inline constexpr float kShineRubRate = 0.014f;  // hair shiner and shine remover
inline constexpr float kRubComplete = 0.9f;     // rub fill completes at or above
inline constexpr float kPatchComplete = 0.8f;   // patch fill completes above (or when all are touched)

// Sending a tool home.
struct HomeMove {
    vel::Ease ease;
    float time;
};
inline constexpr HomeMove kHomeQuick{vel::Ease::easeInCubic, 0.4f};  // toothbrush, towel, dryer...
inline constexpr HomeMove kHomeSlow{vel::Ease::linear, 0.7f};        // soap, mask brush...

// Where hidden rays are parked.
inline constexpr vel::Vec3 kRaysAway{100, 0, 0};
inline constexpr vel::Vec3 kRaysBelow{0, -100, 0};    // toothbrush and comb steps

// The usual hand placement above a head target.
inline constexpr float kHandAbove = 0.6f;
inline constexpr float kHandAngle = -16.0f;

}  // namespace velvetina::salon

namespace velvetina {

// The conventions as one small service of the level controller (level3::salon()).
class Salon {
public:
    explicit Salon(level3& level) : level_(level) {}

    // Activates the progress meter's object.
    void showMeter();
    // One rub step: fillValue += (1 - fillValue) * k, meter = fillValue; true when complete.
    bool rubFill(float k);
    // The sensor first touched `patch`, one of the children of `patches`.
    // True when the step completes (then every patch of the layer is shown).
    bool patchFill(vel::GameObject& patch, vel::GameObject& patches);
    // Meter to 0, fillValue to 0, meter hidden.
    void resetAndHideMeter();
    // A burst, the optional voice and the chime; stops the working sound and particles.
    void completionFeedback(bool withVoice, vel::SoundSource* workingSound = nullptr,
                            vel::ParticleSystem* workingParticle = nullptr);
    // Collider(s) off, pulse off, isStop set.
    void retireTool(vel::GameObject& tool, vel::GameObject* sensor = nullptr);
    // Local move tween home (or to `target`), no loop.
    void sendHome(vel::GameObject& tool, vel::Ease ease, float time, vel::Vec3 target = {0, 0, 0});
    // Parks the rays far away (local position `pos`).
    void hideRays(vel::Vec3 pos = salon::kRaysAway);
    // Makes `tool` usable: collider on, pulse on, isStop clear, rays under its slot.
    void offerTool(vel::GameObject& tool, bool resetCounter = true);
    // Hand placed at target's world position + (0, dy, 0) (its own z kept), rotated `angle`
    // degrees; showHand also activates it.
    void placeHand(vel::GameObject& target, float dy = salon::kHandAbove, float angle = salon::kHandAngle);
    void showHand(vel::GameObject& target, float dy = salon::kHandAbove, float angle = salon::kHandAngle);
    void hideHand();

    // MaskCounter: the patches (or contacts) the tool on offer has worked so far. The stations
    // of every family count on it; the salon owns it, and every offer starts it again (offerTool,
    // or restartCount in an offer that makes its tool usable another way).
    int MaskCounter() const { return maskCounter_; }
    // One more; returns the new count.
    int countTouch() { return ++maskCounter_; }
    void restartCount() { maskCounter_ = 0; }

private:
    level3& level_;
    int maskCounter_ = 0;
};

}  // namespace velvetina
