// The real "level6" tray while the nose strip is offered: every slot shows whole on the screen,
// none parked past an edge.

#include "platform/input/input_system.hpp"
#include "support/picture_probe.hpp"
#include "support/scene_rig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// How far the visible pixels of `sprite` reach past the design screen, in world units (0 inside).
float pastTheScreen(testsupport::PictureProbe& probe, const vel::SpriteRenderer& sprite) {
    const SDL_Surface* canvas = probe.canvas(sprite.sprite);
    const SDL_Rect box = probe.visibleBox(sprite.sprite);
    if (!canvas || box.w == 0) return 0;
    const float halfHeight = vel::InputSystem::kCameraHeight / 2;
    const float halfWidth = halfHeight * 16 / 9;
    float past = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float px = static_cast<float>(corner % 2 ? box.x + box.w : box.x);
        const float py = static_cast<float>(corner / 2 ? box.y + box.h : box.y);
        const vel::Vec3 local{(px - static_cast<float>(canvas->w) / 2) / 100.0f,
                              (static_cast<float>(canvas->h) / 2 - py) / 100.0f, 0};
        const vel::Vec3 at = sprite.gameObject().transform().transformPoint(local);
        past = std::max({past, std::abs(at.x) - halfWidth, std::abs(at.y) - halfHeight});
    }
    return past;
}

TEST(Level6Tray, EverySlotShowsWholeWhileTheStripIsOffered) {
    testsupport::SceneRig rig("level6");
    rig.seconds(3);  // the tray has come in
    rig.level->startStation("stripBlink");
    rig.seconds(3);
    testsupport::PictureProbe probe(VELVETINA_ASSETS_DIR);
    int slots = 0;
    for (const auto& slot : rig.level->group1->children()) {
        const auto* sprite = slot->getComponent<vel::SpriteRenderer>();
        if (!sprite || !slot->activeInHierarchy() || slot->name().find("Slot") == std::string::npos) continue;
        ++slots;
        EXPECT_LE(pastTheScreen(probe, *sprite), 0.0f) << slot->name() << " is cut at the screen's edge";
    }
    EXPECT_GE(slots, 7);
}

}  // namespace
