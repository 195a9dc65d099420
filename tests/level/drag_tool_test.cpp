/*
 * Tests the drag tools of a level and the automatic player that works them. The DragTool tests
 * script a pointer, play it frame by frame and check where the tool ends up and which tool rows
 * ran. The SelfPlay tests build a sponge level, register rows that describe what each tool does,
 * and let LevelAutoplay supply the input until it finishes or gives up. Completing a step shows
 * the photo button, and pressing that ends a successful run. Rows have to be registered before the
 * input or the player starts, because they decide how a tool reacts.
 */
#include "level_fixture.hpp"

#include "level/autoplay.hpp"
#include "level/salon.hpp"
#include "platform/render/screen_capture.hpp"
#include "platform/storage/gallery.hpp"

#include <filesystem>
#include <sstream>

namespace {

using velvetina::test::LevelRig;
using vel::GameObject;
using vel::Vec3;

// Compares x and y only; z may differ without failing.
void expectAt(const GameObject& o, Vec3 p, const char* what) {
    Vec3 at = o.transform().position();
    EXPECT_NEAR(at.x, p.x, 1e-4f) << what;
    EXPECT_NEAR(at.y, p.y, 1e-4f) << what;
}

// Frames from the release frame until the tool is home again (0 if it never gets there).
int glideFrames(LevelRig& rig, GameObject& tool, int limit = 60) {
    // Reads isDone, which is set while the tool glides home. The caller must have queued the
    // release without playing it, so that the first frame counted here is the release itself; if
    // the flag were not set by then, the result would be 1.
    auto& drag = *tool.getComponent<level3DragTool>();
    for (int n = 1; n <= limit; ++n) {
        rig.frames(1);
        if (!drag.isDone) return n;
    }
    return 0;
}

TEST(DragTool, AReleasedToolGlidesBackToWhereItWasPressed) {
    LevelRig rig;
    GameObject& tool = rig.tool("fixtureTool");
    rig.frames(1);
    // The press lies on the tool's centre, so the tool's position and the pointer's can be
    // compared directly.
    rig.input->script().press({0, 0}).dragTo({3, 0}, 5);
    rig.playInput();
    expectAt(tool, {3, 0, 0}, "follows the pointer");
    rig.input->script().release();
    // Counts the release frame too, so the glide takes ten frames from letting go to being home.
    EXPECT_EQ(glideFrames(rig, tool), 10);
    expectAt(tool, {0, 0, 0}, "home");
}

TEST(DragTool, APressDuringTheGlideStopsItAndBecomesTheNewHome) {
    LevelRig rig;
    GameObject& tool = rig.tool("fixtureTool");
    rig.frames(1);
    rig.input->script().press({0, 0}).dragTo({3, 0}, 5).release();
    rig.playInput();
    rig.frames(3);
    Vec3 midway = tool.transform().position();
    // Makes sure the tool has not yet landed after three frames; a press at the old home would
    // prove nothing about a new one.
    ASSERT_GT(midway.x, 0.5f);
    rig.input->script().press(midway.xy());
    rig.playInput();
    rig.frames(5);
    // Five more frames with the pointer held still show that the old glide no longer moves the
    // tool.
    expectAt(tool, midway, "stopped where it was pressed");
    rig.input->script().dragTo({-2, 1}, 4).release();
    rig.playInput();
    // Three times the ten frames a glide needs, so the tool has surely come to rest.
    rig.frames(30);
    expectAt(tool, midway, "returns to the mid-way point");
}

// The setup is the same for each case, so the object's name alone selects the behaviour.
// "fixtureStill" is the ordinary tool that follows and returns, for contrast with the special
// names.
TEST(DragTool, NamedObjectsThatStayPutOrNeverReturn) {
    struct Case {
        const char* name;
        bool followsPointer;
        bool returns;
    };
    for (Case c : {Case{"decP", true, false}, Case{"fixtureStill", true, true}, Case{"oilLayer", false, true},
                   Case{"steamer", false, true}}) {
        LevelRig rig;
        GameObject& tool = rig.tool(c.name);
        rig.frames(1);
        rig.input->script().press({0, 0}).dragTo({2, 0}, 4);
        rig.playInput();
        expectAt(tool, c.followsPointer ? Vec3{2, 0, 0} : Vec3{0, 0, 0}, c.name);
        rig.input->script().release();
        rig.playInput();
        rig.frames(20);
        // For the two tools that do not follow the pointer this repeats the earlier check: they
        // have not left zero, so returning and staying look the same.
        expectAt(tool, c.returns ? Vec3{0, 0, 0} : Vec3{2, 0, 0}, c.name);
    }
}

TEST(DragTool, AToolCompletedWhileHeldStaysWithTheControllersTween) {
    LevelRig rig;
    GameObject& tool = rig.tool("fixtureBrush", {-3, 0, 0});
    GameObject& head = rig.object("fixtureHead", {1, 0, 0});
    head.addComponent<vel::BoxCollider>();
    int rubs = 0, releases = 0;
    const velvetina::ToolRows rows{
        velvetina::stay{"fixtureBrush", "fixtureHead", [&](level3& L, GameObject& self, GameObject&) {
            ++rubs;
            // While the meter is not full the callback ends here. The call that fills it goes on
            // to retire the tool and send it home, although the pointer still holds it.
            if (!L.salon().rubFill(0.3f)) return;
            L.salon().resetAndHideMeter();
            L.salon().retireTool(self);
            L.salon().sendHome(self, velvetina::salon::kHomeQuick.ease, velvetina::salon::kHomeQuick.time);
        }},
        velvetina::release{"fixtureBrush", [&](level3&, GameObject&) { ++releases; }},
    };
    // Declared after rows and the counters, so it is destroyed before them and the callbacks'
    // references stay valid while it exists.
    velvetina::ToolRowsRegistration registration(rows);
    rig.frames(1);
    // Thirty frames of holding leave room for more rubs than are needed, so an exact count
    // afterwards shows that retiring the tool ended them.
    rig.input->script().press({-3, 0}).dragTo({1, 0}, 4).hold(30);
    rig.playInput();
    ASSERT_TRUE(tool.getComponent<level3DragTool>()->isStop);
    // Each rub fills 0.3 of what is left: six give 1 - 0.7^6 = 0.882, seven give 0.918.
    EXPECT_EQ(rubs, 7);  // 1 - 0.7^7 is the first fill at or above 0.9
    rig.input->script().dragTo({3, 3}, 3).release();
    rig.playInput();
    // Letting go of a retired tool runs no release row and starts no glide of its own, which would
    // otherwise compete with the tween from sendHome.
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(tool.getComponent<level3DragTool>()->isDone);
    rig.seconds(0.5);
    // Home for sendHome is the local origin, so the local position is compared, and exactly.
    EXPECT_EQ(tool.transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(tool.getComponent<vel::BoxCollider>()->enabled());
}

TEST(DragTool, RowsApplyInOrderAndAMissingObjectEndsTheCallback) {
    LevelRig rig;
    GameObject& tool = rig.tool("fixtureTube");
    tool.setTag("fixtureTag");
    std::vector<std::string> applied;
    // The first row matches by tag, the second by one name out of a list. The third uses
    // headCollider, which is not set up in this test, and that ends the callback. So the fourth
    // row does not run although its name matches, and the last one names another object.
    const velvetina::ToolRows rows{
        velvetina::pickup{velvetina::tag("fixtureTag"), [&](level3&, GameObject&) { applied.push_back("tag"); }},
        velvetina::pickup{{"other", "fixtureTube"}, [&](level3&, GameObject&) { applied.push_back("name"); }},
        velvetina::pickup{"fixtureTube", [&](level3& L, GameObject&) { L.headCollider->setActive(true); }},
        velvetina::pickup{"fixtureTube", [&](level3&, GameObject&) { applied.push_back("after"); }},
        velvetina::release{"someoneElse", [&](level3&, GameObject&) { applied.push_back("release"); }},
    };
    velvetina::ToolRowsRegistration registration(rows);
    rig.frames(1);
    rig.input->script().press({0, 0}).release();
    rig.playInput();
    EXPECT_EQ(applied, (std::vector<std::string>{"tag", "name"}));
}

// A screen of 2x2 grey pixels.
class TinyCapture : public vel::ScreenCapture {
public:
    vel::RgbImage captureScreen() const override {
        vel::RgbImage image;
        image.width = image.height = 2;
        // 2 * 2 pixels with 3 bytes each make 12.
        image.pixels.assign(12, 128);
        return image;
    }
    vel::Vec2 screenSize() const override { return {2, 2}; }
};

// A sponge with its sensor below-right of its centre, five foam patches and the photo button.
struct SpongeLevel {
    explicit SpongeLevel(LevelRig& rig) : rig(rig) {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's gallery. Within one process the path repeats, so leftovers are removed before
        // the gallery is made.
        dir = std::filesystem::temp_directory_path() / ("level-autoplay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        gallery = std::make_unique<vel::Gallery>(dir);
        // The engine receives plain pointers here; the gallery and the capture stay owned by this
        // struct.
        rig.engine.provide<vel::Gallery>(gallery.get());
        rig.engine.provide<vel::ScreenCapture>(&capture);

        sponge = &rig.tool("fixtureSponge", {-6, -3, 0});
        // A child of the sponge, so it moves along with it. Its offset means that the sponge's
        // centre has to be brought above and to the left of a patch to touch it.
        sensor = &rig.object("fixtureSpongeCollider", {0.4f, -0.4f, 0}, sponge);
        sensor->addComponent<vel::BoxCollider>().size = {0.2f, 0.2f, 0};
        // Starts off, so the sponge cleans nothing until the pickup row enables the sensor.
        sensor->getComponent<vel::BoxCollider>()->setEnabled(false);
        sensor->addComponent<level3DragTool>();
        foam = &rig.object("fixtureFoam");
        GameObject& patches = rig.object("patches", {}, foam);
        for (int i = 0; i < 5; ++i) {
            // Puts the patches at x = 2 to 6 with y alternating between 0 and 1.5. They are 0.5
            // wide, so none overlaps its neighbour and each has to be touched separately.
            GameObject& p = rig.object("patch" + std::to_string(i), {2.0f + i, 1.5f * (i % 2), 0}, &patches);
            // The begin rows find the patches by this tag, not by their five different names.
            p.setTag("mask");
            p.addComponent<vel::SpriteRenderer>().visible = false;
            p.addComponent<vel::BoxCollider>().size = {0.5f, 0.5f, 0};
        }
        camera = &rig.object("cameraBtn", {7, 4, 0});
        auto& image = camera->addComponent<vel::Image>();
        image.size = {1, 1, 0};
        auto& button = camera->addComponent<vel::Button>();
        // The button calls the operation by name on the level object, so a press runs the level's
        // own screenshot code.
        button.onClickTarget.reset(&rig.level->gameObject());
        button.onClickOperation = "CaptureScreenShot";
        // Hidden until a row completes the step and shows it, which is the player's sign that the
        // photo can be taken.
        camera->setActive(false);
        // The level needs this reference because rows show the button through cameraBtn.
        rig.level->cameraBtn.reset(camera);
    }
    ~SpongeLevel() { std::filesystem::remove_all(dir); }

    LevelRig& rig;
    std::filesystem::path dir;
    std::unique_ptr<vel::Gallery> gallery;
    TinyCapture capture;
    GameObject* sponge = nullptr;
    GameObject* sensor = nullptr;
    GameObject* foam = nullptr;
    GameObject* camera = nullptr;
};

struct Outcome {
    bool finished = false, succeeded = false;
    std::string reason, lines;
};

// Runs the player until it finishes or the frame limit is reached; in the second case finished
// stays false in the result. The report and its stream are local, so everything the tests need is
// copied into the Outcome.
Outcome selfPlay(LevelRig& rig, velvetina::AutoplayOptions options, int frameLimit = 6000) {
    std::ostringstream out;
    vel::AutoplayReport report(out);
    velvetina::LevelAutoplay player(report, options);
    player.start(rig.engine);
    for (int i = 0; i < frameLimit && !player.finished(); ++i) {
        // Comes before the step so that input the player queues is handled in the same frame.
        player.beforeFrame(rig.engine);
        rig.engine.step(LevelRig::kFrame);
    }
    return {player.finished(), player.succeeded(), player.reason(), out.str()};
}

TEST(SelfPlay, DrivesAPatchToolThroughTheInputPathToThePhoto) {
    LevelRig rig("fixtureLevel");
    SpongeLevel level(rig);
    int touches = 0;
    const velvetina::ToolRows rows{
        velvetina::pickup{"fixtureSponge", [](level3&, GameObject& self) {
            // self is the sponge and child(0) its sensor. Switching it on at pickup and off at
            // release limits the touches to the time the tool is held.
            self.child(0).getComponent<vel::BoxCollider>()->setEnabled(true);
        }},
        velvetina::release{"fixtureSponge", [](level3&, GameObject& self) {
            self.child(0).getComponent<vel::BoxCollider>()->setEnabled(false);
        }},
        velvetina::begin{"fixtureSpongeCollider", velvetina::tag("mask"), [&](level3& L, GameObject& self,
                                                                               GameObject& patch) {
            // Counts touches, and the total of five shows that no patch was reported twice or left
            // out.
            ++touches;
            L.salon().showMeter();
            // Returns false until the last patch is filled, so the steps below run once, on the
            // fifth touch.
            if (!L.salon().patchFill(patch, level.foam->child(0))) return;
            L.salon().resetAndHideMeter();
            L.salon().completionFeedback(false);
            // In a begin row self is the sensor, so the tool to retire is its parent. The sensor
            // is passed along as the second argument.
            L.salon().retireTool(*self.parent(), &self);
            L.salon().sendHome(*self.parent(), vel::Ease::linear, 0.7f);
            L.cameraBtn->setActive(true);
        }},
    };
    velvetina::ToolRowsRegistration registration(rows);

    Outcome outcome = selfPlay(rig, {});
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.succeeded) << outcome.reason << "\n" << outcome.lines;
    EXPECT_EQ(touches, 5);
    // One "use" line means that a single hold covered the five patches.
    EXPECT_EQ(outcome.lines, "autoplay: use fixtureSponge\nautoplay: press cameraBtn\n");
    EXPECT_EQ(rig.level->photosTaken, 1);
}

// The sponge's rows of the test above: the sensor works while held; the fifth patch completes.
struct SpongeRows {
    // Captures the level by reference, so the SpongeLevel has to outlive these rows. The meter and
    // feedback calls are left out, as the tests that use this struct do not look at them.
    explicit SpongeRows(SpongeLevel& level)
        : rows{velvetina::pickup{"fixtureSponge", [](level3&, GameObject& self) {
                   self.child(0).getComponent<vel::BoxCollider>()->setEnabled(true);
               }},
               velvetina::release{"fixtureSponge", [](level3&, GameObject& self) {
                   self.child(0).getComponent<vel::BoxCollider>()->setEnabled(false);
               }},
               velvetina::begin{"fixtureSpongeCollider", velvetina::tag("mask"),
                                [&level](level3& L, GameObject& self, GameObject& patch) {
                                    if (!L.salon().patchFill(patch, level.foam->child(0))) return;
                                    L.salon().retireTool(*self.parent(), &self);
                                    L.salon().sendHome(*self.parent(), vel::Ease::linear, 0.7f);
                                    L.cameraBtn->setActive(true);
                                }}},
          registration(rows) {}
    // Must stay above registration: members are initialised in the order they are declared, and
    // registration is built from rows.
    velvetina::ToolRows rows;
    velvetina::ToolRowsRegistration registration;
};

TEST(SelfPlay, ASlipLetsTheToolGoHalfwayOnceAndTakesItUpAgain) {
    LevelRig rig("fixtureLevel");
    SpongeLevel level(rig);
    SpongeRows rows(level);
    velvetina::AutoplayOptions options;
    // A chance of 1 makes the slip certain, and the test stays repeatable. The two "use" lines
    // show one slip and one retry: slipping on every use would never finish the step.
    options.slipChance = 1;
    Outcome outcome = selfPlay(rig, options);
    EXPECT_TRUE(outcome.succeeded) << outcome.reason << "\n" << outcome.lines;
    EXPECT_EQ(outcome.lines, "autoplay: use fixtureSponge\nautoplay: use fixtureSponge\nautoplay: press cameraBtn\n");
}

TEST(SelfPlay, AnOfferedToolOrItsTargetOutOfReachIsReportedByName) {
    struct Case {
        const char* what;
        std::function<void(LevelRig&, SpongeLevel&)> arrange;
        const char* reason;
    };
    // Each arrangement spoils one thing in a level that could otherwise be finished. With a view
    // reaching 9.6 units to either side, x = 11 and x = 12 lie outside it. In the last case the
    // other four patches stay within reach.
    const Case cases[] = {
        {"tool off screen", [](LevelRig&, SpongeLevel& l) { l.sponge->transform().setPosition({11, -3, 0}); },
         "the offered tool fixtureSponge is off screen"},
        {"tool under a panel",
         [](LevelRig& rig, SpongeLevel& l) {
             GameObject& cover = rig.object("cover", l.sponge->transform().position());
             // Centred on the sponge, so this image would take the press meant for the tool. The
             // reason has to name the cover as well as the tool.
             cover.addComponent<vel::Image>().size = {2, 2, 0};
         },
         "the offered tool fixtureSponge is under the UI element cover"},
        {"target off screen",
         [](LevelRig&, SpongeLevel& l) { l.foam->child(0).child(4).transform().setPosition({12, 0, 0}); },
         "the target of fixtureSponge: patch4 is off screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelRig rig("fixtureLevel");
        SpongeLevel level(rig);
        SpongeRows rows(level);
        // Runs after the level is complete and before the player starts, so the player meets the
        // fault from its first frame.
        c.arrange(rig, level);
        velvetina::AutoplayOptions options;
        // Shortens the wait, so the run ends by giving up and not at the frame limit.
        options.stuckSeconds = 3;
        Outcome outcome = selfPlay(rig, options);
        EXPECT_TRUE(outcome.finished);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason << "\n" << outcome.lines;
    }
}

TEST(SelfPlay, PressesTheCameraOnlyOnceTheRetiredToolHasLandedAndAPauseHasPassed) {
    LevelRig rig("fixtureLevel");
    SpongeLevel level(rig);
    // Taken before anything moves, as the place where the flight must end.
    const Vec3 home = level.sponge->transform().position();
    const velvetina::ToolRows rows{
        velvetina::pickup{"fixtureSponge", [](level3&, GameObject& self) {
            self.child(0).getComponent<vel::BoxCollider>()->setEnabled(true);
        }},
        // The first touch completes the step while the sponge is held; it flies home for 1.5 s.
        velvetina::begin{"fixtureSpongeCollider", velvetina::tag("mask"), [](level3& L, GameObject& self,
                                                                              GameObject&) {
            // The camera button appears at the same moment as the 1.5 s flight begins. A player
            // that pressed as soon as it saw the button would do so with the sponge still in the
            // air.
            L.salon().retireTool(*self.parent(), &self);
            L.salon().sendHome(*self.parent(), vel::Ease::linear, 1.5f);
            L.cameraBtn->setActive(true);
        }},
    };
    velvetina::ToolRowsRegistration registration(rows);
    double landedAt = -1, pressedAt = -1;
    // A second listener beside the button's own operation, used to note the engine time of the
    // press.
    level.camera->getComponent<vel::Button>()->addListener([&] { pressedAt = rig.engine.time().time; });

    std::ostringstream out;
    vel::AutoplayReport report(out);
    velvetina::LevelAutoplay player(report);
    player.start(rig.engine);
    for (int i = 0; i < 2000 && !player.finished(); ++i) {
        player.beforeFrame(rig.engine);
        rig.engine.step(LevelRig::kFrame);
        bool atHome = (level.sponge->transform().position() - home).length() < 1e-4f;
        // Forgets an earlier arrival whenever the sponge is away, so the start position does not
        // count as a landing and the value left at the end is the last one.
        if (!atHome) landedAt = -1;
        else if (landedAt < 0) landedAt = rig.engine.time().time;
    }
    ASSERT_TRUE(player.succeeded()) << player.reason() << "\n" << out.str();
    ASSERT_GE(pressedAt, 0);
    ASSERT_GE(landedAt, 0) << "the sponge never got home";
    EXPECT_LE(landedAt, pressedAt);
    // The small allowance covers rounding in the summed frame times.
    EXPECT_GE(pressedAt - landedAt, 0.5 - 1e-6);
    EXPECT_LT(pressedAt - landedAt, 1.0);  // a pause, not a stall
}

// Keeps references across its wait, so the counter and the steamer must live as long as the
// sequence. If it is stopped within the first second, nothing below the wait runs and the step
// stays open.
vel::Routine steamWhileHeld(level3& L, GameObject& steamer, int& completions) {
    co_await vel::seconds(1.0f);
    ++completions;
    L.salon().retireTool(steamer);
    L.cameraBtn->setActive(true);
}

TEST(SelfPlay, HoldsAHoldToolUntilItsStepCompletes) {
    LevelRig rig("fixtureLevel");
    SpongeLevel level(rig);
    // Takes the sponge out of play, which leaves the steamer as the one tool to offer.
    level.sponge->getComponent<vel::BoxCollider>()->setEnabled(false);
    rig.tool("fixtureSteamer", {5, -3, 0});
    // Held for a second in one go, the fixture steamer completes its step; a release stops it.
    int completions = 0;
    const velvetina::ToolRows rows{
        velvetina::hold{"fixtureSteamer", [&](level3& L, GameObject& self) {
            // Started under a name so that the release row can stop it by that name. Letting go
            // early therefore throws away the time already held.
            L.startSequence(steamWhileHeld(L, self, completions), "fixtureSteam");
        }},
        velvetina::release{"fixtureSteamer", [](level3& L, GameObject&) { L.stopSequence("fixtureSteam"); }},
    };
    velvetina::ToolRowsRegistration registration(rows);

    Outcome outcome = selfPlay(rig, {.stuckSeconds = 5});
    EXPECT_TRUE(outcome.succeeded) << outcome.reason << "\n" << outcome.lines;
    // Exactly one completion means the player held on for the full second and did not start over.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(outcome.lines, "autoplay: use fixtureSteamer\nautoplay: press cameraBtn\n");
}

// A grid panel: an item button and a tick button that shows the photo button once an item is chosen.
class FixtureGrid : public vel::Behaviour {
    VEL_COMPONENT(FixtureGrid)
public:
    void fixturePick() { ++picks; }
    void fixtureTick() {
        // Pressing tick before an item does nothing, so the photo button depends on the order of
        // the presses.
        if (picks > 0) level3::Instance()->cameraBtn->setActive(true);
    }
    // Lets a Button reach the method through the string stored in its onClickOperation.
    VEL_OPERATION(fixturePick);
    VEL_OPERATION(fixtureTick);
    int picks = 0;
};

TEST(SelfPlay, PressesTheButtonsItsRowsNameInOrderOncePerChange) {
    LevelRig rig("fixtureLevel");
    SpongeLevel level(rig);
    level.sponge->getComponent<vel::BoxCollider>()->setEnabled(false);
    GameObject& panel = rig.object("panel");
    auto& grid = panel.addComponent<FixtureGrid>();
    // Builds a button under the panel; the image gives it an area to press, and the click goes to
    // the grid on the panel.
    auto uiButton = [&](const char* name, Vec3 at, const char* operation) {
        GameObject& b = rig.object(name, at, &panel);
        auto& image = b.addComponent<vel::Image>();
        image.size = {1, 1, 0};
        image.picture = vel::Picture{"sprites/ui/btn_tick.svg", {}};
        auto& button = b.addComponent<vel::Button>();
        button.onClickTarget.reset(&panel);
        button.onClickOperation = operation;
    };
    // Created before the items on purpose: scene order would suggest tick first, while the rows
    // ask for an item first.
    uiButton("tick", {3, -3, 0}, "fixtureTick");
    uiButton("item0", {-3, -3, 0}, "fixturePick");
    uiButton("item1", {-1, -3, 0}, "fixturePick");
    const velvetina::ToolRows rows{velvetina::button{"fixturePick"}, velvetina::button{"fixtureTick"}};
    velvetina::ToolRowsRegistration registration(rows);

    Outcome outcome = selfPlay(rig, {.stuckSeconds = 5});
    EXPECT_TRUE(outcome.succeeded) << outcome.reason << "\n" << outcome.lines;
    // Both items share one operation, so a single pick shows that the player moved on to the next
    // row and left item1 alone.
    EXPECT_EQ(grid.picks, 1);
    EXPECT_EQ(outcome.lines, "autoplay: press item0\nautoplay: press tick\nautoplay: press cameraBtn\n");
}

TEST(SelfPlay, GivesUpWithAReasonWhenNothingHappens) {
    struct Case {
        const char* name;
        bool withTool;
        const char* reason;
    };
    for (Case c : {Case{"a tool with no target", true, "fixtureSponge found no target"},
                   Case{"nothing offered", false, "no tool offered and no photo button"}}) {
        LevelRig rig("fixtureLevel");
        SpongeLevel level(rig);
        // The row names a target that does not exist. In the first case the sponge can be picked
        // up but has nowhere to go.
        const velvetina::ToolRows rows{
            velvetina::begin{"fixtureSpongeCollider", "noSuchTarget", [](level3&, GameObject&, GameObject&) {}},
        };
        velvetina::ToolRowsRegistration registration(rows);
        // With its collider off the sponge is not offered either, and the photo button is still
        // hidden, so nothing is left to press.
        if (!c.withTool) level.sponge->getComponent<vel::BoxCollider>()->setEnabled(false);
        Outcome outcome = selfPlay(rig, {.stuckSeconds = 5});
        // Finished without success tells giving up apart from running into the frame limit, where
        // finished would be false.
        EXPECT_TRUE(outcome.finished) << c.name;
        EXPECT_FALSE(outcome.succeeded) << c.name;
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << c.name << ": " << outcome.reason;
    }
}

}  // namespace
