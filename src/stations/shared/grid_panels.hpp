#pragma once
// The grid panels: scroll views of numbered item buttons that slide to an anchor and away, the
// category bar above them, and the nail layers the nail decoration's items land on. The nail
// decoration uses decGridCome, decgridIn1 and decApply here; the dress-up builds its walk of
// panels on the same fields and helpers.
//
// A panel is a ScrollRect object whose `content` holds the item buttons named "0", "1", ...
// (each with a child showing the item, an Image) and whose `verticalScrollbar` carries the
// Scrollbar. Category buttons are UI buttons named by their category number, all children of one
// bar.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/fx/particle_system.hpp"
#include "platform/core/picture.hpp"
#include "platform/core/sequence.hpp"
#include "platform/tween/easing.hpp"
#include "platform/ui/widgets.hpp"

#include <string_view>
#include <vector>

class level3;

namespace velvetina {

class GridPanels : public Station {
    STATION(GridPanels)
public:
    // The bar of category buttons and the anchors: gridPos1 of the bar, gridPos2 of the nail
    // panels, pos of the dress-up panels.
    STATION_FIELD(vel::Ref<vel::GameObject>, gridBtns);
    STATION_FIELD(vel::Ref<vel::GameObject>, gridPos1);
    STATION_FIELD(vel::Ref<vel::GameObject>, gridPos2);
    STATION_FIELD(vel::Ref<vel::GameObject>, pos);
    // The nail decoration panels by category (1 colours, 2 textures, 5 a second set of colours)
    // and the dress-up panels by category or step.
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, decGrids);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, DecoGrid);
    // The panel on screen (the accessory drag switches its vertical scrolling off).
    STATION_FIELD(vel::Ref<vel::ScrollRect>, CurrentGrid);
    STATION_FIELD(int, btnSelected, 0);
    // The panel of the dress-up walk; its starting value is scene data.
    STATION_FIELD(int, GridNumber, 0);
    // Ring on the chosen category button (circle2, the item ring, is the controller's).
    STATION_FIELD(vel::Ref<vel::GameObject>, circle1);
    // The burst that marks the latest applied item (one of the controller's explosion).
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, applyEffect);
    // Shown once a nail item has been applied.
    STATION_FIELD(vel::Ref<vel::GameObject>, tickBtn1);
    // The nail being decorated: element 0 the nail, 1 its polish layer, 2 to 4 its decoration
    // layers; maskNail the polish layer's patches.
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, decoNail);
    STATION_FIELD(vel::Ref<vel::GameObject>, maskNail);
    // The dress-up: the last chosen item, the tick mark put on it, the slots on the doll by
    // category 0 to 7 with their pictures, and the doll's blinking-eyes layer.
    STATION_FIELD(int, decoSelected, 0);
    STATION_FIELD(vel::Ref<vel::GameObject>, tick);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, decoIems);
    STATION_FIELD(std::vector<vel::Picture>, decSprites1);
    STATION_FIELD(std::vector<vel::Picture>, decSprites2);
    STATION_FIELD(std::vector<vel::Picture>, decSprites3);
    STATION_FIELD(std::vector<vel::Picture>, decSprites4);
    STATION_FIELD(std::vector<vel::Picture>, decSprites5);
    STATION_FIELD(std::vector<vel::Picture>, decSprites6);
    STATION_FIELD(std::vector<vel::Picture>, decSprites7);
    STATION_FIELD(std::vector<vel::Picture>, decSprites8);
    STATION_FIELD(vel::Ref<vel::GameObject>, eyeBlink);
    // Sparkle at the spot a brush paints (nail polish, makeup).
    STATION_FIELD(vel::Ref<vel::ParticleSystem>, makeupParticle);
    // Item pictures of the colour (1 to 6), second colour (7 to 12) and texture panels for
    // each nail design.
    STATION_FIELD(std::vector<vel::Picture>, nailColor1);
    STATION_FIELD(std::vector<vel::Picture>, nailColor2);
    STATION_FIELD(std::vector<vel::Picture>, nailColor3);
    STATION_FIELD(std::vector<vel::Picture>, nailColor4);
    STATION_FIELD(std::vector<vel::Picture>, nailColor5);
    STATION_FIELD(std::vector<vel::Picture>, nailColor6);
    STATION_FIELD(std::vector<vel::Picture>, nailColor7);
    STATION_FIELD(std::vector<vel::Picture>, nailColor8);
    STATION_FIELD(std::vector<vel::Picture>, nailColor9);
    STATION_FIELD(std::vector<vel::Picture>, nailColor10);
    STATION_FIELD(std::vector<vel::Picture>, nailColor11);
    STATION_FIELD(std::vector<vel::Picture>, nailColor12);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture1);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture2);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture3);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture4);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture5);
    STATION_FIELD(std::vector<vel::Picture>, nailTexture6);

    // The first grid on screen: the category bar and panel 0 of DecoGrid, 0.1 s later.
    vel::Routine decGridCome();
    STATION_SEQUENCE(decGridCome);
    // A nail decoration category button: its panel slides in and scrolls once through.
    void decgridIn1();
    STATION_OPERATION(decgridIn1);
    // A nail decoration item button: the item goes on the layer of the current category; a
    // design (category 0) starts the nail afresh and re-skins the colour and texture panels.
    void decApply();
    STATION_OPERATION(decApply);
    // Scene bindings: the button just pressed hides itself (a tick that has done its job).
    void hidePressedButton();
    STATION_OPERATION(hidePressedButton);

    // One step of a walk of panels (the dress-up's and the makeup's): GridNumber moves on; true
    // past the level's last panel (`lastKey`, else `last`), when the walk is over.
    bool walkOver(std::string_view lastKey, float last);

    // The colour, second colour and texture pictures that go with nail design `design`; null
    // for the second colours of a design above 5, which keeps what panel 5 shows.
    struct DesignSkin {
        const std::vector<vel::Picture>* colours;
        const std::vector<vel::Picture>* secondColours;
        const std::vector<vel::Picture>* textures;
    };
    DesignSkin skinFor(int design) const;
};

namespace grids {

// What the grids look for below the layers their items dress, by name (looked up with `piece`):
// under a nail's polish layer, the chosen colour drawn inside the painted patches.
namespace pieces {
inline constexpr std::string_view kPolishPreview = "preview";
}  // namespace pieces

// The UI element just pressed (MissingData when there is none) and its number.
vel::GameObject& pressedButton(const level3& level);
int numberOf(const vel::GameObject& button);

// Parts of a panel: its items, item `number`, its scroll bar (from its ScrollRect's fields).
vel::GameObject& content(vel::GameObject& panel);
vel::GameObject& item(vel::GameObject& panel, long long number);
vel::Scrollbar& scrollbar(vel::GameObject& panel);
// The child of an item button that shows the item (its name is data: a makeup choice's kind),
// and its Image.
vel::GameObject& pictureOf(vel::GameObject& item);
inline vel::Image& itemImage(vel::GameObject& item) { return pictureOf(item).require<vel::Image>(); }

// A panel slides to a world point, linear unless told otherwise.
void slide(level3& level, vel::GameObject& panel, vel::Vec3 to, float time, vel::Ease ease = vel::Ease::linear);
// Every panel of `panels`, in order, slides to `to`.
void slideAll(level3& level, const std::vector<vel::Ref<vel::GameObject>>& panels, vel::Vec3 to, float time);
// `bar` becomes the controller's sb, set to `from`, and a value tween runs it to `to` in 1 s
// through the controller's scroll callback `callback`.
void scrollOnce(level3& level, vel::Scrollbar& bar, float from, float to, std::string_view callback);
// Item k of the panel shows pictures[k]; a panel with more items than pictures ends the call.
void showPictures(vel::GameObject& panel, const std::vector<vel::Picture>& pictures);
// `effect` becomes one element of the controller's explosion, chosen uniformly, and plays at `at`.
void burstAt(level3& level, vel::Ref<vel::ParticleSystem>& effect, vel::Vec3 at);
// A selection ring on `button`: activated, made its child at its position, local scale 0.06.
void ringOn(vel::GameObject& ring, vel::GameObject& button);

// The polish patches of a nail layer (children of `patches`, tagged "mask"): armed (active,
// mask off, collider on), painted (mask on, collider off) or cleared (inactive, both off).
void armPatches(vel::GameObject& patches);
void paintPatch(vel::GameObject& patch);
void clearPatches(vel::GameObject& patches);
// Ends a painting unfinished: painted patches keep showing their layer and take no more touches,
// the others are cleared. False when nothing was painted.
bool keepPainted(vel::GameObject& patches);
// While `patches` is being painted: when the child pauses (nothing newly painted for a few
// seconds) with patches still armed, `sparkle` twinkles at them one after another, showing
// where paint is still missing. Ends when no patch is armed any more.
vel::Routine twinkleUnpainted(vel::Ref<vel::GameObject> patches, vel::Ref<vel::ParticleSystem> sparkle);
inline constexpr float kTwinklePause = 3.0f;  // seconds without a newly painted patch

// The polish layer (decoNail[1]) without colour: its own picture hidden, its preview off.
void hidePolish(vel::GameObject& polishLayer);

}  // namespace grids

}  // namespace velvetina
