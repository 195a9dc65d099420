// What counts is what shows: every patch a brush must paint lies on the picture it reveals, for
// every choice of the kind, so a picture that looks painted is complete.

#include "platform/physics/collider.hpp"
#include "platform/render/sprite.hpp"
#include "stations/shared/grid_panels.hpp"
#include "stations/nails/makeup.hpp"
#include "stations/hair/curlers_shine.hpp"
#include "stations/hair/hair_shared.hpp"
#include "stations/hair/style_colour.hpp"
#include "support/picture_probe.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vel::GameObject;

struct Share {
    std::vector<int> own;  // visible paint pixels revealed by this patch alone
    int visible = 0;       // visible paint pixels in all
    int revealed = 0;      // of them inside some patch
};

// The paint `picture` drawn at `layer`, revealed inside the masks of `patches`: sampled every
// 2 design pixels over the picture's canvas.
Share shareOf(testsupport::PictureProbe& probe, const vel::Picture& picture, GameObject& layer, GameObject& patches) {
    Share share;
    share.own.assign(patches.childCount(), 0);
    const SDL_Surface* canvas = probe.canvas(picture);
    if (!canvas) return share;
    for (int y = 0; y < canvas->h; y += 2)
        for (int x = 0; x < canvas->w; x += 2) {
            if (probe.alphaAtPixel(picture, x, y) <= 0.3f) continue;
            ++share.visible;
            vel::Vec2 world = layer.transform()
                                  .transformPoint({(static_cast<float>(x) - static_cast<float>(canvas->w) / 2) / 100.0f,
                                                   (static_cast<float>(canvas->h) / 2 - static_cast<float>(y)) / 100.0f, 0})
                                  .xy();
            int inside = 0, which = -1;
            for (std::size_t k = 0; k < patches.childCount(); ++k) {
                GameObject& patch = patches.child(static_cast<long long>(k));
                auto& mask = patch.require<vel::SpriteMask>();
                if (probe.alphaAt(mask.sprite, patch, world) > mask.alphaCutoff) ++inside, which = static_cast<int>(k);
            }
            if (inside) ++share.revealed;
            if (inside == 1) ++share.own[static_cast<std::size_t>(which)];
        }
    return share;
}

// A painted step: a layer's preview, its patches and every picture a choice may paint.
struct PaintedStep {
    std::string what;
    GameObject* preview;
    GameObject* patches;
    std::vector<vel::Picture> pictures;
};

std::vector<PaintedStep> makeupSteps(testsupport::SceneRig& rig, const std::string& scene) {
    auto& makeup = rig.part<velvetina::nails::Makeup>();
    auto& grids = rig.part<velvetina::GridPanels>();
    const std::vector<vel::Picture>* sets[] = {&grids.decSprites1, &grids.decSprites2, &grids.decSprites3,
                                               &grids.decSprites4, &grids.decSprites5, &grids.decSprites6};
    std::vector<PaintedStep> steps;
    for (std::size_t kind = 0; kind < makeup.makeupArray.size(); ++kind) {
        GameObject& layer = *makeup.makeupArray[kind];
        steps.push_back({scene + " makeup kind " + std::to_string(kind), &layer.child(0), &layer.child(1), *sets[kind]});
    }
    return steps;
}

std::vector<PaintedStep> nailSteps(testsupport::SceneRig& rig) {
    auto& grids = rig.part<velvetina::GridPanels>();
    std::vector<vel::Picture> pictures;
    for (auto* set : {&grids.nailColor3, &grids.nailColor9, &grids.nailTexture3})
        pictures.insert(pictures.end(), set->begin(), set->end());
    std::vector<PaintedStep> steps;
    rig.engine.forEachObject([&](GameObject& o) {
        if (o.name() == "polish" && o.childCount() == 2)
            steps.push_back({"level5 " + o.parent()->name() + " polish", &o.child(0), &o.child(1), pictures});
    });
    return steps;
}

// Painting what shows completes the step: the patches together reveal nearly all the paint, and
// each reveals a fair part of it on its own (no patch waits where the picture already looks done).
void expectPaintShows(testsupport::PictureProbe& probe, const PaintedStep& step) {
    const std::size_t n = step.patches->childCount();
    ASSERT_GT(n, 0u) << step.what;
    ASSERT_FALSE(step.pictures.empty()) << step.what;
    for (const vel::Picture& picture : step.pictures) {
        Share s = shareOf(probe, picture, *step.preview, *step.patches);
        const std::string where = step.what + " " + picture.key();
        ASSERT_GT(s.visible, 0) << where;
        EXPECT_GE(s.revealed, s.visible * 85 / 100) << where << ": the patches leave paint unrevealed";
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_GE(s.own[k] * static_cast<int>(n) * 2, s.visible)
                << where << ": patch " << step.patches->child(static_cast<long long>(k)).name()
                << " lies where the paint already shows";
    }
}

TEST(PaintShows, EveryPatchOfEveryPaintedStepRevealsItsOwnPartOfEveryChoice) {
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    for (const char* scene : {"level3", "level6", "level5"}) {
        testsupport::SceneRig rig(scene);
        std::vector<PaintedStep> steps = std::string(scene) == "level5" ? nailSteps(rig) : makeupSteps(rig, scene);
        ASSERT_FALSE(steps.empty()) << scene;
        for (const PaintedStep& step : steps) expectPaintShows(probe, step);
    }
}

// The hair reveal lays patches for the picture it reveals: every style card's brush, and every
// curl a curler gives (the colour spray reveals the hair as it is, one of these pictures).
TEST(PaintShows, EveryHairPictureIsRevealedByItsOwnPatches) {
    using namespace velvetina::hair;
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    for (const std::string scene : {"level1", "level2"}) {
        testsupport::SceneRig rig(scene);
        rig.level->startStation("hairStyleWorkingCome");
        rig.seconds(2.6);
        HairShared& hair = rig.part<HairShared>();
        auto measure = [&](const std::string& what) {
            ASSERT_TRUE(hair.armedPatches) << what;
            const vel::Picture shown = hair.upperStyle->require<vel::SpriteRenderer>().sprite;
            expectPaintShows(probe, {scene + " " + what, hair.upperStyle.get(), hair.armedPatches.get(), {shown}});
        };
        for (auto& page : rig.level->table->children())
            for (auto& card : page->children()) {
                rig.part<StyleColour>().HairStylestyleSelect(*card);
                measure("style card " + card->name());
            }
        const std::size_t styles = rig.part<StyleColour>().hairStyleSprites.size();
        for (std::size_t style = 0; style < styles; ++style) {
            hair.styleCount = static_cast<int>(style);
            hair.isCurlerWorking = false;
            rig.part<CurlersShine>().curlerTouch(*hair.curlers.at(0));
            measure("curls of style " + std::to_string(style));
        }
    }
}

}  // namespace
