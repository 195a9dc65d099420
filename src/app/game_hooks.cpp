// The one place where game registration functions are called.

#include "app/game_hooks.hpp"

#include "ads/mobile_ads_controller.hpp"
#include "level/autoplay.hpp"
#include "level/level_components.hpp"
#include "level/tour_autoplay.hpp"
#include "platform/fx/fx_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/input/physics_and_ui.hpp"
#include "shell/motion/motion_behaviours.hpp"
#include "shell/menu_autoplay.hpp"
#include "shell/shell_components.hpp"
#include "stations/hair/hair_components.hpp"

// Each module registers its own classes; a new module's function must be added here before scenes
// can name its components.
void registerGameComponents(vel::ComponentRegistry& registry) {
    registerMotionBehaviours(registry);
    registerShellComponents(registry);
    registerLevelComponents(registry);
    registerHairComponents(registry);
    registerAdComponents(registry);
}

void registerAllComponents(vel::ComponentRegistry& registry) {
    vel::registerPhysicsAndUi(registry);
    vel::registerRenderComponents(registry);
    vel::registerFxAndAudio(registry);
    registerGameComponents(registry);
}

// The returned controller can be ignored: the engine holds its object, and it is null when ads are
// off.
void installGame(vel::Engine& engine) { installAds(engine); }

// Tries the loaded scene as a level first and as a menu second.
std::unique_ptr<vel::Autoplay> makeAutoplayer(vel::Engine& engine, vel::AutoplayReport& report, bool tour) {
    // A level player is returned as it is, so `tour` has no effect when a level is loaded.
    if (auto level = velvetina::makeLevelAutoplayer(engine, report)) return level;
    auto menus = velvetina::makeMenuAutoplayer(engine, report);
    // The menu player is handed over to a wrapper: the tour, or the one that goes on to play a
    // level.
    if (tour) return velvetina::makeTour(std::move(menus), report);
    return velvetina::thenPlayLevel(std::move(menus), report);
}
