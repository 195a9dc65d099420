#pragma once
// The hair reveal shared by the styling brush, the colour spray and the curlers: arming the
// mask patches, a step that opens one, and the finish that closes them all and keeps the new
// hair; the hair's pictures and colour; the buttons' ring and growth.

#include "level/level3.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"
#include "stations/hair/hair_shared.hpp"

namespace velvetina::hair {

// The mask patches armed, opened and cleared the way the nail polish patches are
// (grid_panels.hpp): armed patches are active with the mask off and the collider on, an opened
// patch shows the new hair and counts no more, cleared ones are inactive. Each hair picture has
// its own patches, laid over what it shows: the group of hairMask named for the picture's file
// ("style_0" for sprites/hair/style_0.svg). Arming shows that group only; when the child pauses
// before the reveal is complete, its unopened patches twinkle (sparkParticle).
void armPatches(HairShared& hair, const vel::Picture& picture);
void closePatches(HairShared& hair);
void openPatch(vel::GameObject& patch);
// Number of patches armed last (0 before any arming).
int patchCount(const HairShared& hair);
// A patch of the armed reveal touched: it opens, and the count, fillValue and the meter move on
// by one patch. True once all but one of the patches are open: the reveal is complete.
bool revealStep(HairShared& hair, vel::GameObject& patch);
// The reveal complete: `tool` stops where it is (its colliders off), the patches close and the
// new hair stays.
void finishReveal(HairShared& hair, vel::GameObject& tool);
// lowerStyle takes upperStyle's picture, position and scale; upperStyle hides.
void commitHair(HairShared& hair);
// Shows `picture` as the hair; the hair's mask (which keeps the glitter on the hair) follows it.
void showHair(HairShared& hair, const vel::Picture& picture);
// `picture` in the colour new hair is drawn in (as it is when no colour is known).
vel::Picture inHairColour(const HairShared& hair, vel::Picture picture);
// The doll's hair as it is now (style, curls and all) in `colour`.
vel::Picture currentHairIn(const HairShared& hair, std::optional<vel::Color> colour);
// The pressed button grows to `grown` among its siblings, which go back to (1, 1, 0).
void growAmongSiblings(vel::GameObject& button, vel::Vec3 grown);
// The selection ring (circle2) on the pressed UI button.
void ringOn(level3& level, vel::GameObject& button);
// The salon's MaskCounter, meter and fillValue to 0, meter hidden.
void resetCount(level3& level);

}  // namespace velvetina::hair
