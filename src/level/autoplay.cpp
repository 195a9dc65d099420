#include "level/autoplay.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/level_script.hpp"
#include "level/reach.hpp"
#include "level/tool_rows.hpp"
#include "level/tool_use.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/system/log.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/menu_autoplay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace velvetina {
namespace {

constexpr int kNoTargetPatience = 180;  // frames a pressed tool waits for a target to appear
constexpr float kDragSpeed = 0.25f;     // world units per frame when the player moves a tool
constexpr int kStartSettleFrames = 10;  // the scene starts before the player looks at it
constexpr double kHumanPause = 0.5;     // game seconds of calm before a UI button is pressed
constexpr double kCalmPatience = 6.0;   // game seconds a button waits for calm before it is pressed anyway
constexpr float kStill = 1e-4f;         // world units (or degrees) a tool may drift and count as still
constexpr double kLookAtResult = 1.0;   // game seconds between the last thing tried and the photo
constexpr float kSlide = 0.5f;          // world units a move must cover to count as something sliding in
constexpr int kDropLookFrames = 60;     // a picture is held while the doll turns to show its place

bool boxOn(const vel::GameObject& o) {
    auto* box = o.getComponent<vel::BoxCollider>();
    return box && box->enabled() && o.activeInHierarchy();
}

// The grid a button belongs to: its parent, when a sibling is bound to the same operation
// (choices side by side); null for a single button.
const vel::GameObject* gridOf(const vel::Button& button) {
    const vel::GameObject* parent = button.gameObject().parent();
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        const vel::GameObject& sibling = parent->child(static_cast<long long>(i));
        auto* b = sibling.getComponent<vel::Button>();
        if (&sibling != &button.gameObject() && b && b->onClickOperation == button.onClickOperation) return parent;
    }
    return nullptr;
}

// Whether the level-up banner comes after a step other than the photo (the walk of grids): then
// a photo is one moment of the level, not its end.
bool bannerAfterOtherSteps(const LevelScript& script) {
    for (const then& step : script.steps()) {
        if (step.step == "photo") continue;
        if (std::find(step.sequences.begin(), step.sequences.end(), "levelUpCall") != step.sequences.end()) return true;
    }
    return false;
}

// A child uses what the screen shows.
bool onScreen(const vel::InputSystem& input, const vel::GameObject& o) {
    vel::Vec3 at = o.transform().position();
    return input.viewport().contains(input.worldToScreen({at.x, at.y}));
}

// Why a child could not reach `o` at its centre: off the screen, or under a UI element of
// `screen`; empty when it can.
std::string outOfReach(const vel::UiHitTester& screen, const vel::InputSystem& input, const vel::GameObject& o) {
    if (!onScreen(input, o)) return o.name() + " is off screen";
    vel::Vec3 at = o.transform().position();
    if (const vel::GameObject* cover = screen.hit(at.xy()).element)
        return o.name() + " is under the UI element " + cover->name();
    return {};
}

bool isNumber(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One thing to try: a tool by its name; a numbered piece (a style on a page) by its first
// ancestor with a name of its own, so one piece of a set is enough.
std::string useKey(const vel::GameObject& o) {
    const vel::GameObject* p = &o;
    while (p->parent() && isNumber(p->name())) p = p->parent();
    return p->name();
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
        key += ' ' + std::to_string(level->fillValue) + ' ' + std::to_string(level->salon().MaskCounter()) + ' ' +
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
        } else if (o.getComponent<vel::ScrollRect>()) {
            key += o.activeInHierarchy() ? 'G' : 'g';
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
    if (level3* level = level3::Instance()) {
        vel::GameObject* banner = level->levelUp.get();
        if ((banner && banner->activeInHierarchy()) ||
            (level->photosTaken > photosAtStart_ && !bannerAfterOtherSteps(level->script()))) {
            finished_ = true;
            succeeded_ = true;
            return;
        }
    }
    std::string key = progressKey(engine, &tools_);
    double now = engine.time().time;
    if (key != lastProgress_) {
        lastProgress_ = std::move(key);
        lastProgressTime_ = now;
        pressedRows_.clear();
    } else if (now - lastProgressTime_ > options_.stuckSeconds) {
        std::string why = unreachable_.empty() ? lastIssue_ : unreachable_;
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
        case Phase::dropHeld:
            dragPiece(engine);
            break;
        case Phase::dropMoving:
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
    if (const vel::GameObject* grid = gridOf(button.require<vel::Button>())) {
        usedGrids_.push_back(grid);
    } else {
        usedGrids_.clear();  // a single button (a tick) moves on: the grids may be used again
    }
    engine.system<vel::InputSystem>()->script().pressUi(button);
    phase_ = Phase::tapping;
    settleFrames_ = 10;
}

void LevelAutoplay::chooseAction(vel::Engine& engine) {
    // Nothing below changes the scene until an action is taken, which ends the choice.
    const std::vector<vel::Button*> pressable = buttonsWithinReach(engine);
    for (const std::string& shortcut : options_.shortcuts) {
        if (std::find(shortcutsTaken_.begin(), shortcutsTaken_.end(), shortcut) != shortcutsTaken_.end()) continue;
        for (vel::Button* b : pressable) {
            if (b->onClickOperation != shortcut) continue;
            shortcutsTaken_.push_back(shortcut);
            return pressButton(engine, b->gameObject());
        }
    }
    auto* input = engine.system<vel::InputSystem>();
    std::vector<Choice> all = choices(engine, *input, pressable);
    std::map<std::string, long long> seen;
    for (const Choice& c : all) {
        auto was = seenSince_.find(c.key);
        seen.emplace(c.key, was != seenSince_.end() ? was->second : frames_);
    }
    seenSince_ = std::move(seen);

    // A picture of a grid on screen goes onto its place before any button moves on.
    vel::GameObject* piece = nullptr;
    vel::GameObject* place = nullptr;
    if (nextDrop(engine, piece, place)) {
        if (waitForCalm(engine)) return;
        usedGrids_.push_back(piece->parent());
        tool_.reset(piece);
        place_.reset(place);
        report_.use(place->name());
        vel::Image& image = piece->require<vel::Image>();
        input->script().press(image.rectWorld().center()).hold(kDropLookFrames);
        phase_ = Phase::dropHeld;
        return;
    }
    // Every tool on offer is tried once before the photo ends the level, and so is a button a
    // tool brought (the grid of a grid button).
    if (const Choice* c = firstUntried(all)) {
        // With several things on offer, let the scene settle first: what the last action
        // brought may still be on its way in.
        bool choosing = std::count_if(all.begin(), all.end(), [](const Choice& o) { return o.use.has_value(); }) > 1;
        if ((!c->use || choosing) && waitForCalm(engine)) return;
        tried_.push_back(c->key);
        lastTryTime_ = engine.time().time;
        if (c->use) {
            lastToolFrame_ = frames_;
            return useTool(engine, *c->object, *c->use);
        }
        return pressButton(engine, *c->object);
    }
    // A tool offered again (a second rinse) is used again, unless the photo can end the level.
    if (!photoShown()) {
        for (const Choice& c : all) {
            if (!c.use) continue;
            lastToolFrame_ = frames_;
            return useTool(engine, *c.object, *c.use);
        }
    }
    if (waitForCalm(engine)) return;
    vel::PointerScript& script = input->script();
    if (photoShown()) {
        // A child looks at what the last thing tried did (a grid sliding in) before the photo.
        if (engine.time().time - lastTryTime_ < kLookAtResult) return;
        vel::GameObject* camera = level3::Instance()->cameraBtn.get();
        ++photosPressed_;
        report_.press(camera->name());
        lastIssue_ = "the photo button was pressed but no photo was saved";
        script.pressUi(*camera);
        phase_ = Phase::photo;
        settleFrames_ = 10;
        return;
    }
    // A button of the first button row not used since the game state last changed; one not
    // pressed before if the row has such a button; none from a grid already used.
    vel::GameObject* buttonPick = nullptr;
    auto pressedBefore = [&](const vel::Button* b) {
        return std::find(pressedButtons_.begin(), pressedButtons_.end(), &b->gameObject()) != pressedButtons_.end();
    };
    ToolRowRegistry::global().forEachButton([&](const ButtonRow& row) {
        if (std::find(pressedRows_.begin(), pressedRows_.end(), row.operation) != pressedRows_.end()) return true;
        if (row.once && std::any_of(pressedButtons_.begin(), pressedButtons_.end(), [&](const vel::GameObject* b) {
                auto* pressed = b->getComponent<vel::Button>();
                return pressed && pressed->onClickOperation == row.operation;
            }))
            return true;
        const vel::Button* first = nullptr;
        const vel::Button* fresh = nullptr;
        for (const vel::Button* b : pressable) {
            if (b->onClickOperation != row.operation) continue;
            if (const vel::GameObject* grid = gridOf(*b);
                grid && std::find(usedGrids_.begin(), usedGrids_.end(), grid) != usedGrids_.end())
                continue;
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

std::vector<LevelAutoplay::Choice> LevelAutoplay::choices(vel::Engine& engine, const vel::InputSystem& input,
                                                           const std::vector<vel::Button*>& pressable) const {
    std::vector<Choice> out;
    unreachable_.clear();
    const vel::UiHitTester screen(engine);
    for (vel::GameObject* o : offeredTools(engine)) {
        if (o->require<level3DragTool>().isDone) continue;  // gliding home
        auto use = useOf(*o);
        if (!use) continue;
        if (std::string why = outOfReach(screen, input, *o); !why.empty()) {  // out of a child's reach
            if (unreachable_.empty()) unreachable_ = "the offered tool " + why;
            continue;
        }
        out.push_back({o, *use, useKey(*o)});
    }
    std::vector<std::string> rows;
    ToolRowRegistry::global().forEachButton([&](const ButtonRow& row) {
        rows.push_back(row.operation);
        return true;
    });
    for (vel::Button* b : pressable) {
        if (std::find(rows.begin(), rows.end(), b->onClickOperation) == rows.end()) continue;
        out.push_back({&b->gameObject(), std::nullopt, "button " + b->onClickOperation});
    }
    return out;
}

const LevelAutoplay::Choice* LevelAutoplay::firstUntried(const std::vector<Choice>& all) const {
    auto untried = [&](const Choice& c) { return std::find(tried_.begin(), tried_.end(), c.key) == tried_.end(); };
    auto since = [&](const Choice& c, long long frame) {
        auto seen = seenSince_.find(c.key);
        return seen != seenSince_.end() && seen->second > frame;
    };
    // What the last tool brought (a brush after a style piece) comes first; then the buttons it
    // brought, in the order of their rows; then the other tools in scene order.
    for (const Choice& c : all)
        if (c.use && untried(c) && since(c, lastToolFrame_)) return &c;
    const Choice* button = nullptr;
    ToolRowRegistry::global().forEachButton([&](const ButtonRow& row) {
        for (const Choice& c : all) {
            if (c.use || c.key != "button " + row.operation || !untried(c) || !since(c, lastToolFrame_)) continue;
            button = &c;
            return false;
        }
        return true;
    });
    if (button) return button;
    for (const Choice& c : all)
        if (c.use && untried(c)) return &c;
    return nullptr;
}

bool LevelAutoplay::waitForCalm(vel::Engine& engine) {
    // UI buttons wait until the scene has settled, the way a child waits for a tool to land.
    if (!calmFor(engine.time().time, kHumanPause)) {
        if (waitingSince_ < 0) waitingSince_ = engine.time().time;
        if (engine.time().time - waitingSince_ < kCalmPatience) return true;
        if (!patienceLogged_) {
            vel::log::debug("autoplay: {} still moving after {} s; pressing on", restless_, kCalmPatience);
            patienceLogged_ = true;
        }
    }
    waitingSince_ = -1;
    patienceLogged_ = false;
    return false;
}

void LevelAutoplay::useTool(vel::Engine& engine, vel::GameObject& tool, PressKind kind) {
    vel::PointerScript& script = engine.system<vel::InputSystem>()->script();
    waitingSince_ = -1;
    if (&tool != lastPick_)
        slipPending_ = kind == PressKind::drag && options_.slipChance > 0 &&
                       std::uniform_real_distribution<float>(0, 1)(engine.random()) < options_.slipChance;
    lastPick_ = &tool;
    tool_.reset(&tool);
    toolKind_ = kind;
    visited_.clear();
    noTargetFrames_ = 0;
    report_.use(tool.name());
    vel::Vec3 at = tool.transform().position();
    if (kind == PressKind::tap) {
        script.tap({at.x, at.y});
        phase_ = Phase::tapping;
        settleFrames_ = 10;
    } else {
        script.press({at.x, at.y});
        phase_ = Phase::pressing;
        settleFrames_ = 1;
    }
}

bool LevelAutoplay::photoShown() const {
    level3* level = level3::Instance();
    vel::GameObject* camera = level ? level->cameraBtn.get() : nullptr;
    return camera && camera->activeInHierarchy() && photosPressed_ == 0;
}

bool LevelAutoplay::nextDrop(vel::Engine& engine, vel::GameObject*& piece, vel::GameObject*& place) {
    auto used = [&](const vel::GameObject& o) {
        return std::find(usedGrids_.begin(), usedGrids_.end(), o.parent()) != usedGrids_.end();
    };
    return findDrop(engine, used, piece, place);
}

void LevelAutoplay::dragPiece(vel::Engine& engine) {
    auto* input = engine.system<vel::InputSystem>();
    vel::PointerScript& script = input->script();
    if (!tool_ || !place_ || input->pressedObject() != tool_.get()) {
        lastIssue_ = (tool_ ? tool_->name() : std::string("a picture")) + " could not be picked up";
        script.release();
        phase_ = Phase::releasing;
        return;
    }
    vel::Vec2 from = script.lastPosition();
    vel::Vec2 to = colliderCentre(*place_);
    int frames = std::clamp(static_cast<int>(std::ceil((to - from).length() / kDragSpeed)), 2, 60);
    script.dragTo(to, frames).hold(3).release();
    phase_ = Phase::dropMoving;
    pressedRows_.clear();  // the doll has changed: every button may be worth pressing again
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
    vel::Vec2 sensorOffset = colliderCentre(sensor) - toolAt.xy();
    auto pointerFor = [&](const vel::GameObject& target) {
        return colliderCentre(target) - sensorOffset;
    };

    // Keep rubbing the target of a continue row while it is still there.
    for (auto& c : targets) {
        if (c.continuing && target_.get() == c.object) {
            vel::Vec2 p = pointerFor(*c.object);
            script.dragAlong({{p.x + 0.1f, p.y}, {p.x, p.y + 0.1f}, {p.x - 0.1f, p.y}, {p.x, p.y}});
            return;
        }
    }
    // Next target: the nearest one within reach not touched yet in this press.
    const ToolTarget* next = nullptr;
    float best = std::numeric_limits<float>::max();
    const auto& input = *engine.system<vel::InputSystem>();
    const vel::UiHitTester screen(engine);
    for (auto& c : targets) {
        if (std::find(visited_.begin(), visited_.end(), c.object) != visited_.end()) continue;
        if (std::string why = outOfReach(screen, input, *c.object); !why.empty()) {
            lastIssue_ = "the target of " + tool.name() + ": " + why;
            continue;
        }
        vel::Vec2 p = pointerFor(*c.object);
        float d = (p - toolAt.xy()).length();
        if (d < best) best = d, next = &c;
    }
    if (!next) {  // every target touched and the step still runs: go round again
        visited_.clear();
        script.hold(2);
        return;
    }
    vel::Vec2 p = pointerFor(*next->object);
    int frames = std::clamp(static_cast<int>(std::ceil(best / kDragSpeed)), 2, 40);
    if (slipPending_) {  // let go halfway; the tool glides home and is taken up again
        slipPending_ = false;
        vel::Vec2 from = toolAt.xy();
        script.dragTo(from + (p - from) * 0.5f, std::max(frames / 2, 1)).release();
        phase_ = Phase::releasing;
        settleFrames_ = 2;
        return;
    }
    target_.reset(next->object);
    visited_.push_back(next->object);
    script.dragTo(p, frames).hold(2);
}

std::unique_ptr<vel::Autoplay> makeLevelAutoplayer(vel::Engine& engine, vel::AutoplayReport& report,
                                                   AutoplayOptions options) {
    bool hasController = false;
    engine.forEachObject([&](vel::GameObject& o) { hasController = hasController || o.getComponent<level3>(); });
    if (!hasController) return nullptr;
    return std::make_unique<LevelAutoplay>(report, std::move(options));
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
