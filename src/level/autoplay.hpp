#pragma once
// Self-play for the level scenes. The player reads the game state the way a child reads the
// screen: the offered tool is a level3DragTool whose object is active and on screen, whose box
// collider is enabled and whose isStop is clear; its target comes from the tool rows
// (tool_rows.hpp), so every station that adds rows is playable without a script. It drives the
// real input path: press, drag the sensor onto the target (patch by patch for begin rows, held
// for continue rows), release; tap rows are tapped, hold rows held. Like a child it first tries
// each tool on offer once (what its last tool brought first, then the buttons that tool brought
// in the order of their rows, then the other tools in scene order; a numbered piece counts as
// its set), then uses a tool offered again (a second rinse) unless the photo shows. With no tool
// left to use it presses the level's photo button once, as soon as it shows and a second after
// the last thing it tried, then drags a picture of each grid the drop
// rows name onto its place, then presses the buttons the button rows name (each row once until
// the game state changes; among a row's buttons one not pressed before comes first). A grid of
// choices (several buttons of one row side by side) gives one choice until a single button,
// such as a tick, is pressed. Only buttons and pictures a child could use count: on the screen,
// inside their scroll view and not sliding. UI buttons wait until the scene is calm: no tool
// held, gliding or moving and nothing sliding into place, then a short pause. The level is
// complete when its photo has been saved or, in a level whose banner follows another step (the
// walk of grids), when the level-up banner shows.

#include "platform/input/autoplay.hpp"
#include "level/tool_rows.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/widgets.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class level3DragTool;

namespace vel {
class InputSystem;
}

namespace velvetina {

struct AutoplayOptions {
    double stuckSeconds = 20.0;  // game seconds without progress before giving up
    long long frameBudget = 0;   // frames before giving up; 0 = no budget of its own
    // Operations of buttons pressed as soon as they show, once each, before anything else (a
    // player who takes a shortcut, such as a skip button).
    std::vector<std::string> shortcuts;
    // Chance, drawn from the engine's seeded random numbers, that a drag is let go halfway once
    // and the tool taken up again after it has glided home (a child's slip).
    float slipChance = 0;
};

class LevelAutoplay : public vel::Autoplay {
public:
    LevelAutoplay(vel::AutoplayReport& report, AutoplayOptions options = {});

    void start(vel::Engine& engine) override;
    void beforeFrame(vel::Engine& engine) override;
    bool finished() const override { return finished_; }
    bool succeeded() const override { return succeeded_; }
    std::string reason() const override { return reason_; }

private:
    enum class Phase { idle, pressing, working, releasing, tapping, photo, dropHeld, dropMoving };

    // Something the player can use now: a tool (drag, tap or hold) or a button (no use).
    struct Choice {
        vel::GameObject* object;
        std::optional<PressKind> use;
        std::string key;  // what counts as tried
    };
    // The offered tools within reach, then the `pressable` buttons of a button row.
    std::vector<Choice> choices(vel::Engine& engine, const vel::InputSystem& input,
                                const std::vector<vel::Button*>& pressable) const;
    const Choice* firstUntried(const std::vector<Choice>& all) const;
    bool waitForCalm(vel::Engine& engine);
    bool photoShown() const;
    void useTool(vel::Engine& engine, vel::GameObject& tool, PressKind kind);
    void chooseAction(vel::Engine& engine);
    // The next picture of a drop row to drag, and its place; false when there is none.
    bool nextDrop(vel::Engine& engine, vel::GameObject*& piece, vel::GameObject*& place);
    void dragPiece(vel::Engine& engine);
    void work(vel::Engine& engine);
    void finishTool(const char* why = nullptr);
    bool toolUsable() const;
    // Follows the tools from frame to frame: the scene is calm while no tool is held, gliding
    // or moving (a home tween, a tray carrying it). Reads the tools this frame's progressKey
    // collected.
    void watchCalm(vel::Engine& engine, const vel::InputSystem& input);
    bool calmFor(double now, double seconds) const;
    // What progress means: the level's numbers and every tool's offer. With `tools`, the same
    // walk also collects the active tools that are not sensors, in scene order.
    std::string progressKey(vel::Engine& engine, std::vector<vel::GameObject*>* tools = nullptr) const;
    void giveUp(std::string why);
    // Presses `button` (a UI button) and remembers it.
    void pressButton(vel::Engine& engine, vel::GameObject& button);

    vel::AutoplayReport& report_;
    AutoplayOptions options_;
    bool finished_ = false;
    bool succeeded_ = false;
    std::string reason_;

    Phase phase_ = Phase::idle;
    vel::Ref<vel::GameObject> tool_;
    PressKind toolKind_ = PressKind::drag;  // how tool_ is used, from its rows when it was picked
    bool slipPending_ = false;              // this use of the tool lets go halfway once
    const vel::GameObject* lastPick_ = nullptr;  // compared only, never followed
    mutable std::string unreachable_;       // why an offered tool is out of a child's reach (choices)
    vel::Ref<vel::GameObject> target_;
    std::vector<const vel::GameObject*> visited_;
    std::vector<std::string> pressedRows_;  // button rows used since the game state last changed
    std::vector<const vel::GameObject*> pressedButtons_;  // every button pressed so far (compared only)
    std::vector<std::string> shortcutsTaken_;
    std::vector<std::string> tried_;              // keys of the tools and buttons used at least once
    std::map<std::string, long long> seenSince_;  // on offer without a break since this frame
    long long lastToolFrame_ = -1;                // frame the last tool was taken up
    double lastTryTime_ = -1e9;                   // game time something was last tried
    // Grids of choices (the parent of the buttons or pictures) used since the last single button.
    std::vector<const vel::GameObject*> usedGrids_;
    vel::Ref<vel::GameObject> place_;  // where the picture being dragged goes
    int settleFrames_ = 0;      // frames to wait before the next decision
    int noTargetFrames_ = 0;
    int photosAtStart_ = 0;
    int photosPressed_ = 0;
    std::string lastProgress_;
    double lastProgressTime_ = 0;
    long long frames_ = 0;
    std::string lastIssue_;

    struct ToolPose {
        const vel::GameObject* object;  // compared only, never followed
        vel::Vec3 at;
        float turn;
    };
    std::vector<ToolPose> poses_;
    std::vector<vel::GameObject*> tools_;  // this frame's active tools, from progressKey
    double calmSince_ = -1;    // game time since when nothing has moved; -1 while something moves
    double waitingSince_ = -1; // game time a UI button started waiting for calm
    bool patienceLogged_ = false;
    std::string restless_;     // what moved last
};

// A level player when the loaded scene holds a level controller, else null.
std::unique_ptr<vel::Autoplay> makeLevelAutoplayer(vel::Engine& engine, vel::AutoplayReport& report,
                                                   AutoplayOptions options = {});

// Plays `first` (the menus) and, once it has brought a level scene up, that level; null when
// `first` is null.
std::unique_ptr<vel::Autoplay> thenPlayLevel(std::unique_ptr<vel::Autoplay> first,
                                                  vel::AutoplayReport& report);

}  // namespace velvetina
