/*
 * Plays the game from the menus through successive levels as a four-phase state machine. Each
 * frame beforeFrame hands control to the current phase: the menus' autoplayer, a level's
 * autoplayer, the wait for a next button, or the wait for the scene it loads, which leads back to
 * a new level. The tour succeeds when the levelSelection scene appears, and any failed step ends
 * it with a reason.
 */
#include "level/tour_autoplay.hpp"

#include "level/autoplay.hpp"
#include "platform/input/input_system.hpp"
#include "shell/menu_autoplay.hpp"

#include <string>

namespace velvetina {
namespace {

// At 60 frames a second this is 20 seconds, or 1200 frames; the tour gives up on frame 1201.
constexpr int kNextPatience = 60 * 20;  // frames a finished level may take to show its next button
constexpr int kLoadPatience = 60 * 5;   // frames a pressed next button may take to load a scene
constexpr int kButtonSettle = 30;       // frames the next button rests before it is pressed
constexpr float kSlipChance = 0.15f;    // the touring child lets a tool go halfway now and then

// The shown next button of a level: a button bound to one of the scene-changing operations
// with a scene name.
vel::Button* nextButton(vel::Engine& engine) {
    // Buttons bound to the first operation win over those of the second, and one without a scene
    // name is passed over.
    for (const char* operation : {"nextlevel", "GoToNextLeve"})
        for (vel::Button* b : boundButtons(engine, operation))
            if (!b->onClickArgument.empty()) return b;
    return nullptr;
}

class Tour : public vel::Autoplay {
public:
    Tour(std::unique_ptr<vel::Autoplay> menus, vel::AutoplayReport& report)
        : menus_(std::move(menus)), report_(report) {}

    void start(vel::Engine& engine) override { menus_->start(engine); }

    void beforeFrame(vel::Engine& engine) override {
        // Counted before the phase runs, and enter sets it to 0, so a phase sees 1 on its first
        // frame.
        ++phaseFrames_;
        switch (phase_) {
            case Phase::menus: return playMenus(engine);
            case Phase::level: return playLevel(engine);
            case Phase::next: return pressNext(engine);
            case Phase::loading: return awaitScene(engine);
        }
    }
    bool finished() const override { return finished_; }
    bool succeeded() const override { return succeeded_; }
    std::string reason() const override { return reason_; }

private:
    enum class Phase { menus, level, next, loading };

    void enter(Phase phase) {
        phase_ = phase;
        phaseFrames_ = 0;
    }

    void playMenus(vel::Engine& engine) {
        if (!menus_->finished()) return menus_->beforeFrame(engine);
        if (!menus_->succeeded()) return giveUp(menus_->reason());
        startLevel(engine);
    }

    void startLevel(vel::Engine& engine) {
        AutoplayOptions options;
        options.slipChance = kSlipChance;
        // Replaces the previous level's autoplayer, which is destroyed here; null means the scene
        // has no level to play.
        level_ = makeLevelAutoplayer(engine, report_, options);
        if (!level_) return giveUp("scene " + engine.sceneName() + " is not a level");
        scene_ = engine.sceneName();
        levelFrames_ = 0;
        enter(Phase::level);
        level_->start(engine);
        // The level gets its first step in the frame that starts it. That makes levelFrames_ equal
        // to the steps given: finishing in the third step is seen when the count reaches 3.
        level_->beforeFrame(engine);
    }

    void playLevel(vel::Engine& engine) {
        ++levelFrames_;
        if (!level_->finished()) return level_->beforeFrame(engine);
        vel::reportOutcome(report_.stream(), scene_, levelFrames_, level_->succeeded(), level_->reason());
        if (!level_->succeeded()) return giveUp(scene_ + ": " + level_->reason());
        enter(Phase::next);
    }

    void pressNext(vel::Engine& engine) {
        auto* input = engine.system<vel::InputSystem>();
        vel::Button* next = nextButton(engine);
        if (!next || !input->script().idle()) {
            settled_ = 0;
            // Patience is tested only while the button is missing or scripted input still runs.
            if (phaseFrames_ > kNextPatience) giveUp(scene_ + " shows no next button");
            return;
        }
        if (++settled_ < kButtonSettle) return;
        input->script().pressUi(next->gameObject());
        report_.press(next->gameObject().name());
        enter(Phase::loading);
    }

    void awaitScene(vel::Engine& engine) {
        // Arrival is seen by a changed scene name, so a button that reloads the same level counts
        // as loading nothing.
        if (engine.sceneName() == scene_) {
            if (phaseFrames_ > kLoadPatience) giveUp("the next button of " + scene_ + " loads nothing");
            return;
        }
        if (engine.sceneName() == "levelSelection") {
            finished_ = succeeded_ = true;
            return;
        }
        startLevel(engine);
    }

    void giveUp(std::string why) {
        // The phase stays as it was; finished_ alone tells the caller to stop.
        finished_ = true;
        succeeded_ = false;
        reason_ = std::move(why);
    }

    std::unique_ptr<vel::Autoplay> menus_;
    // Held by reference, so the report has to outlive the tour.
    vel::AutoplayReport& report_;
    std::unique_ptr<vel::Autoplay> level_;
    Phase phase_ = Phase::menus;
    std::string scene_;
    long long levelFrames_ = 0;
    int phaseFrames_ = 0;
    int settled_ = 0;
    bool finished_ = false;
    bool succeeded_ = false;
    std::string reason_;
};

}  // namespace

std::unique_ptr<vel::Autoplay> makeTour(std::unique_ptr<vel::Autoplay> menus, vel::AutoplayReport& report) {
    if (!menus) return nullptr;
    return std::make_unique<Tour>(std::move(menus), report);
}

}  // namespace velvetina
