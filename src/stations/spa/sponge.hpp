#pragma once
// The sponge wash on mask patches: each touch of the sponge (or of the mask-patch shampoo)
// switches one patch's mask on, so the lather drawn inside the masks shows spot by spot while
// the dirt drawn outside them goes; the mask-patch rinse switches them off again.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"

namespace velvetina::spa {

class Sponge : public Station {
    STATION(Sponge)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, sponge);
    // Dirt sprites, cleared when the sponge completes; shampoo drops that fade as it works.
    STATION_FIELD(vel::Ref<vel::GameObject>, dust);
    STATION_FIELD(vel::Ref<vel::GameObject>, shampooDrops);

    vel::Routine spongeBlink();
    STATION_SEQUENCE(spongeBlink);
    vel::Routine showerBlink2();
    STATION_SEQUENCE(showerBlink2);
    void spongeRub(vel::GameObject& collision);
    void shampooApplyOld(vel::GameObject& collision);
    void showerApply2(vel::GameObject& collision);

    STATION_STEP(spongeDone, "sponge");
    STATION_STEP(maskPatchShampooDone, "maskPatchShampoo");
    // The mask-patch rinse, and the same rinse in the mask turn.
    STATION_STEP(maskPatchRinseDone, "maskPatchRinse");
    STATION_STEP(maskPatchMaskRinseDone, "maskPatchMaskRinse");

    // From showerBlink2 until its rinse completes, the shower's contacts rinse the mask patches.
    bool rinsingMaskPatches() const { return rinsingMaskPatches_; }

private:
    // The mask patches: the children of foam's child 1.
    vel::GameObject& patches();
    // One patch touched: counted, its mask set to `maskOn`, its collider off, the meter up by
    // 1/N and the bubbles moved onto it. True once all N patches but `shortBy` are counted.
    bool touchPatch(vel::GameObject& patch, bool maskOn, int shortBy);

    bool rinsingMaskPatches_ = false;
};

}  // namespace velvetina::spa
