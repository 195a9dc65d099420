/*
 * Finds a component's bound fields and a behaviour's operations by name, runs those operations,
 * and reports what they throw. Lookups scan the lists that registration filled. Direct calls go
 * through guarded, which hands an error to reportFailure instead of letting it reach the caller;
 * timed work goes to the engine, which owns the running sequences. A delayed call is itself a
 * small sequence that ends by calling the operation.
 */
#include "platform/core/component.hpp"

#include "platform/core/engine.hpp"
#include "platform/system/log.hpp"

#include <mutex>
#include <set>

namespace vel {

// The result points into fields_, so a later registerField can invalidate it. With duplicate names
// the first one registered wins.
const FieldInfo* Component::findField(std::string_view name) const {
    for (const auto& f : fields_)
        if (name == f.name) return &f;
    return nullptr;
}

namespace {

// True the first time `what` is noted: a problem reported once, not every frame.
bool firstNotice(std::string what) {
    static std::mutex guard;
    static std::set<std::string> noted;
    std::lock_guard lock(guard);
    return noted.insert(std::move(what)).second;
}

}  // namespace

void reportFailure(const Component* who, std::string_view operation, std::exception_ptr error) {
    std::string where = who ? std::string(who->typeName()) : std::string("?");
    std::string object = (who && who->owner()) ? who->owner()->path() : std::string("?");
    try {
        // Rethrowing lets the handlers pick by type. The pointer must not be null: guarded passes
        // one from inside its handler, and the engine tests it first.
        std::rethrow_exception(error);
    } catch (const MissingData& missingData) {
        // Broken wiring shows once per scene, object and missing item; repeats stay at debug level.
        std::string scene = (who && who->owner()) ? who->engine().sceneName() : std::string("?");
        if (firstNotice(scene + '\n' + object + '\n' + missingData.what())) {
            log::warn("missing scene data in scene \"{}\": {} on \"{}\", {}: {}", scene, where, object, operation,
                      missingData.what());
        } else {
            log::debug("{} on \"{}\", {}: {}", where, object, operation, missingData.what());
        }
    } catch (const std::exception& failure) {
        log::error("{} on \"{}\", {} failed: {}", where, object, operation, failure.what());
    } catch (...) {
        log::error("{} on \"{}\", {} failed", where, object, operation);
    }
}

void Behaviour::startSequence(Routine routine, std::string_view name) {
    engine().addSequence(*this, std::move(routine), name);
}

bool Behaviour::startSequence(std::string_view name) {
    const Operation* op = findOperation(name);
    if (!op || !op->sequence) {
        log::debug("{} on \"{}\": no sequence named {}", typeName(), gameObject().path(), name);
        return false;
    }
    Routine routine;
    if (!guarded(this, name, [&] { routine = op->sequence(); })) return false;
    startSequence(std::move(routine), name);
    return true;
}

void Behaviour::stopSequence(std::string_view name) { engine().stopSequences(*this, name); }

void Behaviour::stopAllSequences() { engine().stopAllSequences(*this); }

namespace {
// Takes the name as a string because the coroutine outlives the caller's view; its frame keeps the
// copy until the delay is over.
Routine delayedCall(Behaviour* self, std::string name, float delay) {
    co_await seconds(delay);
    self->callOperation(name);
}
}  // namespace

void Behaviour::invoke(std::string_view name, float delay) {
    // Filed under the operation's own name, which is how cancelInvoke finds it; cancelling also
    // stops a declared sequence running under that name.
    startSequence(delayedCall(this, std::string(name), delay), name);
}

void Behaviour::cancelInvoke(std::string_view name) { stopSequence(name); }

const Behaviour::Operation* Behaviour::findOperation(std::string_view name) const {
    for (const auto& op : operations_)
        if (op.name == name) return &op;
    return nullptr;
}

bool Behaviour::callOperation(std::string_view name, std::string_view text) {
    const Operation* op = findOperation(name);
    if (!op) {
        log::warn("{} on \"{}\" has no operation {}", typeName(), gameObject().path(), name);
        return false;
    }
    if (op->sequence) return startSequence(name);
    if (op->call) {
        // True means the operation was found and run: an error it throws is reported but does not
        // change the result.
        guarded(this, name, [&] { op->call(text); });
        return true;
    }
    if (op->callFloat) {
        log::warn("{}.{} needs a number", typeName(), name);
        return false;
    }
    return false;
}

bool Behaviour::callOperation(std::string_view name, float value) {
    const Operation* op = findOperation(name);
    // Operations without arguments also register a callFloat that drops the number, so they pass
    // here; text operations and sequences do not.
    if (!op || !op->callFloat) {
        log::warn("{} on \"{}\" has no operation {}(float)", typeName(), gameObject().path(), name);
        return false;
    }
    guarded(this, name, [&] { op->callFloat(value); });
    return true;
}

}  // namespace vel
