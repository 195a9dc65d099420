#pragma once
// A picture of the chosen doll ("girlSelected") in a menu: its image shows the card of that doll.

#include "platform/core/component.hpp"
#include "platform/core/picture.hpp"

#include <vector>

class DollPortrait : public vel::Behaviour {
    VEL_COMPONENT(DollPortrait)
public:
    // One card per doll, in the doll choice's order.
    VEL_FIELD(std::vector<vel::Picture>, cards);

    void start() override;
};
