#include "app/program.hpp"

#include "app/game_hooks.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/storage/gallery.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "platform/system/interrupt.hpp"
#include "platform/system/log.hpp"
#include "platform/system/paths.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

namespace vel::app {

namespace {

constexpr double kHeadlessDelta = 1.0 / 60.0;
// Self-play without --frames gives up after this many frames (ten minutes of game time).
constexpr long long kAutoplayFrameLimit = 60LL * 60 * 10;

bool parseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 16 || b < 16 || a > kMaxImageSide || b > kMaxImageSide) return false;
    w = a, h = b;
    return true;
}

bool displayAvailable() {
    // An explicit driver choice (offscreen, kmsdrm...) is SDL's to judge.
    if (std::getenv("SDL_VIDEODRIVER")) return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::filesystem::path assetsDirectory(const ProgramOptions& options) {
    if (!options.assets.empty()) return options.assets;
    if (const char* env = std::getenv("VELVETINA_ASSETS"); env && *env) return env;
    return VELVETINA_ASSETS_DIR;
}

// SDL's subsystems for the program's lifetime.
struct SdlSession {
    SdlSession() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own (interrupt.hpp)
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
    ~SdlSession() {
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }
};

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, ProgramOptions& options, std::ostream& out,
                                    std::ostream& err) {
    CLI::App cli{"Velvetina: a beauty-salon game", "velvetina"};
    cli.set_version_flag("--version", std::string("velvetina ") + VELVETINA_VERSION);
    std::string size;
    long long seed = -1;
    cli.add_option("--scene", options.scene, "Scene to open (default: the setting firstScene, or MainScene)");
    cli.add_flag("--headless", options.headless, "No window: fixed 1/60 s frames, drawn only when needed");
    cli.add_flag("--autoplay", options.autoplay, "Play the scene by itself and report the outcome");
    cli.add_option("--frames", options.frames, "Stop after N frames (N >= 1)");
    cli.add_option("--screenshot", options.screenshot, "Write the last frame as a PNG file");
    cli.add_option("--prefs", options.prefs, "Preferences file (default: XDG config folder)");
    cli.add_option("--pictures", options.pictures, "Folder for saved photos (default: XDG pictures folder)");
    cli.add_option("--assets", options.assets, "Assets folder (default: $VELVETINA_ASSETS or the built-in one)");
    cli.add_option("--settings", options.settings, "Settings file (default: XDG config folder)");
    cli.add_option("--seed", seed, "Fix every random choice")->check(CLI::Range(0LL, 4294967295LL));
    cli.add_option("--log-level", options.logLevel, "trace, debug, info (default), warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    cli.add_option("--log-file", options.logFile, "Also append the log to this file");
    cli.add_option("--size", size, "Screen size WIDTHxHEIGHT (headless surface, first window size)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; a bad command line with 2, as the program's own checks.
        return cli.exit(e, out, err) == 0 ? 0 : 2;
    }
    if (cli.count("--frames") && options.frames < 1) {
        err << "velvetina: --frames needs a number of frames of at least 1\n";
        return 2;
    }
    if (seed >= 0) options.seed = static_cast<unsigned>(seed);
    if (!size.empty() && !parseSize(size, options.width, options.height)) {
        err << "velvetina: --size must be WIDTHxHEIGHT between 16 and " << kMaxImageSide << ", not \"" << size
            << "\"\n";
        return 2;
    }
    if (!options.scene.empty() && !SceneLoader::validName(options.scene)) {
        err << "velvetina: \"" << options.scene << "\" is not a scene name\n";
        return 2;
    }
    return std::nullopt;
}

int run(const ProgramOptions& given) {
    ProgramOptions options = given;
    log::Level level;
    if (log::parseLevel(options.logLevel, level)) log::setLevel(level);
    if (!options.logFile.empty()) log::addFile(options.logFile);

    SdlSession sdl;
    installInterruptHandlers();
    if (!options.headless && !displayAvailable()) {
        std::cerr << "velvetina: no display found; running the self-playing demo headless\n";
        options.headless = true;
        options.autoplay = true;
        if (options.scene.empty()) options.scene = "MainScene";
    }

    EnvLookup env = systemEnvironment();
    std::filesystem::path assets = assetsDirectory(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(assets / "scenes", ec)) {
        std::cerr << "velvetina: " << assets.string() << ": no scenes folder here (set --assets)\n";
        return 2;
    }

    // The player's settings over the ones the game ships.
    // A damaged file costs its values, not the game: built-in values and a warning.
    Settings settings = Settings::loadOrWarn(
        options.settings.empty() ? appConfigDir(env) / "settings.json" : std::filesystem::path(options.settings),
        "the game's own values are used instead");
    settings.setDefaults(Settings::loadOrWarn(assets / "settings.json", "built-in values are used instead"));
    std::string firstScene = options.scene;
    if (firstScene.empty()) {
        try {
            firstScene = settings.getString("firstScene", "MainScene");
        } catch (const SettingsError& e) {
            log::warn("{}; starting at MainScene", e.what());
            firstScene = "MainScene";
        }
    }

    Preferences preferences(options.prefs.empty() ? defaultPrefsFile(env) : std::filesystem::path(options.prefs));
    Gallery gallery(options.pictures.empty() ? picturesDir(env) : std::filesystem::path(options.pictures));
    SceneLoader loader(assets);

    Engine engine;
    engine.setSceneSource(&loader);
    engine.provide<Preferences>(&preferences);
    engine.provide<Gallery>(&gallery);
    engine.provide<Settings>(&settings);
    engine.provide<SceneLoader>(&loader);
    if (options.seed) engine.seed(*options.seed);
    else if (!options.headless) engine.seed(std::random_device{}());

    registerAllComponents(engine.components());

    auto& input = engine.addSystem(std::make_unique<InputSystem>(engine));
    engine.addSystem(std::make_unique<PhysicsSystem>(engine));
    engine.addSystem(std::make_unique<UiSystem>(engine));
    engine.addSystem(std::make_unique<TweenSystem>(engine));
    engine.addSystem(std::make_unique<FxSystem>(engine));
    engine.addSystem(std::make_unique<AudioSystem>(engine, options.headless ? AudioMode::silent : AudioMode::device));

    RenderOptions renderOptions;
    renderOptions.headless = options.headless;
    renderOptions.width = options.width;
    renderOptions.height = options.height;
    renderOptions.assetsDir = assets;
    RenderSystem* renderer = nullptr;
    try {
        renderer = &engine.addSystem(std::make_unique<RenderSystem>(engine, renderOptions));
    } catch (const RenderError& e) {
        if (options.headless) {
            std::cerr << "velvetina: " << e.what() << '\n';
            return 1;
        }
        std::cerr << "velvetina: no display (" << e.what() << "); running the self-playing demo headless\n";
        options.headless = true;
        options.autoplay = true;
        if (options.scene.empty()) firstScene = "MainScene";
        renderOptions.headless = true;
        renderer = &engine.addSystem(std::make_unique<RenderSystem>(engine, renderOptions));
    }
    auto followViewport = [&input](Vec2 windowSize, const Viewport& v) {
        input.setViewport(windowSize, ScreenRect{static_cast<float>(v.x), static_cast<float>(v.y),
                                                 static_cast<float>(v.w), static_cast<float>(v.h)});
    };
    renderer->onViewportChanged(followViewport);
    followViewport(renderer->windowSize(), renderer->windowViewport());

    installGame(engine);
    try {
        engine.loadSceneNow(firstScene);
    } catch (const std::exception& e) {
        std::cerr << "velvetina: " << e.what() << '\n';
        return interruptRequested() ? 1 : 2;
    }

    AutoplayReport report(std::cout);
    std::unique_ptr<Autoplay> player;
    if (options.autoplay) {
        player = makeAutoplayer(engine, report);
        if (!player) {
            return reportOutcome(std::cout, engine.sceneName(), 0, false, "no self-play available");
        }
        player->start(engine);
    }

    long long limit = options.frames > 0 ? options.frames : (player ? kAutoplayFrameLimit : 0);
    long long frames = 0;
    bool pixelsOnLast = !options.screenshot.empty() && limit > 0;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool paced = false;
    if (!options.headless) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer->sdlRenderer(), &info);
        paced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }

    while (!engine.quitRequested()) {
        if (!options.headless) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (renderer->handleEvent(event)) continue;
                translateSdlEvent(event, input);
            }
        }
        // Ctrl-C and SIGTERM end the run cleanly, with or without a window.
        if (interruptRequested()) engine.requestQuit();
        if (engine.quitRequested()) break;
        if (player) player->beforeFrame(engine);
        if (pixelsOnLast && frames + 1 == limit) engine.requestPixels();
        double delta = kHeadlessDelta;
        if (!options.headless) {
            auto now = Clock::now();
            delta = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        engine.step(delta);
        ++frames;
        if (player && player->finished()) break;
        if (player && engine.sceneLoadFailures() > 0) break;  // self-play cannot go where it was sent
        if (limit > 0 && frames >= limit) break;
        if (!options.headless && !paced) {
            // No vsync: keep to about 60 frames a second.
            auto spent = Clock::now() - last;
            auto frame = std::chrono::microseconds(16667);
            if (spent < frame) std::this_thread::sleep_for(frame - spent);
        }
    }

    int status = 0;
    if (!options.screenshot.empty()) {
        // The game's picture as a photo holds it, without the ad overlays, however the run ended.
        if (!pixelsOnLast || frames < limit) renderer->draw(true);
        RgbImage shot = renderer->captureScreen();
        std::string error;
        if (!savePng(shot, options.screenshot, &error)) {
            std::cerr << "velvetina: cannot write screenshot " << options.screenshot << ": " << error << '\n';
            status = 1;
        }
    }
    if (player) {
        bool complete = player->finished() && player->succeeded();
        std::string reason = player->finished()               ? player->reason()
                             : engine.sceneLoadFailures() > 0 ? engine.lastSceneLoadFailure()
                             : engine.quitRequested()         ? "the program was asked to quit"
                                                              : "frame limit reached";
        int outcome = reportOutcome(std::cout, firstScene, frames, complete, reason);
        if (status == 0) status = outcome;
    }
    return status;
}

int runProgram(int argc, char** argv) {
    ProgramOptions options;
    if (auto exit = parseCommandLine(argc, argv, options, std::cout, std::cerr)) return *exit;
    try {
        return run(options);
    } catch (const std::exception& e) {
        std::cerr << "velvetina: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace vel::app
