/*
 * Adds the component classes declared in the shell headers included here to the registry it is
 * handed. It keeps no state, so a further class needs just its header above and one more add line.
 */
#include "shell/shell_components.hpp"

#include "shell/doll.hpp"
#include "shell/doll_portrait.hpp"
#include "shell/grownup_gate.hpp"
#include "shell/menus.hpp"
#include "shell/parents_corner.hpp"
#include "shell/photo_album_view.hpp"

void registerShellComponents(vel::ComponentRegistry& registry) {
    registry.add<girlManager>();
    registry.add<EyeClose>();
    registry.add<EyeMovement>();
    registry.add<MainController>();
    registry.add<levelSelection>();
    registry.add<girlSelection>();
    registry.add<ExitPanel>();
    registry.add<MenuButtons>();
    registry.add<GrownUpGate>();
    registry.add<DollPortrait>();
    registry.add<ParentsCorner>();
    registry.add<PhotoAlbumView>();
}
