#pragma once
// The scene data the hair stations share: the hair reveal (the doll's hair, the hair being
// applied, drawn only inside the mask patches the tools open), the styling tools, the curlers,
// the ornament on the doll, the grids and their sparkles and sounds.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/core/picture.hpp"

#include <optional>
#include <vector>

namespace velvetina::hair {

class HairShared : public Station {
    STATION(HairShared)
public:
    // The doll's current hair, the hair being applied, and the parent of the mask patches.
    STATION_FIELD(vel::Ref<vel::GameObject>, lowerStyle);
    STATION_FIELD(vel::Ref<vel::GameObject>, upperStyle);
    STATION_FIELD(vel::Ref<vel::GameObject>, hairMask);
    // The styling brush and the colour spray.
    STATION_FIELD(vel::Ref<vel::GameObject>, brush1);
    STATION_FIELD(vel::Ref<vel::GameObject>, brush2);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, curlers);
    STATION_FIELD(bool, isCurlerWorking, false);
    // The ornament in the doll's hair.
    STATION_FIELD(vel::Ref<vel::GameObject>, dec1);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, colorGrids);
    STATION_FIELD(vel::Ref<vel::GameObject>, decGrid1);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, sparkParticle);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, clcikParticle);
    STATION_FIELD(vel::Ref<vel::SoundSource>, combSound);
    STATION_FIELD(vel::Ref<vel::SoundSource>, spraySound);
    STATION_FIELD(vel::Ref<vel::SoundSource>, curlerSound);
    // The number of the last style or colour applied.
    STATION_FIELD(int, styleCount, 0);
    // The chosen doll's own hair: its colour and its style number, by doll number.
    STATION_FIELD(std::vector<vel::Color>, dollHairColours);
    STATION_FIELD(std::vector<int>, dollHairStyles);

    // The colour new hair is drawn in: the doll's own until a colour has been applied. Unset
    // when the scene names no doll colours (pictures are then used as they are).
    std::optional<vel::Color> hairColour;
    // The group of hairMask's patches armed last.
    vel::Ref<vel::GameObject> armedPatches;
};

}  // namespace velvetina::hair
