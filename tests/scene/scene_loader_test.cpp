/*
 * Checks how JSON scene and prefab text becomes game objects, and which message a bad text gives.
 * The fixture owns a scratch assets folder, an engine with the test components registered, and a
 * loader reading from that folder. Tests write prefab files first, then pass scene text to load(),
 * or to errorOf() when the message is what matters. Small component types declared here supply the
 * fields and operations that the scenes bind to. The later tests cover size and depth limits,
 * interruption and loading by scene name.
 */
#include "platform/scene/scene_loader.hpp"

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/system/interrupt.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A type the engine does not know, so that reading an enum field depends on the FieldText
// specialisation below.
enum class Mood { calm, happy };

}  // namespace

// Has to be declared before Kit uses Mood as a field, because an explicit specialisation must come
// before the first use that would instantiate it.
template <>
struct vel::FieldText<Mood> {
    // Appears in the message for a value of the wrong JSON type: "mood": 1 gives "expected mood (a
    // string), got number 1".
    static constexpr std::string_view name = "mood";
    // Returns an empty string on success and the problem otherwise, leaving out untouched. The
    // loader puts the file, object and field in front of that text, as the "grumpy" case below
    // shows.
    static std::string parse(Mood& out, std::string_view text) {
        if (text == "calm")
            out = Mood::calm;
        else if (text == "happy")
            out = Mood::happy;
        else
            return "unknown mood \"" + std::string(text) + "\" (calm, happy)";
        // Empty means no problem.
        return {};
    }
};

namespace {

using vel::Color;
using vel::GameObject;
using vel::Ref;
using vel::SceneError;
using vel::Vec3;

class Marker : public vel::Component {
    VEL_COMPONENT(Marker)
public:
    VEL_FIELD(int, id, 0);
};

// Has no fields. It stands ahead of Marker on the jar, so a reference to a Marker has to search by
// type and cannot just take the first component.
class Other : public vel::Component {
    VEL_COMPONENT(Other)
};

// Gathers the field kinds a scene can bind: plain values, an enum, references, and lists of these,
// nested once in grid. It declares no operations, so placing it ahead of Receiver also shows that
// operation lookup passes over behaviours without a match.
class Kit : public vel::Behaviour {
    VEL_COMPONENT(Kit)
public:
    VEL_FIELD(bool, flag, false);
    VEL_FIELD(int, count, 0);
    VEL_FIELD(float, speed, 1.0f);
    VEL_FIELD(std::string, greeting);
    VEL_FIELD(Vec3, start);
    VEL_FIELD(Color, tint);
    VEL_FIELD(Mood, mood, Mood::calm);
    // Refers to an object, so its JSON form takes no "component" key; the marker field below
    // refers to a component and may have one.
    VEL_FIELD(Ref<GameObject>, target);
    VEL_FIELD(Ref<Marker>, marker);
    VEL_FIELD(std::vector<Ref<GameObject>>, spots);
    VEL_FIELD(std::vector<Ref<Marker>>, markers);
    VEL_FIELD(std::vector<float>, weights);
    VEL_FIELD(std::vector<std::vector<int>>, grid);
    // Each entry names a target and an operation, with an optional component and argument. The
    // operation is looked up when the call is invoked, not when the scene loads.
    VEL_FIELD(std::vector<vel::Call>, calls);
};

// Bound to an operation the way the game's buttons are: target object, operation name, argument.
class TestButton : public vel::Behaviour {
    VEL_COMPONENT(TestButton)
public:
    VEL_FIELD(Ref<GameObject>, onClickTarget);
    VEL_FIELD(std::string, onClickOperation);
    VEL_FIELD(std::string, onClickArgument);

    // Runs the operation on the first behaviour of the target that has it, in component order, and
    // returns what that call reports. False means that no behaviour had it. The target must be
    // bound, as it is used without a check.
    bool click() {
        for (const auto& c : onClickTarget->components()) {
            // Null for plain components such as Marker, which have no operations to look up.
            auto* behaviour = dynamic_cast<vel::Behaviour*>(c.get());
            if (behaviour && behaviour->findOperation(onClickOperation))
                return behaviour->callOperation(onClickOperation, onClickArgument);
        }
        return false;
    }
};

class Receiver : public vel::Behaviour {
    VEL_COMPONENT(Receiver)
public:
    // A log in call order: the operation's name, a space and the argument. A call without an
    // argument therefore leaves "OpenLevel " with its trailing space.
    std::vector<std::string> calls;
    void OpenLevel(std::string_view level) { calls.push_back("OpenLevel " + std::string(level)); }
    VEL_OPERATION(OpenLevel);
};

class SceneLoaderTest : public ::testing::Test {
protected:
    // Component types are registered before any scene is read, since a "type" the engine has not
    // been given is refused as unknown. A new test component must be added here too.
    SceneLoaderTest() {
        assets = testsupport::scratchFolder("scene");
        std::filesystem::create_directories(assets / "scenes");
        std::filesystem::create_directories(assets / "prefabs");
        loader.setAssetsDirectory(assets);
        engine.components().add<Marker>();
        engine.components().add<Other>();
        engine.components().add<Kit>();
        engine.components().add<TestButton>();
        engine.components().add<Receiver>();
    }
    // Runs before the members are destroyed, so the engine and loader still exist while their
    // folder is removed.
    ~SceneLoaderTest() override { std::filesystem::remove_all(assets); }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read straight away. Folders are not created: only scenes and prefabs exist
    // beforehand.
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(assets / relative) << text;
    }
    void prefab(const std::string& name, const std::string& text) {
        write("prefabs/" + name + ".json", text);
    }
    // Builds the path with forward slashes, the form in which messages name a prefab's file, so
    // that the expected texts hold on each platform.
    std::string prefabFile(const std::string& name) const {
        return (assets / "prefabs" / (name + ".json")).generic_string();
    }

    // "t.json" is just the label that heads the messages; no such file is written. The returned
    // roots own the built objects, so pointers into the scene last only as long as the vector.
    std::vector<std::unique_ptr<GameObject>> load(const std::string& text) {
        return loader.buildFromText(engine, text, "t.json");
    }
    // Turns a failed load into its message. A text that loads gives "(loaded)", which then shows
    // up as a mismatch. Exceptions other than SceneError pass through and fail the test.
    std::string errorOf(const std::string& text) {
        try {
            load(text);
        } catch (const SceneError& error) {
            return error.what();
        }
        return "(loaded)";
    }

    // Finds an object by slash-separated path: the first name is matched against the roots, the
    // rest one child at a time. "Shelf/Big/Lid" takes the root Shelf, then its child Big, then
    // Lid.
    static GameObject& at(const std::vector<std::unique_ptr<GameObject>>& roots, std::string_view path) {
        auto slash = path.find('/');
        GameObject* object = nullptr;
        for (const auto& r : roots)
            if (r->name() == path.substr(0, slash)) object = r.get();
        // Ends when the last name has been used or a name was not found. With a single name there
        // is no slash, so the root itself is the answer.
        while (object && slash != std::string_view::npos) {
            path.remove_prefix(slash + 1);
            slash = path.find('/');
            object = object->findChild(path.substr(0, slash));
        }
        // By now path has lost the names already matched: if "Second/Lid/Knob" fails at Lid, the
        // message says "Lid/Knob".
        if (!object) throw std::runtime_error("test: no object " + std::string(path));
        return *object;
    }

    std::filesystem::path assets;
    vel::Engine engine;
    vel::SceneLoader loader;
};

// Room refers to Shelf/Jar, which comes later in the text, so references can be resolved only once
// the objects they name exist.
TEST_F(SceneLoaderTest, BindsEveryFieldKindWithForwardReferences) {
    auto roots = load(R"({
      // comments are allowed
      "objects": [
        { "name": "Room", "tag": "Salon", "position": [1, 2], "rotation": 30, "scale": 2,
          "components": [ {
            "type": "Kit", "enabled": false,
            "flag": true, "count": 3.0, "speed": 2, "greeting": "hi", "start": [1, -2],
            "tint": "#FF000080", "mood": "happy",
            "target": {"ref": "Shelf/Jar"},
            "marker": {"ref": "Shelf/Jar", "component": "Marker"},
            "spots": [ {"ref": "Shelf"}, null, {"ref": "Room"} ],
            "markers": [ {"ref": "Shelf/Jar"} ],
            "weights": [0.5, 1, 2],
            "grid": [[1, 2], [], [3]]
          } ] },
        { "name": "Shelf", "active": false, "position": [0, 0, 4], "rotation": [10, 20, 45], "scale": [1, 3, 2],
          "children": [
            { "name": "Jar", "components": [ {"type": "Other"}, {"type": "Marker", "id": 7} ] },
            { "name": "Twin" }, { "name": "Twin" }
          ] }
      ]
    })");
    ASSERT_EQ(roots.size(), 2u);
    GameObject& room = at(roots, "Room");
    GameObject& jar = at(roots, "Shelf/Jar");
    auto& kit = *room.getComponent<Kit>();
    EXPECT_FALSE(kit.enabled());
    EXPECT_TRUE(kit.flag);
    // Written as 3.0: a number with a fraction part of zero counts as whole, while 2.5 is refused
    // in the error table below.
    EXPECT_EQ(kit.count, 3);
    EXPECT_EQ(kit.speed, 2.0f);
    EXPECT_EQ(kit.greeting, "hi");
    EXPECT_EQ(kit.start, (Vec3{1, -2, 0}));
    // The last two hex digits are alpha: 80 is 128, hence 128 / 255.
    EXPECT_EQ(kit.tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(kit.mood, Mood::happy);
    EXPECT_EQ(kit.target.get(), &jar);
    // A reference carries the name of the field that holds it.
    EXPECT_EQ(kit.target.label(), "target");
    EXPECT_EQ(kit.marker.get(), jar.getComponent<Marker>());
    EXPECT_EQ(kit.marker->id, 7);
    ASSERT_EQ(kit.spots.size(), 3u);
    EXPECT_EQ(kit.spots[0].get(), &at(roots, "Shelf"));
    // A null entry keeps its place in the list, so the entries after it do not move up.
    EXPECT_EQ(kit.spots[1].get(), nullptr);
    EXPECT_EQ(kit.spots[2].get(), &room);
    ASSERT_EQ(kit.markers.size(), 1u);
    // This reference names no component; the field's own type decides that the jar's Marker is
    // meant.
    EXPECT_EQ(kit.markers[0].get(), jar.getComponent<Marker>());
    EXPECT_EQ(kit.weights, (std::vector<float>{0.5f, 1, 2}));
    EXPECT_EQ(kit.grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));

    EXPECT_EQ(room.tag(), "Salon");
    EXPECT_EQ(room.transform().localPosition(), (Vec3{1, 2, 0}));
    // A single number for rotation turns about z and leaves x and y at zero.
    EXPECT_EQ(room.transform().localEuler(), (Vec3{0, 0, 30}));
    // A single number for scale applies to x and y, while z stays 1.
    EXPECT_EQ(room.transform().localScale(), (Vec3{2, 2, 1}));
    GameObject& shelf = at(roots, "Shelf");
    EXPECT_FALSE(shelf.activeSelf());
    EXPECT_EQ(shelf.transform().localPosition(), (Vec3{0, 0, 4}));
    EXPECT_EQ(shelf.transform().localEuler(), (Vec3{10, 20, 45}));
    EXPECT_EQ(shelf.transform().localScale(), (Vec3{1, 3, 2}));
    EXPECT_EQ(shelf.childCount(), 3u);  // sibling names may repeat while nothing refers to them
    EXPECT_EQ(jar.components().size(), 2u);
}

// Alpha is optional in both the array and the hex form and defaults to 1. Hex digits may be in
// either case.
TEST_F(SceneLoaderTest, ColourForms) {
    struct Case {
        const char* written;
        Color expected;
    } cases[] = {
        {"[0.1, 0.2, 0.3]", {0.1f, 0.2f, 0.3f, 1}},
        {"[0, 0.5, 1, 0.25]", {0, 0.5f, 1, 0.25f}},
        {"\"#00FF80\"", {0, 1, 128 / 255.0f, 1}},
        {"\"#ffffff00\"", {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        auto roots =
            load(std::string(R"({"objects": [{"name": "A", "components": [{"type": "Kit", "tint": )") +
                 c.written + "}]}]}");
        EXPECT_EQ(roots[0]->getComponent<Kit>()->tint, c.expected) << c.written;
    }
}

// Values are layered: the prefab's own, then overrides from a prefab that contains it, then those
// of the scene. Override keys are paths from the instance's root, with "." for the root itself,
// and only the fields named are replaced.
TEST_F(SceneLoaderTest, PrefabInstancesWithOverridesAndNesting) {
    prefab("jar", R"({
      "name": "Jar",
      "components": [ {"type": "Kit", "speed": 4, "count": 1, "target": {"ref": "./Lid"}, "spots": [{"ref": "."}]} ],
      "children": [ { "name": "Lid", "position": [0, 1], "components": [ {"type": "Marker", "id": 1} ] } ]
    })");
    // A shelf holds a jar and changes its lid; the scene changes it again.
    prefab("shelf", R"({
      "name": "Shelf",
      "children": [ { "prefab": "jar", "name": "Big",
                      "overrides": { "Lid": { "components": { "Marker": { "id": 2 } } },
                                     ".": { "components": { "Kit": { "count": 2 } } } } } ]
    })");
    auto roots = load(R"({"objects": [
      { "prefab": "jar", "position": [5, 0] },
      { "prefab": "jar", "name": "Second", "tag": "Spare", "active": false,
        "components": [ {"type": "Other"} ],
        "children": [ {"name": "Label", "components": [{"type": "Kit", "target": {"ref": "./Lid"}}]} ],
        "overrides": {
          ".": { "components": { "Kit": { "speed": 9, "enabled": false } } },
          "Lid": { "active": false, "position": [0, 2, 1], "components": { "Marker": { "id": 5 } },
                   "children": [ {"name": "Knob", "components": [{"type": "Kit", "target": {"ref": "./Lid"}}]} ] }
        } },
      { "prefab": "shelf",
        "overrides": { "Big/Lid": { "scale": [2, 2] }, "Big": { "components": { "Kit": { "speed": 8 } } } } }
    ]})");
    ASSERT_EQ(roots.size(), 3u);

    GameObject& first = at(roots, "Jar");
    auto& firstKit = *first.getComponent<Kit>();
    // The instance gives no name and so takes the prefab's, "Jar", but its position is its own.
    EXPECT_EQ(first.transform().localPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(firstKit.speed, 4.0f);
    EXPECT_EQ(firstKit.target.get(), &at(roots, "Jar/Lid"));
    // "." is the root of the instance, here the jar that holds the Kit.
    EXPECT_EQ(firstKit.spots[0].get(), &first);
    EXPECT_EQ(at(roots, "Jar/Lid").getComponent<Marker>()->id, 1);

    GameObject& second = at(roots, "Second");
    auto& secondKit = *second.getComponent<Kit>();
    EXPECT_EQ(second.tag(), "Spare");
    EXPECT_FALSE(second.activeSelf());
    // Components listed on the instance are added to those of the prefab, not put in their place.
    EXPECT_NE(second.getComponent<Other>(), nullptr);
    EXPECT_EQ(secondKit.speed, 9.0f);
    // The override names speed and enabled, so count keeps the prefab's 1.
    EXPECT_EQ(secondKit.count, 1);
    EXPECT_FALSE(secondKit.enabled());
    // "./" refers to each instance's own objects.
    EXPECT_EQ(secondKit.target.get(), &at(roots, "Second/Lid"));
    // "./Lid" starts from the instance's root even on an added child: Label has no Lid of its own,
    // and finds its sibling.
    EXPECT_EQ(at(roots, "Second/Label").getComponent<Kit>()->target.get(), &at(roots, "Second/Lid"));
    GameObject& lid = at(roots, "Second/Lid");
    EXPECT_FALSE(lid.activeSelf());
    EXPECT_EQ(lid.transform().localPosition(), (Vec3{0, 2, 1}));
    EXPECT_EQ(lid.getComponent<Marker>()->id, 5);
    // A child the instance adds below one of the prefab's objects.
    EXPECT_EQ(at(roots, "Second/Lid/Knob").getComponent<Kit>()->target.get(), &lid);

    GameObject& big = at(roots, "Shelf/Big");
    auto& bigKit = *big.getComponent<Kit>();
    // Both layers reach the same Kit: shelf sets count from 1 to 2, the scene sets speed from 4 to
    // 8, and neither undoes the other.
    EXPECT_EQ(bigKit.count, 2);     // shelf's override
    EXPECT_EQ(bigKit.speed, 8.0f);  // scene's override
    EXPECT_EQ(bigKit.target.get(), &at(roots, "Shelf/Big/Lid"));
    // The scene's override of Big/Lid changes just the scale, so shelf's id of 2 stays.
    EXPECT_EQ(at(roots, "Shelf/Big/Lid").getComponent<Marker>()->id, 2);
    EXPECT_EQ(at(roots, "Shelf/Big/Lid").transform().localScale(), (Vec3{2, 2, 1}));
}

TEST_F(SceneLoaderTest, LoadsByNameFromTheAssetsFolderAndRereadsChangedPrefabs) {
    prefab("jar", R"({"name": "Jar", "components": [{"type": "Marker", "id": 1}]})");
    write("scenes/room.json", R"({"objects": [{"name": "Room", "children": [{"prefab": "jar"}]}]})");
    // From here the engine gets its scenes through the loader, which finds "room" as
    // scenes/room.json in the assets folder.
    engine.setSceneSource(&loader);
    engine.loadSceneNow("room");
    EXPECT_EQ(engine.sceneName(), "room");
    // An assertion rather than an expectation, since the next line dereferences the result.
    ASSERT_NE(engine.find("Room/Jar"), nullptr);
    EXPECT_EQ(engine.find("Room/Jar")->getComponent<Marker>()->id, 1);

    prefab("jar", R"({"name": "Jar", "components": [{"type": "Marker", "id": 2}]})");
    auto path = assets / "prefabs" / "jar.json";
    // The new text is as long as the old and may be written within the same tick of the file
    // clock. Moving the write time on by five seconds makes sure that the file can be told apart
    // from the one read before.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    engine.loadSceneNow("room");
    EXPECT_EQ(engine.find("Room/Jar")->getComponent<Marker>()->id, 2);
}

TEST_F(SceneLoaderTest, ButtonCallsTheBoundOperationWithItsArgument) {
    auto roots = load(R"({"objects": [
      { "name": "Menu", "components": [
          {"type": "TestButton", "onClickTarget": {"ref": "Controller"},
           "onClickOperation": "OpenLevel", "onClickArgument": "2"} ] },
      { "name": "Controller", "components": [ {"type": "Kit"}, {"type": "Receiver"} ] }
    ]})");
    // Kit comes first on the controller but has no OpenLevel, so the click has to go on to
    // Receiver.
    EXPECT_TRUE(roots[0]->getComponent<TestButton>()->click());
    EXPECT_EQ(roots[1]->getComponent<Receiver>()->calls, (std::vector<std::string>{"OpenLevel 2"}));
}

// The three calls cover an operation found without naming a component, one with the component
// named and no argument, and one that does not exist.
TEST_F(SceneLoaderTest, CallListsRunTheirOperationsInOrder) {
    auto roots = load(R"({"objects": [
      { "name": "Ads", "components": [ {"type": "Kit", "calls": [
          {"target": {"ref": "Controller"}, "operation": "OpenLevel", "argument": "2"},
          {"target": {"ref": "Controller"}, "component": "Receiver", "operation": "OpenLevel"},
          {"target": {"ref": "Controller"}, "operation": "Vanish"} ]} ] },
      { "name": "Controller", "components": [ {"type": "Kit"}, {"type": "Receiver"} ] }
    ]})");
    // Holds one result for each call: empty when it ran, otherwise the problem. The unknown
    // operation is reported here instead of stopping the load.
    std::vector<std::string> problems;
    for (const vel::Call& call : roots[0]->getComponent<Kit>()->calls)
        problems.push_back(vel::invokeOperation(*call.target, call.component, call.operation, call.argument));
    EXPECT_EQ(roots[1]->getComponent<Receiver>()->calls, (std::vector<std::string>{"OpenLevel 2", "OpenLevel "}));
    EXPECT_EQ(problems, (std::vector<std::string>{"", "", R"("Controller" has no behaviour with operation Vanish)"}));
}

// Compares whole messages, so a change of wording in the loader has to be matched here. They
// follow one shape: file, then object path or "(file)", then the problem.
TEST_F(SceneLoaderTest, RejectsBrokenFilesWithOneLine) {
    // The root of loopA is itself an instance of loopB, whose child is loopA again. The loop is
    // found in loopB's file, so that is the file the message names.
    prefab("loopA", R"({"prefab": "loopB"})");
    prefab("loopB", R"({"name": "B", "children": [{"prefab": "loopA"}]})");
    // The bad value is in the prefab, so the message must name the prefab's file and not the scene
    // that uses it.
    prefab("broken", R"({"name": "Broken", "components": [{"type": "Marker", "id": "one"}]})");
    // The stray brace is the 16th character of the second line, after two spaces, the quoted key,
    // the colon, a space and the bracket; the message gives that position.
    prefab("garbled", "{\"name\": \"G\",\n  \"children\": [}");
    // Its Lid has no components, so an override that changes a Marker there finds nothing to
    // change.
    prefab("lidded", R"({"name": "Lidded", "children": [{"name": "Lid"}]})");

    // Objects around each broken value: A has a Kit; B has children.
    auto kit = [](const std::string& fields) {
        // Puts the given fields into A's Kit. B is shaped for the reference cases: B/C exists, B/E
        // does not, B/D is ambiguous because two children share the name, and B has no Marker.
        return R"({"objects": [{"name": "A", "components": [{"type": "Kit", )" + fields +
               R"(}]}, {"name": "B", "children": [{"name": "C"}, {"name": "D"}, {"name": "D"}]}]})";
    };
    std::string bad = prefabFile("broken"), garbled = prefabFile("garbled");
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         "t.json: (file): malformed JSON at line 2, column 16: syntax error while parsing object key - "
         "unexpected ','; expected string literal"},
        {"[1, 2]", R"(t.json: (file): expected {"objects": [...]}, got array of 2)"},
        {R"({"objects": {}})", R"(t.json: (file): "objects": expected an array, got object {})"},
        {R"({"objects": [], "extra": 1})", R"(t.json: (file): unknown key "extra" in the scene)"},
        {R"({"objects": [{"tag": "x"}]})", R"(t.json: objects[0]: object without "name")"},
        {R"({"objects": [{"name": "A", "children": [7]}]})",
         "t.json: A/children[0]: expected an object, got number 7"},
        {R"({"objects": [{"name": "A", "postion": [1, 2]}]})",
         R"(t.json: A: unknown key "postion" in an object)"},
        {R"({"objects": [{"name": "A", "position": [1]}]})",
         R"(t.json: A: "position": expected [x, y] or [x, y, z], got array of 1)"},
        {R"({"objects": [{"name": "A", "scale": [1, 2, 3, 4]}]})",
         R"(t.json: A: "scale": expected a number, [x, y] or [x, y, z], got array of 4)"},
        {R"({"objects": [{"name": "A", "rotation": "left"}]})",
         R"(t.json: A: "rotation": expected degrees or [x, y, z], got string "left")"},
        {R"({"objects": [{"name": "A", "active": 1}]})",
         R"(t.json: A: "active": expected true or false, got number 1)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Glitter"}]}]})",
         R"(t.json: A: unknown component type "Glitter")"},
        {R"({"objects": [{"name": "A", "components": [{"id": 3}]}]})",
         R"(t.json: A: components[0]: component without "type")"},
        {kit(R"("sped": 2)"), R"(t.json: A: Kit has no field "sped")"},
        {kit(R"("speed": "fast")"), R"(t.json: A: field Kit.speed: expected float, got string "fast")"},
        {kit(R"("flag": 1)"), "t.json: A: field Kit.flag: expected bool, got number 1"},
        {kit(R"("count": 2.5)"), "t.json: A: field Kit.count: expected int (a whole number), got number 2.5"},
        {kit(R"("count": 3000000000)"), "t.json: A: field Kit.count: 3000000000 is out of range for int"},
        {kit(R"("greeting": ["hi"])"), "t.json: A: field Kit.greeting: expected string, got array of 1"},
        {kit(R"("start": [1, 2, 3, 4])"),
         "t.json: A: field Kit.start: expected vector [x, y] or [x, y, z], got array of 4"},
        {kit(R"("tint": [255, 0, 0])"),
         "t.json: A: field Kit.tint: colour channels go from 0 to 1, got [255,0,0]"},
        {kit(R"("tint": "#FF00")"),
         R"x(t.json: A: field Kit.tint: expected colour [r, g, b(, a)] or "#RRGGBB(AA)", got string "#FF00")x"},
        {kit(R"("mood": "grumpy")"), R"(t.json: A: field Kit.mood: unknown mood "grumpy" (calm, happy))"},
        {kit(R"("mood": 1)"), "t.json: A: field Kit.mood: expected mood (a string), got number 1"},
        {kit(R"("weights": [1, "x"])"), R"(t.json: A: field Kit.weights[1]: expected float, got string "x")"},
        {kit(R"("grid": [[1], [2, true]])"),
         "t.json: A: field Kit.grid[1][1]: expected int, got boolean true"},
        {kit(R"("weights": 1)"), "t.json: A: field Kit.weights: expected array, got number 1"},
        {kit(R"("calls": ["OpenLevel"])"),
         R"x(t.json: A: field Kit.calls[0]: expected call {"target": <object>, "operation": "Name"}, got string "OpenLevel")x"},
        {kit(R"("calls": [{"target": {"ref": "B"}}])"), R"(t.json: A: field Kit.calls[0]: a call needs an "operation")"},
        {kit(R"("calls": [{"operation": "OpenLevel"}])"),
         R"(t.json: A: field Kit.calls[0]: a call needs a "target" (an object, or null))"},
        {kit(R"("calls": [{"operation": "X", "args": "1"}])"),
         R"(t.json: A: field Kit.calls[0]: a call has no key "args" (target, operation, component, argument))"},
        {kit(R"("calls": [{"operation": 3}])"),
         "t.json: A: field Kit.calls[0]: the call's operation must be a string, got number 3"},
        {kit(R"("target": {"ref": "B/E"})"), R"(t.json: A: field Kit.target: no object "B/E")"},
        {kit(R"("spots": [{"ref": "B"}, {"ref": "Z"}])"), R"(t.json: A: field Kit.spots[1]: no object "Z")"},
        {kit(R"("target": {"ref": "B/D"})"),
         R"(t.json: A: field Kit.target: "B/D" is ambiguous: 2 objects named "D" under "B")"},
        {kit(R"("target": {"ref": "B//C"})"), R"(t.json: A: field Kit.target: bad path "B//C" (empty name))"},
        {kit(R"("target": {"ref": "."})"),
         R"(t.json: A: field Kit.target: reference "." outside a prefab instance)"},
        {kit(R"("target": "B")"),
         R"(t.json: A: field Kit.target: expected a reference {"ref": "path"} or null, got string "B")"},
        {kit(R"("target": {"ref": "B", "to": 1})"),
         R"(t.json: A: field Kit.target: unknown key "to" in a reference)"},
        {kit(R"("target": {"ref": "B", "component": "Marker"})"),
         R"(t.json: A: field Kit.target: an object reference takes no "component")"},
        {kit(R"("marker": {"ref": "B"})"), R"(t.json: A: field Kit.marker: "B" has no Marker)"},
        {kit(R"("marker": {"ref": "A", "component": "Kit"})"),
         R"(t.json: A: field Kit.marker: Kit on "A" is not a Marker)"},
        {R"({"objects": [{"prefab": "missing", "name": "M"}]})",
         "t.json: M: no prefab \"missing\" (" + prefabFile("missing") + ")"},
        {R"({"objects": [{"prefab": "../secret"}]})",
         R"(t.json: objects[0]: "prefab": expected a prefab name, got string "../secret")"},
        {R"({"objects": [{"name": "R", "children": [{"prefab": "loopA"}]}]})",
         prefabFile("loopB") + ": R/B/children[0]: prefab recursion: loopA -> loopB -> loopA"},
        {R"({"objects": [{"prefab": "broken"}]})",
         bad + R"(: Broken: field Marker.id: expected int, got string "one")"},
        {R"({"objects": [{"prefab": "garbled", "name": "G1"}]})",
         garbled +
             ": G1: malformed JSON at line 2, column 16: syntax error while parsing value - unexpected '}'; "
             "expected '[', '{', or a literal"},
        {R"({"objects": [{"prefab": "lidded", "overrides": {"Cap": {"active": false}}}]})",
         R"(t.json: Lidded: override of prefab lidded: no object "Cap")"},
        {R"({"objects": [{"prefab": "lidded", "overrides": {"Lid": {"components": {"Marker": {"id": 1}}}}}]})",
         "t.json: Lidded/Lid: override: no Marker to change"},
        {R"({"objects": [{"prefab": "lidded", "overrides": {"Lid": {"name": "Cap"}}}]})",
         R"(t.json: Lidded/Lid: unknown key "name" in an override)"},
        {R"({"objects": [{"prefab": "lidded", "overrides": {"Lid": {"children": {"name": "Knob"}}}}]})",
         R"(t.json: Lidded/Lid: "children": expected an array, got object {"name":"Knob"})"},
        {R"({"objects": [{"prefab": "lidded", "overrides": {"Lid": {"children": [{"tag": "knob"}]}}}]})",
         R"(t.json: Lidded/Lid/children[0]: object without "name")"},
        {"{\"objects\": [{\"name\": \"two\\nlines\", \"components\": [{\"type\": \"Nope\"}]}]}",
         R"(t.json: two\nlines: unknown component type "Nope")"},
    };
    // The scene text is printed on failure to tell the cases apart. In the last one the name
    // contains a real line break, which the message writes as \n so that it stays on one line.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

// Hostile scenes stop at their limits with one line, before the stack or memory runs out.
TEST_F(SceneLoaderTest, HostileScenesStopAtTheirLimits) {
    // Nests depth objects, each the sole child of the one before. A depth of 2 gives an outer "o"
    // holding an inner "o" whose children list is empty.
    auto childrenChain = [](int depth) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < depth; ++i) text += R"({"name": "o", "children": [)";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text + "]}";
    };
    // A chain of prefabs, each holding the next: deep across files.
    for (int i = 0; i < 100; ++i)
        prefab("chain" + std::to_string(i),
               R"({"name": "c", "children": [{"prefab": "chain)" + std::to_string(i + 1) + R"("}]})");
    // Ends the chain, so it is the depth that stops the load and not a missing prefab or a
    // recursion.
    prefab("chain100", R"({"name": "end"})");
    // Ten of the next in each: 10^6 objects from six small files.
    for (int i = 0; i < 6; ++i) {
        // One entry of the list. The list starts with it and the loop adds nine more, each after a
        // comma, which makes ten without a trailing comma.
        std::string ten = R"({"prefab": "fan)" + std::to_string(i + 1) + R"("})";
        std::string list = ten;
        for (int k = 1; k < 10; ++k) list += ", " + ten;
        prefab("fan" + std::to_string(i), R"({"name": "f", "children": [)" + list + "]}");
    }
    prefab("fan6", R"({"name": "leaf"})");
    // 40 levels deep, and an override adding 40 more below its deepest object.
    prefab("deep40", childrenChain(40).substr(13, childrenChain(40).size() - 15));
    // Path to the deepest object, counted from the prefab's root. The root is level 1 and is not
    // named, so 39 names reach level 40; 40 more levels below that make 80, past the limit of 64.
    std::string deepest = "o";
    for (int i = 2; i < 40; ++i) deepest += "/o";

    // Holds a part of the message, as the rest depends on where the load stopped. The chain of
    // 5000 is refused while the JSON is being read, before objects are counted. The NUL case
    // passes its length of 17, since a plain C string would end at the NUL.
    struct Case {
        std::string text;
        std::string part;
    } cases[] = {
        {childrenChain(70), "objects nested deeper than 64 levels"},
        {childrenChain(5000), "t.json: (file): malformed JSON at line 1, column "},
        {R"({"objects": [{"prefab": "chain0"}]})", "objects nested deeper than 64 levels"},
        {R"({"objects": [{"prefab": "fan0"}]})", "the scene builds more than 20000 objects"},
        {R"({"objects": [{"prefab": "deep40", "overrides": {")" + deepest + R"(": {"children": [)" +
             childrenChain(40).substr(13, childrenChain(40).size() - 15) + "]}}}]}",
         "objects nested deeper than 64 levels"},
        {std::string("{\"objects\": []}\0{", 17), "t.json: (file): malformed JSON at line 1, column 16: a NUL byte"},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf(c.text);
        EXPECT_NE(message.find(c.part), std::string::npos) << message;
        // The message has to stay short even when the text or the object path is very long.
        EXPECT_LT(message.size(), 2000u);
    }
    // Exactly 64 levels still load, which fixes the limit as inclusive.
    EXPECT_NO_THROW(load(childrenChain(64)));
}

// The message names "o" and not "first", so the request is noticed while objects are being built,
// not before the load starts.
TEST_F(SceneLoaderTest, ALoadStopsWhenTheProgramIsAskedToQuit) {
    std::string many = R"({"objects": [{"name": "first"})";
    for (int i = 0; i < 1000; ++i) many += R"(, {"name": "o"})";
    many += "]}";
    vel::requestInterrupt();
    const std::string message = errorOf(many);
    // Cleared before the checks, so that the second load, and the tests after this one, do not
    // find the request still standing.
    vel::clearInterrupt();
    EXPECT_EQ(message, "t.json: o: loading stopped: asked to quit");
    EXPECT_NO_THROW(load(many));
}

TEST_F(SceneLoaderTest, MissingOrBadlyNamedSceneFile) {
    // Like errorOf(), but goes through build(), which takes a scene name and reads the file
    // itself.
    auto messageOf = [&](std::string_view name) -> std::string {
        try {
            loader.build(engine, name);
        } catch (const SceneError& error) {
            return error.what();
        }
        return "(loaded)";
    };
    // A well-formed name without a file is reported under the full path that was tried.
    EXPECT_EQ(messageOf("nowhere"),
              (assets / "scenes" / "nowhere.json").generic_string() + ": (file): cannot read the scene file: not found");
    // Dots are not among the permitted characters, so the name is refused as such. The message
    // starts with the name as given, not with a path.
    EXPECT_EQ(messageOf("../etc/passwd"),
              "../etc/passwd: (file): not a scene name (letters, digits, '_', '-', '/')");
}

}  // namespace
