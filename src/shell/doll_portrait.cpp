/*
 * Shows the card at the stored doll index once, at start; without a store it shows card 0.
 */
#include "shell/doll_portrait.hpp"

#include "platform/core/engine.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/ui/widgets.hpp"

void DollPortrait::start() {
    auto* prefs = engine().service<vel::Preferences>();
    int doll = prefs ? prefs->getInt("girlSelected", 0) : 0;
    gameObject().require<vel::Image>().setSprite(vel::at(cards, doll, "cards"));
}
