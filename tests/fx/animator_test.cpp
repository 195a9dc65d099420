/*
 * Tests keyframe animation from JSON clip to posed object. A test writes its clips to its own
 * folder, builds a Rig whose animator names them, plays one and steps the engine, then reads the
 * transforms, sprite and active flags the tracks drive. The first step after play poses time 0 and
 * later steps add their length, so a pose at time t takes one step more than t alone would. The
 * last test leaves the engine out and feeds bad documents straight to the parser.
 */
#include "platform/core/engine.hpp"
#include "platform/fx/animator.hpp"
#include "platform/scene/asset_paths.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/render/sprite.hpp"

#include <nlohmann/json.hpp>

#include "storage/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using vel::Animator;
using vel::Engine;
using vel::GameObject;

// One folder per test: tests run in parallel processes.
fs::path clipDir() {
    // The test's name comes from GoogleTest's current test, so this must be called while one is
    // running.
    fs::path root = fs::path(VELVETINA_TEST_TMP) / "animator" /
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(root / "animations");
    return root;
}

void writeClip(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // anything reads the clip.
    std::ofstream(clipDir() / "animations" / (name + ".json")) << text;
}

// A hand with a face child that has a sprite and an eye grandchild.
struct Rig {
    // Declared before the engine so that it is destroyed after it: the engine is given a pointer
    // to it.
    vel::AssetPaths assets{clipDir()};
    Engine engine;
    // Plain pointers into the tree, which is handed over to the engine at the end of the
    // constructor.
    GameObject* hand = nullptr;
    GameObject* face = nullptr;
    GameObject* eye = nullptr;
    Animator* animator = nullptr;

    // Builds the tree from the leaves up and gives it to the engine last, when the animator
    // already has its clips. With startActive false the test decides when the object comes alive.
    explicit Rig(std::vector<std::string> clips, std::string defaultClip = {}, bool startActive = true) {
        engine.provide(&assets);
        engine.addSystem(std::make_unique<vel::FxSystem>(engine));
        auto root = std::make_unique<GameObject>(engine, "hand");
        root->setActive(startActive);
        auto faceObject = std::make_unique<GameObject>(engine, "face");
        faceObject->addComponent<vel::SpriteRenderer>();
        auto eyeObject = std::make_unique<GameObject>(engine, "eye");
        // Taken before the move below, which leaves the unique_ptr null. The same holds for face
        // and hand.
        eye = eyeObject.get();
        faceObject->adoptChild(std::move(eyeObject));
        face = faceObject.get();
        root->adoptChild(std::move(faceObject));
        animator = &root->addComponent<Animator>();
        animator->clips = std::move(clips);
        animator->defaultClip = std::move(defaultClip);
        hand = root.get();
        engine.addRoot(std::move(root));
    }
    vel::SpriteRenderer& sprite() const { return *face->getComponent<vel::SpriteRenderer>(); }
};

void writeFixtures() {
    // Has no "length", so it loops at its last key, 1 s. An empty or absent "path" means the
    // animator's own object, and a position without a third number has z = 0.
    writeClip("tap", R"({
        "loop": true,
        "tracks": [
            {"path": "", "property": "position", "keys": [
                {"time": 0, "value": [0, 0]}, {"time": 1, "value": [2, 4, 1]}]},
            {"property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}
        ]})");
    // The sprite keys are out of time order on purpose, and "nose" names no child of the rig; the
    // other tracks must still play. The length runs 0.5 s past the last key, which shows the final
    // pose being held.
    writeClip("blink", R"({
        // comments are allowed
        "length": 1.5,
        "tracks": [
            {"path": "face", "property": "sprite", "keys": [
                {"time": 0.5, "value": "sprites/eye_closed.svg"},
                {"time": 0, "value": "sprites/eye_open.svg"}]},
            {"path": "face", "property": "opacity", "keys": [
                {"time": 0, "value": 1}, {"time": 1, "value": 0}]},
            {"path": "face/eye", "property": "active", "keys": [
                {"time": 0, "value": false}, {"time": 0.75, "value": true}]},
            {"path": "face", "property": "scale", "keys": [{"time": 0, "value": [2, 2]}]},
            {"path": "nose", "property": "rotation", "keys": [{"time": 0, "value": 5}]}
        ]})");
}

TEST(Animator, PositionAndRotationInterpolateAndLoop) {
    writeFixtures();
    Rig rig({"tap"});
    rig.animator->play("tap");
    EXPECT_EQ(rig.animator->currentClip(), "tap");
    rig.engine.step(0.25);  // poses time 0
    EXPECT_EQ(rig.hand->transform().localPosition(), (vel::Vec3{0, 0, 0}));
    rig.engine.step(0.25);
    rig.engine.step(0.25);
    // The third step poses 0.5 s, halfway from (0, 0, 0) to (2, 4, 1) and from 0 to 90 degrees.
    vel::Vec3 p = rig.hand->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 0.5f);
    EXPECT_FLOAT_EQ(rig.hand->transform().localRotation(), 45);
    for (int i = 0; i < 3; ++i) rig.engine.step(0.25);  // 1.25: wrapped
    // 1.25 s wraps to 0.25 s in the 1 s loop, and a quarter of 2 is 0.5.
    EXPECT_FLOAT_EQ(rig.hand->transform().localPosition().x, 0.5f);
    EXPECT_TRUE(rig.animator->isPlaying());
}

TEST(Animator, SpritesAndActiveStepOpacityBlendsOnDescendants) {
    writeFixtures();
    // The clip is listed by its file path but played by its bare name.
    Rig rig({"animations/blink.json"});
    rig.animator->play("blink");
    rig.engine.step(0.25);  // time 0
    EXPECT_EQ(rig.sprite().sprite.path, "sprites/eye_open.svg");
    EXPECT_FALSE(rig.eye->activeSelf());
    EXPECT_EQ(rig.face->transform().localScale(), (vel::Vec3{2, 2, 1}));
    rig.engine.step(0.25);  // 0.25
    EXPECT_EQ(rig.sprite().sprite.path, "sprites/eye_open.svg");
    // Opacity falls from 1 to 0 over one second, so it blends to 0.75 here while the sprite keeps
    // its earlier key.
    EXPECT_FLOAT_EQ(rig.sprite().color.a, 0.75f);
    rig.engine.step(0.25);  // 0.5: the key time itself switches
    EXPECT_EQ(rig.sprite().sprite.path, "sprites/eye_closed.svg");
    EXPECT_FALSE(rig.eye->activeSelf());
    rig.engine.step(0.25);  // 0.75
    EXPECT_TRUE(rig.eye->activeSelf());

    // Not looping: holds its last pose at the clip length and stops.
    for (int i = 0; i < 4; ++i) rig.engine.step(0.25);
    // Four more steps would make 1.75 s; the time stops at the clip's length, 1.5 s, and opacity
    // keeps the value of its last key.
    EXPECT_FALSE(rig.animator->isPlaying());
    EXPECT_FLOAT_EQ(rig.animator->clipTime(), 1.5f);
    EXPECT_FLOAT_EQ(rig.sprite().color.a, 0.0f);
}

TEST(Animator, DisabledOrStoppedAnimatorIsFrozen) {
    writeFixtures();
    Rig rig({"tap", "blink"});
    rig.animator->play("tap");
    rig.engine.step(0.25);
    rig.engine.step(0.25);
    // Two steps have posed 0.25 s, where x is 0.25 * 2 = 0.5. The three disabled steps must not
    // add to the clip time.
    rig.animator->setEnabled(false);
    for (int i = 0; i < 3; ++i) rig.engine.step(0.25);
    EXPECT_FLOAT_EQ(rig.hand->transform().localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(rig.animator->clipTime(), 0.25f);

    rig.animator->setEnabled(true);  // no default clip: carries on where it was
    rig.engine.step(0.25);
    // One step on from 0.25 s is 0.5 s, so x = 1. Had the clip restarted, x would be 0.
    EXPECT_FLOAT_EQ(rig.hand->transform().localPosition().x, 1.0f);

    rig.animator->stop();
    rig.engine.step(0.25);
    // Stopping leaves the object in its last pose and does not put it back to the start.
    EXPECT_FLOAT_EQ(rig.hand->transform().localPosition().x, 1.0f);
    EXPECT_FALSE(rig.animator->isPlaying());
    rig.animator->play();  // the current clip again, from its start
    rig.engine.step(0.25);
    EXPECT_FLOAT_EQ(rig.hand->transform().localPosition().x, 0.0f);
}

TEST(Animator, DefaultClipPlaysWhenActivatedAndANamedClipReplacesIt) {
    writeFixtures();
    Rig rig({"tap", "blink"}, "tap", false);
    EXPECT_FALSE(rig.animator->isPlaying());
    rig.hand->setActive(true);
    EXPECT_EQ(rig.animator->currentClip(), "tap");
    EXPECT_TRUE(rig.animator->isPlaying());

    rig.animator->play("blink");
    rig.engine.step(0.25);
    EXPECT_EQ(rig.animator->currentClip(), "blink");
    EXPECT_EQ(rig.sprite().sprite.path, "sprites/eye_open.svg");

    // Switching the object off and on plays the default clip again, even though "blink" was the
    // one playing. Without a default clip, as in the test above, the animator keeps its place.
    rig.hand->setActive(false);
    rig.hand->setActive(true);
    EXPECT_EQ(rig.animator->currentClip(), "tap");
}

// A clip that is missing or damaged costs only its look: playing it warns once and changes
// nothing, so the step that played it goes on.
TEST(Animator, UnknownOrBrokenClipsWarnOnceAndChangeNothing) {
    writeFixtures();
    // Valid JSON with a property the parser does not know, so it is the clip that is refused and
    // not the syntax.
    writeClip("broken", R"({"tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})");
    Rig rig({"tap", "broken", "nowhere"});
    EXPECT_EQ(rig.animator->clipNames(), (std::vector<std::string>{"tap"}));
    vel::test::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(rig.animator->play("handIndiEyeBrow"));
        EXPECT_NO_THROW(rig.animator->play("broken"));
    }
    EXPECT_TRUE(rig.animator->currentClip().empty());
    EXPECT_FALSE(rig.animator->isPlaying());
    const std::string text = log.text();
    EXPECT_NE(text.find("has no clip \"broken\""), std::string::npos) << text;
    // The first and last matches being the same place means the warning was logged once for three
    // plays.
    EXPECT_EQ(text.find("has no clip \"broken\""), text.rfind("has no clip \"broken\"")) << text;

    // A missing default clip only logs; the object still activates.
    Rig withBadDefault({"tap"}, "nowhere", false);
    withBadDefault.hand->setActive(true);
    EXPECT_TRUE(withBadDefault.hand->activeInHierarchy());
    EXPECT_FALSE(withBadDefault.animator->isPlaying());
}

TEST(AnimationClip, ParseRejectsBadDocumentsWithTheProblem) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {R"([])", "must hold an object"},
        {R"({"loop": true})", "\"tracks\" must be an array"},
        {R"({"tracks": [{"property": "position", "keys": []}]})", "track 0: \"keys\" must be a non-empty"},
        {R"({"tracks": [{"property": "wobble", "keys": [{"time": 0, "value": 1}]}]})", "unknown property"},
        {R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": [1]}]}]})", "[x, y]"},
        {R"({"tracks": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]})", "true or false"},
        {R"({"tracks": [{"property": "opacity", "keys": [{"time": -1, "value": 1}]}]})", "zero or more"},
        {R"({"tracks": [{"property": "opacity", "keys": [{"value": 1}]}]})", "\"time\" must be a number"},
        {R"({"tracks": [], "length": "long"})", "\"length\""},
    };
    // Each text is well-formed JSON, so the failure has to come from parseClip. Messages are
    // matched by a fragment, which leaves the rest of the wording free to change. A document that
    // is accepted reaches ADD_FAILURE, which records the failure and lets the other cases run.
    for (const Case& c : cases) {
        try {
            vel::parseClip(nlohmann::json::parse(c.text), "x");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const vel::ClipError& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos)
                << c.text << " -> " << error.what();
        }
    }
}

}  // namespace
