#pragma once
// The parents' corner (scene "ParentsCorner", reached from the main menu through the grown-up
// check): the music and effects volume, the wait before hints, the texts' language, the ads'
// privacy choices (the consent screen), clearing the stickers, and what the game keeps and sends.

#include "platform/core/component.hpp"
#include "platform/ui/widgets.hpp"

#include <string>
#include <string_view>

namespace vel {
class StringTable;
}

class ParentsCorner : public vel::Behaviour {
    VEL_COMPONENT(ParentsCorner)
public:
    VEL_FIELD(vel::Ref<vel::Slider>, musicMeter);
    VEL_FIELD(vel::Ref<vel::Slider>, effectsMeter);
    VEL_FIELD(vel::Ref<vel::Text>, hintsValue);
    VEL_FIELD(vel::Ref<vel::Text>, languageValue);
    VEL_FIELD(vel::Ref<vel::Text>, stickersNote);
    VEL_FIELD(vel::Ref<vel::Text>, version);

    void start() override;

    // Bound with "-1" or "1": one step down or up.
    void changeMusic(std::string_view step);
    VEL_OPERATION(changeMusic);
    void changeEffects(std::string_view step);
    VEL_OPERATION(changeEffects);
    void nextHintDelay();
    VEL_OPERATION(nextHintDelay);
    void nextLanguage();
    VEL_OPERATION(nextLanguage);
    void privacyChoices();
    VEL_OPERATION(privacyChoices);
    void clearStickers();
    VEL_OPERATION(clearStickers);

    // What the value texts say.
    static std::string hintDelayText(int seconds, const vel::StringTable& texts);
    static std::string languageText(int choice, const vel::StringTable& texts);

private:
    void show();
};

namespace velvetina {

// Opens the parents' corner once a grown-up has passed the scene's check.
void openParentsCorner(vel::Engine& engine);

}  // namespace velvetina
