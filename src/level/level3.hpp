#pragma once
// The salon level controller: one per level scene (every scene with a level script). It owns the level's
// shared feedback (progress meter, bursts, chime, rays, hand indicator), the start of a level,
// the salon conventions every station follows (salon()), the grid highlight, the level-up
// banner, the photo and the navigation buttons.
//
// The stations (station.hpp) are its parts: one of each station class of the build, whose
// fields, operations and sequences the scene binds by name on this component as if they were
// its own. The level's script (level_script.hpp) says which step follows which.

#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/core/picture.hpp"
#include "platform/tween/easing.hpp"
#include "platform/ui/widgets.hpp"
#include "level/level_script.hpp"
#include "level/salon.hpp"
#include "level/station.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class level3 : public vel::Behaviour {
    VEL_COMPONENT(level3)
public:
    level3();
    ~level3() override;

    static level3* Instance() { return instance; }

    // ---- core and shared fields ---------------------------------------------------------
    VEL_FIELD(vel::Ref<vel::GameObject>, FingerEffect);
    VEL_FIELD(vel::Ref<vel::SoundSource>, clickSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, completion);
    VEL_FIELD(vel::Ref<vel::SoundSource>, rubSound);
    VEL_FIELD(std::vector<vel::Ref<vel::ParticleSystem>>, explosion);
    VEL_FIELD(float, fillValue, 0.0f);
    VEL_FIELD(vel::Ref<vel::Slider>, statusSlider);
    VEL_FIELD(vel::Ref<vel::GameObject>, handIndi);
    VEL_FIELD(vel::Color, cl);
    VEL_FIELD(vel::Ref<vel::GameObject>, headCollider);
    VEL_FIELD(vel::Ref<vel::GameObject>, group1);
    VEL_FIELD(vel::Ref<vel::GameObject>, group2);
    VEL_FIELD(vel::Ref<vel::GameObject>, eyeBlink2);
    VEL_FIELD(vel::Ref<vel::GameObject>, rays);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, clickEffect);
    VEL_FIELD(vel::Ref<vel::GameObject>, circle2);
    VEL_FIELD(int, current, 0);
    VEL_FIELD(vel::Ref<vel::GameObject>, table);
    VEL_FIELD(vel::Ref<vel::GameObject>, table1);
    VEL_FIELD(vel::Ref<vel::GameObject>, table2);
    VEL_FIELD(vel::Ref<vel::GameObject>, tableF);
    VEL_FIELD(std::vector<vel::Ref<vel::GameObject>>, btnsR);
    VEL_FIELD(vel::Picture, btnSprite);
    VEL_FIELD(vel::Picture, btnSpriteClick);
    VEL_FIELD(vel::Ref<vel::Scrollbar>, sb);
    VEL_FIELD(vel::Ref<vel::Scrollbar>, sb3);
    VEL_FIELD(vel::Ref<vel::GameObject>, levelUp);
    VEL_FIELD(vel::Ref<vel::SoundSource>, levelUpSound);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, levelUpParticle);
    VEL_FIELD(vel::Ref<vel::GameObject>, cameraBtn);
    VEL_FIELD(vel::Ref<vel::SoundSource>, CaptureSound);
    VEL_FIELD(vel::Ref<vel::GameObject>, flash);
    // The next-level button some levels show at the end of their chain.
    VEL_FIELD(vel::Ref<vel::GameObject>, NextBtn);

    // Photos saved by this controller (the photo sequence ran to its end).
    int photosTaken = 0;

    // ---- engine callbacks -----------------------------------------------------------------
    void start() override;
    void update() override;

    // ---- buttons ----------------------------------------------------------------------------
    void CaptureScreenShot();
    void replay();
    void nextlevel(std::string_view levelName);
    void GoToNextLeve(std::string_view levelName);
    void GoToSelection();
    VEL_OPERATION(CaptureScreenShot);
    VEL_OPERATION(replay);
    VEL_OPERATION(nextlevel);
    VEL_OPERATION(GoToNextLeve);
    VEL_OPERATION(GoToSelection);

    // ---- scroll callbacks (value tweens) -------------------------------------------------
    void tweenOnUpdateCallBack1(float newValue);
    void tweenOnUpdateCallBack2(float newValue);
    VEL_OPERATION(tweenOnUpdateCallBack1);
    VEL_OPERATION(tweenOnUpdateCallBack2);

    // ---- level sequences --------------------------------------------------------------------
    vel::Routine adLoad();
    vel::Routine groupCome1();
    vel::Routine groupCome2();
    vel::Routine levelUpCall();
    vel::Routine TakeScreenshotAndSave();
    vel::Routine Reactive();
    VEL_SEQUENCE(adLoad);
    VEL_SEQUENCE(groupCome1);
    VEL_SEQUENCE(groupCome2);
    VEL_SEQUENCE(levelUpCall);
    VEL_SEQUENCE(TakeScreenshotAndSave);
    VEL_SEQUENCE(Reactive);

    // ---- grid highlight -------------------------------------------------------------------
    void IncreaseSize(vel::GameObject& obj, vel::GameObject& parent);
    void IncreaseSize2(vel::GameObject& obj, vel::GameObject& parent);

    // ---- end of a chain ------------------------------------------------------------------
    // The photo button comes up.
    void showPhotoButton();
    // The photo button and the pulsing next button come up.
    void showFinishButtons();
    // The doll chosen in the doll choice stands at the table (table1's card of doll girlSelected).
    void showChosenDoll();
    VEL_OPERATION(showPhotoButton);
    VEL_OPERATION(showFinishButtons);
    VEL_OPERATION(showChosenDoll);

    // ---- stations, script and conventions -------------------------------------------------
    velvetina::Salon& salon() { return salon_; }
    const velvetina::LevelScript& script() const { return *script_; }
    // Starts what the level's script says follows `step`, in order.
    void advance(const velvetina::Step& step);
    // Starts a sequence (or calls an operation) of the controller or of a station by name;
    // logs once when no station of this build declares it, and the step is not offered. The
    // scripts' way in; stations announce step ends instead (Station::next).
    void startStation(std::string_view sequence);

    // The steps the core ends: the level's start, the trays' arrivals, the photo.
    static constexpr velvetina::Step startDone{"start"};
    static constexpr velvetina::Step firstTrayArrived{"groupCome2"};
    static constexpr velvetina::Step spaTrayMoving{"spaTrayMoving"};
    static constexpr velvetina::Step spaTrayArrived{"groupCome1"};
    static constexpr velvetina::Step photoTaken{"photo"};
    static constexpr const velvetina::Step* coreSteps[] = {&startDone, &firstTrayArrived, &spaTrayMoving,
                                                           &spaTrayArrived, &photoTaken};
    // When set, asked first for every station sequence startStation starts; returning true
    // means it took the start (tests, designers' aids).
    std::function<bool(std::string_view)> stationOverride;

    // The controller's part of class S.
    template <typename S>
    S& part() const {
        return static_cast<S&>(*stations_.at(S::stationClass().index));
    }
    const std::vector<std::unique_ptr<velvetina::Station>>& stations() const { return stations_; }

private:
    inline static level3* instance = nullptr;

    void makeStations();
    // Stores that this level is finished (its card's sticker).
    void markFinished();

    velvetina::Salon salon_{*this};
    std::vector<std::unique_ptr<velvetina::Station>> stations_;
    const velvetina::LevelScript* script_ = &velvetina::LevelScripts::none();
    vel::Vec3 point{};
    std::vector<std::string> unknownStations_;
    vel::Vec3 tempSize{};
    vel::Vec3 tempSize2{};
};
