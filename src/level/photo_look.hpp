#pragma once
// What a photo of a level holds: the room and the doll alone. While a PhotoLook lives, the
// buttons, panels, meters and hints are not drawn: every UI picture and text of the scene, the
// touch feedback drawn over them, and every picture under an object marked NotInPhoto (the trays,
// the rays, the level's hand), and the doll's blink. They are drawn again when it ends. Only drawing changes: no object
// is switched off, so nothing starts or stops.

#include "platform/core/component.hpp"

#include <vector>

// Marks an object whose pictures (its own and its children's) stay out of photos.
class NotInPhoto : public vel::Component {
    VEL_COMPONENT(NotInPhoto)
};

namespace velvetina {

class PhotoLook {
public:
    explicit PhotoLook(vel::Engine& engine);
    ~PhotoLook();
    PhotoLook(const PhotoLook&) = delete;
    PhotoLook& operator=(const PhotoLook&) = delete;

    std::size_t hiddenCount() const { return hidden_.size(); }

private:
    std::vector<vel::Ref<vel::Component>> hidden_;
};

}  // namespace velvetina
