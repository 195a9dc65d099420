/*
 * Turns presses, drags, releases and contacts on a salon tool into movement and into calls of the
 * matching table rows. A press records the home position, a drag follows the pointer, and a
 * release sets isDone, which hands the tool over to update for the glide back. isStop cuts off
 * dragging and release but not the press. The free functions at the end work out from the same
 * components which tools are on offer.
 */
#include "level/drag_tool.hpp"

#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "platform/fx/animator.hpp"
#include "platform/input/input_system.hpp"
#include "platform/physics/collider.hpp"
#include "shell/motion/motion_behaviours.hpp"

namespace {

using velvetina::ToolRowRegistry;

// Called on the press and again on drags, so a pulse that something switches on while the tool is
// held goes off again.
void pulseOff(vel::GameObject& object) {
    if (auto* pulse = object.getComponent<ScaleHelper2>()) pulse->setEnabled(false);
}

// Objects that switch something on and off while held but never move.
bool staysPut(const vel::GameObject& object) { return object.name() == "oilLayer" || object.name() == "steamer"; }

}  // namespace

void level3DragTool::start() { startPos = transform().position(); }

void level3DragTool::update() {
    if (!isDone) return;
    vel::Vec3 at = transform().position();
    // The step has a fixed length per frame. A tool let go 1.0 from home stands at 0.7, 0.4 and
    // 0.1 after three updates and is home on the fourth.
    vel::Vec3 delta = startPos - at;
    float distance = delta.length();
    // A step that lands within a hair of home counts as home, so single-precision sums of 0.3
    // do not cost an extra frame.
    if (distance <= kGlideStep * 1.0001f) {
        // Also takes the case of distance 0, so the division below never divides by zero.
        transform().setPosition(startPos);
        isDone = false;
    } else {
        transform().setPosition(at + delta * (kGlideStep / distance));
    }
}

void level3DragTool::onPointerDown() {
    isDone = false;
    pulseOff(gameObject());
    if (level3* level = level3::Instance()) {
        if (auto* click = level->clickSound.get()) click->play();
        ToolRowRegistry::global().forEachPickup([&](const velvetina::PickupRow& row) {
            if (row.match.matches(gameObject())) row.apply(*level, gameObject());
            return true;
        });
    }
    // Read after the pickup rows, so a row that moves the tool moves its home as well.
    startPos = transform().position();
}

void level3DragTool::onPointerDrag() {
    // Stops a running glide, which would otherwise pull against the pointer.
    isDone = false;
    // A tool stopped while held stays where it is: onPointerUp returns early too, so no glide
    // starts.
    if (isStop) return;
    if (!staysPut(gameObject())) {
        if (auto* input = engine().system<vel::InputSystem>()) {
            vel::Vec2 w = input->pointerWorld();
            // Keeps the object's own z, so dragging does not change its depth.
            transform().setPosition({w.x, w.y, transform().position().z});
        }
    }
    if (auto* animator = gameObject().getComponent<vel::Animator>()) animator->setEnabled(false);
    pulseOff(gameObject());
}

void level3DragTool::onPointerUp() {
    // decP runs no release rows and does not glide, so it stays where it is dropped.
    if (isStop || gameObject().name() == "decP") return;
    if (level3* level = level3::Instance()) {
        ToolRowRegistry::global().forEachRelease([&](const velvetina::ReleaseRow& row) {
            if (row.match.matches(gameObject())) row.apply(*level, gameObject());
            return true;
        });
    }
    // Set after the rows. update looks at isDone alone, so a tool that a row has just stopped
    // still glides home.
    isDone = true;
}

namespace {

// The contact rows of one kind (begins or stays) that match `self` and the other object: each
// hides the hand, then runs.
void applyContactRows(vel::GameObject& self, vel::Collider& other,
                      std::vector<velvetina::ContactRow> velvetina::ToolRows::*kind) {
    level3* level = level3::Instance();
    if (!level) return;
    vel::GameObject& target = other.gameObject();
    ToolRowRegistry::global().forEachRow(kind, [&](const velvetina::ContactRow& row) {
        if (row.self.matches(self) && row.other.matches(target)) {
            // Hidden before the row runs, so a hand that the row itself shows is not hidden again
            // by this match.
            level->salon().hideHand();
            row.call(*level, self, target);
        }
        return true;
    });
}

}  // namespace

void level3DragTool::onContactBegin(vel::Collider& other) {
    applyContactRows(gameObject(), other, &velvetina::ToolRows::begins);
}

void level3DragTool::onContactStay(vel::Collider& other) {
    applyContactRows(gameObject(), other, &velvetina::ToolRows::stays);
}

namespace velvetina {

// Only child 0 counts: a second child with a drag behaviour is a tool in its own right. The
// childCount test guards child(0).
bool isToolSensor(const vel::GameObject& object) {
    const vel::GameObject* parent = object.parent();
    return parent && object.getComponent<level3DragTool>() && parent->getComponent<level3DragTool>() &&
           parent->childCount() > 0 && &parent->child(0) == &object;
}

bool isOfferedTool(const vel::GameObject& object) {
    auto* drag = object.getComponent<level3DragTool>();
    auto* box = object.getComponent<vel::BoxCollider>();
    return drag && box && box->enabled() && !drag->isStop && object.activeInHierarchy() && !isToolSensor(object);
}

// The pointers are borrowed from the engine and the list is a snapshot, so ask again rather than
// keep it.
std::vector<vel::GameObject*> offeredTools(vel::Engine& engine) {
    std::vector<vel::GameObject*> out;
    engine.forEachObject([&](vel::GameObject& o) {
        if (isOfferedTool(o)) out.push_back(&o);
    });
    return out;
}

}  // namespace velvetina
