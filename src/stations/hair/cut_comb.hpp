#pragma once
// Haircut and combing: the scissors snip the strands that are too long while the meter fills,
// then the comb works the tangles out; the oil follows.

#include "level/station.hpp"
#include "platform/audio/sound_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/fx/particle_system.hpp"

#include <vector>

namespace velvetina::hair {

class CutComb : public Station {
    STATION(CutComb)
public:
    // The scissors: child 0 sparkles while cutting, child 1 is the blade that snips.
    STATION_FIELD(vel::Ref<vel::GameObject>, scissor);
    // The strands the cut removes; its children are more of them.
    STATION_FIELD(vel::Ref<vel::GameObject>, hairCut);
    STATION_FIELD(vel::Ref<vel::SoundSource>, scissorSound);
    STATION_FIELD(vel::Ref<vel::GameObject>, comb);
    // The tangles the comb works out.
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, hairComb);
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, hairParticle);

    vel::Routine scissorBlink();
    STATION_SEQUENCE(scissorBlink);
    vel::Routine combBlink();
    STATION_SEQUENCE(combBlink);

    void scissorRub();
    void combRubbing();

    STATION_STEP(haircutDone, "haircut");
    STATION_STEP(combDone, "comb");
};

// The scissors' blade snips while cutting and rests closed at -20 degrees.
void snip(vel::GameObject& scissor, bool on);

}  // namespace velvetina::hair
