/*
 * Owns the objects, the list of behaviours and the running sequences, and drives them one frame at
 * a time in step. Callbacks may create, stop or destroy things while a list is being walked, so
 * the frame's loops go by index and removal is split: items are marked stopped, nulled or queued
 * first, and erased once no loop is on them. Destruction and scene loads asked for in a frame wait
 * until its end, in that order. Objects leave through destroyNow, which runs their last callbacks
 * before the memory is freed.
 */
#include "platform/core/engine.hpp"

#include "platform/system/log.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace vel {

namespace {
constexpr double kEpsilon = 1e-9;
// Waits are often given in single precision (0.2f is 0.2 + 3e-9): allow for that so a wait
// that is a whole number of frames ends on that frame, not one later.
constexpr double kWaitSlack = 1e-6;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

Engine::Engine() = default;

Engine::~Engine() {
    // Objects go first (their behaviours' callbacks may still reach systems), then systems.
    loading_ = true;  // a load asked for by a last callback never happens
    sequences_.clear();
    while (!roots_.empty()) destroyNow(std::exchange(roots_, {}));
    while (!kept_.empty()) destroyNow(std::exchange(kept_, {}));
    retired_.clear();
    sequences_.clear();  // started by the last callbacks
    systems_.clear();
}

// Scenes ----------------------------------------------------------------------------------

void Engine::loadScene(std::string name) {
    if (name.empty()) {
        log::warn("asked to load a scene with no name; ignored");
        return;
    }
    pendingScene_ = std::move(name);
}

void Engine::loadSceneNow(const std::string& name) {
    // The stored name is acted on only at the end of step, so a request made during a load waits
    // for the end of the next frame.
    if (inFrame_ || loading_) {
        log::debug("scene \"{}\" asked for from a callback; it loads at the end of the frame", name);
        loadScene(name);
        return;
    }
    if (!sceneSource_) throw std::runtime_error("no scene source to load \"" + name + "\" from");
    // Build first: a broken file leaves the running scene untouched.
    auto built = sceneSource_->build(*this, name);
    // The guard clears the flag even when something below throws; otherwise every later load would
    // be put off for good.
    loading_ = true;
    struct EndLoad {
        bool& flag;
        ~EndLoad() { flag = false; }
    } endLoad{loading_};
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading();
    unloadScene();
    // Set between unloading and adding, so last callbacks of the old scene read the old name and
    // code run by makeLive reads the new one.
    sceneName_ = name;
    addRoots(std::move(built));
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneLoaded();
}

void Engine::performSceneLoad() {
    // Emptied before the attempt: a scene that fails is not tried again each frame, and a request
    // made during the load is kept for the next one.
    std::string name = std::exchange(pendingScene_, {});
    try {
        loadSceneNow(name);
    } catch (const std::exception& failure) {
        log::error("{}", failure.what());
        lastLoadFailure_ = failure.what();
        ++loadFailures_;
    }
}

void Engine::unloadScene() {
    // Kept objects' sequences survive; everything else ends with the scene.
    for (auto& slot : sequences_)
        if (!slot->stopped && !slot->owner->gameObject().root().keptAcrossLoads()) slot->stopped = true;
    // All roots in one pass: the engine's lists are walked once for the whole scene, not once per
    // root. Callbacks may add roots meanwhile; those go in the next pass.
    while (!roots_.empty()) destroyNow(std::exchange(roots_, {}));
    std::erase_if(destroyQueue_, [](GameObject* o) { return !o->root().keptAcrossLoads(); });
    // Erasing is possible here because a load never runs inside runSequences, which indexes this
    // list.
    std::erase_if(sequences_, [](const auto& slot) { return slot->stopped; });
}

// Objects ---------------------------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    if (parent)
        parent->adoptChild(std::move(object));
    else
        roots_.push_back(std::move(object));
    ref.makeLive();
    return ref;
}

void Engine::addRoots(std::vector<std::unique_ptr<GameObject>> roots) {
    // Two passes: all roots are in place before the first goes live, so that one can already find
    // the others. Plain pointers are kept since roots_ may grow meanwhile; the objects themselves
    // do not move.
    std::vector<GameObject*> added;
    for (auto& r : roots) {
        added.push_back(r.get());
        r->setParentPointer(nullptr);
        roots_.push_back(std::move(r));
    }
    for (GameObject* r : added) r->makeLive();
}

void Engine::addRoot(std::unique_ptr<GameObject> root) {
    std::vector<std::unique_ptr<GameObject>> one;
    one.push_back(std::move(root));
    addRoots(std::move(one));
}

void Engine::addRootQuiet(std::unique_ptr<GameObject> root) {
    root->setParentPointer(nullptr);
    if (root->keptAcrossLoads())
        kept_.push_back(std::move(root));
    else
        roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Engine::takeRoot(GameObject& root) {
    for (auto* list : {&roots_, &kept_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.get() == &root; });
        if (it != list->end()) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list->erase(it);
            return owned;
        }
    }
    return nullptr;
}

namespace {

// Index loops: a visit may add children.
void visitSubtree(GameObject& o, const std::function<void(GameObject&)>& visit) {
    visit(o);
    for (std::size_t i = 0; i < o.children().size(); ++i) visitSubtree(*o.children()[i], visit);
}

}  // namespace

void Engine::forEachObject(const std::function<void(GameObject&)>& visit) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) visitSubtree(*roots_[i], visit);
    for (std::size_t i = 0; i < kept_.size(); ++i) visitSubtree(*kept_[i], visit);
}

GameObject* Engine::find(std::string_view pathOrName) const {
    // A slash means a path. The first walk accepts parentless objects alone, so one of those wins
    // over a nested object with the same path.
    if (pathOrName.find('/') != std::string_view::npos) {
        GameObject* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (!found && !o.parent() && pathOrName.starts_with(o.name()) && o.path() == pathOrName) found = &o;
        });
        if (found) return found;
        forEachObject([&](GameObject& o) {
            if (!found && o.path() == pathOrName) found = &o;
        });
        return found;
    }
    GameObject* found = nullptr;
    // The first match in walk order wins, scene objects before kept ones. Inactive objects and
    // those waiting for destruction are found too.
    forEachObject([&](GameObject& o) {
        if (!found && o.name() == pathOrName) found = &o;
    });
    return found;
}

void Engine::keepAcrossLoads(GameObject& object) {
    if (object.parent()) object.setParent(nullptr, true);
    object.markKept();
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &object; });
    if (it != roots_.end()) {
        kept_.push_back(std::move(*it));
        roots_.erase(it);
    }
}

void Engine::scheduleDestroy(GameObject& object) {
    if (object.destroyPending()) return;
    // Marked before refreshState, because isActiveAndEnabled reads this mark. The early return
    // above keeps an object from being queued twice.
    object.markDestroyPending();
    // Destroyed objects stop taking part at once: their components report disabled now.
    if (object.live()) object.refreshState();
    destroyQueue_.push_back(&object);
}

void Engine::flushDestroyed() {
    // Callbacks may queue more objects, which this same loop picks up. It takes from the back:
    // with parent A queued and then its child B, B is detached and destroyed first; queued the
    // other way round, destroying A also drops B's entry.
    while (!destroyQueue_.empty()) {
        GameObject* object = destroyQueue_.back();
        destroyQueue_.pop_back();
        // A descendant of an object already destroyed is gone with it; a queued object is
        // still owned somewhere, so detaching it is safe.
        std::unique_ptr<GameObject> owned =
            object->parent() ? object->parent()->detachChild(*object) : takeRoot(*object);
        if (owned) destroyNow(std::move(owned));
    }
}

void Engine::destroyNow(std::unique_ptr<GameObject> object) {
    if (!object) return;
    std::vector<std::unique_ptr<GameObject>> one;
    one.push_back(std::move(object));
    destroyNow(std::move(one));
}

// Takes ownership and frees the objects only at the end. In a pass the whole live subtree is
// switched off first; then each object gets onDestroy on its behaviours, the systems are told, and
// its components are detached.
void Engine::destroyNow(std::vector<std::unique_ptr<GameObject>> objects) {
    // Callbacks below may add children, components or sequences to this subtree: passes repeat
    // until one finds nothing new, so that nothing of it stays known to the engine or a system.
    std::unordered_set<const Component*> done;
    // Together with done, this keeps repeated passes from repeating callbacks: a component gets
    // onDestroy and detached once, and an object is announced once, even when the subtree is
    // walked again.
    std::unordered_set<const GameObject*> reported;
    std::vector<GameObject*> subtree;
    for (bool fresh = true; fresh;) {
        fresh = false;
        subtree.clear();
        // The last object's subtree first, as when they go one by one from the back.
        std::vector<GameObject*> stack;
        for (const auto& o : objects)
            if (o) stack.push_back(o.get());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            subtree.push_back(o);
            for (auto& c : o->children()) stack.push_back(c.get());
        }
        // Drop queue entries that point into this subtree.
        std::unordered_set<const GameObject*> members(subtree.begin(), subtree.end());
        std::erase_if(destroyQueue_, [&](GameObject* q) { return members.contains(q); });
        for (GameObject* o : subtree) {
            if (!o->live()) continue;
            for (std::size_t i = 0; i < o->components().size(); ++i) o->components()[i]->switchOff();
        }
        for (GameObject* o : subtree) {
            if (!o->live()) continue;
            std::vector<Component*> leaving;
            for (std::size_t i = 0; i < o->components().size(); ++i) {
                Component* c = o->components()[i].get();
                if (!done.insert(c).second) continue;
                fresh = true;
                leaving.push_back(c);
                // onDestroy pairs with awake: a behaviour that never awoke is detached without it.
                if (auto* b = dynamic_cast<Behaviour*>(c); b && b->awakeDone())
                    guarded(b, "onDestroy", [&] { b->onDestroy(); });
            }
            if (reported.insert(o).second) {
                fresh = true;
                for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->objectDestroyed(*o);
            }
            for (Component* c : leaving) c->detached();
        }
    }
    // Their sequences end and their behaviours leave the frame's lists.
    for (auto& slot : sequences_)
        if (done.contains(slot->owner)) slot->stopped = true;
    for (Behaviour*& b : behaviours_)
        if (b && done.contains(b)) b = nullptr;
    while (!objects.empty()) objects.pop_back();
}

void Engine::registerBehaviour(Behaviour& behaviour) { behaviours_.push_back(&behaviour); }

void Engine::retireComponent(std::unique_ptr<Component> component) {
    if (component) retired_.push_back(std::move(component));
}

void Engine::forgetBehaviour(Behaviour& behaviour) {
    // Nulled, not erased: the frame's loops go by index and would skip the behaviour that slid
    // into the gap.
    auto it = std::find(behaviours_.begin(), behaviours_.end(), &behaviour);
    if (it != behaviours_.end()) *it = nullptr;
}

int Engine::randomIndex(int count) {
    // Also keeps the range valid, since the distribution needs its low end no higher than its high
    // end. Both ends are included: a count of 3 gives 0, 1 or 2.
    if (count <= 0) return 0;
    return std::uniform_int_distribution<int>(0, count - 1)(random_);
}

// Sequences -------------------------------------------------------------------------------

void Engine::addSequence(Behaviour& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return;
    auto slot = std::make_unique<SequenceSlot>(SequenceSlot{&owner, std::string(name), std::move(routine)});
    // The first steps have already run, so a routine may be over before it gets here; its error is
    // still reported, but no slot is kept.
    if (slot->routine.done()) {
        finishIfDone(*slot);
        return;
    }
    arm(*slot);
    sequences_.push_back(std::move(slot));
}

void Engine::arm(SequenceSlot& slot) {
    // Deadlines are absolute and count from the frame's clock, not from the moment of the call.
    // For nextFrame the current frame number is stored: armed in frame 10, it is due once
    // frameCount is above 10.
    WaitRequest w = slot.routine.wait();
    slot.kind = w.kind;
    switch (w.kind) {
        case WaitKind::gameSeconds: slot.deadline = time_.time + w.seconds; break;
        case WaitKind::realSeconds: slot.deadline = time_.realTime + w.seconds; break;
        case WaitKind::nextFrame:
        case WaitKind::drawnFrame: slot.deadline = static_cast<double>(time_.frameCount); break;
        case WaitKind::none: break;
    }
}

void Engine::finishIfDone(SequenceSlot& slot) {
    if (!slot.routine.done()) return;
    if (auto error = slot.routine.takeError())
        reportFailure(slot.owner, slot.name.empty() ? std::string_view("sequence") : slot.name, error);
    slot.stopped = true;
}

void Engine::stopSequences(const Behaviour& owner, std::string_view name) {
    // Marking is enough, and lets a sequence stop itself: its coroutine is running then and must
    // not be destroyed. All of the owner's sequences of that name go, not just the newest.
    for (auto& slot : sequences_)
        if (slot->owner == &owner && slot->name == name) slot->stopped = true;
}

void Engine::stopAllSequences(const Behaviour& owner) {
    for (auto& slot : sequences_)
        if (slot->owner == &owner) slot->stopped = true;
}

std::size_t Engine::runningSequenceCount() const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [](const auto& s) { return !s->stopped; }));
}

void Engine::runSequences(bool drawnFrame) {
    // Sequences started by the ones resumed here lie past count and wait for the next pass.
    std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        SequenceSlot& slot = *sequences_[i];
        if (slot.stopped) continue;
        bool ready = false;
        switch (slot.kind) {
            // A 0.2f wait armed at time 1.0 has its deadline near 1.200000003; the frame at 1.2
            // falls just short of it, and the slack makes it count.
            case WaitKind::gameSeconds: ready = !drawnFrame && time_.time + kWaitSlack >= slot.deadline; break;
            case WaitKind::realSeconds: ready = !drawnFrame && time_.realTime + kWaitSlack >= slot.deadline; break;
            case WaitKind::nextFrame: ready = !drawnFrame && time_.frameCount > slot.deadline; break;
            case WaitKind::drawnFrame: ready = drawnFrame; break;
            case WaitKind::none: ready = !drawnFrame; break;
        }
        if (!ready) continue;
        slot.routine.resume();
        // `slot` may have moved if the vector grew; reach it again by index.
        SequenceSlot& again = *sequences_[i];
        if (again.routine.done())
            finishIfDone(again);
        else
            arm(again);
    }
    std::erase_if(sequences_, [](const auto& slot) { return slot->stopped; });
}

// Frame -----------------------------------------------------------------------------------

void Engine::runStarts() {
    // The size is read afresh each time, so an enabled behaviour added by another's start is
    // started in the same pass.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b && !b->started() && b->isActiveAndEnabled()) {
            // Marked first, so a start that throws is reported once and not tried every frame. The
            // behaviour still gets its updates.
            b->markStarted();
            guarded(b, "start", [&] { b->start(); });
        }
    }
}

void Engine::runFixedStep() {
    time_.inFixedStep = true;
    std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started() && b->isActiveAndEnabled()) guarded(b, "fixedUpdate", [&] { b->fixedUpdate(); });
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep();
    ++time_.fixedStepCount;
    time_.inFixedStep = false;
}

void Engine::runUpdates() {
    std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->started() && b->isActiveAndEnabled()) guarded(b, "update", [&] { b->update(); });
    }
}

void Engine::step(double realDelta) {
    inFrame_ = true;
    if (!std::isfinite(realDelta)) realDelta = 0;  // a broken clock must not poison game time
    // Only game time is capped. A stall of 2 s adds 2 to realTime but a third of a second to time,
    // which from an empty accumulator makes 16 fixed steps and leaves about 0.013.
    double delta = std::clamp(realDelta, 0.0, Time::maxFrameDelta);
    time_.realTime += std::max(realDelta, 0.0);
    time_.time += delta;
    time_.deltaTime = static_cast<float>(delta);
    ++time_.frameCount;

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame();

    runStarts();
    accumulator_ += delta;
    // From an empty accumulator, frames of 1/60 s run no step in the first frame and one in each
    // of the next five: five steps in 0.1 s. The sixth sum is only about 0.02, so kEpsilon absorbs
    // its rounding.
    while (accumulator_ + kEpsilon >= Time::fixedDelta) {
        accumulator_ -= Time::fixedDelta;
        runFixedStep();
    }

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->pointerPhase();

    // Again, for behaviours that appeared in the fixed steps or pointer callbacks, so that they
    // get start before their first update.
    runStarts();
    runUpdates();

    runSequences(false);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->lateUpdate();

    // Sequences waiting for the drawn frame need pixels, so they ask for them as a capture does.
    bool drawnWaiters = std::any_of(sequences_.begin(), sequences_.end(),
                                    [](const auto& s) { return !s->stopped && s->kind == WaitKind::drawnFrame; });
    bool pixels = pixelsRequested_ || drawnWaiters;
    pixelsRequested_ = false;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->draw(pixels);
    runSequences(true);

    // From here none of the frame's loops holds an index or pointer into the lists, so objects can
    // be freed and the nulls taken out.
    flushDestroyed();
    std::erase(behaviours_, nullptr);
    // Must be cleared before the load: with it set, loadSceneNow would only store the name again
    // and never load.
    inFrame_ = false;
    if (!pendingScene_.empty()) performSceneLoad();
    // Last, so components retired by callbacks of the load are released here as well.
    retired_.clear();
}

void Engine::runFrames(int frames, double delta) {
    for (int i = 0; i < frames && !quitRequested_; ++i) step(delta);
}

}  // namespace vel
