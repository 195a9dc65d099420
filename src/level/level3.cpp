/*
 * Runs a salon level as a chain of named steps. Construction builds the stations and registers
 * their fields and operations on the controller; start then picks the scene's script and launches
 * the opening sequence. When a step ends, advance looks up what the script puts after it and
 * startStation starts that by name, so the order of play lies in the script and not here. The rest
 * is shared feedback: trays, grid highlight, level-up ribbon, photo and scene changes.
 */
#include "level/level3.hpp"

#include "level/level_aids.hpp"
#include "level/photo_look.hpp"
#include "level/scene_pieces.hpp"
#include "platform/ads/ad_breaks.hpp"
#include "platform/input/input_system.hpp"
#include "platform/render/screen_capture.hpp"
#include "platform/storage/gallery.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/system/log.hpp"
#include "platform/tween/tweens.hpp"

#include <memory>

#include "shell/finished_levels.hpp"
#include "shell/motion/motion_behaviours.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Both the default length of a tray's slide and the wait before its arrival is announced, so the
// two stay in step.
constexpr float kTrayTime = 1.8f;
// Seconds the level-up ribbon stays on screen.
constexpr float kLevelUpShown = 3.5f;
// Under table1: a card for each doll, named "card" and the doll's index.
constexpr std::string_view kDollCards = "cards";

// The target is local: {0, 0, 0} brings a tray to its parent's origin.
vel::TweenHandle trayMove(level3& self, vel::GameObject& tray, vel::Vec3 target, float time = kTrayTime) {
    return vel::tween::moveLocal(tray, target, time).ease(vel::Ease::easeInCubic).owner(self);
}

}  // namespace

// Done here rather than in start, so the stations' names are already registered when the scene
// binds to them.
level3::level3() { makeStations(); }

// Clears the pointer only if it is still this controller's, since another one may have taken it
// over in its own start.
level3::~level3() {
    if (instance == this) instance = nullptr;
}

// Pushes exactly one station per class, in registry order. part<S>() finds a station by its class
// index, so skipping or reordering one here would break it. Where a name occurs twice, the first
// holder keeps it.
void level3::makeStations() {
    const auto& classes = velvetina::StationRegistry::global().classes();
    stations_.reserve(classes.size());
    for (velvetina::StationClass* kind : classes) {
        std::unique_ptr<velvetina::Station> station = kind->make();
        // Set after make() returns, so a station's constructor cannot use level_ yet.
        station->level_ = this;
        // Refers to the station itself, not to the unique_ptr, so it stays valid when the pointer
        // moves into stations_ below.
        velvetina::Station& part = *station;
        for (const velvetina::StationField& field : kind->fields) {
            if (findField(field.name)) {
                vel::log::error("level3: station {} declares field {} a second time; the first one is bound",
                                kind->name, field.name);
                continue;
            }
            void* address = field.address(part);
            if (field.label) field.label(address, field.name);
            registerField(vel::FieldInfo{field.name, address, field.type});
        }
        for (const velvetina::StationOperation& op : kind->operations) {
            if (findOperation(op.name)) {
                vel::log::error("level3: station {} declares operation {} a second time; the first one is used",
                                kind->name, op.name);
                continue;
            }
            Operation bound{op.name, {}, op.takesText, {}, {}};
            // The lambdas hold references to the station and to the entry in kind->operations, so
            // both must stay in place as long as the controller lives. Only the forms the station
            // declares are filled in; startStation tests sequence to choose how to start it.
            if (op.call) bound.call = [&part, &op](std::string_view text) { op.call(part, text); };
            if (op.callFloat) bound.callFloat = [&part, &op](float value) { op.callFloat(part, value); };
            if (op.sequence) bound.sequence = [&part, &op]() { return op.sequence(part); };
            registerOperation(std::move(bound));
        }
        stations_.push_back(std::move(station));
    }
}

void level3::start() {
    // Until this is set, drag tools get null from Instance() and skip their table rows.
    instance = this;
    const velvetina::LevelScript* script = velvetina::LevelScripts::global().find(engine().sceneName());
    if (!script) vel::log::warn("level3: no level script for scene \"{}\"; the level offers no tool", engine().sceneName());
    // Never null, so advance and script() can use it without a check.
    script_ = script ? script : &velvetina::LevelScripts::none();
    velvetina::installLevelAids(engine());
    // A level without a meter still starts.
    vel::guarded(this, "start: meter", [&] {
        statusSlider->gameObject().setActive(false);
        statusSlider->setValue(0);
    });
    fillValue = 0;
    if (auto* breaks = engine().service<vel::ads::AdBreaks>()) {
        vel::guarded(this, "start: interstitial", [breaks] { breaks->breakForInterstitial(); });
    }
    startSequence("adLoad");
}

// Does not wait for a sequence it has started, so several named after one step can run side by
// side.
void level3::advance(const velvetina::Step& step) {
    for (const std::string& sequence : script_->next(step.name())) startStation(sequence);
}

void level3::startStation(std::string_view sequence) {
    // Asked before the lookup, so a name the override takes is not reported as unknown.
    if (stationOverride && stationOverride(sequence)) return;
    if (const Operation* op = findOperation(sequence)) {
        // A failure in a sequence's first steps is logged where it starts.
        if (op->sequence) startSequence(sequence);
        else callOperation(sequence);
        return;
    }
    if (std::find(unknownStations_.begin(), unknownStations_.end(), sequence) != unknownStations_.end()) return;
    // Stored as a string of its own, because sequence only views the caller's text.
    unknownStations_.emplace_back(sequence);
    vel::log::warn("level3: no station sequence \"{}\" in this build; the step is not offered", sequence);
}

// Waits for a fixed 0.1 s and not for the interstitial requested in start.
vel::Routine level3::adLoad() {
    co_await vel::seconds(0.1f);
    advance(startDone);
}

// With girlSelected at 2 this shows "card2"; without preferences or a stored choice it shows
// "card0". Other cards are not hidden, so they have to be inactive beforehand.
void level3::showChosenDoll() {
    auto* prefs = engine().service<vel::Preferences>();
    int girl = prefs ? prefs->getInt("girlSelected", 0) : 0;
    vel::GameObject& cards = velvetina::piece(*table1, kDollCards);
    velvetina::piece(cards, "card" + std::to_string(girl)).setActive(true);
}

vel::Routine level3::groupCome2() {
    co_await vel::seconds(0.1f);
    trayMove(*this, *group2, {0, 0, 0});
    co_await vel::seconds(kTrayTime);
    advance(firstTrayArrived);
}

// Both script numbers are optional. With neither, spaTrayMoving comes at 0.1 s and the arrival at
// 1.9 s. With spaTrayWait at 2 and firstTrayLeavesX set, they come at 2.2 s and 4.0 s.
vel::Routine level3::groupCome1() {
    co_await vel::seconds(0.1f);
    // A level that starts with another tray first sends that tray away.
    if (std::optional<float> wait = script_->number("spaTrayWait")) co_await vel::seconds(*wait);
    if (std::optional<float> x = script_->number("firstTrayLeavesX")) {
        trayMove(*this, *group2, {*x, 0, 0});
        co_await vel::seconds(0.1f);
    }
    // Announced before the slide, so what the script puts after it can run while the tray is still
    // moving.
    advance(spaTrayMoving);
    trayMove(*this, *group1, {0, 0, 0});
    co_await vel::seconds(kTrayTime);
    advance(spaTrayArrived);
}

void level3::showPhotoButton() { cameraBtn->setActive(true); }

void level3::showFinishButtons() {
    // Stored first, so trouble with a button below cannot lose the finished level.
    markFinished();
    showPhotoButton();
    NextBtn->setActive(true);
    NextBtn->require<HeartBeatAnimationEffect>().setEnabled(true);
}

void level3::update() {
    auto* input = engine().system<vel::InputSystem>();
    if (input && input->pointerPressed()) {
        vel::Vec2 w = input->pointerWorld();
        point = {w.x, w.y, 0};
        vel::guarded(this, "update: finger effect", [&] {
            FingerEffect->transform().setPosition(point);
            FingerEffect->require<vel::ParticleSystem>().play();
        });
    }
    // Guarded one by one under the station's class name, so a failure in one does not keep the
    // rest from updating.
    for (auto& station : stations_) vel::guarded(this, station->stationKind().name, [&] { station->update(); });
}

// ---- grid highlight -------------------------------------------------------------------------

namespace {

// Enlarges `obj` once among the children of `parent`; `last` remembers the enlarged scale.
void enlargeAmong(vel::GameObject& obj, vel::GameObject& parent, vel::Vec3& last) {
    // Assumes the children share one normal scale. At scale 1, the first pick grows to 1.04 and
    // last becomes 1.04; picking it again finds base equal to last and returns. Picking a sibling,
    // still at 1, sets all children back to 1 and enlarges that one.
    vel::Vec3 base = obj.transform().localScale();
    if (base == last) return;
    for (auto& child : parent.children()) child->transform().setLocalScale(base);
    vel::Vec3 bigger = base + vel::Vec3{0.04f, 0.04f, 0.04f};
    obj.transform().setLocalScale(bigger);
    last = bigger;
}

}  // namespace

void level3::IncreaseSize(vel::GameObject& obj, vel::GameObject& parent) {
    enlargeAmong(obj, parent, tempSize);
    // All buttons are reset before obj gets the clicked sprite, as obj may be one of them. This
    // runs even when the scale was left alone.
    for (auto& button : btnsR) button->require<vel::Image>().setSprite(btnSprite);
    obj.require<vel::Image>().setSprite(btnSpriteClick);
}

// Keeps its own remembered scale, so a pick in one grid does not disturb the check for the other.
void level3::IncreaseSize2(vel::GameObject& obj, vel::GameObject& parent) { enlargeAmong(obj, parent, tempSize2); }

void level3::tweenOnUpdateCallBack1(float newValue) { sb->setValue(newValue); }
void level3::tweenOnUpdateCallBack2(float newValue) { sb->setValue(newValue); }

// ---- level-up, photo, navigation ----------------------------------------------------------

// The level's chain is complete when its finish buttons or its level-up come, whatever becomes of
// a photo: its card wears the sticker from now on.
void level3::markFinished() {
    if (auto* prefs = engine().service<vel::Preferences>())
        prefs->setInt(velvetina::finishedLevelKey(engine().sceneName()), 1);
}

vel::Routine level3::levelUpCall() {
    // Stored before the first wait, so leaving during the delay still counts. The ribbon comes at
    // 1.5 s and goes at 5.0 s.
    markFinished();
    co_await vel::seconds(1.5f);
    levelUp->setActive(true);
    levelUpSound->play();
    levelUpParticle->play();
    // The ribbon leaves again, so that later photos hold the doll alone.
    co_await vel::seconds(kLevelUpShown);
    levelUp->setActive(false);
}

void level3::CaptureScreenShot() {
    // The script moves on at the press, whether or not the photo is saved later.
    advance(photoTaken);
    vel::guarded(this, "CaptureScreenShot: shutter", [&] { CaptureSound->play(); });
    startSequence("TakeScreenshotAndSave");
    startSequence("Reactive");
}

vel::Routine level3::TakeScreenshotAndSave() {
    // The frame the photo is taken of holds the look alone; the flash follows it.
    auto look = std::make_unique<velvetina::PhotoLook>(engine());
    // Requested before the wait, because captureScreen below needs the pixels of the frame that is
    // about to be drawn.
    engine().requestPixels();
    co_await vel::drawnFrame();
    // Ends the photo look before saving. If the routine is destroyed during the wait, the
    // unique_ptr ends it instead.
    look.reset();
    auto* capture = engine().service<vel::ScreenCapture>();
    auto* gallery = engine().service<vel::Gallery>();
    if (!capture || !gallery) {
        vel::log::warn("level3: photo not saved: no {}", capture ? "gallery" : "screen capture");
        co_return;
    }
    // The callback captures nothing, so it can run after the controller is gone.
    gallery->saveImageThen(capture->captureScreen(), "Velvetina", "Image.png", [](vel::PermissionResult result) {
        vel::log::info("Permission result: {}", vel::toString(result));
    });
    // Counts photos handed to the gallery, without looking at the permission result.
    ++photosTaken;
}

vel::Routine level3::Reactive() {
    // At 60 frames a second this is between two and three frames, time for the photo's frame to be
    // drawn first.
    co_await vel::seconds(0.04f);
    flash->setActive(true);
    co_await vel::realSeconds(0.1f);
    flash->setActive(false);
    co_await vel::drawnFrame();
}

void level3::replay() { engine().loadScene(engine().sceneName()); }
void level3::nextlevel(std::string_view levelName) { engine().loadScene(std::string(levelName)); }
void level3::GoToNextLeve(std::string_view levelName) { engine().loadScene(std::string(levelName)); }
void level3::GoToSelection() { engine().loadScene("levelSelection"); }
