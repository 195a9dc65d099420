/*
 * Runs the menu scenes: button operations store a choice or a switch in the preferences, play
 * feedback, and load the next scene after a short delay. The level and doll choices share
 * ChoiceMenu, whose choose reads the pressed element and saves its number. Handlers find their
 * button through the input system, so they rely on a UI press having just happened. Sound goes
 * through the "bgsound" preference alone: the menus write it and ExitPanel, which outlives scene
 * loads, reads it each frame. Web pages open only by way of the grown-up gate.
 */
#include "shell/menus.hpp"

#include "platform/input/input_system.hpp"
#include "shell/finished_levels.hpp"
#include "shell/grownup_gate.hpp"
#include "shell/parent_settings.hpp"
#include "shell/parents_corner.hpp"
#include "shell/pointing_hand.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "platform/system/log.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/widgets.hpp"
#include "shell/motion/motion_behaviours.hpp"

MainController* MainController::instance = nullptr;
levelSelection* levelSelection::instance = nullptr;
girlSelection* girlSelection::instance = nullptr;
ExitPanel* ExitPanel::Instance = nullptr;

namespace {

constexpr std::string_view kBgSound = "bgsound";

vel::Preferences& prefs(const vel::Component& self) {
    return vel::need(self.engine().service<vel::Preferences>(), "preference store");
}

// The UI element that took the last press.
vel::GameObject& pressedElement(const vel::Component& self) {
    // Operations are not handed the element they were pressed on, so it is looked up here; calling
    // such a handler from code would act on whatever was pressed last.
    auto* input = self.engine().system<vel::InputSystem>();
    return vel::need(input ? input->lastPressedUi() : nullptr, "the pressed UI element");
}

// The sound switch of every menu. `isSound` is set while the music is off (a press turns it on);
// it starts from the stored switch, and so does the switch's image.
void showStoredSound(const vel::Component& self, bool& isSound, const vel::Ref<vel::Image>& button,
                     const vel::Picture& on, const vel::Picture& off) {
    // The stored value 1 means music off. A missing key reads as 0, so music is on until the
    // player switches it off.
    isSound = prefs(self).getInt(kBgSound, 0) == 1;
    if (button) button->setSprite(isSound ? off : on);
}

void switchSound(const vel::Component& self, bool& isSound, const vel::Picture& on, const vel::Picture& off) {
    vel::Image& image = pressedElement(self).require<vel::Image>();
    // The flag decides the direction, and picture, preference and flag must change together. With
    // isSound true, a press shows `on`, stores 0 and leaves the flag false.
    if (isSound) {
        image.setSprite(on);
        prefs(self).setInt(kBgSound, 0);
    } else {
        image.setSprite(off);
        prefs(self).setInt(kBgSound, 1);
    }
    isSound = !isSound;
}

// A particle burst wherever the pointer goes down.
void fingerEffect(const vel::Component& self, vel::Vec3& point, const vel::Ref<vel::GameObject>& effect) {
    auto* input = self.engine().system<vel::InputSystem>();
    if (!input || !input->pointerPressed()) return;
    vel::Vec2 world = input->pointerWorld();
    point = {world.x, world.y, 0};
    effect->transform().setPosition(point);
    effect->require<vel::ParticleSystem>().play();
}

void playEffectAt(const vel::Ref<vel::ParticleSystem>& effect, vel::Vec3 world) {
    effect->transform().setPosition(world);
    effect->play();
}

}  // namespace

std::string velvetina::storePageUrl(const vel::Engine& engine) {
    std::string store(kDefaultStoreUrl);
    std::string app(kDefaultAppId);
    if (auto* settings = engine.service<vel::Settings>()) {
        store = settings->getString("store.url", kDefaultStoreUrl);
        app = settings->getString("app.id", kDefaultAppId);
    }
    while (!store.empty() && store.back() == '/') store.pop_back();
    // Trailing slashes are gone by now, so a setting ending in "//" still gives a single slash
    // before the path.
    return store + "/store/apps/details?id=" + app;
}

std::string velvetina::moreGamesUrl(const vel::Engine& engine) {
    auto* settings = engine.service<vel::Settings>();
    // An empty result means there is no such page: the main menu hides its button and MoreGame
    // does nothing but log.
    return settings ? settings->getString("moreGames.url", "") : std::string();
}

void velvetina::openUrlForGrownUps(std::string url) {
    GrownUpGate* gate = GrownUpGate::Instance();
    if (!gate) {
        // Without a gate the page stays closed rather than opening unchecked.
        vel::log::warn("no grown-up check in this scene; not opening {}", url);
        return;
    }
    // The lambda owns the address because the gate runs it later, after this function has
    // returned.
    gate->ask([url = std::move(url)] { vel::openUrl(url); });
}

// Main menu ---------------------------------------------------------------------------------

void MainController::start() {
    instance = this;
    showStoredSound(*this, isSound, soundButton, SoundOn, SoundOff);
    // Keeps the effect quiet until ToSelection plays it.
    playPart->stop();
    if (MoreButton && velvetina::moreGamesUrl(engine()).empty()) MoreButton->setActive(false);
    // The target is read once, here, so moving playBtnPos later does not change where the button
    // ends up.
    vel::tween::move(*PlayButton, playBtnPos->transform().position(), 1.0f).ease(vel::Ease::linear).owner(*this);
}

void MainController::onDestroy() {
    // The next menu's controller may already have set the pointer, so only its holder clears it;
    // the other menus do the same.
    if (instance == this) instance = nullptr;
}

void MainController::ToSelection() {
    vel::GameObject& element = pressedElement(*this);
    // Removed before the punch tween starts, so the two do not work on the button together.
    if (auto* pulse = element.getComponent<ScaleHelper2>()) element.removeComponent(*pulse);
    vel::tween::punchScale(element, {1.1f, 1.1f, 1}, 0.5f).owner(*this);
    clickSOund->play();
    playPart->play();
    // The scene changes 1 s later, which leaves time for the 0.5 s punch and the effect to be
    // seen.
    startSequence("goToSelection");
}

vel::Routine MainController::goToSelection() {
    co_await vel::seconds(1.0f);
    engine().loadScene("levelSelection");
}

void MainController::RateUs() { velvetina::openUrlForGrownUps(velvetina::storePageUrl(engine())); }

void MainController::MoreGame() {
    std::string url = velvetina::moreGamesUrl(engine());
    if (url.empty()) {
        vel::log::info("MainController: no \"more games\" address is set");
        return;
    }
    velvetina::openUrlForGrownUps(std::move(url));
}

void MainController::SoundSwitch() { switchSound(*this, isSound, SoundOn, SoundOff); }

void MainController::Parents() { velvetina::openParentsCorner(engine()); }

// Level and doll choice -----------------------------------------------------------------------

void velvetina::ChoiceMenu::start() { showStoredSound(*this, isSound, soundButton, SoundOn, SoundOff); }

void velvetina::ChoiceMenu::update() { fingerEffect(*this, point, FingerEffect); }

void velvetina::ChoiceMenu::SoundSwitch() { switchSound(*this, isSound, SoundOn, SoundOff); }

vel::GameObject& velvetina::ChoiceMenu::choose(std::string_view key) {
    vel::GameObject& element = pressedElement(*this);
    // The object's name is the saved number: pressing an element named "2" stores 2. For
    // "girlSelected" that number later indexes the doll's sprite lists, so renaming buttons in the
    // scene changes what gets chosen.
    current = vel::parseIndex(element.name());
    prefs(*this).setInt(key, current);
    playEffectAt(clickEffect, element.transform().position());
    return element;
}

void levelSelection::start() {
    instance = this;
    ChoiceMenu::start();
    if (!levelCards) return;
    for (const auto& card : levelCards->children()) {
        auto* button = card->getComponent<vel::Button>();
        vel::GameObject* sticker = card->findChild("Sticker");
        // Cards without a button or a sticker are left as the scene has them.
        if (!button || !sticker) continue;
        // The button's argument is the level's scene name, so a card bound with "level3" looks up
        // "finished.level3".
        sticker->setActive(prefs(*this).getInt(velvetina::finishedLevelKey(button->onClickArgument)) == 1);
    }
}

void levelSelection::update() {
    ChoiceMenu::update();
    auto* input = engine().system<vel::InputSystem>();
    // The next touch hides the hand; not the press of the click that brought it.
    if (cardsHint && cardsHint->activeSelf() && input && input->pointerPressed() &&
        engine().time().frameCount > hintShownAt_)
        velvetina::hideHand(*cardsHint);
}

void levelSelection::onDestroy() {
    if (instance == this) instance = nullptr;
}

void levelSelection::levelSelect(std::string_view levelSelected) {
    // Two identifiers are kept: the argument names the scene to load, while choose stores the
    // number from the element's name.
    LevelName = std::string(levelSelected);
    vel::GameObject& element = choose("levelSelected");
    circle2->setActive(true);
    // Made a sibling of the button first, because the local position copied next only matches
    // under the same parent. As a sibling the circle also stays out of the button's punch scale.
    circle2->setParent(element.parent());
    circle2->transform().setLocalPosition(element.transform().localPosition());
    circle2->transform().setLocalScale({0.6f, 0.6f, 0.6f});
    vel::tween::punchScale(element, {0.1f, 0.4f, 0.1f}, 1.0f).owner(*this);
    completion->play();
    startSequence("loadNextLevel");
}

vel::Routine levelSelection::loadNextLevel() {
    // Outlasts the 1 s punch, and gives the player time to press on to the doll choice before the
    // level opens.
    co_await vel::seconds(1.2f);
    GoToNext();
}

void levelSelection::GoToNext() {
    if (LevelName.empty()) {
        // Nothing chosen yet: the hand shows where a level is chosen.
        vel::log::info("levelSelection: no level chosen yet; staying in the level choice");
        if (cardsHint && levelCards && !levelCards->children().empty()) {
            velvetina::showTap(*cardsHint, levelCards->children().front()->transform().position(), *this);
            // update hides the hand only in a later frame: shown in frame 500, it ignores a press
            // seen in 500 and reacts from 501 on.
            hintShownAt_ = engine().time().frameCount;
        }
        return;
    }
    engine().loadScene(LevelName);
}

void levelSelection::GoToSelection() { engine().loadScene("girlSelection"); }

void girlSelection::start() {
    instance = this;
    ChoiceMenu::start();
}

void girlSelection::onDestroy() {
    if (instance == this) instance = nullptr;
}

void girlSelection::girlClick() {
    vel::GameObject& pressed = pressedElement(*this);
    // Switched off before the punch tween below, so the two do not work on the same element
    // together.
    if (auto* beat = pressed.getComponent<HeartBeatAnimationEffect>()) beat->setEnabled(false);
    vel::GameObject& element = choose("girlSelected");
    circle2->setActive(true);
    // Here the circle becomes a child of the doll button, unlike in the level choice, so it
    // follows the button's punch. Its world position is set after the change of parent to centre
    // it on the button.
    circle2->setParent(&element);
    circle2->transform().setPosition(element.transform().position());
    circle2->transform().setLocalScale({0.9f, 0.9f, 0});
    vel::tween::punchScale(element, {0.1f, 0.4f, 0.1f}, 1.0f).owner(*this);
    completion->play();
    // The delay equals the length of the punch.
    invoke("GoToNext", 1.0f);
}

void girlSelection::GoToNext() { engine().loadScene("level0"); }

void girlSelection::GoToMain() { engine().loadScene("MainScene"); }

// Menu buttons ------------------------------------------------------------------------------

void MenuButtons::click() {
    if (clickSound) clickSound->play();
}

void MenuButtons::openScene(std::string_view name) {
    click();
    if (name.empty()) {
        vel::log::warn("MenuButtons on \"{}\": openScene needs a scene name", gameObject().path());
        return;
    }
    engine().loadScene(std::string(name));
}

// Exit panel --------------------------------------------------------------------------------

void ExitPanel::awake() {
    // Instance stays set across scene loads because the panel does, so returning to a scene that
    // contains a panel brings a second one here.
    if (Instance && Instance != this) {
        // A scene brought a second panel: the first one stays the only one.
        gameObject().setActive(false);
        gameObject().destroy();
        return;
    }
    Instance = this;
    gameObject().keepAcrossLoads();  // moves it to the root first
}

void ExitPanel::onDestroy() {
    // A destroyed duplicate also gets here, while Instance still points to the first panel; the
    // check keeps that pointer.
    if (Instance == this) Instance = nullptr;
}

void ExitPanel::update() {
    auto* input = engine().system<vel::InputSystem>();
    if (input && input->backPressed()) {
        // Relies on the order of children: child 0 is the dialog, whose own child 0 is the part
        // moved in and out of view, and child 1 is switched with the music.
        vel::GameObject& dialog = gameObject().child(0);
        dialog.setActive(true);
        dialog.child(0).transform().setLocalPosition({0, 0, 0});
    }
    auto* store = engine().service<vel::Preferences>();
    // Read every frame, so a menu's sound switch needs no call to this panel: once it stores 1,
    // the next update turns child 1 off. Without a store the music stays on.
    bool musicOn = !store || store->getInt(kBgSound, 0) != 1;
    gameObject().child(1).setActive(musicOn);
    velvetina::applyVolumes(engine());
}

void ExitPanel::No() {
    vel::GameObject& dialog = gameObject().child(0);
    // The dialog object stays active and only its content moves away, so its active state does not
    // tell whether the player sees it. The next back press sets the content to the centre again.
    dialog.setActive(true);
    dialog.child(0).transform().setLocalPosition(kOffScreen);
}

void ExitPanel::ExitApplication() { engine().requestQuit(); }
