/*
 * Builds the scene that the grid stations need from plain objects, without a scene file, on top of
 * the level rig. The constructor hangs panels, pictures, makeup layers and brushes into the fields
 * of the level's parts; the tests then make buttons that name an operation of the level and press
 * them through the scripted input. Positions in the lists carry the meaning: the same index leads
 * to a layer and its brush, and the picture names tell set and index. The order of child objects
 * matters as well, because layers and panels are read by child number.
 */
#pragma once
// The grid levels' stations in a scene built in code: the level rig with the grid panels'
// fields, the makeup layers with their patches and brushes, and buttons bound to the
// controller that the tests press through the input path.

#include "level/level_fixture.hpp"
#include "stations/hair/accessories.hpp"
#include "stations/hair/dress_up.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/hair/hair_components.hpp"
#include "stations/nails/makeup.hpp"

#include <string>

namespace velvetina::test {

class GridLevelRig : public LevelRig {
public:
    static constexpr int kKinds = 6;
    static constexpr int kPatches = 3;

    // The grid panels are bound before the body runs, because the body fills their fields. The
    // part belongs to the level and is only referred to here.
    explicit GridLevelRig(const std::string& scene, int panels = 7) : LevelRig(scene), grids(level->part<GridPanels>()) {
        registerHairComponents(engine.components());
        level->cameraBtn.reset(&object("cameraBtn"));
        // Starts hidden, so that a test can see it appear.
        level->cameraBtn->setActive(false);
        level->eyeBlink2.reset(&object("eyesClosed"));
        level->rubSound.reset(&object("rub").addComponent<vel::SoundSource>());
        level->circle2.reset(&object("circle2"));
        level->clickEffect.reset(&particles("click"));
        grids.makeupParticle.reset(&particles("sparkle"));
        grids.tick.reset(&object("tick"));
        grids.pos.reset(&object("pos", {5, 0, 0}));
        grids.gridBtns.reset(&object("gridBtns"));
        // The panel's index is its category number; seven panels make up the usual dress-up bar.
        for (int k = 0; k < panels; ++k) grids.DecoGrid.emplace_back(&panel("panel" + std::to_string(k)));
        auto pictures = [](const char* set) {
            std::vector<vel::Picture> out;
            // The file name tells where a picture came from: "s2_" gives s2_0.svg to s2_3.svg, so
            // a test can read set and index from a sprite's path.
            for (int i = 0; i < 4; ++i) out.push_back(vel::Picture{std::string(set) + std::to_string(i) + ".svg", {}});
            return out;
        };
        // The sets are numbered from 1 and the categories from 0, so category 1 shows pictures
        // from decSprites2.
        grids.decSprites1 = pictures("s1_");
        grids.decSprites2 = pictures("s2_");
        grids.decSprites3 = pictures("s3_");
        grids.decSprites4 = pictures("s4_");
        grids.decSprites5 = pictures("s5_");
        grids.decSprites6 = pictures("s6_");
        grids.decSprites7 = pictures("s7_");
        grids.decSprites8 = pictures("s8_");
        makeup.lens.reset(&object("lens"));
        makeup.lens->addComponent<vel::SpriteRenderer>();
        for (int k = 0; k < kKinds; ++k) {
            // Layer and brush of a kind are added in the same pass, which keeps their indices
            // equal.
            makeup.makeupArray.emplace_back(&layer(k));
            makeup.brushesArray.emplace_back(&brush(k));
        }
    }

    vel::ParticleSystem& particles(const std::string& name) {
        auto& p = object(name).addComponent<vel::ParticleSystem>();
        // Quiet until the code under test starts it, so a playing effect can be put down to the
        // level.
        p.playOnAwake = false;
        return p;
    }

    // A scroll view: child 0 the viewport with the content, child 1 the scroll bar.
    vel::GameObject& panel(const std::string& name) {
        // Set far to the right and inactive, so a panel is out of the way until it is brought in
        // or placed by a test.
        vel::GameObject& p = object(name, {25, 0, 0});
        p.setActive(false);
        vel::GameObject& viewport = object("viewport", {}, &p);
        vel::GameObject& content = object("content", {}, &viewport);
        auto& scroll = p.addComponent<vel::ScrollRect>();
        scroll.size = {4, 4, 0};
        scroll.horizontal = false;  // the panels scroll up and down only
        scroll.content.reset(&content);
        scroll.viewport.reset(&viewport);
        vel::GameObject& bar = object("scrollbar", {2.2f, 0, 0}, &p);
        bar.addComponent<vel::Scrollbar>().size = {0.3f, 4, 0};
        scroll.verticalScrollbar.reset(&bar);
        return p;
    }

    // A UI button named `name` bound to `operation`; `look` names its picture (a child Image).
    vel::GameObject& button(const std::string& name, const char* operation, vel::Vec3 at, const std::string& look = "0",
                            vel::GameObject* parent = nullptr) {
        // Without a parent each button gets a new object called "bar" of its own.
        vel::GameObject& b = object(name, at, parent ? parent : &object("bar"));
        b.addComponent<vel::Image>().size = {1, 1, 0};
        auto& click = b.addComponent<vel::Button>();
        // The click is bound by name to the level's object, so a press runs the operation there
        // and not on the button.
        click.onClickTarget.reset(&level->gameObject());
        click.onClickOperation = operation;
        // The picture lies on the button and must not catch the press itself, or the button below
        // would not receive it.
        object(look, {}, &b).addComponent<vel::Image>().raycastTarget = false;
        return b;
    }
    void press(vel::GameObject& b) {
        input->script().pressUi(b);
        playInput();
        // One more frame after the script is idle, so that work put off to the next frame is done
        // before the test looks.
        frames(1);
    }

    // Layer k: its own sprite, child 0 the preview, child 1 the patches.
    vel::GameObject& layer(int k) {
        vel::GameObject& l = object("makeup" + std::to_string(k), {0, -3, 0});
        l.addComponent<vel::SpriteRenderer>().visible = false;
        // Made before the patches, so the preview is child 0 and the patches are child 1. The
        // patch lookup below depends on this order.
        object("preview", {}, &l).addComponent<vel::SpriteRenderer>();
        l.child(0).setActive(false);
        vel::GameObject& patches = object("patches", {}, &l);
        for (int i = 0; i < kPatches; ++i) {
            // The patches stand 1.5 apart, at 0, 1.5 and 3 along x.
            vel::GameObject& p = object("patch" + std::to_string(i), {1.5f * i, 0, 0}, &patches);
            p.setTag("mask");
            // Mask, collider and object are all off at first, so a patch that shows or can be
            // rubbed was switched on by the level.
            p.addComponent<vel::SpriteMask>().setEnabled(false);
            p.addComponent<vel::CircleCollider>().setEnabled(false);
            p.setActive(false);
        }
        return l;
    }
    vel::GameObject& brush(int k) {
        vel::GameObject& slot = object("brushSlot" + std::to_string(k), {-6, 0, 0});
        // The brush is parked away from its slot, with its collider and its pulse disabled, until
        // its kind has its turn.
        vel::GameObject& b = object("brush", {-20, 0, 0}, &slot);
        b.addComponent<vel::BoxCollider>().setEnabled(false);
        b.addComponent<ScaleHelper2>().setEnabled(false);
        // The brush is held still from the start, while the tip below it keeps the drag tool's
        // default.
        b.addComponent<level3DragTool>().isStop = true;
        vel::GameObject& tip = object("brushCollider", {}, &b);
        tip.addComponent<vel::BoxCollider>().setEnabled(false);
        tip.addComponent<level3DragTool>();
        return b;
    }
    // Goes through the layer's child 1, the patches' parent; kind must be below kKinds and i below
    // kPatches.
    vel::GameObject& patch(int kind, int i) { return makeup.makeupArray[kind]->child(1).child(i); }

    GridPanels& grids;
    nails::Makeup& makeup = level->part<nails::Makeup>();
};

}  // namespace velvetina::test
