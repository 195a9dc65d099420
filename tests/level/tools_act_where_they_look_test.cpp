// Every tool acts where it looks: the part whose contacts count (its sensor) lies on the tool's
// picture and holds the tool's working end (bottle mouth, bristles, blades, water, air).

#include "level/drag_tool.hpp"
#include "level/tool_use.hpp"
#include "platform/physics/collider.hpp"
#include "platform/storage/preferences.hpp"
#include "stations/spa/spa_shared.hpp"
#include "stations/spa/towel_mask_dryer.hpp"
#include "stations/spa/washing.hpp"
#include "support/picture_probe.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <map>
#include <set>
#include <string>

namespace {

using vel::GameObject;

// A tool's working end: a point of one of its pictures, as fractions of that picture's visible
// box (0, 0 top left).
struct WorkingEnd {
    const char* picture;  // the picture's file name without folder and extension
    float u, v;
};

// Keyed by the tool's object name, so one entry serves that tool in each level it appears in. The
// test below fails for a dragged tool with pictures but no entry, and for an entry that no level
// uses, so the table and the scenes must change together. The toothbrush at 0.85, 0.2 means far to
// the right and near the top of its drawn part.
const std::map<std::string, WorkingEnd> kWorkingEnds{
    {"brushT", {"toothbrush", 0.85f, 0.2f}},      // bristles
    {"soap", {"soap", 0.5f, 0.5f}},
    {"shampoo", {"shampoo", 0.75f, 0.06f}},       // the pump's mouth
    {"shower2", {"water_spray", 0.5f, 0.75f}},    // the water
    {"towel", {"towel", 0.5f, 0.5f}},
    {"brushM", {"mask_brush", 0.93f, 0.5f}},      // bristles
    {"dryer", {"dryer", 0.05f, 0.3f}},            // the air's mouth
    {"oil", {"oil_bottle", 0.5f, 0.06f}},         // the dropper
    {"scissor", {"scissor_handle", 0.08f, 0.4f}}, // the blades' tips
    {"comb", {"comb", 0.5f, 0.75f}},              // teeth
    {"curler", {"curler", 0.5f, 0.5f}},
    {"shiner", {"glitter_can", 0.3f, 0.06f}},     // the nozzle
    {"removerH", {"remover", 0.5f, 0.08f}},       // the spray head
    {"brush1", {"brush_style", 0.92f, 0.5f}},     // bristles
    {"brush2", {"spray_colour", 0.08f, 0.06f}},   // the nozzle
    {"brush", {"brush_*", 0.93f, 0.5f}},          // the makeup brushes' tips
    {"nailCutter", {"nail_cutter", 0.08f, 0.65f}},
    {"nailFiler", {"nail_file", 0.3f, 0.37f}},
    {"brushNail", {"nail_brush", 0.5f, 0.94f}},
    {"brushS", {"nail_brush_glitter", 0.5f, 0.94f}},
    {"filerS", {"nail_file", 0.9f, 0.37f}},
    {"shapeP", {"shape_piece", 0.5f, 0.5f}},
    {"shadowP", {"shadow_piece", 0.5f, 0.5f}},
    {"sponge", {"sponge", 0.5f, 0.5f}},
    {"twizer", {"tweezers", 0.97f, 0.37f}},       // the tips
    {"strip", {"nose_strip", 0.5f, 0.5f}},
    {"oilLayer", {"oil_layer", 0.5f, 0.5f}},    // the oil on the hair, rubbed by hand
};

// The root counts as lying within itself, so a picture on the tool's own object is gathered along
// with those on its children.
bool within(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

const vel::BoxCollider* boxOf(const GameObject& o) { return o.getComponent<vel::BoxCollider>(); }

// The offset goes through the object's transform, so a turned or scaled tool moves its box centre
// with it.
vel::Vec2 boxCentre(const GameObject& o, const vel::BoxCollider& box) {
    return o.transform().transformPoint(box.offset).xy();
}

// The point is brought into the object's own space, where the box stands straight, so a turn or
// scale of the tool needs no further work here. A point on the edge counts as inside.
bool boxHolds(const GameObject& o, const vel::BoxCollider& box, vel::Vec2 world) {
    vel::Vec3 local = o.transform().inverseTransformPoint({world.x, world.y, 0});
    return std::abs(local.x - box.offset.x) <= box.size.x / 2 && std::abs(local.y - box.offset.y) <= box.size.y / 2;
}

// "sprites/ui/grid_btn.svg" gives "grid_btn". A name without a slash or without a dot also works:
// a missing slash starts the name at 0, and a missing dot keeps it whole.
std::string stem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// A star counts at the end of the wanted name alone: "brush_*" takes each picture whose name
// begins with "brush_", so one entry covers a tool whose picture differs from step to step.
// Without a star the name must match in full.
bool pictureMatches(const std::string& wanted, const std::string& path) {
    const std::string name = stem(path);
    if (wanted.ends_with('*')) return name.starts_with(wanted.substr(0, wanted.size() - 1));
    return name == wanted;
}

// Whether one of the tool's pictures shows within `reach` design pixels of `world` (a comb's
// centre may fall between two teeth).
bool onAPicture(testsupport::PictureProbe& probe, const std::vector<vel::SpriteRenderer*>& sprites, vel::Vec2 world,
                float reach = 12.0f) {
    for (vel::SpriteRenderer* sprite : sprites) {
        // The point is tried with offsets of -12, -6, 0, 6 and 12 pixels each way, 25 places in
        // all, and one that is more than 0.3 opaque is enough. A sprite that gives no canvas point
        // for this place is passed over.
        auto p = probe.canvasPoint(*sprite, world);
        if (!p) continue;
        for (float dy = -reach; dy <= reach; dy += reach / 2)
            for (float dx = -reach; dx <= reach; dx += reach / 2)
                if (probe.alphaAtPixel(sprite->sprite, static_cast<int>(p->x + dx), static_cast<int>(p->y + dy)) > 0.3f)
                    return true;
    }
    return false;
}

// The working end of the picture in world units.
vel::Vec2 workingEndOf(testsupport::PictureProbe& probe, const vel::SpriteRenderer& sprite, const WorkingEnd& end) {
    // The fractions are measured on the drawn part and not on the whole canvas, so empty margins
    // do not shift them: with a visible box from x = 20 and 100 wide, u = 0.85 gives x = 105.
    SDL_Rect box = probe.visibleBox(sprite.sprite);
    const SDL_Surface* canvas = probe.canvas(sprite.sprite);
    float x = static_cast<float>(box.x) + end.u * static_cast<float>(box.w);
    float y = static_cast<float>(box.y) + end.v * static_cast<float>(box.h);
    // A flip mirrors the whole canvas, margins included, so it is applied after the point is
    // placed on the canvas: on a canvas 200 wide, x = 105 becomes 95.
    if (sprite.flipX) x = static_cast<float>(canvas->w) - x;
    if (sprite.flipY) y = static_cast<float>(canvas->h) - y;
    // Canvas pixels count from the top left with y down; the sprite's own space has its origin in
    // the middle, y up and 100 pixels to a unit. On a canvas of 200 by 100 the pixel (150, 20)
    // becomes (0.5, 0.3).
    vel::Vec3 local{(x - static_cast<float>(canvas->w) / 2) / 100.0f, (static_cast<float>(canvas->h) / 2 - y) / 100.0f, 0};
    return sprite.gameObject().transform().transformPoint(local).xy();
}

TEST(ToolSensors, EveryToolsSensorLiesOnItsPictureAndHoldsItsWorkingEnd) {
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    std::set<std::string> seen;
    for (const char* scene : {"level0", "level1", "level2", "level3", "level4", "level5", "level6"}) {
        testsupport::SceneRig rig(scene);
        rig.engine.forEachObject([&](GameObject& tool) {
            // A return in this lambda passes over one object and the walk goes on. Left out here
            // are objects that are no drag tool or have no box, and below, tools whose use is not
            // a drag.
            if (!tool.getComponent<level3DragTool>() || !boxOf(tool)) return;
            auto use = velvetina::useOf(tool);
            if (!use || *use != velvetina::PressKind::drag) return;
            GameObject& sensor = velvetina::sensorOf(tool);
            if (tool.parent() && tool.parent()->getComponent<level3DragTool>()) return;  // a tool's own sensor
            const vel::BoxCollider* box = boxOf(sensor);
            if (!box) return;
            std::vector<vel::SpriteRenderer*> sprites;
            // The pictures are gathered from the tool and everything under it, since the working
            // end may be drawn by a child. Renderers with no sprite set are left out, as they show
            // nothing to measure.
            rig.engine.forEachObject([&](GameObject& o) {
                auto* sprite = o.getComponent<vel::SpriteRenderer>();
                if (within(o, tool) && sprite && !sprite->sprite.empty()) sprites.push_back(sprite);
            });
            if (sprites.empty()) return;  // a layer of the doll worked by hand (the oil massage)
            const std::string where = std::string(scene) + " " + tool.name();
            auto entry = kWorkingEnds.find(tool.name());
            // A failed ASSERT in here ends the check of this tool alone; the tools after it are
            // still examined.
            ASSERT_NE(entry, kWorkingEnds.end()) << where << ": a tool with no working end in the table";
            seen.insert(tool.name());

            vel::Vec2 centre = boxCentre(sensor, *box);
            EXPECT_TRUE(onAPicture(probe, sprites, centre))
                << where << ": the sensor " << sensor.name() << " at (" << centre.x << ", " << centre.y
                << ") lies off the tool's pictures";
            // The table names the picture because a tool can have several: the end of shower2 is
            // in the water and not in the shower head. If more than one matches, the last one
            // gathered is used.
            const vel::SpriteRenderer* picture = nullptr;
            for (vel::SpriteRenderer* s : sprites)
                if (pictureMatches(entry->second.picture, s->sprite.path)) picture = s;
            ASSERT_TRUE(picture) << where << ": no picture " << entry->second.picture;
            vel::Vec2 end = workingEndOf(probe, *picture, entry->second);
            EXPECT_TRUE(boxHolds(sensor, *box, end))
                << where << ": the working end (" << end.x << ", " << end.y << ") lies outside the sensor "
                << sensor.name() << " centred at (" << centre.x << ", " << centre.y << ")";
        });
    }
    // The other direction of the table check: a tool renamed or taken out of the scenes leaves an
    // entry that no level has seen. It runs after all seven levels because many tools appear in
    // some of them only.
    for (const auto& [name, end] : kWorkingEnds) EXPECT_TRUE(seen.count(name)) << name << " is in no level";
}

}  // namespace
namespace {

// Where a step's patches must lie for the doll to change under them: on one of `on` (pictures of
// the doll) and on none of `off`.
struct PatchPlace {
    const char* scene;
    const char* layer;  // the patches' parent, by path from the doll
    std::vector<const char*> on, off;
};

// The same layer path means different places in different levels: foam/patches belongs on the body
// in level0 and on the hair in level1. Each row therefore names its scene.
const PatchPlace kPatchPlaces[] = {
    {"level0", "foam/patches", {"body"}, {"hairFront"}},    // the soap washes the face
    {"level0", "foam2/patches", {"body"}, {"hairFront"}},   // the face mask
    {"level1", "foam/patches", {"hairFront", "hairBack"}, {}},  // the shampoo washes the hair
    {"level1", "foam2/patches", {"body"}, {"hairFront"}},
    {"level2", "foam/patches", {"hairFront", "hairBack"}, {}},
    {"level2", "foam2/patches", {"body"}, {"hairFront"}},
    {"level5", "foam/patches", {"body"}, {"hairFront"}},
    {"level5", "foam2/patches", {"body"}, {"hairFront"}},
    {"level6", "foam/patches", {"body"}, {"hairFront"}},    // the sponge's dirt spots
    {"level6", "foam2/patches", {"body"}, {"hairFront"}},
};

// Goes down one name at a time: "foam/patches" first looks for "foam" among the children of from,
// then for "patches" among the children of that. A name that is not found gives null. The search
// looks at direct children, so each step of the path must be written out.
vel::GameObject* findPath(vel::GameObject& from, const std::string& path) {
    vel::GameObject* at = &from;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        vel::GameObject* next = nullptr;
        // The loop does not stop at a match, so among children with the same name the last one is
        // taken.
        for (auto& c : at->children())
            if (c->name() == name) next = c.get();
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

TEST(StepPatches, EveryPatchLiesWhereItsStepChangesTheDollForEveryDoll) {
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    // The process number in the name keeps two runs of this program at the same time from sharing
    // one preferences file.
    auto prefsFile = std::filesystem::temp_directory_path() / ("patch-prefs-" + std::to_string(::getpid()));
    for (int doll = 0; doll < 4; ++doll) {
        // Removed before the preferences are opened, so each doll starts without anything the
        // scenes of the doll before may have saved.
        std::filesystem::remove(prefsFile);
        vel::Preferences prefs(prefsFile);
        // The choice of doll is set before a rig is built, since the scene is loaded with these
        // preferences. They are handed over by pointer and so are declared outside the inner loop,
        // to outlive each rig.
        prefs.setInt("girlSelected", doll);
        for (const PatchPlace& place : kPatchPlaces) {
            testsupport::SceneRig rig(place.scene, &prefs);
            vel::GameObject* dollObject = nullptr;
            rig.engine.forEachObject([&](vel::GameObject& o) {
                if (!dollObject && o.name() == "Doll") dollObject = &o;
            });
            ASSERT_TRUE(dollObject) << place.scene;
            vel::GameObject* layer = findPath(*dollObject, place.layer);
            ASSERT_TRUE(layer) << place.scene << " " << place.layer;
            // A picture the doll does not have counts as not shown. Under on that makes the patch
            // fail, under off it lets it pass.
            auto shows = [&](const char* name, vel::Vec2 at) {
                vel::GameObject* picture = findPath(*dollObject, name);
                auto* sprite = picture ? picture->getComponent<vel::SpriteRenderer>() : nullptr;
                return sprite && probe.alphaAt(*sprite, at) > 0.3f;
            };
            for (auto& patch : layer->children()) {
                // The patch is judged by its position alone; its size plays no part, so a patch
                // may reach over an edge as long as its middle lies right.
                vel::Vec2 at = patch->transform().position().xy();
                const std::string where = std::string(place.scene) + " doll " + std::to_string(doll) + " " +
                                          place.layer + "/" + patch->name();
                // One picture of on is enough, so a shampoo patch may lie on the front hair or on
                // the back hair, whereas each picture of off must be clear of it.
                EXPECT_TRUE(std::any_of(place.on.begin(), place.on.end(), [&](const char* n) { return shows(n, at); }))
                    << where << " lies off the part of the doll it changes";
                for (const char* n : place.off) EXPECT_FALSE(shows(n, at)) << where << " lies on " << n;
            }
        }
    }
    std::filesystem::remove(prefsFile);
}

}  // namespace

namespace {

// A used tool goes home at the size it rests at in its slot, not at the size it was held at: its
// step completes while it is held, so its release never runs.
TEST(ToolSensors, AWashingToolGoesHomeAtItsRestingSize) {
    using velvetina::spa::SpaShared;
    using velvetina::spa::TowelMaskDryer;
    using velvetina::spa::Washing;
    using Rig = testsupport::SceneRig;
    // The tool, its layer and its touch are functions of the rig because the objects they reach
    // belong to a scene that is loaded later, anew for each case.
    struct Case {
        const char* scene;
        const char* tool;
        std::function<GameObject&(Rig&)> toolOf;
        std::function<GameObject&(Rig&)> layerOf;  // the group whose patches the tool fills
        std::function<void(Rig&, GameObject&)> touch;
    };
    const Case cases[] = {
        {"level0", "soap", [](Rig& r) -> GameObject& { return *r.part<Washing>().soap; },
         [](Rig& r) -> GameObject& { return *r.part<SpaShared>().foam; },
         [](Rig& r, GameObject& p) { r.part<Washing>().soapRub(p); }},
        {"level1", "shampoo", [](Rig& r) -> GameObject& { return *r.part<Washing>().shampoo; },
         [](Rig& r) -> GameObject& { return *r.part<SpaShared>().foam; },
         [](Rig& r, GameObject& p) { r.part<Washing>().shampooApply(p); }},
        {"level6", "shower", [](Rig& r) -> GameObject& { return *r.part<Washing>().shower2; },
         [](Rig& r) -> GameObject& { return *r.part<SpaShared>().foam; },
         [](Rig& r, GameObject& p) { r.part<Washing>().showerRub2(p); }},
        {"level6", "mask brush", [](Rig& r) -> GameObject& { return *r.part<TowelMaskDryer>().brushM; },
         [](Rig& r) -> GameObject& { return *r.part<SpaShared>().foam2; },
         [](Rig& r, GameObject& p) { r.part<TowelMaskDryer>().maskApply(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.tool);
        Rig rig(c.scene);
        GameObject& tool = c.toolOf(rig);
        // Read before the press, because onPointerDown changes the scale and the resting size
        // could not be told afterwards.
        const vel::Vec3 resting = tool.transform().localScale();
        GameObject& patches = *findPath(c.layerOf(rig), "patches");
        // The steps that lead up to this tool are not played, so the test switches the patches on
        // and offers the tool itself.
        patches.setActive(true);
        rig.level->salon().offerTool(tool);
        // The press is called directly and no release ever follows, so whatever brings the size
        // back must come from the end of the step.
        tool.require<level3DragTool>().onPointerDown();
        // If holding the tool did not change its size, the comparison at the end would pass
        // without proving anything.
        ASSERT_NE(tool.transform().localScale().x, resting.x) << "held bigger";
        for (auto& patch : patches.children()) {
            // A step can be complete before its last patch is touched, and the tool has stopped by
            // then. Leaving the loop keeps further touches from reaching a step that is over.
            if (tool.require<level3DragTool>().isStop) break;
            c.touch(rig, *patch);
        }
        // Running out of patches also ends the loop, so this makes sure the step really completed
        // before the size is compared.
        ASSERT_TRUE(tool.require<level3DragTool>().isStop);
        EXPECT_NEAR(tool.transform().localScale().x, resting.x, 1e-4f);
    }
}

}  // namespace

namespace {

// The split strands the scissors cut lie in the hair every doll shows, not over her face, her
// dress or the counter.
TEST(StepPatches, TheSplitStrandsLieInTheHairOfEveryDoll) {
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    auto prefsFile = std::filesystem::temp_directory_path() / ("strand-prefs-" + std::to_string(::getpid()));
    for (int doll = 0; doll < 4; ++doll) {
        std::filesystem::remove(prefsFile);
        vel::Preferences prefs(prefsFile);
        prefs.setInt("girlSelected", doll);
        testsupport::SceneRig rig("level2", &prefs);
        vel::GameObject* dollObject = nullptr;
        rig.engine.forEachObject([&](vel::GameObject& o) {
            if (!dollObject && o.name() == "Doll") dollObject = &o;
        });
        ASSERT_TRUE(dollObject);
        vel::GameObject& strands = *findPath(*dollObject, "hairCut");
        auto& picture = strands.require<vel::SpriteRenderer>();
        auto shows = [&](const char* name, vel::Vec2 at) {
            // Stricter than the patch test above: more than half opaque counts as shown, so the
            // faint edge of the hair is not taken for hair.
            auto* sprite = findPath(*dollObject, name)->getComponent<vel::SpriteRenderer>();
            return sprite && probe.alphaAt(*sprite, at) > 0.5f;
        };
        const SDL_Surface* canvas = probe.canvas(picture.sprite);
        ASSERT_TRUE(canvas);
        int drawn = 0, inHair = 0;
        // Every third pixel in both directions is looked at, about one in nine, which is enough
        // for a share and keeps four dolls affordable.
        for (int y = 0; y < canvas->h; y += 3)
            for (int x = 0; x < canvas->w; x += 3) {
                if (probe.alphaAtPixel(picture.sprite, x, y) < 0.5f) continue;
                // The same change from canvas pixels to the sprite's own space as in workingEndOf:
                // on a canvas of 200 by 100 the top left pixel becomes (-1, 0.5).
                vel::Vec3 local{(static_cast<float>(x) - static_cast<float>(canvas->w) / 2) / 100.0f,
                                (static_cast<float>(canvas->h) / 2 - static_cast<float>(y)) / 100.0f, 0};
                vel::Vec2 at = strands.transform().transformPoint(local).xy();
                ++drawn;
                // Front hair counts wherever it shows. Back hair counts only where the body does
                // not cover it, since a strand there would be seen over her skin or dress.
                if (shows("hairFront", at) || (shows("hairBack", at) && !shows("body", at))) ++inHair;
            }
        // With nothing drawn the comparison below would be 0 against 0 and pass, so an empty
        // picture has to fail here.
        ASSERT_GT(drawn, 0);
        // Up to about one pixel in twenty may stray, as strand tips reach past the outline. The
        // division drops the remainder: 1000 drawn pixels need 950 in the hair, and 30 need 28.
        EXPECT_GE(inHair, drawn * 95 / 100) << "doll " << doll << ": " << drawn - inHair << " of " << drawn
                                            << " strand pixels lie outside her hair";
    }
    std::filesystem::remove(prefsFile);
}

}  // namespace
