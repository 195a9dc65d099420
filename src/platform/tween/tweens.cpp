/*
 * Changes an object's position, scale or rotation, or a plain number, over time. add() ends live
 * tweens that would compete with the new one, stores it in tweens_ and indexes it by id in byId_.
 * lateUpdate() then takes each tween through advance(), which calls begin() once the delay is
 * over, apply() for the frame's value and complete() at the end. Ending a tween only marks it
 * dead; compact() erases it later, so callbacks can start or stop tweens during the pass. Handles
 * look their tween up by id on each call and do nothing once it is dead.
 */
#include "platform/tween/tweens.hpp"

#include "platform/system/log.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace vel {

// Allocated on its own by add(), so its address stays the same when tweens_ grows; byId_ and the
// references held during a frame depend on that.
struct Tween {
    std::uint64_t id = 0;
    TweenKind kind = TweenKind::move;
    Ref<GameObject> target;
    GameObject* object = nullptr;  // identity only; `target` says whether it still lives
    Ref<Component> owner;
    bool owned = false;  // an owner was named: its callbacks end with it
    std::string name;

    Vec3 from, to;        // move / scale / rotate; punch and shake: `to` is the amount
    // Set by from(); keeps begin() from overwriting the start with the object's present state.
    bool fromGiven = false;
    Vec3 base;            // punch and shake: the rest state they swing about
    float valueFrom = 0, valueTo = 0;
    float duration = 0;
    double delayLeft = 0;
    double elapsed = 0;   // within the current pass
    // Whole passes completed in a looping mode; whether it is odd decides the direction of a
    // pingPong pass.
    long long passesDone = 0;
    // Passes to run in a looping mode; 0 repeats without end.
    int passes = 0;
    Ease curve = Ease::easeOutExpo;
    LoopType loop = LoopType::none;
    bool local = false;
    // Set by begin(). From then on delay(), local() and from() are ignored, because the start or
    // rest state has been taken.
    bool started = false;
    bool paused = false;
    bool dead = false;

    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;
};

namespace {

// Frame times and durations are single precision: a tween of a whole number of frames ends on
// its last frame, not one later.
constexpr double kSlack = 1e-6;

// Kinds that only swing about a rest state; end() puts the object back there when one is cut
// short.
bool transient(TweenKind kind) {
    return kind == TweenKind::punchScale || kind == TweenKind::punchPosition || kind == TweenKind::shake;
}

// Back and elastic curves give k outside [0, 1], which carries the result past a or b. With two
// weights, k = 1 gives b itself, without the rounding of a + (b - a).
Vec3 blend(Vec3 a, Vec3 b, float k) { return a * (1.0f - k) + b * k; }

std::string_view kindName(TweenKind kind) {
    switch (kind) {
        case TweenKind::move: return "move";
        case TweenKind::scale: return "scale";
        case TweenKind::rotate: return "rotate";
        case TweenKind::value: return "value";
        case TweenKind::punchScale: return "punchScale";
        case TweenKind::punchPosition: return "punchPosition";
        case TweenKind::shake: return "shake";
    }
    return "tween";
}

// Runs a tween callback; a failure is logged (naming the owner, the object and the tween) and
// the frame goes on.
template <typename F>
void guardedCallback(const Tween& tween, std::string_view what, F&& body) {
    // The owner's callbacks reach into it; once it is destroyed they are not called.
    if (tween.owned && !tween.owner) return;
    try {
        body();
    } catch (...) {
        // The callback may have destroyed the object before it threw.
        std::string object = tween.target ? tween.target->path() : std::string("?");
        std::string label = std::string(kindName(tween.kind)) + " tween " + std::string(what) + " on \"" +
                            object + "\"";
        reportFailure(tween.owner.get(), label, std::current_exception());
    }
}

Vec3 readPosition(const GameObject& o, bool local) {
    return local ? o.transform().localPosition() : o.transform().position();
}

void writePosition(GameObject& o, bool local, Vec3 p) {
    if (local)
        o.transform().setLocalPosition(p);
    else
        o.transform().setPosition(p);
}

// Only z is read in world terms; x and y are local values in both modes.
Vec3 readEuler(const GameObject& o, bool local) {
    Vec3 e = o.transform().localEuler();
    if (!local) e.z = o.transform().rotation();
    return e;
}

void writeEuler(GameObject& o, bool local, Vec3 e) {
    Transform& t = o.transform();
    if (local) {
        t.setLocalEuler(e);
    } else {
        // Writes x and y with the present local z left as it is; setRotation then sets z in world
        // terms.
        t.setLocalEuler({e.x, e.y, t.localEuler().z});
        t.setRotation(e.z);
    }
}

}  // namespace

// Tweens of one object on the same channel would write the same property each frame, so
// replaceOthers() lets only one live. A punch or shake therefore replaces a move.
TweenChannel channelOf(TweenKind kind) {
    switch (kind) {
        case TweenKind::move:
        case TweenKind::punchPosition:
        case TweenKind::shake: return TweenChannel::position;
        case TweenKind::scale:
        case TweenKind::punchScale: return TweenChannel::scale;
        case TweenKind::rotate: return TweenChannel::rotation;
        case TweenKind::value: return TweenChannel::value;
    }
    return TweenChannel::value;
}

// Handle ------------------------------------------------------------------------------------

Tween* TweenHandle::get() const { return system_ ? system_->find(id_) : nullptr; }

// Also works on a running tween: the next frame is worked out afresh from the phase, so the value
// can jump.
TweenHandle& TweenHandle::ease(Ease curve) {
    if (Tween* t = get()) t->curve = curve;
    return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
    // A negative or non-finite delay counts as none.
    if (Tween* t = get(); t && !t->started) t->delayLeft = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}

TweenHandle& TweenHandle::loop(LoopType type, int passes) {
    if (Tween* t = get()) {
        t->loop = type;
        t->passes = std::max(passes, 0);
    }
    return *this;
}

TweenHandle& TweenHandle::local(bool inLocalSpace) {
    // Fixed once started, since a start or rest state read in one space must not be written back
    // in the other.
    if (Tween* t = get(); t && !t->started) t->local = inLocalSpace;
    return *this;
}

// Used by move, scale and rotate; the punches and shake swing about the state found at the start,
// and value tweens have their own numbers.
TweenHandle& TweenHandle::from(Vec3 start) {
    if (Tween* t = get(); t && !t->started) {
        t->from = start;
        t->fromGiven = true;
    }
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> done) {
    if (Tween* t = get()) t->onComplete = std::move(done);
    return *this;
}

// apply() calls this for value tweens only, where it replaces the function given to value().
TweenHandle& TweenHandle::onUpdate(std::function<void(float)> update) {
    if (Tween* t = get()) t->onUpdate = std::move(update);
    return *this;
}

TweenHandle& TweenHandle::owner(const Component& who) {
    if (Tween* t = get()) {
        t->owner.reset(const_cast<Component*>(&who));
        // Tells a tween that never had an owner from one whose owner is gone; the reference is
        // empty in both cases.
        t->owned = true;
    }
    return *this;
}

TweenHandle& TweenHandle::named(std::string name) {
    if (Tween* t = get()) {
        t->name = std::move(name);
        // Must follow the assignment, as value tweens are matched by name. add() saw this one
        // still nameless and so replaced nothing.
        system_->replaceOthers(*t);
    }
    return *this;
}

// Also true while the tween is delayed, paused or held by an inactive object.
bool TweenHandle::running() const { return get() != nullptr; }

// A started punch or shake returns to its rest state; other kinds leave the object where it is.
// onComplete is not called.
void TweenHandle::stop() {
    if (Tween* t = get()) system_->end(*t, true);
}

// System ------------------------------------------------------------------------------------

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {}
// Defined here because destroying the stored tweens needs the full Tween type.
TweenSystem::~TweenSystem() = default;

TweenSystem& tweens(Engine& engine) {
    if (auto* existing = engine.system<TweenSystem>()) return *existing;
    return engine.addSystem(std::make_unique<TweenSystem>(engine));
}

// Dead tweens stay indexed until compact() runs, so the flag has to be checked too.
Tween* TweenSystem::find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return (it == byId_.end() || it->second->dead) ? nullptr : it->second;
}

TweenHandle TweenSystem::add(GameObject& object, TweenKind kind, Vec3 target, float time) {
    auto tween = std::make_unique<Tween>();
    tween->id = nextId_++;
    tween->kind = kind;
    tween->target.reset(&object);
    tween->object = &object;
    tween->to = target;
    if (!std::isfinite(time) || time < 0) {
        log::warn("{} tween on \"{}\": time {} is not a duration; it ends at once", kindName(kind),
                  object.path(), time);
        time = 0;
    }
    tween->duration = time;
    // This curve is 0 at both ends, so a punch finishes at its rest state.
    if (kind == TweenKind::punchScale || kind == TweenKind::punchPosition) tween->curve = Ease::punch;
    if (kind == TweenKind::shake) tween->curve = Ease::linear;
    // Runs before the new tween reads its rest state. If a punch has an object of scale 1 at 1.2,
    // ending it restores 1 first; otherwise the next punch would take 1.2 as rest and the object
    // would stay enlarged.
    replaceOthers(*tween);
    TweenHandle handle(this, tween->id);
    byId_[tween->id] = tween.get();
    tweens_.push_back(std::move(tween));
    return handle;
}

void TweenSystem::replaceOthers(const Tween& fresh) {
    TweenChannel channel = channelOf(fresh.kind);
    // Nameless value tweens may run side by side on one object.
    if (channel == TweenChannel::value && fresh.name.empty()) return;
    for (auto& t : tweens_) {
        if (t->dead || t.get() == &fresh || t->object != fresh.object || channelOf(t->kind) != channel) continue;
        if (channel == TweenChannel::value && t->name != fresh.name) continue;
        end(*t, true);
    }
}

void TweenSystem::end(Tween& tween, bool restore) {
    if (tween.dead) return;
    tween.dead = true;
    GameObject* object = tween.target.get();
    // Before the start, base holds nothing read from the object, so there is no state to restore.
    if (!restore || !object || !tween.started || !transient(tween.kind)) return;
    if (tween.kind == TweenKind::punchScale)
        object->transform().setLocalScale(tween.base);
    else
        writePosition(*object, tween.local, tween.base);
}

TweenHandle TweenSystem::move(GameObject& object, Vec3 target, float time) {
    return add(object, TweenKind::move, target, time);
}

TweenHandle TweenSystem::moveLocal(GameObject& object, Vec3 target, float time) {
    return add(object, TweenKind::move, target, time).local();
}

TweenHandle TweenSystem::scale(GameObject& object, Vec3 target, float time) {
    return add(object, TweenKind::scale, target, time);
}

TweenHandle TweenSystem::rotate(GameObject& object, Vec3 euler, float time) {
    return add(object, TweenKind::rotate, euler, time);
}

TweenHandle TweenSystem::rotateLocal(GameObject& object, Vec3 euler, float time) {
    return add(object, TweenKind::rotate, euler, time).local();
}

TweenHandle TweenSystem::punchScale(GameObject& object, Vec3 amount, float time) {
    return add(object, TweenKind::punchScale, amount, time);
}

TweenHandle TweenSystem::punchPosition(GameObject& object, Vec3 amount, float time) {
    return add(object, TweenKind::punchPosition, amount, time);
}

TweenHandle TweenSystem::shake(GameObject& object, Vec3 amount, float time) {
    return add(object, TweenKind::shake, amount, time);
}

TweenHandle TweenSystem::value(GameObject& object, float from, float to, float time,
                               std::function<void(float)> update) {
    TweenHandle handle = add(object, TweenKind::value, {}, time);
    // Cannot be null: add() has just indexed this tween, and it is alive.
    Tween& t = *find(handle.id());
    t.valueFrom = from;
    t.valueTo = to;
    t.onUpdate = std::move(update);
    return handle;
}

TweenHandle TweenSystem::value(Behaviour& behaviour, std::string_view operation, float from, float to,
                               float time) {
    const Behaviour::Operation* op = behaviour.findOperation(operation);
    if (!op || !op->callFloat) {
        log::warn("{} on \"{}\" has no operation {}(float) for a value tween", behaviour.typeName(),
                  behaviour.gameObject().path(), operation);
        return {};
    }
    Ref<Behaviour> who(&behaviour);
    // A copy, because the lambda outlives the call and the view's characters may not.
    std::string name(operation);
    TweenHandle handle = value(behaviour.gameObject(), from, to, time, [who, name](float v) {
        who->callOperation(name, v);
    });
    // The owner matters here: the lambda uses who unchecked and relies on guardedCallback() to
    // skip it once the behaviour is gone. The name makes a second tween of the same operation on
    // this object replace the first.
    return handle.owner(behaviour).named(name);
}

// Marks only the tweens that exist now; one added afterwards runs.
void TweenSystem::pause(const GameObject& object) {
    for (auto& t : tweens_)
        if (t->object == &object) t->paused = true;
}

void TweenSystem::resume(const GameObject& object) {
    for (auto& t : tweens_)
        if (t->object == &object) t->paused = false;
}

void TweenSystem::stop(const GameObject& object) {
    for (auto& t : tweens_)
        if (t->object == &object) end(*t, true);
}

void TweenSystem::stop(const GameObject& object, TweenChannel channel) {
    for (auto& t : tweens_)
        if (t->object == &object && channelOf(t->kind) == channel) end(*t, true);
}

bool TweenSystem::isTweening(const GameObject& object) const { return count(object) > 0; }

bool TweenSystem::anyMoveUnderway(float minDistance) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
        const GameObject* o = t->target.get();
        // Endless loops are left out, since they would keep the answer true for good. Paused and
        // delayed moves count.
        if (t->dead || t->kind != TweenKind::move || (t->loop != LoopType::none && t->passes == 0)) return false;
        if (!o || !o->activeInHierarchy()) return false;
        // Before it starts, the distance is to the object's place now.
        Vec3 from = t->started ? t->from : (t->local ? o->transform().localPosition() : o->transform().position());
        // Measures the whole way from start to target, not what remains: a move from 0 to 10
        // counts as 10 even when the object is at 9.
        return (t->to - from).length() > minDistance;
    });
}

std::size_t TweenSystem::count() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; }));
}

std::size_t TweenSystem::count(const GameObject& object) const {
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [&](const auto& t) { return !t->dead && t->object == &object; }));
}

// Frame -------------------------------------------------------------------------------------

void TweenSystem::lateUpdate() {
    float dt = engine_.time().deltaTime;
    // Keeps compact() from erasing entries, and so shifting indexes, if a callback leads to
    // sceneUnloading() in the middle of the loop.
    advancing_ = true;
    // Tweens started by callbacks during this pass wait for the next frame.
    std::size_t n = tweens_.size();
    // Goes by index because a callback's add() may reallocate tweens_, which would break
    // iterators.
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.dead || t.paused) continue;
        GameObject* object = t.target.get();
        // A value tween does nothing but call back: it ends with its owner.
        if (!object || (t.kind == TweenKind::value && t.owned && !t.owner)) {
            t.dead = true;
            continue;
        }
        // Time stands still for an inactive object, its delay included.
        if (!object->activeInHierarchy()) continue;
        advance(t, *object, dt);
    }
    // Has to be cleared first, or compact() would return without erasing.
    advancing_ = false;
    compact();
}

// Called after the delay, so the start is where the object is then, not where it was when the
// tween was created.
void TweenSystem::begin(Tween& t, GameObject& o) {
    t.started = true;
    switch (t.kind) {
        case TweenKind::move:
            if (!t.fromGiven) t.from = readPosition(o, t.local);
            break;
        case TweenKind::scale:
            if (!t.fromGiven) t.from = o.transform().localScale();
            break;
        case TweenKind::rotate:
            if (!t.fromGiven) t.from = readEuler(o, t.local);
            break;
        case TweenKind::punchScale: t.base = o.transform().localScale(); break;
        case TweenKind::punchPosition:
        case TweenKind::shake: t.base = readPosition(o, t.local); break;
        case TweenKind::value: break;
    }
}

void TweenSystem::advance(Tween& t, GameObject& o, float dt) {
    if (t.delayLeft > 0) {
        t.delayLeft -= dt;
        if (t.delayLeft > kSlack) return;
        // Time past the end of the delay goes to the tween. With a delay of 0.05 and frames of
        // 0.02, the third frame leaves -0.01, so the tween begins 0.01 in.
        dt = static_cast<float>(std::max(-t.delayLeft, 0.0));
        t.delayLeft = 0;
    }
    if (!t.started) begin(t, o);
    t.elapsed += dt;

    bool finished = false;
    float phase = 1;
    bool backwards = false;
    // Jumps to the end state whatever the loop mode, and keeps the divisions below away from zero.
    if (t.duration <= 0) {
        finished = true;
    } else if (t.loop == LoopType::none) {
        finished = t.elapsed + kSlack >= t.duration;
        if (!finished) phase = static_cast<float>(t.elapsed / t.duration);
    } else {
        if (t.elapsed >= t.duration) {
            // A long frame may cover several passes: with a duration of 1 and 2.3 elapsed, two
            // passes are counted and 0.3 is kept.
            auto whole = static_cast<long long>(t.elapsed / t.duration);
            t.elapsed -= static_cast<double>(whole) * t.duration;
            t.passesDone += whole;
        }
        bool pingPong = t.loop == LoopType::pingPong;
        if (t.passes > 0 && t.passesDone >= t.passes) {
            finished = true;
            // phase is still 1 here. The last pass has index passes - 1, so pingPong with 2 passes
            // ends backwards at the start value, and with 3 passes at the target.
            backwards = pingPong && (t.passes - 1) % 2 == 1;
        } else {
            phase = static_cast<float>(t.elapsed / t.duration);
            backwards = pingPong && t.passesDone % 2 == 1;
        }
    }
    apply(t, o, phase, backwards);
    // An update callback may have stopped or replaced this tween in apply(); its completion must
    // not fire then.
    if (finished && !t.dead) complete(t);
}

void TweenSystem::apply(Tween& t, GameObject& o, float phase, bool backwards) {
    // A backwards pass retraces the same curve in reverse instead of easing anew from the far end.
    float k = ease(t.curve, backwards ? 1.0f - phase : phase);
    switch (t.kind) {
        case TweenKind::move: writePosition(o, t.local, blend(t.from, t.to, k)); break;
        case TweenKind::scale: o.transform().setLocalScale(blend(t.from, t.to, k)); break;
        case TweenKind::rotate: writeEuler(o, t.local, blend(t.from, t.to, k)); break;
        // Each frame is worked out from base, not from the present scale, so rounding does not
        // build up.
        case TweenKind::punchScale: o.transform().setLocalScale(t.base + t.to * k); break;
        case TweenKind::punchPosition: writePosition(o, t.local, t.base + t.to * k); break;
        case TweenKind::shake: {
            // The curve serves as progress and the shake shrinks as it rises; at k = 1 the object
            // is written back at rest.
            float fade = 1.0f - k;
            Vec3 offset;
            if (fade > 0) {
                std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
                auto& rng = engine_.random();
                offset = t.to.scaled({unit(rng), unit(rng), unit(rng)}) * fade;
            }
            writePosition(o, t.local, t.base + offset);
            break;
        }
        case TweenKind::value:
            if (t.onUpdate) {
                float v = t.valueFrom * (1.0f - k) + t.valueTo * k;
                guardedCallback(t, "update", [&] { t.onUpdate(v); });
            }
            break;
    }
}

void TweenSystem::complete(Tween& t) {
    // Set before the callback, so that running() is already false in it and a tween started there
    // does not end this one again.
    t.dead = true;
    if (!t.onComplete) return;
    // Moved out: the callback may start tweens, which may reuse nothing of this one.
    auto done = std::move(t.onComplete);
    guardedCallback(t, "completion", [&] { done(); });
}

// Marks without restoring, as the object is going away. The mark also keeps a later object at the
// same address from being matched with these tweens.
void TweenSystem::objectDestroyed(GameObject& object) {
    for (auto& t : tweens_)
        if (t->object == &object) t->dead = true;
}

void TweenSystem::sceneUnloading() {
    for (auto& t : tweens_) {
        if (t->dead) continue;
        GameObject* o = t->target.get();
        // Tweens survive a scene change only when their object's root is kept across loads.
        if (!o || !o->root().keptAcrossLoads()) t->dead = true;
    }
    compact();
}

void TweenSystem::compact() {
    if (advancing_) return;
    // The index goes first: it holds plain pointers to the tweens, and the ids are read from them.
    for (auto& t : tweens_)
        if (t->dead) byId_.erase(t->id);
    std::erase_if(tweens_, [](const auto& t) { return t->dead; });
}

}  // namespace vel
