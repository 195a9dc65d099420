#pragma once
// Stations: the parts the level controller is made of. A station is one step family of the
// salon (teeth, washing, towel and mask...) with its own fields, operations and sequences. The
// scene still binds all of them by name on the one `level3` component: every level controller
// holds one instance of each station class of the build and lists the stations' names among
// its own.
//
// A station declares each name once, next to it, and the names are collected once per class:
//
//   class Teeth : public velvetina::Station {
//       STATION(Teeth)
//   public:
//       STATION_FIELD(vel::Ref<vel::GameObject>, paste);
//       vel::Routine pasteBlink();
//       STATION_SEQUENCE(pasteBlink);
//       void pasteApplyFun();
//       STATION_OPERATION(pasteApplyFun);
//       STATION_STEP(toothpasteDone, "toothpaste");
//   };
//
// and registers its class in its .cpp file with `STATION_REGISTER(Teeth);`. A step's end is
// announced with next(toothpasteDone); the level's script says what starts after it. The controller's
// core fields are level3's own; fields several stations share live in a part of their own
// (a family's shared part), reached with level().part<Shared>().

#include "platform/core/component.hpp"
#include "platform/core/fields.hpp"
#include "platform/core/sequence.hpp"
#include "level/level_script.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class level3;

namespace velvetina {

class LevelScript;
class Salon;
class Station;

// A field of a station class: its address in a station, its type and whether its value keeps
// the field's name for messages (references do).
struct StationField {
    const char* name;
    const vel::FieldType* type;
    void* (*address)(Station&);
    void (*label)(void* field, const char* name);
};

// An operation or sequence of a station class, callable by name on the controller.
struct StationOperation {
    const char* name;
    std::function<void(Station&, std::string_view)> call;
    bool takesText = false;
    std::function<void(Station&, float)> callFloat;
    std::function<vel::Routine(Station&)> sequence;
};

// What one station class declares; filled once, before the first controller is made.
class StationClass {
public:
    using Make = std::unique_ptr<Station> (*)();
    StationClass(const char* name, Make make) : name(name), make(make) {}
    StationClass(const StationClass&) = delete;
    StationClass& operator=(const StationClass&) = delete;

    const char* name;
    Make make;
    std::vector<StationField> fields;
    std::vector<StationOperation> operations;
    // The step ends the station announces (Station::next).
    std::vector<const Step*> steps;
    // Position in the registry, which is also the station's position in every controller.
    std::size_t index = 0;
};

// Every station class of the build, in registration order.
class StationRegistry {
public:
    static StationRegistry& global();
    void add(StationClass& station);
    const std::vector<StationClass*>& classes() const { return classes_; }

private:
    std::vector<StationClass*> classes_;
};

class Station {
public:
    virtual ~Station() = default;
    virtual const StationClass& stationKind() const = 0;
    // Every frame of the level, where the controller does its own per-frame work (a station
    // that works while a tool is held).
    virtual void update() {}

    level3& level() const { return *level_; }
    // The salon conventions (meter, fills, completion, rays, hand, sending tools home).
    Salon& salon() const;
    // The running level's script: next steps and per-level values.
    const LevelScript& script() const;
    // Starts what the level's script says follows `step`, one of this station's STATION_STEPs;
    // nothing when the script names nothing.
    void next(const Step& step) const;

private:
    friend class ::level3;
    level3* level_ = nullptr;
};

// Registration objects the declaration macros create, one per declared name and class.
template <typename T>
struct StationFieldDeclaration {
    StationFieldDeclaration(StationClass& station, const char* name, void* (*address)(Station&)) {
        void (*label)(void*, const char*) = nullptr;
        if constexpr (requires(T& t) { t.setLabel(std::string_view{}); }) {
            label = [](void* field, const char* n) { static_cast<T*>(field)->setLabel(n); };
        }
        station.fields.push_back(StationField{name, &vel::fieldTypeOf<T>(), address, label});
    }
};

struct StationOperationDeclaration {
    template <typename S>
    StationOperationDeclaration(StationClass& station, const char* name, void (S::*method)()) {
        station.operations.push_back({name, [method](Station& s, std::string_view) { (static_cast<S&>(s).*method)(); },
                                      false, [method](Station& s, float) { (static_cast<S&>(s).*method)(); }, {}});
    }
    template <typename S>
    StationOperationDeclaration(StationClass& station, const char* name, void (S::*method)(std::string_view)) {
        station.operations.push_back(
            {name, [method](Station& s, std::string_view t) { (static_cast<S&>(s).*method)(t); }, true, {}, {}});
    }
    template <typename S>
    StationOperationDeclaration(StationClass& station, const char* name, void (S::*method)(float)) {
        station.operations.push_back(
            {name, {}, false, [method](Station& s, float v) { (static_cast<S&>(s).*method)(v); }, {}});
    }
    template <typename S>
    StationOperationDeclaration(StationClass& station, const char* name, vel::Routine (S::*method)()) {
        station.operations.push_back(
            {name, {}, false, {}, [method](Station& s) { return (static_cast<S&>(s).*method)(); }});
    }
};

struct StationStepDeclaration {
    StationStepDeclaration(StationClass& station, const Step& step) { station.steps.push_back(&step); }
};

struct StationRegistration {
    explicit StationRegistration(StationClass& station) { StationRegistry::global().add(station); }
};

}  // namespace velvetina

// Inside a station class: its class record and `Self`.
#define STATION(Class)                                                                            \
public:                                                                                           \
    using Self = Class;                                                                           \
    static ::velvetina::StationClass& stationClass() {                                            \
        static ::velvetina::StationClass record{                                                  \
            #Class, []() -> std::unique_ptr<::velvetina::Station> { return std::make_unique<Class>(); }}; \
        return record;                                                                            \
    }                                                                                             \
    const ::velvetina::StationClass& stationKind() const override { return stationClass(); }     \
                                                                                                  \
private:

// A station field bound from scene data by its own name: STATION_FIELD(float, speed, 1.0f);
#define STATION_FIELD(Type, name, ...)                                                             \
    Type name{__VA_ARGS__};                                                                        \
    static void* name##Address_(::velvetina::Station& s) { return &static_cast<Self&>(s).name; }  \
    static inline const ::velvetina::StationFieldDeclaration<Type> name##Declaration_{            \
        stationClass(), #name, &Self::name##Address_}

// A public operation callable by name: `void name()`, `void name(std::string_view)` or
// `void name(float)`.
#define STATION_OPERATION(name)                                                       \
    static inline const ::velvetina::StationOperationDeclaration name##Declaration_{ \
        stationClass(), #name, &Self::name}

// A timed sequence startable by name: `vel::Routine name()`.
#define STATION_SEQUENCE(name) STATION_OPERATION(name)

// The end of a step the station announces: STATION_STEP(soapDone, "soap"); then next(soapDone).
#define STATION_STEP(id, text)                  \
    static constexpr ::velvetina::Step id{text}; \
    static inline const ::velvetina::StationStepDeclaration id##Declaration_{stationClass(), id}

// In the station's .cpp file: adds the class to every level controller.
#define STATION_REGISTER(Class) \
    static const ::velvetina::StationRegistration Class##Registration_{Class::stationClass()}
