// What the styling brush, the colour spray and the curlers share when picked up and put down.

#include "level/level3.hpp"
#include "level/tool_rows.hpp"
#include "stations/hair/hair_shared.hpp"
#include "stations/hair/hair_pieces.hpp"
#include "stations/shared/tool_helpers.hpp"

namespace velvetina::hair {
namespace {

using vel::GameObject;

const ToolRows kHairToolRows{
    pickup{{"brush1", "brush2", "curler"}, [](level3& L, GameObject& self) {
        L.salon().hideHand();
        L.salon().placeHand(*L.part<HairShared>().upperStyle, 3.5f, 0.0f);
        setSensor(self, true);
        setPulse(self, false);
    }},
    release{{"brush1", "brush2", "curler"}, [](level3& L, GameObject& self) {
        HairShared& hair = L.part<HairShared>();
        L.salon().hideHand();
        setSensor(self, false);
        // A curler is put down for good; the brushes pulse again.
        setPulse(self, self.name() != "curler");
        hair.combSound->stop();
        L.rubSound->stop();
        hair.spraySound->stop();
        hair.curlerSound->stop();
        piece<vel::ParticleSystem>(*hair.brush1, pieces::kStyleBrushSparkles).stop();
        piece<vel::ParticleSystem>(*hair.brush2, pieces::kColourSprayMist).stop();
    }},
};
const ToolRowsRegistration kHairToolRowsRegistration{kHairToolRows};

}  // namespace
}  // namespace velvetina::hair
