// Every rubbing, dragging and holding step of every level, played by self-play through the input
// path: the moment a step's tool is retired in the player's hand, its chime and a burst play, its
// looping sound stops, the rays leave its slot and the hand is hidden; and the level-up ribbon
// stays its full time. (A tool retired while nobody holds it, like a brush the tick puts away,
// ends no step.)

#include "level/autoplay.hpp"
#include "level/drag_tool.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StepEnd {
    const char* scene;
    const char* tool;
    const char* loopingSound;  // the field of the sound that works with the tool, if any
    bool raysLeave = true;     // false where the rays stay at the tool's slot until a later step
    float feedbackWithin = 0;  // the chime and burst come this many seconds after the tool is retired
    // For a drag with no salon tool to retire (a picture dropped on the doll): the tag of the
    // drag proxy, whose picture goes the moment it is put on the doll while still held.
    const char* proxyTag = nullptr;
};

// One row a step. Not rows: the toothpaste (a tap) and the clipper (its touch starts the cut; the
// fifth cut's stage end chimes).
const StepEnd kSteps[] = {
    {"level0", "brushT", "teetRubSound"},
    {"level0", "soap", "rubSound"},
    {"level0", "shower2", "showerSound"},
    {"level0", "towel", "rubSound"},
    {"level0", "brushM", "rubSound"},
    {"level0", "dryer", "dryerSound"},
    {"level1", "shampoo", "dropSound"},
    {"level1", "shower2", "showerSound"},
    {"level1", "towel", "rubSound"},
    {"level1", "brushM", "rubSound"},
    {"level1", "dryer", "dryerSound"},
    {"level1", "oil", "dropSound"},
    {"level1", "oilLayer", "rubSound"},
    {"level1", "steamer", "steamerSound"},
    {"level1", "brush1", "combSound"},
    {"level1", "brush2", "spraySound"},
    {"level1", "curler", "curlerSound"},
    {"level1", "shiner", "sparaySound"},
    {"level1", "removerH", "sparaySound"},
    {"level2", "shampoo", "dropSound"},
    {"level2", "shower2", "showerSound"},
    {"level2", "towel", "rubSound"},
    {"level2", "brushM", "rubSound"},
    {"level2", "dryer", "dryerSound"},
    {"level2", "scissor", "scissorSound"},
    {"level2", "comb", "combSound"},
    {"level2", "oil", "dropSound"},
    {"level2", "oilLayer", "rubSound"},
    {"level2", "brush1", "combSound"},
    {"level2", "brush2", "spraySound"},
    {"level2", "curler", "curlerSound"},
    {"level2", "shiner", "sparaySound"},
    {"level2", "removerH", "sparaySound"},
    {"level3", "brush", "rubSound"},
    {"level4", "picture", nullptr, false, 0, "dummy"},
    {"level5", "soap", "rubSound"},
    {"level5", "shower2", "showerSound"},
    {"level5", "towel", "rubSound"},
    {"level5", "brushM", "rubSound"},
    {"level5", "nailFiler", "rubSound", false},  // the rays circle the file's slot until the fifth nail
    {"level5", "brushNail", "rubSound"},
    {"level5", "shapeP", nullptr, true, 0.6f},  // the piece flies onto its place first
    {"level5", "brushS", "rubSound"},
    {"level5", "shadowP", nullptr, true, 0.6f},
    {"level5", "filerS", "rubSound"},
    {"level6", "sponge", "rubSound", false},  // the sponge's rays are not moved
    {"level6", "shower2", "showerSound"},
    {"level6", "towel", "rubSound"},
    {"level6", "brushM", "rubSound"},
    {"level6", "dryer", "dryerSound"},
    {"level6", "twizer", "rubSound"},
    {"level6", "strip", nullptr, true, 5.5f},  // pressed on, peeled off, then the burst
    {"level6", "brush", "rubSound"},
};
const std::set<std::string> kNotSteps{"paste", "nailCutter"};

// Levels whose play ends with the level-up ribbon.
const std::set<std::string> kRibbonLevels{"level0", "level3", "level4", "level5", "level6"};
constexpr double kRibbonSeconds = 3.5;

vel::SoundSource* soundField(level3& L, const char* name) {
    const vel::FieldInfo* field = L.findField(name);
    if (!field || field->type != &vel::fieldTypeOf<vel::Ref<vel::SoundSource>>()) return nullptr;
    return static_cast<vel::Ref<vel::SoundSource>*>(field->address)->get();
}

// A step's end as it was seen, and what was wrong with it.
struct Watch {
    const StepEnd* row;
    vel::GameObject* tool;
    int framesLeft;
    bool chime = false;
    bool burst = false;
};

class LevelPlay {
public:
    explicit LevelPlay(const std::string& scene) : scene_(scene), rig_(scene), L_(*rig_.level) {
        input_ = rig_.engine.system<vel::InputSystem>();
        for (const StepEnd& row : kSteps) {
            if (scene_ != row.scene || !row.proxyTag) continue;
            rig_.engine.forEachObject([&](vel::GameObject& o) {
                if (o.tag() == row.proxyTag && o.getComponent<vel::SpriteRenderer>()) proxies_.push_back({&o, &row, false});
            });
        }
        rig_.engine.forEachObject([&](vel::GameObject& o) {
            if (auto* drag = o.getComponent<level3DragTool>()) tools_.push_back({&o, drag, drag->isStop});
        });
    }

    // Plays the level to its end (and the ribbon's); returns what went wrong, one line each.
    std::string play() {
        std::ostringstream log;
        vel::AutoplayReport report(log);
        velvetina::LevelAutoplay player(report, {.stuckSeconds = 20});
        player.start(rig_.engine);
        int after = 0;
        for (int frame = 0; frame < 20000 && after < 8 * 60; ++frame) {
            if (player.finished()) ++after;
            else player.beforeFrame(rig_.engine);
            quietFeedback();
            rig_.engine.step(testsupport::SceneRig::kFrame);
            watchRibbon(frame);
            watchSteps();
        }
        for (const StepEnd& row : kSteps)
            if (scene_ == row.scene && !seen_.count(row.tool)) problems_ << row.tool << ": its step never ended\n";
        if (kRibbonLevels.count(scene_)) {
            if (ribbonFrom_ < 0 || ribbonTo_ < 0) problems_ << "the level-up ribbon did not come and go\n";
            else if (std::abs((ribbonTo_ - ribbonFrom_) * testsupport::SceneRig::kFrame - kRibbonSeconds) > 0.05)
                problems_ << "the level-up ribbon stayed " << (ribbonTo_ - ribbonFrom_) * testsupport::SceneRig::kFrame
                          << " s\n";
        }
        return problems_.str();
    }

private:
    struct Tool {
        vel::GameObject* object;
        level3DragTool* drag;
        bool stopped;
    };

    // The chime and the bursts are stopped before every frame, so a frame that plays them is seen.
    void quietFeedback() {
        if (L_.completion) L_.completion->stop();
        for (auto& burst : L_.explosion)
            if (burst) burst->stop();
    }
    bool chimePlays() const { return L_.completion && L_.completion->isPlaying(); }
    bool burstPlays() const {
        for (auto& burst : L_.explosion)
            if (burst && burst->isEmitting()) return true;
        return false;
    }

    void watchRibbon(int frame) {
        if (!L_.levelUp) return;
        const bool shown = L_.levelUp->activeSelf();
        if (shown && ribbonFrom_ < 0) ribbonFrom_ = frame;
        if (!shown && ribbonFrom_ >= 0 && ribbonTo_ < 0) ribbonTo_ = frame;
    }

    void watchSteps() {
        for (Proxy& proxy : proxies_) {
            const bool shown = proxy.object->activeInHierarchy() && proxy.object->getComponent<vel::SpriteRenderer>()->visible;
            if (proxy.shown && !shown && input_->pointerHeld()) {
                seen_.insert(proxy.row->tool);
                if (L_.handIndi->activeSelf()) problems_ << proxy.row->tool << ": the hand still shows\n";
                watches_.push_back({proxy.row, nullptr, 1});
            }
            proxy.shown = shown;
        }
        for (Tool& tool : tools_) {
            const bool stopped = tool.drag->isStop;
            if (stopped && !tool.stopped && input_->pressedObject() == tool.object) ended(*tool.object);
            tool.stopped = stopped;
        }
        for (auto it = watches_.begin(); it != watches_.end();) {
            it->chime = it->chime || chimePlays();
            it->burst = it->burst || burstPlays();
            if (--it->framesLeft > 0) {
                ++it;
                continue;
            }
            const char* name = it->row->tool;
            if (!it->chime) problems_ << name << ": no chime\n";
            if (!it->burst) problems_ << name << ": no burst\n";
            it = watches_.erase(it);
        }
    }

    // The frame in which `tool` was retired.
    void ended(vel::GameObject& tool) {
        const std::string name = tool.name();
        const StepEnd* row = nullptr;
        for (const StepEnd& each : kSteps)
            if (scene_ == each.scene && name == each.tool) row = &each;
        if (!row) {
            if (!kNotSteps.count(name)) problems_ << name << ": a step with no row in the table\n";
            return;
        }
        seen_.insert(name);
        if (row->loopingSound) {
            vel::SoundSource* sound = soundField(L_, row->loopingSound);
            if (!sound) problems_ << name << ": no sound " << row->loopingSound << "\n";
            else if (sound->isPlaying()) problems_ << name << ": " << row->loopingSound << " still playing\n";
        }
        if (row->raysLeave && L_.rays->activeInHierarchy() && tool.parent()) {
            vel::Vec3 d = L_.rays->transform().position() - tool.parent()->transform().position();
            if (std::hypot(d.x, d.y) < 2.0f) problems_ << name << ": the rays still circle its slot\n";
        }
        if (L_.handIndi->activeSelf()) problems_ << name << ": the hand still shows\n";
        if (auto* box = tool.getComponent<vel::BoxCollider>(); box && box->enabled())
            problems_ << name << ": its collider is still on\n";
        if (auto* pulse = tool.getComponent<ScaleHelper2>(); pulse && pulse->enabled())
            problems_ << name << ": it still pulses\n";
        watches_.push_back({row, &tool, 1 + static_cast<int>(row->feedbackWithin / testsupport::SceneRig::kFrame)});
    }

    std::string scene_;
    testsupport::SceneRig rig_;
    level3& L_;
    vel::InputSystem* input_ = nullptr;
    std::vector<Tool> tools_;
    std::vector<Watch> watches_;
    struct Proxy {
        vel::GameObject* object;
        const StepEnd* row;
        bool shown;
    };
    std::vector<Proxy> proxies_;
    std::set<std::string> seen_;
    std::ostringstream problems_;
    int ribbonFrom_ = -1;
    int ribbonTo_ = -1;
};

class StepEnds : public testing::TestWithParam<const char*> {};

TEST_P(StepEnds, EveryStepEndsWithItsFeedbackAndRetiresItsTool) {
    LevelPlay play(GetParam());
    EXPECT_EQ(play.play(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, StepEnds,
                         testing::Values("level0", "level1", "level2", "level3", "level4", "level5", "level6"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
