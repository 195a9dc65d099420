#pragma once
// The tools' vocabulary: what a press, a release or a contact of a tool does, chosen by the
// name (or tag) of the tool's object and of the other object. Each station family keeps one
// table next to its station code:
//
//   const velvetina::ToolRows kTowelRows{
//       velvetina::pickup{"towel", [](level3& L, vel::GameObject&) { L.salon().showHand(*L.headCollider); }},
//       velvetina::release{"towel", [](level3& L, vel::GameObject&) { L.salon().hideHand(); }},
//       velvetina::stay{"towel", "headCollider", [](level3& L, vel::GameObject&, vel::GameObject&) {
//           L.part<TowelMaskDryer>().towelRub(); }},
//   };
//   const velvetina::ToolRowsRegistration kTowelRowsRegistration{kTowelRows};
//
// in the station's .cpp file (the registration adds the table for its lifetime). Adding a row is
// one line in its station's table. Rows call the stations' members directly, so a row cannot
// name a handler that does not exist.
//
// Kinds of row: pickup / press / hold (what a press does; press marks a tap step such as the
// toothpaste, hold a tool kept pressed while it works such as the steamer), release, begin (a
// contact starts), stay (every physics step of a contact), button (a UI button self-play may
// press), drop (a picture self-play may drag onto its place) and opens (the place a tool's
// pick-up opens). Self-play reads the same rows to find the offered tool's target.
//
// Rows of all tables are tested in registration order, then table order, each independently.
// A row that throws (missing scene data) ends the callback: the rows after it are not applied.

#include "platform/core/game_object.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class level3;

namespace velvetina {

// One of several object names, or a tag.
class Match {
public:
    Match(const char* name) : names_{name} {}
    Match(std::string name) : names_{std::move(name)} {}
    Match(std::initializer_list<const char*> names) : names_(names.begin(), names.end()) {}
    static Match tagged(std::string tag) {
        Match m{std::vector<std::string>{}};
        m.tag_ = std::move(tag);
        return m;
    }

    bool matches(const vel::GameObject& object) const;
    const std::vector<std::string>& names() const { return names_; }
    const std::string& tag() const { return tag_; }
    std::string describe() const;

private:
    explicit Match(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> names_;
    std::string tag_;
};

inline Match tag(std::string t) { return Match::tagged(std::move(t)); }

using ToolAction = std::function<void(level3&, vel::GameObject& self)>;
using ContactAction = std::function<void(level3&, vel::GameObject& self, vel::GameObject& other)>;

// How a pressed object takes part in a step (self-play reads it).
enum class PressKind {
    drag,  // a tool: dragged onto its target
    tap,   // a press is the whole action (a tube, a circle, a style piece)
    hold,  // pressed and held until its step completes (the steamer)
};

struct PickupRow {
    Match match;
    ToolAction apply;
    PressKind kind = PressKind::drag;
};
struct ReleaseRow {
    Match match;
    ToolAction apply;
};
struct ContactRow {
    Match self;
    Match other;
    ContactAction call;
};

// Row builders, one per table.
struct pickup : PickupRow {
    pickup(Match m, ToolAction a) : PickupRow{std::move(m), std::move(a), PressKind::drag} {}
};
struct press : PickupRow {
    press(Match m, ToolAction a) : PickupRow{std::move(m), std::move(a), PressKind::tap} {}
};
struct hold : PickupRow {
    hold(Match m, ToolAction a) : PickupRow{std::move(m), std::move(a), PressKind::hold} {}
};
struct release : ReleaseRow {
    release(Match m, ToolAction a) : ReleaseRow{std::move(m), std::move(a)} {}
};
// Contact begins: the hand indicator is hidden, then `call` runs.
struct begin : ContactRow {
    begin(Match s, Match o, ContactAction c) : ContactRow{std::move(s), std::move(o), std::move(c)} {}
};
// Contact continues (every physics step): the hand indicator is hidden, then `call` runs.
struct stay : ContactRow {
    stay(Match s, Match o, ContactAction c) : ContactRow{std::move(s), std::move(o), std::move(c)} {}
};

// A UI button the self-playing player may press when no tool is offered: any active button
// bound to this operation (grid items, tick buttons). Rows are tried in order.
struct ButtonRow {
    std::string operation;
    bool once = false;  // self-play presses it once a level (a choice that opens a whole side chain)
};
struct button : ButtonRow {
    explicit button(std::string op) : ButtonRow{std::move(op)} {}
};
struct buttonOnce : ButtonRow {
    explicit buttonOnce(std::string op) : ButtonRow{std::move(op), true} {}
};

// A picture the self-playing player may drag onto the doll when no tool is offered: any active
// object matching `piece` with an enabled collider, dropped on the active object with an
// enabled collider that `target` names for it (one piece of each group of siblings).
struct DropRow {
    Match piece;
    std::function<std::string(const vel::GameObject& piece)> target;
};
struct drop : DropRow {
    drop(Match m, std::function<std::string(const vel::GameObject&)> t) : DropRow{std::move(m), std::move(t)} {}
};

// The place whose collider a tool's pick-up turns on, such as the chosen nail for the file:
// `place` says which it is now (null for none), so a hint can show the way there before the
// tool is first held.
struct OpensRow {
    Match tool;
    std::function<vel::GameObject*(level3&)> place;
};
struct opens : OpensRow {
    opens(Match m, std::function<vel::GameObject*(level3&)> p) : OpensRow{std::move(m), std::move(p)} {}
};

class ToolRows {
public:
    template <typename... Rows>
    ToolRows(Rows&&... rows) {
        (add(std::forward<Rows>(rows)), ...);
    }

    std::vector<PickupRow> pickups;
    std::vector<ReleaseRow> releases;
    std::vector<ContactRow> begins;
    std::vector<ContactRow> stays;
    std::vector<ButtonRow> buttons;
    std::vector<DropRow> drops;
    std::vector<OpensRow> openings;

private:
    void add(const pickup& r) { pickups.push_back(r); }
    void add(const press& r) { pickups.push_back(r); }
    void add(const hold& r) { pickups.push_back(r); }
    void add(const release& r) { releases.push_back(r); }
    void add(const begin& r) { begins.push_back(r); }
    void add(const stay& r) { stays.push_back(r); }
    void add(const button& r) { buttons.push_back(r); }
    void add(const buttonOnce& r) { buttons.push_back(r); }
    void add(const drop& r) { drops.push_back(r); }
    void add(const opens& r) { openings.push_back(r); }
};

// The registered tables (registration order).
class ToolRowRegistry {
public:
    static ToolRowRegistry& global();
    void add(const ToolRows& rows);
    void remove(const ToolRows& rows);
    const std::vector<const ToolRows*>& tables() const { return tables_; }

    // Visits every row of one kind (a ToolRows member) in order; stops early when `visit`
    // returns false.
    template <typename Row, typename F>
    void forEachRow(std::vector<Row> ToolRows::*kind, F&& visit) const {
        for (auto* t : tables_)
            for (auto& r : t->*kind)
                if (!visit(r)) return;
    }
    template <typename F>
    void forEachPickup(F&& visit) const { forEachRow(&ToolRows::pickups, visit); }
    template <typename F>
    void forEachRelease(F&& visit) const { forEachRow(&ToolRows::releases, visit); }
    template <typename F>
    void forEachBegin(F&& visit) const { forEachRow(&ToolRows::begins, visit); }
    template <typename F>
    void forEachStay(F&& visit) const { forEachRow(&ToolRows::stays, visit); }
    template <typename F>
    void forEachButton(F&& visit) const { forEachRow(&ToolRows::buttons, visit); }
    template <typename F>
    void forEachDrop(F&& visit) const { forEachRow(&ToolRows::drops, visit); }
    template <typename F>
    void forEachOpening(F&& visit) const { forEachRow(&ToolRows::openings, visit); }

private:
    std::vector<const ToolRows*> tables_;
};

// Registers a table for its own lifetime (a static for the station tables, a local in tests).
class ToolRowsRegistration {
public:
    explicit ToolRowsRegistration(const ToolRows& rows) : rows_(&rows) { ToolRowRegistry::global().add(rows); }
    ~ToolRowsRegistration() { ToolRowRegistry::global().remove(*rows_); }
    ToolRowsRegistration(const ToolRowsRegistration&) = delete;
    ToolRowsRegistration& operator=(const ToolRowsRegistration&) = delete;

private:
    const ToolRows* rows_;
};

}  // namespace velvetina
