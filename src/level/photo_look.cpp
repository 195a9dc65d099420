#include "level/photo_look.hpp"

#include "platform/core/engine.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/doll.hpp"

namespace {

bool marked(const vel::GameObject& o) {
    for (const vel::GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<NotInPhoto>()) return true;
    return false;
}

// A component that puts something on the screen and stays out of the photo.
bool leftOut(const vel::Component& c, bool inMarked) {
    if (dynamic_cast<const vel::ScrollRect*>(&c)) return false;  // its clip, not a picture
    if (dynamic_cast<const vel::UiElement*>(&c)) return true;
    if (auto* particles = dynamic_cast<const vel::ParticleSystem*>(&c)) return inMarked || particles->drawnOverUi();
    return inMarked && dynamic_cast<const vel::SpriteRenderer*>(&c);
}

}  // namespace

velvetina::PhotoLook::PhotoLook(vel::Engine& engine) {
    auto visit = [&](vel::GameObject& o) {
        bool inMarked = marked(o);
        for (const auto& component : o.components()) {
            if (!component->enabled() || !leftOut(*component, inMarked)) continue;
            component->setEnabled(false);
            hidden_.emplace_back(component.get());
        }
    };
    engine.forEachObject(visit);
    // The doll's blink lasts a moment; the photo keeps her eyes open.
    if (girlManager* doll = girlManager::Instance(); doll && doll->blinkLids)
        if (auto* lids = doll->blinkLids->getComponent<vel::SpriteRenderer>(); lids && lids->enabled()) {
            lids->setEnabled(false);
            hidden_.emplace_back(lids);
        }
}

velvetina::PhotoLook::~PhotoLook() {
    for (const auto& component : hidden_)
        if (vel::Component* c = component.get()) c->setEnabled(true);
}
