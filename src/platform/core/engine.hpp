#pragma once
// The engine: the current scene's objects, objects kept across loads, the frame loop and its
// clock, the timed sequences, and the systems (contacts, input, tweens, drawing, sound...)
// that plug into the frame.
//
// One frame (Engine::step):
//   1. systems' beginFrame (platform events, pointer state)
//   2. fixed steps of 0.02 s while the accumulated time holds one: fixedUpdate of every
//      behaviour, then systems' fixedStep (contacts)
//   3. systems' pointerPhase (press, drag, release callbacks)
//   4. start (once) then update of every behaviour
//   5. sequences whose wait is over; then systems' lateUpdate (tweens)
//   6. systems' draw (when pixels are wanted); then sequences waiting for the drawn frame
//   7. destruction of destroyed objects, then a scene load asked for during the frame

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/sequence.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace vel {

struct Time {
    static constexpr double fixedDelta = 0.02;
    static constexpr double maxFrameDelta = 1.0 / 3.0;  // a long stall runs at most this much game time
    float deltaTime = 0;        // of the current frame, game seconds
    double time = 0;            // game time at the start of the frame
    double realTime = 0;        // real seconds since the engine started
    long long frameCount = 0;   // frames begun
    long long fixedStepCount = 0;
    bool inFixedStep = false;
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep() {}
    virtual void pointerPhase() {}
    virtual void lateUpdate() {}
    // `pixelsWanted`: a capture or screenshot waits for this frame, or a window shows it.
    virtual void draw(bool /*pixelsWanted*/) {}
    virtual void objectDestroyed(GameObject&) {}
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
};

// Creates components by their scene-file class name.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <typename T>
    void add() {
        factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
    }
    void add(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const { return factories_.find(name) != factories_.end(); }

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

// Builds a scene's objects by name (the scene-file loader). Throws SceneError on a broken file.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Creates the scene's root objects (not yet live) under `engine`.
    virtual std::vector<std::unique_ptr<GameObject>> build(Engine& engine, std::string_view sceneName) = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Scenes -----------------------------------------------------------------------------
    void setSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* sceneSource() const { return sceneSource_; }
    // Asks for `name` to be loaded at the end of the current frame (the last ask wins).
    void loadScene(std::string name);
    // Loads now (between frames: program start, tests). Throws what the scene source throws.
    // Asked for inside a frame or inside another load (a callback), it waits for the frame end
    // like loadScene: the objects being iterated must not vanish under the caller.
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    // The message of the last scene load asked for during a frame that failed (the running scene
    // stayed), or empty; `sceneLoadFailures` counts them.
    const std::string& lastSceneLoadFailure() const { return lastLoadFailure_; }
    int sceneLoadFailures() const { return loadFailures_; }

    // Objects ---------------------------------------------------------------------------
    // A new live object at the root of the current scene (or under `parent`).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Adds already-built root objects to the current scene and makes them live.
    void addRoots(std::vector<std::unique_ptr<GameObject>> roots);
    void addRoot(std::unique_ptr<GameObject> root);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    const std::vector<std::unique_ptr<GameObject>>& keptRoots() const { return kept_; }
    // Every object, depth first: the scene's objects, then those kept across loads.
    void forEachObject(const std::function<void(GameObject&)>& visit) const;
    GameObject* find(std::string_view pathOrName) const;
    void keepAcrossLoads(GameObject& root);

    // Frame ------------------------------------------------------------------------------
    // Runs one frame of `realDelta` seconds.
    void step(double realDelta);
    // Headless driver: `frames` frames of `delta` each, no sleeping.
    void runFrames(int frames, double delta = 1.0 / 60.0);
    const Time& time() const { return time_; }
    // Asks the next draw to produce pixels (capture, screenshot).
    void requestPixels() { pixelsRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }
    void cancelQuit() { quitRequested_ = false; }

    // Systems and services ---------------------------------------------------------------
    template <typename S>
    S& addSystem(std::unique_ptr<S> system) {
        S& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <typename S>
    S* system() const {
        for (auto& s : systems_)
            if (auto* typed = dynamic_cast<S*>(s.get())) return typed;
        return nullptr;
    }
    // Services that are not frame systems (preferences, gallery, settings...), by type.
    template <typename T>
    void provide(T* service) { services_[std::type_index(typeid(T))] = service; }
    template <typename T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    ComponentRegistry& components() { return registry_; }
    std::mt19937& random() { return random_; }
    void seed(unsigned value) { random_.seed(value); }
    // Uniform integer in [0, count); 0 when count <= 0.
    int randomIndex(int count);

    // Engine-internal --------------------------------------------------------------------
    void registerBehaviour(Behaviour& behaviour);
    void addSequence(Behaviour& owner, Routine routine, std::string_view name);
    void stopSequences(const Behaviour& owner, std::string_view name);
    void stopAllSequences(const Behaviour& owner);
    std::size_t runningSequenceCount() const;
    void scheduleDestroy(GameObject& object);
    void forgetBehaviour(Behaviour& behaviour);
    // Keeps a component taken off its object until the frame ends: the caller may be one of
    // its own callbacks.
    void retireComponent(std::unique_ptr<Component> component);
    // Changes whenever an object gains or loses a component or moves to another parent;
    // systems that cache what they found on objects compare it.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }

private:
    friend class GameObject;
    struct SequenceSlot {
        Behaviour* owner;
        std::string name;
        Routine routine;
        double deadline = 0;
        WaitKind kind = WaitKind::none;
        bool stopped = false;
    };

    void runFixedStep();
    void runStarts();
    void runUpdates();
    void runSequences(bool drawnFrame);
    void arm(SequenceSlot& slot);
    void finishIfDone(SequenceSlot& slot);
    void flushDestroyed();
    void destroyNow(std::unique_ptr<GameObject> object);
    void destroyNow(std::vector<std::unique_ptr<GameObject>> objects);
    void performSceneLoad();
    void unloadScene();
    std::unique_ptr<GameObject> takeRoot(GameObject& root);
    void addRootQuiet(std::unique_ptr<GameObject> root);
    void forgetBehaviours(GameObject& object);

    SceneSource* sceneSource_ = nullptr;
    std::string sceneName_;
    std::string pendingScene_;
    std::string lastLoadFailure_;
    int loadFailures_ = 0;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> kept_;
    std::vector<Behaviour*> behaviours_;  // live, in creation order; nulls removed lazily
    std::vector<std::unique_ptr<SequenceSlot>> sequences_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<std::unique_ptr<Component>> retired_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::map<std::type_index, void*> services_;
    ComponentRegistry registry_;
    std::mt19937 random_{12345u};
    Time time_;
    double accumulator_ = 0;
    bool pixelsRequested_ = false;
    bool quitRequested_ = false;
    bool inFrame_ = false;
    bool loading_ = false;  // a scene load (or teardown) is under way
    std::uint64_t structureVersion_ = 0;
};

}  // namespace vel
