#pragma once
// A real level scene loaded in process with the engine wired like the program: time runs by
// frames, taps and button presses go through the input path, the stations are reached by their
// parts, and a sequence can be counted instead of run.

#include "level/level3.hpp"
#include "platform/input/input_system.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/ui/widgets.hpp"
#include "support/game_engine.hpp"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

class SceneRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // `prefs`, when given, is the preference store the level reads (the chosen doll).
    explicit SceneRig(const std::string& scene, vel::Preferences* prefs = nullptr) : loader(VELVETINA_ASSETS_DIR) {
        wireLikeTheProgram(engine, loader);
        if (prefs) engine.provide(prefs);
        input = engine.system<vel::InputSystem>();
        engine.loadSceneNow(scene);
        engine.step(kFrame);
        level = level3::Instance();
    }

    void frames(int n) { engine.runFrames(n, kFrame); }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    void playInput() {
        while (!input->script().idle()) engine.step(kFrame);
    }
    void tap(vel::GameObject& o) {
        vel::Vec3 at = o.transform().position();
        input->script().tap({at.x, at.y});
        playInput();
    }
    void pressUi(vel::GameObject& o) {
        input->script().pressUi(o);
        playInput();
    }
    // Counts the starts of sequence `name` instead of running it.
    int& countStarts(const std::string& name) {
        starts[name] = 0;
        level->stationOverride = [this](std::string_view sequence) {
            auto it = starts.find(std::string(sequence));
            if (it == starts.end()) return false;
            ++it->second;
            return true;
        };
        return starts[name];
    }
    // The active buttons bound to `operation` under `root` (or anywhere), in scene order.
    std::vector<vel::GameObject*> buttonsFor(const std::string& operation, vel::GameObject* root = nullptr) {
        std::vector<vel::GameObject*> found;
        engine.forEachObject([&](vel::GameObject& o) {
            auto* b = o.getComponent<vel::Button>();
            if (!b || b->onClickOperation != operation || !o.activeInHierarchy()) return;
            for (vel::GameObject* p = &o; p; p = p->parent())
                if (!root || p == root) return found.push_back(&o);
        });
        return found;
    }
    template <typename S>
    S& part() { return level->part<S>(); }

    vel::SceneLoader loader;
    vel::Engine engine;
    vel::InputSystem* input = nullptr;
    level3* level = nullptr;
    std::map<std::string, int> starts;
};

}  // namespace testsupport
