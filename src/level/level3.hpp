#pragma once
// The salon level controller: one per level scene ("level0" to "level5"). It owns the level's
// shared feedback (progress meter, bursts, chime, rays, hand indicator), the start of a level,
// the salon conventions every station follows, the grid highlight, the level-up banner, the
// photo and the navigation buttons.
//
// Station handlers are members too. Each station file declares its fields and methods in its
// own marked section below and defines the methods in src/stations/<family>/<station>.cpp.
// Station sequences are started by name (startSequence("soapBlink")), so a station section is
// complete on its own.

#include "platform/audio/sound_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/render/picture.hpp"
#include "platform/tween/easing.hpp"
#include "platform/ui/widgets.hpp"
#include "level/tool_rows.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class level3DragTool;

class level3 : public vel::Behaviour {
    VEL_COMPONENT(level3)
public:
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
    VEL_FIELD(int, MaskCounter, 0);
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
    VEL_FIELD(bool, isSteamerWorking, false);
    VEL_FIELD(bool, isMaskTurn, false);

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

    // ---- salon conventions (src/level/salon.cpp) ------------------------------------------
    // Activates the progress meter's object.
    void showMeter();
    // One rub step: fillValue += (1 - fillValue) * k, meter = fillValue; true when complete.
    bool rubFill(float k);
    // The sensor first touched `patch` of a layer whose patch layer is child 0 of `layer`.
    // True when the step completes (then every patch of the layer is shown).
    bool patchFill(vel::GameObject& patch, vel::GameObject& layer);
    // Meter to 0, fillValue to 0, meter hidden.
    void resetAndHideMeter();
    // A burst, the optional voice and the chime; stops the working sound and particles.
    void completionFeedback(bool withVoice, vel::SoundSource* workingSound = nullptr,
                            vel::ParticleSystem* workingParticle = nullptr);
    // Collider(s) off, pulse off, isStop set.
    void retireTool(vel::GameObject& tool, vel::GameObject* sensor = nullptr);
    // Local move tween home (or to `target`), no loop.
    void sendHome(vel::GameObject& tool, vel::Ease ease, float time, vel::Vec3 target = {0, 0, 0});
    // Parks the rays far away (local position `pos`).
    void hideRays(vel::Vec3 pos = {100, 0, 0});
    // Makes `tool` usable: collider on, pulse on, isStop clear, rays under its slot.
    void offerTool(vel::GameObject& tool, bool resetCounter = true);
    // Hand placed at target's world position + (0, dy, 0) (its own z kept), rotated `angle`
    // degrees; showHand also activates it.
    void placeHand(vel::GameObject& target, float dy = 0.6f, float angle = -16.0f);
    void showHand(vel::GameObject& target, float dy = 0.6f, float angle = -16.0f);
    void hideHand();
    // Starts a station sequence declared by name; logs when no station declares it.
    void startStation(std::string_view sequence);
    // True when the running scene is one of `names` (station branches go by scene name).
    bool inScene(std::initializer_list<std::string_view> names) const;
    // When set, asked first for every station sequence startStation starts; returning true
    // means it took the start (tests, designers' aids).
    std::function<bool(std::string_view)> stationOverride;
    // A station's object field by name (MissingData when no station declares it or it is empty).
    vel::GameObject& stationObject(std::string_view field) const;

    // ===================================================================================
    // Station sections. Each station file adds its fields and method declarations to its
    // own section only.
    // ===================================================================================

    // ---- spa: teeth cleaning (src/stations/spa/teeth.cpp) ----------------------------------
    VEL_FIELD(vel::Ref<vel::GameObject>, paste);
    VEL_FIELD(vel::Ref<vel::GameObject>, brushT);
    VEL_FIELD(vel::Ref<vel::GameObject>, teeth);
    VEL_FIELD(vel::Picture, brushT1);
    VEL_FIELD(vel::Picture, brushT2);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, bubblesTeeth);
    VEL_FIELD(vel::Ref<vel::SoundSource>, teetRubSound);

    vel::Routine pasteBlink();
    void pasteApplyFun();
    vel::Routine pasteApply();
    vel::Routine brushTBlink();
    void brushTRubbing();
    VEL_SEQUENCE(pasteBlink);
    VEL_OPERATION(pasteApplyFun);
    VEL_SEQUENCE(pasteApply);
    VEL_SEQUENCE(brushTBlink);

    // ---- spa: washing and rinsing (src/stations/spa/washing.cpp) ------------------------------
    VEL_FIELD(vel::Ref<vel::GameObject>, soap);
    VEL_FIELD(vel::Ref<vel::GameObject>, shampoo);
    VEL_FIELD(vel::Ref<vel::GameObject>, shower2);
    VEL_FIELD(vel::Ref<vel::GameObject>, foam);
    VEL_FIELD(vel::Ref<vel::GameObject>, foam2);
    VEL_FIELD(vel::Ref<vel::GameObject>, waterDrops);
    VEL_FIELD(vel::Ref<vel::ParticleSystem>, bubbles);
    VEL_FIELD(vel::Ref<vel::SoundSource>, dropSound);
    VEL_FIELD(vel::Ref<vel::SoundSource>, showerSound);

    vel::Routine soapBlink();
    vel::Routine shampooBlink();
    void soapRub(vel::GameObject& collision);
    void shampooApply(vel::GameObject& collision);
    vel::Routine showerCome2();
    void showerRub2(vel::GameObject& collision);
    VEL_SEQUENCE(soapBlink);
    VEL_SEQUENCE(shampooBlink);
    VEL_SEQUENCE(showerCome2);

    // ---- spa: towel, dryer and mask (src/stations/spa/towel_mask_dryer.cpp) -----------------
    VEL_FIELD(vel::Ref<vel::GameObject>, towel);
    VEL_FIELD(vel::Ref<vel::GameObject>, brushM);
    VEL_FIELD(vel::Ref<vel::GameObject>, dryer);
    VEL_FIELD(vel::Ref<vel::GameObject>, hairDryer);
    // Shown again when the dryer is put down in the hair levels (the dryer's release row).
    VEL_FIELD(vel::Ref<vel::GameObject>, hairSpa);
    VEL_FIELD(vel::Ref<vel::SoundSource>, dryerSound);
    VEL_FIELD(vel::Ref<vel::GameObject>, NextBtn);

    vel::Routine towelBlink();
    void towelRub();
    vel::Routine brushMBlink();
    void maskApply(vel::GameObject& collision);
    vel::Routine dryerBlink();
    void dryerRub();
    VEL_SEQUENCE(towelBlink);
    VEL_SEQUENCE(brushMBlink);
    VEL_SEQUENCE(dryerBlink);

    // ---- spa: oil and steamer (src/stations/spa/oil_steamer.cpp) ----------------------------

    // ---- spa: eyebrow tweezers and nose strip (src/stations/spa/tweezers_strip.cpp) ---------

    // ---- spa: sponge wash and mask-patch rinse (src/stations/spa/sponge.cpp) ----------------

    // ---- nails: cutting and filing (src/stations/nails/cutting_filing.cpp) ------------------

    // ---- nails: polish and decoration (src/stations/nails/polish_decoration.cpp) ------------

    // ---- nails: shape and shadow (src/stations/nails/shape_shadow.cpp) ----------------------

    // ---- nails: makeup (src/stations/nails/makeup.cpp) --------------------------------------

    // ---- hair: cut and comb (src/stations/hair/cut_comb.cpp) --------------------------------

    // ---- hair: style and colour (src/stations/hair/style_colour.cpp) ------------------------

    // ---- hair: dress-up and decoration grids (src/stations/hair/grids.cpp) ------------------

    // ---- hair: accessory dragging (src/stations/hair/accessories.cpp) -----------------------

    // ---- hair: curlers, shine and hair decoration (src/stations/hair/curlers_shine.cpp) -----

    // ---- hair: style table page arrows (src/stations/hair/style_arrows.cpp) -----------------

    // ===================================================================================

private:
    inline static level3* instance = nullptr;

    vel::Vec3 point{};
    std::vector<std::string> unknownStations_;
    vel::Vec3 tempSize{};
    vel::Vec3 tempSize2{};
};

// ===================================================================================
// Row tables of the station families (see tool_rows.hpp). Each family adds its two lines:
//   extern const velvetina::ToolRows kSpaRows;
//   inline const velvetina::ToolRowsRegistration kSpaRowsRegistration{kSpaRows};
// ===================================================================================
extern const velvetina::ToolRows kSpaRows;
inline const velvetina::ToolRowsRegistration kSpaRowsRegistration{kSpaRows};
