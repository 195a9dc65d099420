// Scene loading: a generated scene of about 1,000 objects with fields, references and prefab
// instances, and the game's first level when it exists.

#include "app/game_hooks.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/scene/scene_loader.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using nlohmann::json;

// The JSON keys and the type name in the scenes below are this class's own names, so a rename here
// must be repeated in generatedScene and kGadget.
class Tag : public vel::Component {
    VEL_COMPONENT(Tag)
public:
    VEL_FIELD(int, order, 0);
    VEL_FIELD(vel::Color, tint);
    VEL_FIELD(std::string, label);
};

class Mover : public vel::Behaviour {
    VEL_COMPONENT(Mover)
public:
    VEL_FIELD(float, speed, 1.0f);
    VEL_FIELD(bool, loop, false);
    VEL_FIELD(vel::Vec3, goal);
    VEL_FIELD(vel::Ref<vel::GameObject>, partner);
    VEL_FIELD(vel::Ref<Tag>, tag);
    VEL_FIELD(std::vector<vel::Ref<vel::GameObject>>, stops);
    VEL_FIELD(std::vector<float>, weights);
};

void registerAll(vel::Engine& engine) {
    engine.components().add<Tag>();
    engine.components().add<Mover>();
}

// 40 groups of 20 children, and 40 prefab instances of 5 objects each with overrides: 1,040 objects.
// References point at other groups, forward and backward.
std::string generatedScene() {
    constexpr int groups = 40, children = 20, instances = 40;
    json objects = json::array();
    for (int g = 0; g < groups; ++g) {
        json group = {{"name", "Group" + std::to_string(g)}, {"position", {g * 0.1, 0}}};
        json kids = json::array();
        for (int c = 0; c < children; ++c) {
            // The target is the item with the same number seven groups on, wrapping at the end:
            // group 0 points forward to Group7, group 35 back to Group2. The modulo keeps the path
            // on a group that exists.
            std::string other = "Group" + std::to_string((g + 7) % groups) + "/Item" + std::to_string(c);
            // Items carry both a Tag and a Mover, so the "tag" reference, which asks for the Tag
            // on the other item, has one to find. The stops mix two references with a null entry.
            kids.push_back({
                {"name", "Item" + std::to_string(c)},
                {"position", {c * 0.2, g * 0.1, c % 3}},
                {"rotation", c * 5},
                {"components",
                 {{{"type", "Tag"}, {"order", c}, {"tint", "#FFAACC"}, {"label", "item"}},
                  {{"type", "Mover"},
                   {"speed", 1.5},
                   {"loop", true},
                   {"goal", {1, 2}},
                   {"partner", {{"ref", other}}},
                   {"tag", {{"ref", other}, {"component", "Tag"}}},
                   {"stops", {{{"ref", other}}, {{"ref", "Group0"}}, nullptr}},
                   {"weights", {0.5, 1, 2}}}}},
            });
        }
        group["children"] = std::move(kids);
        objects.push_back(std::move(group));
    }
    for (int i = 0; i < instances; ++i) {
        // Overrides are keyed by path inside the prefab, "." being its root, and then by component
        // type. Gadget3, for example, gets an inactive Hand with order 3 and a root Mover with
        // speed 3.
        objects.push_back(
            {{"prefab", "gadget"},
             {"name", "Gadget" + std::to_string(i)},
             {"position", {i * 0.3, -2}},
             {"overrides",
              {{"Arm/Hand", {{"active", i % 2 == 0}, {"components", {{"Tag", {{"order", i}}}}}}},
               {".", {{"components", {{"Mover", {{"speed", i}}}}}}}}}});
    }
    return json{{"objects", std::move(objects)}}.dump(1);
}

// References starting with "./" name the gadget's own children. The overrides in generatedScene
// need the Tag at Arm/Hand and the Mover at the root, so change both together.
const char* kGadget = R"({
  "name": "Gadget",
  "components": [ {"type": "Mover", "partner": {"ref": "./Arm/Hand"}, "stops": [{"ref": "./Arm"}, {"ref": "./Base"}]} ],
  "children": [
    { "name": "Base", "components": [ {"type": "Tag", "order": 1} ] },
    { "name": "Arm", "children": [ { "name": "Hand", "components": [ {"type": "Tag"} ] },
                                   { "name": "Finger" } ] }
  ]
})";

// Asset folder that exists on disk while this object lives. Its name depends only on the process
// id, so two alive at once in one process would share it, and the first destroyed would delete the
// other's files.
struct Assets {
    std::filesystem::path root;
    Assets() {
        root =
            std::filesystem::temp_directory_path() / ("velvetina-scene-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // loader opens it.
        std::ofstream(root / "prefabs" / "gadget.json") << kGadget;
        std::ofstream(root / "scenes" / "generated.json") << generatedScene();
    }
    ~Assets() { std::filesystem::remove_all(root); }
};

// Times the build from text already in memory, which leaves out reading the scene file. The result
// is destroyed at the end of each pass, so that cost is inside the timing.
void BM_BuildGeneratedScene(benchmark::State& state) {
    Assets assets;
    std::string text = generatedScene();
    vel::Engine engine;
    registerAll(engine);
    vel::SceneLoader loader(assets.root);
    std::size_t roots = 0;
    for (auto _ : state) {
        auto built = loader.buildFromText(engine, text, "generated.json");
        roots = built.size();
        benchmark::DoNotOptimize(built.data());
    }
    // The generated text has 80 top-level objects: 40 groups and 40 gadgets.
    state.counters["roots"] = static_cast<double>(roots);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_BuildGeneratedScene)->Unit(benchmark::kMillisecond);

// File read, build, and the engine making the objects live (replacing the previous load).
void BM_LoadGeneratedSceneIntoEngine(benchmark::State& state) {
    Assets assets;
    vel::Engine engine;
    registerAll(engine);
    vel::SceneLoader loader(assets.root);
    // The engine gets a pointer, so the loader must stay alive for the loads that follow.
    engine.setSceneSource(&loader);
    for (auto _ : state) engine.loadSceneNow("generated");
}
BENCHMARK(BM_LoadGeneratedSceneIntoEngine)->Unit(benchmark::kMillisecond);

#ifdef VELVETINA_ASSETS_DIR
// The first level as the game ships it, with every component the program registers.
void BM_BuildLevel0(benchmark::State& state) {
    std::filesystem::path assets = VELVETINA_ASSETS_DIR;
    if (!std::filesystem::exists(assets / "scenes" / "level0.json")) {
        state.SkipWithError("assets/scenes/level0.json not present");
        return;
    }
    vel::Engine engine;
    registerAllComponents(engine.components());
    vel::SceneLoader loader(assets);
    for (auto _ : state) {
        // SkipWithError records the message but does not leave the function, hence the return
        // after it.
        try {
            auto built = loader.build(engine, "level0");
            benchmark::DoNotOptimize(built.data());
        } catch (const vel::SceneError& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
}
BENCHMARK(BM_BuildLevel0)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
