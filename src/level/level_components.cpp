/*
 * Adds the level's component types to the registry the caller passes in, so one call makes all of
 * them known.
 */
#include "level/level_components.hpp"

#include "level/drag_tool.hpp"
#include "level/level3.hpp"
#include "level/photo_look.hpp"
#include "level/sounds_manager.hpp"
#include "level/tool_hint.hpp"

void registerLevelComponents(vel::ComponentRegistry& registry) {
    registry.add<level3>();
    registry.add<level3DragTool>();
    registry.add<SoundsManagerr>();
    registry.add<ToolHint>();
    registry.add<NotInPhoto>();
}
