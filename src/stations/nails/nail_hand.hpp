#pragma once
// The doll's hand shown large for the nail work, its five nails and the tap circles that choose
// one; the nail stations share it. A nail (tag "Respawn", a box collider on only while it is a
// tool's target) holds the pieces named in nail_pieces.hpp. A tap circle is named by its nail's
// index.

#include "level/station.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/picture.hpp"

#include <vector>

class level3;

namespace velvetina::nails {

class NailHand : public Station {
    STATION(NailHand)
public:
    STATION_FIELD(vel::Ref<vel::GameObject>, hand);
    // The hand's picture for each doll, by the doll index under the preference "girlSelected",
    // so that the hand has the chosen doll's skin.
    STATION_FIELD(std::vector<vel::Picture>, handSkins);
    // The close-up pose of the hand for each nail: local position, local scale, rotation.
    STATION_FIELD(std::vector<vel::Vec3>, handPos);
    STATION_FIELD(std::vector<vel::Vec3>, handScale);
    STATION_FIELD(std::vector<float>, handRot);
    STATION_FIELD(std::vector<vel::Ref<vel::GameObject>>, nails);
    // The nail being worked on, from the pressed circle's name.
    STATION_FIELD(int, nailCounter, 0);
    STATION_FIELD(vel::Ref<vel::GameObject>, currentNail);
    // The circle group on offer (the cutting group at scene start), the filing and the
    // decoration groups.
    STATION_FIELD(vel::Ref<vel::GameObject>, circlesN);
    STATION_FIELD(vel::Ref<vel::GameObject>, circlesN2);
    STATION_FIELD(vel::Ref<vel::GameObject>, circlesN3);
    STATION_FIELD(vel::Ref<vel::GameObject>, skipBtn);

    // The level's table comes up and the hand, in the chosen doll's skin, comes to rest on it
    // while the spa tray arrives.
    void nailHandCome();
    STATION_OPERATION(nailHandCome);

    // The overview pose, all five nails in view.
    void poseOverview();
    // The close-up pose of nail i.
    void poseForNail(int i);
    // A tap circle was pressed: the circles hide, the circle's nail becomes the current one
    // (nailCounter) and the hand swings to it. Returns the nail's index.
    int chooseNail(vel::GameObject& circle);
    vel::GameObject& nail(int i) const;
    vel::GameObject& chosenNail() const { return nail(nailCounter); }
};

}  // namespace velvetina::nails
