#pragma once
// The doll of a level scene: its looks (the chosen doll's sprites), its blink and its pupils
// following the pointer.

#include "platform/core/component.hpp"
#include "platform/core/picture.hpp"

#include <vector>

// Dresses the doll in the sprites of the doll chosen in the doll choice ("girlSelected").
class girlManager : public vel::Behaviour {
    VEL_COMPONENT(girlManager)
public:
    using Object = vel::Ref<vel::GameObject>;
    using Sprites = std::vector<vel::Picture>;

    static girlManager* instance;
    static girlManager* Instance() { return instance; }

    VEL_FIELD(Object, body);
    VEL_FIELD(Object, face);
    VEL_FIELD(Object, eyeBlink);
    VEL_FIELD(Object, eyeBlink2);
    VEL_FIELD(Object, hairG);
    VEL_FIELD(Object, lips);
    VEL_FIELD(Object, lensG);
    VEL_FIELD(Object, wing1);
    VEL_FIELD(Object, wing2);
    VEL_FIELD(Object, dressG);
    VEL_FIELD(Object, rightArm1);
    VEL_FIELD(Object, rightArm2);
    VEL_FIELD(Object, leftArm1);
    VEL_FIELD(Object, leftArm2);
    VEL_FIELD(Object, rightLeg1);
    VEL_FIELD(Object, rightLeg2);
    VEL_FIELD(Object, leftLeg1);
    VEL_FIELD(Sprites, bodySprites);
    VEL_FIELD(Sprites, faceSprites);
    VEL_FIELD(Sprites, eyeBlinkSprites);
    VEL_FIELD(Sprites, hairSprites);
    VEL_FIELD(Sprites, lipsSprites);
    VEL_FIELD(Sprites, lensSprite);
    VEL_FIELD(Sprites, winsgsSprites);
    VEL_FIELD(Sprites, dressSprites);
    VEL_FIELD(Sprites, rightArmSprites1);
    VEL_FIELD(Sprites, rightArmSprites2);
    VEL_FIELD(Sprites, leftArmSprites1);
    VEL_FIELD(Sprites, leftArmSprites2);
    VEL_FIELD(Sprites, rightLegSprites1);
    VEL_FIELD(Sprites, rightLegSprites2);
    VEL_FIELD(Sprites, leftLegSprites1);
    // Layers our art splits further: the hair behind the body, and the opaque lids drawn over
    // the closed-eye layer (which itself shows the open-eye sprite, as eyeBlink does).
    VEL_FIELD(Object, hairBack);
    VEL_FIELD(Sprites, hairBackSprites);
    VEL_FIELD(Object, eyeLids);
    VEL_FIELD(Sprites, eyeLidsSprites);
    // The blink's own lids, apart from the closed-eye layer the salon shows while water, foam,
    // the mask or the dryer are in use, so a blink never opens eyes the salon has closed.
    VEL_FIELD(Object, blinkLids);

    void start() override;
    void onDestroy() override;

    // Applies the stored doll's sprites.
    void chnageGirl();
    VEL_OPERATION(chnageGirl);
};

// Blinks: every 3 s the closed-eye picture shows for 0.4 s.
class EyeClose : public vel::Behaviour {
    VEL_COMPONENT(EyeClose)
public:
    VEL_FIELD(vel::Ref<vel::GameObject>, closeEye);

    void start() override;
    vel::Routine CloseEye();
    VEL_SEQUENCE(CloseEye);
};

// A pupil that follows the held pointer within +-0.07 of its rest place and glides back.
class EyeMovement : public vel::Behaviour {
    VEL_COMPONENT(EyeMovement)
public:
    static constexpr float kReach = 0.07f;

    void awake() override;
    void update() override;

    vel::Vec3 restPosition() const { return StartPos; }

private:
    vel::Vec3 StartPos{};
    vel::Vec3 clickPosition{};
    vel::Vec3 FinalPos{};
    float x = 0;
    float y = 0;
};
