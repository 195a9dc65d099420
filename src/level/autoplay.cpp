#include "level/autoplay.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "level/tool_use.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/system/log.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/menu_autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velvetina {
namespace {

constexpr int kNoTargetPatience = 180;  // frames a pressed tool waits for a target to appear
constexpr float kDragSpeed = 0.25f;     // world units per frame when the player moves a tool
constexpr int kStartSettleFrames = 10;  // the scene starts before the player looks at it
constexpr double kHumanPause = 0.5;     // game seconds of calm before a UI button is pressed
constexpr double kCalmPatience = 6.0;   // game seconds a button waits for calm before it is pressed anyway
constexpr float kStill = 1e-4f;         // world units (or degrees) a tool may drift and count as still
constexpr float kSlide = 0.5f;          // world units a move must cover to count as something sliding in

bool boxOn(const vel::GameObject& o) {
    auto* box = o.getComponent<vel::BoxCollider>();
    return box && box->enabled() && o.activeInHierarchy();
}

// A button a child can press now: its centre on the design screen and inside every scroll view
// it sits in, and neither it nor a parent sliding.
bool withinReach(vel::Engine& engine, const vel::Button& button) {
    const vel::GameObject& o = button.gameObject();
    const vel::Vec2 at = button.rectWorld().center();
    const float halfHeight = vel::InputSystem::kCameraHeight / 2;
    if (std::abs(at.x) > halfHeight * 16 / 9 || std::abs(at.y) > halfHeight) return false;
    for (const vel::WorldRect& clip : vel::clipRectsFor(o))
        if (!clip.contains(at)) return false;
    const vel::TweenSystem& tweens = vel::tweens(engine);
    for (const vel::GameObject* p = &o; p; p = p->parent())
        if (tweens.isTweening(*p)) return false;
    return true;
}

std::vector<vel::Button*> buttonsWithinReach(vel::Engine& engine) {
    std::vector<vel::Button*> found = pressableButtons(engine);
    std::erase_if(found, [&](const vel::Button* b) { return !withinReach(engine, *b); });
    return found;
}

level3DragTool* dragOf(const vel::Ref<vel::GameObject>& o) {
    return o ? o->getComponent<level3DragTool>() : nullptr;
}

}  // namespace

LevelAutoplay::LevelAutoplay(vel::AutoplayReport& report, AutoplayOptions options)
    : report_(report), options_(options) {}

void LevelAutoplay::start(vel::Engine& engine) {
    photosAtStart_ = level3::Instance() ? level3::Instance()->photosTaken : 0;
    lastProgressTime_ = engine.time().time;
    lastProgress_ = progressKey(engine);
    settleFrames_ = kStartSettleFrames;
}

void LevelAutoplay::giveUp(std::string why) {
    finished_ = true;
    succeeded_ = false;
    reason_ = std::move(why);
}

std::string LevelAutoplay::progressKey(vel::Engine& engine, std::vector<vel::GameObject*>* tools) const {
    std::string key = engine.sceneName();
    if (level3* level = level3::Instance()) {
        key += ' ' + std::to_string(level->fillValue) + ' ' + std::to_string(level->MaskCounter) + ' ' +
               std::to_string(level->photosTaken);
        if (auto* meter = level->statusSlider.get()) key += ' ' + std::to_string(meter->value);
    }
    if (tools) tools->clear();
    engine.forEachObject([&](vel::GameObject& o) {
        if (auto* drag = o.getComponent<level3DragTool>()) {
            key += '|';
            key += o.name();
            key += drag->isStop ? 's' : '-';
            key += boxOn(o) ? 'c' : '-';
            if (tools && o.activeInHierarchy() && !isToolSensor(o)) tools->push_back(&o);
        } else if (o.getComponent<vel::Button>()) {
            key += o.activeInHierarchy() ? 'B' : 'b';
        }
    });
    return key;
}

void LevelAutoplay::watchCalm(vel::Engine& engine, const vel::InputSystem& input) {
    std::vector<ToolPose> poses;
    std::string restless;
    if (input.pressedObject()) restless = input.pressedObject()->name() + " (held)";
    for (vel::GameObject* tool : tools_) {
        vel::GameObject& o = *tool;
        vel::Vec3 at = o.transform().position();
        float turn = o.transform().rotation();
        poses.push_back({&o, at, turn});
        if (!restless.empty()) continue;
        if (o.require<level3DragTool>().isDone) {
            restless = o.name() + " (gliding home)";
            continue;
        }
        auto was = std::find_if(poses_.begin(), poses_.end(), [&](const ToolPose& p) { return p.object == &o; });
        if (was != poses_.end() && ((was->at - at).length() > kStill || std::abs(was->turn - turn) > kStill)) {
            restless = o.name() + " (moving)";
        }
    }
    poses_ = std::move(poses);
    if (restless.empty() && vel::tweens(engine).anyMoveUnderway(kSlide)) restless = "something sliding into place";
    double now = engine.time().time;
    if (!restless.empty()) {
        restless_ = std::move(restless);
        calmSince_ = -1;
    } else if (calmSince_ < 0) {
        calmSince_ = now;
    }
}

bool LevelAutoplay::calmFor(double now, double seconds) const {
    return calmSince_ >= 0 && now - calmSince_ >= seconds - 1e-9;
}

bool LevelAutoplay::toolUsable() const {
    auto* drag = dragOf(tool_);
    return drag && !drag->isStop && boxOn(*tool_);
}

void LevelAutoplay::beforeFrame(vel::Engine& engine) {
    if (finished_) return;
    ++frames_;
    if (level3* level = level3::Instance(); level && level->photosTaken > photosAtStart_) {
        finished_ = true;
        succeeded_ = true;
        return;
    }
    std::string key = progressKey(engine, &tools_);
    double now = engine.time().time;
    if (key != lastProgress_) {
        lastProgress_ = std::move(key);
        lastProgressTime_ = now;
        pressedRows_.clear();
    } else if (now - lastProgressTime_ > options_.stuckSeconds) {
        std::string why = lastIssue_;
        if (why.empty()) why = tool_ ? tool_->name() + " made no progress" : "no tool offered and no photo button";
        giveUp("nothing to do for " + std::to_string(static_cast<int>(options_.stuckSeconds)) + " s: " + why);
        return;
    }
    if (options_.frameBudget > 0 && frames_ >= options_.frameBudget) {
        giveUp("frame budget of " + std::to_string(options_.frameBudget) + " frames spent");
        return;
    }

    auto* input = engine.system<vel::InputSystem>();
    if (!input) return giveUp("no input system");
    watchCalm(engine, *input);
    if (!input->script().idle()) return;
    if (settleFrames_ > 0) {
        --settleFrames_;
        return;
    }
    vel::PointerScript& script = input->script();

    switch (phase_) {
        case Phase::idle:
            chooseAction(engine);
            break;
        case Phase::pressing:
            if (!tool_ || input->pressedObject() != tool_.get()) {
                lastIssue_ = (tool_ ? tool_->name() : std::string("a tool")) + " could not be pressed";
                script.release();
                phase_ = Phase::releasing;
                break;
            }
            phase_ = Phase::working;
            [[fallthrough]];
        case Phase::working:
            work(engine);
            break;
        case Phase::releasing:
        case Phase::tapping:
        case Phase::photo:
            phase_ = Phase::idle;
            tool_.reset(nullptr);
            target_.reset(nullptr);
            settleFrames_ = 2;
            break;
    }
}

void LevelAutoplay::pressButton(vel::Engine& engine, vel::GameObject& button) {
    report_.press(button.name());
    pressedButtons_.push_back(&button);
    engine.system<vel::InputSystem>()->script().pressUi(button);
    phase_ = Phase::tapping;
    settleFrames_ = 10;
}

void LevelAutoplay::chooseAction(vel::Engine& engine) {
    for (const std::string& shortcut : options_.shortcuts) {
        if (std::find(shortcutsTaken_.begin(), shortcutsTaken_.end(), shortcut) != shortcutsTaken_.end()) continue;
        for (vel::Button* b : buttonsWithinReach(engine)) {
            if (b->onClickOperation != shortcut) continue;
            shortcutsTaken_.push_back(shortcut);
            return pressButton(engine, b->gameObject());
        }
    }
    vel::GameObject* pick = nullptr;
    PressKind kind = PressKind::drag;
    for (vel::GameObject* o : offeredTools(engine)) {
        if (o->require<level3DragTool>().isDone) continue;  // still gliding home
        if (auto use = useOf(*o)) {
            pick = o;
            kind = *use;
            break;
        }
    }
    auto* input = engine.system<vel::InputSystem>();
    vel::PointerScript& script = input->script();
    if (pick) {
        waitingSince_ = -1;
        tool_.reset(pick);
        toolKind_ = kind;
        visited_.clear();
        noTargetFrames_ = 0;
        report_.use(pick->name());
        vel::Vec3 at = pick->transform().position();
        if (kind == PressKind::tap) {
            script.tap({at.x, at.y});
            phase_ = Phase::tapping;
            settleFrames_ = 10;
        } else {
            script.press({at.x, at.y});
            phase_ = Phase::pressing;
            settleFrames_ = 1;
        }
        return;
    }
    // UI buttons wait until the scene has settled, the way a child waits for a tool to land.
    if (!calmFor(engine.time().time, kHumanPause)) {
        if (waitingSince_ < 0) waitingSince_ = engine.time().time;
        if (engine.time().time - waitingSince_ < kCalmPatience) return;
        if (!patienceLogged_) {
            vel::log::debug("autoplay: {} still moving after {} s; pressing on", restless_, kCalmPatience);
            patienceLogged_ = true;
        }
    }
    waitingSince_ = -1;
    patienceLogged_ = false;
    level3* level = level3::Instance();
    vel::GameObject* camera = level ? level->cameraBtn.get() : nullptr;
    if (camera && camera->activeInHierarchy() && photosPressed_ == 0) {
        ++photosPressed_;
        report_.press(camera->name());
        lastIssue_ = "the photo button was pressed but no photo was saved";
        script.pressUi(*camera);
        phase_ = Phase::photo;
        settleFrames_ = 10;
        return;
    }
    // A button of the first button row not used since the game state last changed; one not
    // pressed before if the row has such a button.
    vel::GameObject* buttonPick = nullptr;
    const std::vector<vel::Button*> pressable = buttonsWithinReach(engine);
    auto pressedBefore = [&](const vel::Button* b) {
        return std::find(pressedButtons_.begin(), pressedButtons_.end(), &b->gameObject()) != pressedButtons_.end();
    };
    ToolRowRegistry::global().forEachButton([&](const ButtonRow& row) {
        if (std::find(pressedRows_.begin(), pressedRows_.end(), row.operation) != pressedRows_.end()) return true;
        const vel::Button* first = nullptr;
        const vel::Button* fresh = nullptr;
        for (const vel::Button* b : pressable) {
            if (b->onClickOperation != row.operation) continue;
            if (!first) first = b;
            if (!pressedBefore(b)) {
                fresh = b;
                break;
            }
        }
        if (!first) return true;
        buttonPick = &(fresh ? fresh : first)->gameObject();
        pressedRows_.push_back(row.operation);
        return false;
    });
    if (buttonPick) pressButton(engine, *buttonPick);
}

void LevelAutoplay::finishTool(const char* why) {
    if (why && tool_) lastIssue_ = tool_->name() + " " + why;
    phase_ = Phase::releasing;
}

void LevelAutoplay::work(vel::Engine& engine) {
    vel::PointerScript& script = engine.system<vel::InputSystem>()->script();
    if (!toolUsable()) {  // done (retired) or taken away
        script.release();
        return finishTool();
    }
    vel::GameObject& tool = *tool_;
    if (toolKind_ == PressKind::hold) {
        script.hold(10);
        return;
    }
    vel::GameObject& sensor = sensorOf(tool);
    std::vector<ToolTarget> targets = targetsFor(engine, tool, sensor);
    if (targets.empty()) {
        if (++noTargetFrames_ > kNoTargetPatience) {
            script.release();
            return finishTool("found no target");
        }
        script.hold(1);
        return;
    }
    noTargetFrames_ = 0;

    vel::Vec3 toolAt = tool.transform().position();
    vel::Vec3 sensorOffset = sensor.transform().position() - toolAt;
    auto pointerFor = [&](const vel::GameObject& target) {
        vel::Vec3 t = target.transform().position();
        return vel::Vec2{t.x - sensorOffset.x, t.y - sensorOffset.y};
    };

    // Keep rubbing the target of a continue row while it is still there.
    for (auto& c : targets) {
        if (c.continuing && target_.get() == c.object) {
            vel::Vec2 p = pointerFor(*c.object);
            script.dragAlong({{p.x + 0.1f, p.y}, {p.x, p.y + 0.1f}, {p.x - 0.1f, p.y}, {p.x, p.y}});
            return;
        }
    }
    // Next target: the nearest one not touched yet in this press.
    const ToolTarget* next = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto& c : targets) {
        if (std::find(visited_.begin(), visited_.end(), c.object) != visited_.end()) continue;
        vel::Vec2 p = pointerFor(*c.object);
        float d = (p - toolAt.xy()).length();
        if (d < best) best = d, next = &c;
    }
    if (!next) {  // every target touched and the step still runs: go round again
        visited_.clear();
        script.hold(2);
        return;
    }
    target_.reset(next->object);
    visited_.push_back(next->object);
    vel::Vec2 p = pointerFor(*next->object);
    int frames = std::clamp(static_cast<int>(std::ceil(best / kDragSpeed)), 2, 40);
    script.dragTo(p, frames).hold(2);
}

std::unique_ptr<vel::Autoplay> makeLevelAutoplayer(vel::Engine& engine, vel::AutoplayReport& report) {
    bool hasController = false;
    engine.forEachObject([&](vel::GameObject& o) { hasController = hasController || o.getComponent<level3>(); });
    if (!hasController) return nullptr;
    return std::make_unique<LevelAutoplay>(report);
}

namespace {

class ThenLevel : public vel::Autoplay {
public:
    ThenLevel(std::unique_ptr<vel::Autoplay> first, vel::AutoplayReport& report)
        : first_(std::move(first)), report_(report) {}

    void start(vel::Engine& engine) override { first_->start(engine); }
    void beforeFrame(vel::Engine& engine) override {
        if (level_) return level_->beforeFrame(engine);
        if (!first_->finished()) return first_->beforeFrame(engine);
        if (!first_->succeeded()) return;
        level_ = makeLevelAutoplayer(engine, report_);
        if (!level_) {
            levelMissing_ = true;
            return;
        }
        level_->start(engine);
        level_->beforeFrame(engine);
    }
    bool finished() const override {
        if (level_) return level_->finished();
        return first_->finished() && (!first_->succeeded() || levelMissing_);
    }
    bool succeeded() const override { return level_ ? level_->succeeded() : first_->succeeded(); }
    std::string reason() const override { return level_ ? level_->reason() : first_->reason(); }

private:
    std::unique_ptr<vel::Autoplay> first_;
    vel::AutoplayReport& report_;
    std::unique_ptr<vel::Autoplay> level_;
    bool levelMissing_ = false;
};

}  // namespace

std::unique_ptr<vel::Autoplay> thenPlayLevel(std::unique_ptr<vel::Autoplay> first,
                                                  vel::AutoplayReport& report) {
    if (!first) return nullptr;
    return std::make_unique<ThenLevel>(std::move(first), report);
}

}  // namespace velvetina
