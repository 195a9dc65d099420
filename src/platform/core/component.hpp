#pragma once
// Components and behaviours. A behaviour is a component with engine callbacks, public fields
// bound by name from scene files, named operations (buttons, value-tween callbacks, delayed
// calls) and timed sequences.

#include "platform/core/fields.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/sequence.hpp"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class Collider;
class Engine;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    GameObject* owner() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    Engine& engine() const { return owner_->engine(); }

    // Class name as used in scene files.
    virtual std::string_view typeName() const = 0;

    // Components with an enabled flag (behaviours, colliders, sprites...) override these.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // False from the moment its object is destroyed (the object goes at the end of the frame).
    bool isActiveAndEnabled() const {
        return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->destroyPending();
    }

    // Fields bound from scene data; see fields.hpp.
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* findField(std::string_view name) const;
    void registerField(FieldInfo info) { fields_.push_back(info); }

    // Engine-internal -----------------------------------------------------------------
    void setOwner(GameObject* owner) { owner_ = owner; }
    // Called once when the component joins the running engine (scene made live, or added to
    // a live object), and once when it leaves (destroyed).
    virtual void attached() {}
    virtual void detached() {}
    // The component's effective state (enabled and object active) changed.
    virtual void activeChanged(bool /*nowActive*/) {}
    bool awakeDone() const { return awakeDone_; }
    void markAwake() { awakeDone_ = true; }
    bool liveState() const { return liveState_; }
    void setLiveState(bool on) { liveState_ = on; }
    // On its way out (removed, or its object destroyed): reports it switched off if it was on.
    void switchOff();

private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awakeDone_ = false;
    bool liveState_ = false;  // last effective state reported through activeChanged
    std::vector<FieldInfo> fields_;
};

class Behaviour : public Component {
public:
    ~Behaviour() override = default;

    // Lifecycle callbacks (engine order: awake when created, enabled, start before the first
    // frame, fixedUpdate per fixed step, update per frame, disabled, destroyed).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}

    // Trigger contacts; `other` is the other collider.
    virtual void onContactBegin(Collider& /*other*/) {}
    virtual void onContactStay(Collider& /*other*/) {}
    virtual void onContactEnd(Collider& /*other*/) {}

    // Timed sequences ------------------------------------------------------------------
    // Starts a sequence already begun by calling a coroutine (its first steps have run).
    void startSequence(Routine routine, std::string_view name = {});
    // Starts the sequence declared under `name` (VEL_SEQUENCE); false if none is declared.
    bool startSequence(std::string_view name);
    void stopSequence(std::string_view name);
    void stopAllSequences();
    // Calls the operation `name` after `delay` game seconds.
    void invoke(std::string_view name, float delay);
    void cancelInvoke(std::string_view name);

    // Operations callable by name (button bindings, value-tween callbacks, delayed calls).
    struct Operation {
        std::string_view name;
        std::function<void(std::string_view)> call;  // text argument, may be ignored
        bool takesText = false;
        std::function<void(float)> callFloat;         // value-tween callbacks
        std::function<Routine()> sequence;            // declared sequences
    };
    const Operation* findOperation(std::string_view name) const;
    const std::vector<Operation>& operations() const { return operations_; }
    void registerOperation(Operation op) { operations_.push_back(std::move(op)); }
    // Calls operation `name` with an optional text argument, guarded; false if unknown.
    bool callOperation(std::string_view name, std::string_view text = {});
    bool callOperation(std::string_view name, float value);

    // Engine-internal
    bool started() const { return started_; }
    void markStarted() { started_ = true; }

private:
    std::vector<Operation> operations_;
    bool started_ = false;
};

// Logs a callback or sequence that ended by an error, naming the component type, its object and
// the operation: MissingData as a warning the first time per scene, object and missing item
// (then at debug level), anything else at error level.
void reportFailure(const Component* who, std::string_view operation, std::exception_ptr error);

// Runs `body`, catching every error so that one failing callback never stops the frame.
// Returns false when the body threw.
template <typename F>
bool guarded(const Component* who, std::string_view operation, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        reportFailure(who, operation, std::current_exception());
        return false;
    }
}

}  // namespace vel

// Inside a component class: its scene-file name and `Self`.
#define VEL_COMPONENT(Class)                                          \
public:                                                               \
    using Self = Class;                                               \
    static constexpr std::string_view kTypeName = #Class;             \
    std::string_view typeName() const override { return kTypeName; }

// A field bound from scene data by its own name, declared once next to the field:
//   VEL_FIELD(float, fillValue, 0.0f);
#define VEL_FIELD(Type, name, ...)                                                    \
    Type name{__VA_ARGS__};                                                           \
    [[no_unique_address]] ::vel::FieldRegistration<Type> name##FieldReg_{this, #name, name}

// A public operation callable by name: `void name()` or `void name(std::string_view)`.
#define VEL_OPERATION(name) \
    [[no_unique_address]] ::vel::OperationRegistration name##OpReg_{this, #name, &Self::name}

// A timed sequence startable by name: `vel::Routine name()`.
#define VEL_SEQUENCE(name) \
    [[no_unique_address]] ::vel::SequenceRegistration name##SeqReg_{this, #name, &Self::name}

namespace vel {

template <typename T>
struct FieldRegistration {
    FieldRegistration(Component* owner, const char* name, T& field) {
        if constexpr (requires { field.setLabel(std::string_view{}); }) field.setLabel(name);
        owner->registerField(FieldInfo{name, &field, &fieldTypeOf<T>()});
    }
};

struct OperationRegistration {
    template <typename B>
    OperationRegistration(B* owner, const char* name, void (B::*method)()) {
        owner->registerOperation({name, [owner, method](std::string_view) { (owner->*method)(); }, false,
                                  [owner, method](float) { (owner->*method)(); }, {}});
    }
    template <typename B>
    OperationRegistration(B* owner, const char* name, void (B::*method)(std::string_view)) {
        owner->registerOperation({name, [owner, method](std::string_view t) { (owner->*method)(t); }, true,
                                  {}, {}});
    }
    template <typename B>
    OperationRegistration(B* owner, const char* name, void (B::*method)(float)) {
        owner->registerOperation({name, {}, false, [owner, method](float v) { (owner->*method)(v); }, {}});
    }
};

struct SequenceRegistration {
    template <typename B>
    SequenceRegistration(B* owner, const char* name, Routine (B::*method)()) {
        owner->registerOperation({name, {}, false, {}, [owner, method]() { return (owner->*method)(); }});
    }
};

}  // namespace vel
