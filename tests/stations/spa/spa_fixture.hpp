/*
 * Builds in code a scene in which the spa stations can run without a scene file's own tools, and
 * gives tests short ways to reach into it. The constructor provides the asset paths first and then
 * creates the tools, sounds, particles and patch layers, storing each in the level or in the
 * station part that uses it. Tools start untouchable and layers start inactive, so a test or a
 * station sequence has to offer or activate them. Tests find some pieces by child index, so the
 * order in which children are created is part of the contract.
 */
#pragma once
// The spa stations in a scene built in code: the level rig plus the teeth, washing, towel,
// mask and dryer tools, the patch layers, the water drops and the end-of-level buttons.

#include "level/level_fixture.hpp"
#include "platform/fx/animator.hpp"
#include "platform/scene/asset_paths.hpp"
#include "stations/shared/doll_hair.hpp"
#include "stations/spa/spa_shared.hpp"
#include "stations/spa/teeth.hpp"
#include "stations/spa/towel_mask_dryer.hpp"
#include "stations/spa/washing.hpp"

#include <string>

using velvetina::spa::SpaShared;
using velvetina::spa::Teeth;
using velvetina::spa::TowelMaskDryer;
using velvetina::spa::Washing;

namespace velvetina::test {

class SpaRig : public LevelRig {
public:
    // The patch counts set how much one touch is worth: with 4 mask patches each rinse touch adds
    // a quarter to the meter, with 10 a tenth. Small counts keep a test short, but they also
    // change which touch completes the step.
    explicit SpaRig(const std::string& scene = "level0", int foamPatches = 10, int maskPatches = 10)
        : LevelRig(scene) {
        assets.root = VELVETINA_ASSETS_DIR;
        engine.provide(&assets);
        build(foamPatches, maskPatches);
    }

    vel::SoundSource& sound(const std::string& name, const char* clip, bool loop = false) {
        auto& s = object(name).addComponent<vel::SoundSource>();
        s.clip.path = clip;
        s.loop = loop;
        return s;
    }
    // Nothing emits on its own, so a test that sees particles running knows that a station started
    // them.
    vel::ParticleSystem& particles(const std::string& name, vel::GameObject* parent = nullptr) {
        auto& p = object(name, {}, parent).addComponent<vel::ParticleSystem>();
        p.playOnAwake = false;
        return p;
    }
    // A sensor is a child of its tool, and at is therefore an offset from the tool. Its collider
    // starts disabled, and it carries a drag tool component of its own.
    vel::GameObject& sensor(vel::GameObject& tool, const std::string& name, vel::Vec3 at = {}) {
        vel::GameObject& s = object(name, at, &tool);
        s.addComponent<vel::BoxCollider>().setEnabled(false);
        s.addComponent<level3DragTool>();
        return s;
    }
    // A group whose "patches" hold `count` patches, each optionally with its "gloss".
    vel::GameObject& patchGroup(const std::string& name, int count, bool withChild) {
        // The extra "patches" level lets the whole layer be switched with one setActive on child
        // 0, while the group itself stays active. patch() relies on exactly this nesting.
        vel::GameObject& group = object(name, {0, 10, 0});
        vel::GameObject& layer = object("patches", {}, &group);
        layer.setActive(false);
        for (int i = 0; i < count; ++i) {
            // Patches stand 0.8 apart and their boxes are 0.5 wide, which leaves a gap of 0.3, so
            // neighbours never overlap. Patch 3, for example, sits at x = 2.4 within the layer.
            vel::GameObject& p = object(name + std::to_string(i), {0.8f * i, 0, 0}, &layer);
            p.setTag("mask");
            // A patch starts hidden but with its collider on, ready to be touched. Finished steps
            // are recognised by the opposite state: visible and with the collider off.
            p.addComponent<vel::SpriteRenderer>().visible = false;
            p.addComponent<vel::BoxCollider>().size = {0.5f, 0.5f, 0};
            p.addComponent<ScaleHelper2>().setEnabled(false);
            // The gloss becomes child 0 of its patch and starts inactive, so a test can tell that
            // maskApply has switched it on.
            if (withChild) object("gloss", {}, &p).setActive(false);
        }
        return group;
    }
    // i must be below the count given to patchGroup for this group.
    static vel::GameObject& patch(vel::GameObject& group, int i) { return group.child(0).child(i); }
    float dropsAlpha() const { return level->part<SpaShared>().waterDrops->getComponent<vel::SpriteRenderer>()->color.a; }
    // Both conditions are needed: a waiting tool has its collider off, and a retired one has
    // isStop set. The tool must carry both components, as neither pointer is checked.
    static bool offered(vel::GameObject& tool) {
        return tool.getComponent<vel::BoxCollider>()->enabled() && !tool.getComponent<level3DragTool>()->isStop;
    }

    // The engine is given the address of this member, so it has to stay in place while the engine
    // uses it.
    vel::AssetPaths assets;

private:
    void build(int foamPatches, int maskPatches) {
        level3& L = *level;
        // One source serves two stations: both the soap and the towel play rubSound.
        L.rubSound.reset(&sound("rub", "audio/rub.ogg", true));
        L.part<Teeth>().teetRubSound.reset(&sound("brushing", "audio/brushing.ogg", true));
        L.part<Washing>().showerSound.reset(&sound("water", "audio/water.ogg", true));
        L.part<TowelMaskDryer>().dryerSound.reset(&sound("dryer", "audio/dryer.ogg", true));
        L.part<Washing>().dropSound.reset(&sound("drop", "audio/drop.ogg"));
        L.part<SpaShared>().bubbles.reset(&particles("bubbles"));
        L.part<Teeth>().bubblesTeeth.reset(&particles("bubblesTeeth"));

        vel::GameObject& head = object("headCollider", {0, 1, 0});
        head.addComponent<vel::BoxCollider>().setEnabled(false);
        L.headCollider.reset(&head);
        L.eyeBlink2.reset(&object("eyeBlink2"));
        L.eyeBlink2->setActive(false);
        vel::GameObject& teeth = object("teeth", {0, -1, 0});
        teeth.addComponent<vel::BoxCollider>().setEnabled(false);
        L.part<Teeth>().teeth.reset(&teeth);

        vel::GameObject& group2 = object("group2", {0, -4, 0});
        group2.addComponent<vel::Animator>().clips = {"pasteApply"};
        L.group2.reset(&group2);
        L.group1.reset(&object("group1", {0, -4, 0}));

        vel::GameObject& paste = tool("paste", {-2, -4, 0});
        paste.getComponent<vel::BoxCollider>()->size = {1, 2, 0};
        L.part<Teeth>().paste.reset(&paste);

        vel::GameObject& brush = tool("brushT", {2, -4, 0});
        brush.addComponent<vel::SpriteRenderer>();
        // The order of the children matters here. The sensor is child 0 and the paste blob child
        // 1, and the teeth test fetches the blob as brush.child(1).
        sensor(brush, "teethCollider", {0.5f, 0, 0});
        object("pasteBlob", {}, &brush).addComponent<vel::SpriteRenderer>();
        L.part<Teeth>().brushT.reset(&brush);
        L.part<Teeth>().brushT1.path = "sprites/spa/toothbrush.svg";
        L.part<Teeth>().brushT2.path = "sprites/spa/toothbrush_active.svg";

        vel::GameObject& soap = tool("soap", {-6, -4, 0});
        sensor(soap, "soapCollider");
        L.part<Washing>().soap.reset(&soap);

        // The bottle pours from "pour", touches with "shampooCollider" and squeezes with "bottle".
        vel::GameObject& shampoo = tool("shampoo", {-8, -4, 0});
        particles("pour", &shampoo);
        sensor(shampoo, "shampooCollider");
        auto& squeeze = object("bottle", {}, &shampoo).addComponent<vel::Animator>();
        squeeze.clips = {"pasteApply"};
        squeeze.defaultClip = "pasteApply";
        L.part<Washing>().shampoo.reset(&shampoo);

        vel::GameObject& shower = tool("shower2", {-3, -4, 0});
        sensor(shower, "showerCollider2").setActive(false);
        L.part<Washing>().shower2.reset(&shower);

        vel::GameObject& towel = tool("towel", {3, -4, 0});
        towel.addComponent<vel::SpriteRenderer>();
        object("towelOpen", {}, &towel).addComponent<vel::SpriteRenderer>().visible = false;
        L.part<TowelMaskDryer>().towel.reset(&towel);

        // The mask brush rests in a bowl inside its slot.
        vel::GameObject& bowl = object("maskBowl", {}, &object("maskSlot", {5, -4, 0}));
        // Assembled piece by piece because it has to hang under the bowl. Its collider is disabled
        // right here, so it is absent from the loop that disables the other tools.
        vel::GameObject& brushM = object("brushM", {}, &bowl);
        brushM.addComponent<vel::BoxCollider>().setEnabled(false);
        brushM.addComponent<ScaleHelper2>().setEnabled(false);
        brushM.addComponent<level3DragTool>();
        brushM.addComponent<vel::PhysicsBody>();
        // The resting tilt. The brush has to be back at 46 degrees once the mask is applied, and a
        // test checks for this number.
        brushM.transform().setLocalRotation(46);
        sensor(brushM, "brushMCollider", {0.7f, 0, 0});
        particles("maskDrips", &brushM);
        L.part<TowelMaskDryer>().brushM.reset(&brushM);

        vel::GameObject& dryer = tool("dryer", {7, -4, 0});
        // Has to stay the dryer's first child: the dryer test reads the emitter as child(0).
        particles("hotAir", &dryer);
        L.part<TowelMaskDryer>().dryer.reset(&dryer);
        L.part<TowelMaskDryer>().hairDryer.reset(&object("hairDryer"));
        L.part<velvetina::DollHair>().hairSpa.reset(&object("hairSpa"));
        // Tools wait for their offer.
        for (vel::GameObject* t : {&paste, &brush, &soap, &shampoo, &shower, &towel, &dryer})
            t->getComponent<vel::BoxCollider>()->setEnabled(false);

        L.part<SpaShared>().foam.reset(&patchGroup("foam", foamPatches, false));
        // Only the mask patches get a gloss child. Foam patches have no children, so child(0) may
        // be asked only of a mask patch.
        L.part<SpaShared>().foam2.reset(&patchGroup("mask", maskPatches, true));
        vel::GameObject& drops = object("waterDrops");
        // The doll starts dry. Rinsing raises this alpha, and the towel and the dryer lower it
        // again.
        drops.addComponent<vel::SpriteRenderer>().color.a = 0;
        L.part<SpaShared>().waterDrops.reset(&drops);

        L.cameraBtn.reset(&object("cameraBtn"));
        L.cameraBtn->setActive(false);
        vel::GameObject& next = object("NextBtn");
        // The pulse is off and the button inactive, so finding either switched on proves that the
        // level's end was reached.
        next.addComponent<HeartBeatAnimationEffect>().setEnabled(false);
        next.setActive(false);
        L.NextBtn.reset(&next);
    }
};

}  // namespace velvetina::test
