#pragma once
// The menu scenes (main menu, level choice, doll choice) and the persistent exit panel that
// answers the back key and switches the background music by the "bgsound" preference.

#include "platform/audio/sound_source.hpp"
#include "platform/core/component.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/core/picture.hpp"
#include "platform/ui/widgets.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace velvetina {

// Store page address for this app: the "store.url" setting, the details path and "app.id".
inline constexpr std::string_view kDefaultStoreUrl = "https://play.google.com";
inline constexpr std::string_view kDefaultAppId = "com.velvetina.salon";
std::string storePageUrl(const vel::Engine& engine);
// The "more games" page: the "moreGames.url" setting; empty when none is set.
std::string moreGamesUrl(const vel::Engine& engine);
// Opens `url` once a grown-up has passed the scene's check; with no check in the scene, nothing opens.
void openUrlForGrownUps(std::string url);

}  // namespace velvetina

class MainController : public vel::Behaviour {
    VEL_COMPONENT(MainController)
public:
    static MainController* instance;
    static MainController* Instance() { return instance; }

    VEL_FIELD(vel::Ref<vel::ParticleSystem>, playPart);
    VEL_FIELD(vel::Ref<vel::GameObject>, playBtnPos);
    VEL_FIELD(vel::Ref<vel::GameObject>, PlayButton);
    VEL_FIELD(vel::Ref<vel::GameObject>, RateUsPos);
    VEL_FIELD(vel::Ref<vel::SoundSource>, clickSOund);
    VEL_FIELD(vel::Picture, SoundOn);
    VEL_FIELD(vel::Picture, SoundOff);
    VEL_FIELD(vel::Ref<vel::SoundSource>, bgSound);
    // Hidden when no "more games" address is set.
    VEL_FIELD(vel::Ref<vel::GameObject>, MoreButton);
    // The sound switch, whose image shows the stored switch from the start.
    VEL_FIELD(vel::Ref<vel::Image>, soundButton);

    void start() override;
    void onDestroy() override;

    void ToSelection();
    VEL_OPERATION(ToSelection);
    void RateUs();
    VEL_OPERATION(RateUs);
    void MoreGame();
    VEL_OPERATION(MoreGame);
    void SoundSwitch();
    VEL_OPERATION(SoundSwitch);
    // The parents' corner, behind the grown-up check.
    void Parents();
    VEL_OPERATION(Parents);

    vel::Routine goToSelection();
    VEL_SEQUENCE(goToSelection);

private:
    bool isSound = false;
};

namespace velvetina {

// What the level choice and the doll choice share: their scene fields, the sound switch and the
// finger effect.
class ChoiceMenu : public vel::Behaviour {
public:
    using Self = ChoiceMenu;

    VEL_FIELD(vel::Ref<vel::SoundSource>, decApplySound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, clickSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, completion);
    VEL_FIELD(std::vector<vel::Ref<vel::ParticleSystem>>, explosion);
    VEL_FIELD(vel::Ref<vel::GameObject>, circle1);
    VEL_FIELD(vel::Ref<vel::GameObject>, circle2);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, clickEffect);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, applyEffect);
    VEL_FIELD(int, current, 0);
    VEL_FIELD(vel::Ref<vel::GameObject>, Next);
    VEL_FIELD(vel::Picture, SoundOn);
    VEL_FIELD(vel::Picture, SoundOff);
    VEL_FIELD(vel::Ref<vel::SoundSource>, bgSound);
    VEL_FIELD(vel::Ref<vel::GameObject>, FingerEffect);
    // The sound switch, whose image shows the stored switch from the start.
    VEL_FIELD(vel::Ref<vel::Image>, soundButton);

    void start() override;
    // The finger effect.
    void update() override;

    void SoundSwitch();
    VEL_OPERATION(SoundSwitch);

protected:
    // The pressed choice button: its number goes to `current` and under `key`; the click effect
    // plays at it. Throws MissingData when its name is not a number.
    vel::GameObject& choose(std::string_view key);

private:
    bool isSound = false;
    vel::Vec3 point{};
};

}  // namespace velvetina

class levelSelection : public velvetina::ChoiceMenu {
    VEL_COMPONENT(levelSelection)
public:
    static levelSelection* Instance() { return instance; }

    // The level cards: each a button bound to levelSelect with its scene name, whose child named
    // "Sticker" shows once that level is finished.
    VEL_FIELD(vel::Ref<vel::GameObject>, levelCards);
    // A hand that taps the first card when next is pressed before any level was chosen.
    VEL_FIELD(vel::Ref<vel::GameObject>, cardsHint);

    void start() override;
    void update() override;
    void onDestroy() override;

    void levelSelect(std::string_view levelSelected);
    VEL_OPERATION(levelSelect);
    void GoToNext();
    VEL_OPERATION(GoToNext);
    void GoToSelection();
    VEL_OPERATION(GoToSelection);

    vel::Routine loadNextLevel();
    VEL_SEQUENCE(loadNextLevel);

    const std::string& levelName() const { return LevelName; }

private:
    static levelSelection* instance;
    std::string LevelName;
    long long hintShownAt_ = -1;  // frame the cards' hand was shown
};

class girlSelection : public velvetina::ChoiceMenu {
    VEL_COMPONENT(girlSelection)
public:
    static girlSelection* Instance() { return instance; }

    void start() override;
    void onDestroy() override;

    void girlClick();
    VEL_OPERATION(girlClick);
    void GoToNext();
    VEL_OPERATION(GoToNext);
    void GoToMain();
    VEL_OPERATION(GoToMain);

private:
    static girlSelection* instance;
};

// Click sound and plain scene changes for menu buttons that no controller operation covers
// (a back arrow to the main menu); bound like any button operation.
class MenuButtons : public vel::Behaviour {
    VEL_COMPONENT(MenuButtons)
public:
    VEL_FIELD(vel::Ref<vel::SoundSource>, clickSound);

    void click();
    VEL_OPERATION(click);
    // Plays the click and loads the scene `name`.
    void openScene(std::string_view name);
    VEL_OPERATION(openScene);
};

// Child 0: the quit dialog (its child 0 is the content, on screen at local (0, 0, 0));
// child 1: the background music holder, active while "bgsound" is not 1.
class ExitPanel : public vel::Behaviour {
    VEL_COMPONENT(ExitPanel)
public:
    static ExitPanel* Instance;
    static constexpr vel::Vec3 kOffScreen{1700, 0, 0};

    void awake() override;
    void update() override;
    void onDestroy() override;

    void No();
    VEL_OPERATION(No);
    void ExitApplication();
    VEL_OPERATION(ExitApplication);
};
