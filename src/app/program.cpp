#include "app/program.hpp"

#include "app/asset_location.hpp"
#include "app/background_pause.hpp"
#include "app/game_hooks.hpp"
#include "app/monkey.hpp"
#include "app/game_names.hpp"
#include "app/texts.hpp"
#include "shell/parent_settings.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/color_text.hpp"
#include "platform/fx/fx_system.hpp"
#include "platform/input/input_system.hpp"
#include "platform/input/sdl_input.hpp"
#include "platform/locale/string_table.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_system.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/storage/gallery.hpp"
#include "platform/storage/photo_album.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"
#include "platform/system/frame_loop.hpp"
#include "platform/system/interrupt.hpp"
#include "platform/system/log.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/threads.hpp"
#include "platform/system/printable.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/tween/tweens.hpp"
#include "platform/ui/ui_system.hpp"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace vel::app {

namespace {

constexpr double kHeadlessDelta = 1.0 / 60.0;
constexpr std::string_view kMainMenu = "MainScene";
// Self-play without --frames gives up after this many frames (ten minutes of game time).
constexpr long long kAutoplayFrameLimit = 60LL * 60 * 10;
constexpr long long kTourLevels = 8;  // a tour plays every level: each may take a single run's limit

bool parseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 16 || b < 16 || a > kMaxImageSide || b > kMaxImageSide) return false;
    w = a, h = b;
    return true;
}

bool displayAvailable() {
    if (framesPacedByHost()) return true;  // a browser page: its canvas
    // An explicit driver choice (offscreen, kmsdrm...) is SDL's to judge.
    if (std::getenv("SDL_VIDEODRIVER")) return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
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
    auto* autoplay = cli.add_flag("--autoplay", options.autoplay, "Play the scene by itself and report the outcome");
    cli.add_option("--monkey", options.monkey, "Play at random for SECONDS (with --seed) and report what it did")
        ->check(CLI::PositiveNumber)
        ->excludes(autoplay);
    cli.add_flag("--tour", options.tour, "With --autoplay from the menus: play every level by its next button");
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
    options.sizeAsked = !size.empty();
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

std::string firstSceneSetting(const Settings& settings) {
    std::string scene = settings.getString("firstScene", kMainMenu);
    if (SceneLoader::validName(scene)) return scene;
    log::warn("the setting \"firstScene\" is \"{}\", which is not a scene name; starting at {}", printable(scene, 60),
              kMainMenu);
    return std::string(kMainMenu);
}

namespace {

void applyLogOptions(const ProgramOptions& options) {
    log::setName(std::string(kProgramName));
    log::Level level;
    if (log::parseLevel(options.logLevel, level)) log::setLevel(level);
    if (!options.logFile.empty()) log::addFile(options.logFile);
}

// One line on stderr naming the program; returns `status` for the caller to end with.
int complain(int status, std::string_view message) {
    std::cerr << kProgramName << ": " << message << '\n';
    return status;
}

// With nowhere to show a window the program still shows something: the self-playing demo,
// of the main menu unless a scene was asked for.
void becomeHeadlessDemo(ProgramOptions& options, std::string_view why) {
    std::cerr << kProgramName << ": " << why << "; running the self-playing demo headless\n";
    options.headless = true;
    options.autoplay = true;
    if (options.scene.empty()) options.scene = "MainScene";
}

// One run of the game: what it keeps on disk, the engine with its systems, the optional
// self-playing player and the frame loop. Members are built in order and go in reverse, so the
// engine ends before the files it uses and SDL ends last.
class GameRun final : public FrameLoop {
public:
    explicit GameRun(ProgramOptions options) : options_(std::move(options)) {}

    // Everything before the first frame; an exit status when the run cannot start.
    std::optional<int> start() {
        if (auto failed = prepare()) return failed;
        last_ = Clock::now();
        return std::nullopt;
    }

    // One frame: events, the self-playing player, the engine's step. False when the run is over.
    bool frame() override {
        if (engine_.quitRequested()) return false;
        if (monkey_) monkey_->beforeFrame(engine_);
        takeEvents();
        // Ctrl-C and SIGTERM end the run cleanly, with or without a window.
        if (interruptRequested()) engine_.requestQuit();
        if (engine_.quitRequested()) return false;
        if (pause_.paused()) {
            waitWhilePaused();
            return true;
        }
        if (pause_.takeResumed()) last_ = Clock::now();  // the time away is not game time
        if (player_) player_->beforeFrame(engine_);
        if (pixelsOnLast_ && frames_ + 1 == limit_) engine_.requestPixels();
        engine_.step(frameDelta());
        ++frames_;
        gallery_->deliverAnswers();
        if (monkey_ && !monkeyCarriesOn()) return false;
        if (over()) return false;
        keepPace();
        return true;
    }

    // The screenshot, then the self-play outcome line; the first failure sets the status.
    int finish() override {
        gallery_->deliverAnswers(true);
        int status = saveScreenshot();
        if (monkey_ && (!monkey_->report(std::cout) || monkeyStopped_) && status == 0) status = 1;
        if (player_) {
            int outcome = reportOutcome(std::cout, firstScene_, frames_, player_->finished() && player_->succeeded(),
                                        selfPlayReason());
            if (status == 0) status = outcome;
        }
        return status;
    }

private:
    using Clock = std::chrono::steady_clock;

    std::optional<int> prepare() {
        installInterruptHandlers();
        if (!options_.headless && !displayAvailable()) becomeHeadlessDemo(options_, "no display found");
        if (auto failed = openFiles()) return failed;
        wireEngine();
        velvetina::applyVolumes(engine_);  // the parents' volumes, whatever scene comes first
        if (auto failed = addRenderer()) return failed;
        installGame(engine_);
        if (auto failed = loadFirstScene()) return failed;
        return startPlayer();
    }

    // A scene asked for on the command line that does not load ends the run; one the settings
    // name is a warning, and the run starts at the main menu.
    std::optional<int> loadFirstScene() {
        try {
            engine_.loadSceneNow(firstScene_);
            return std::nullopt;
        } catch (const std::exception& e) {
            if (interruptRequested()) return complain(1, e.what());
            if (!options_.scene.empty() || firstScene_ == kMainMenu) return complain(2, e.what());
            log::warn("the setting \"firstScene\" names a scene that does not open ({}); starting at {}", e.what(),
                      kMainMenu);
        }
        firstScene_ = std::string(kMainMenu);
        try {
            engine_.loadSceneNow(firstScene_);
        } catch (const std::exception& e) {
            return complain(interruptRequested() ? 1 : 2, e.what());
        }
        return std::nullopt;
    }

    // The assets, the settings (the player's over the shipped ones), the texts, the first scene's name,
    // the preferences and the photo gallery.
    std::optional<int> openFiles() {
        EnvLookup env = systemEnvironment();
        assets_ = findAssets(builtInAssetPlaces(options_.assets), env);
        log::debug("assets in {}", assets_.string());
        std::error_code ec;
        if (!std::filesystem::is_directory(assets_ / "scenes", ec))
            return complain(2, assets_.string() + ": no scenes folder here (set --assets)");
        // A damaged file costs its values, not the game: built-in values and a warning.
        settings_ = Settings::loadOrWarn(options_.settings.empty() ? appConfigDir(env, kProgramName) / "settings.json"
                                                                   : std::filesystem::path(options_.settings),
                                         "the game's own values are used instead");
        settings_.setDefaults(Settings::loadOrWarn(assets_ / "settings.json", "built-in values are used instead"));
        firstScene_ = options_.scene;
        if (firstScene_.empty()) firstScene_ = firstSceneSetting(settings_);
        preferences_.emplace(options_.prefs.empty() ? defaultPrefsFile(env, kProgramName)
                                                    : std::filesystem::path(options_.prefs));
        // A language chosen in the parents' corner comes before the setting.
        std::string_view chosen = velvetina::languageCode(*preferences_);
        const std::string language = chosen.empty() ? settings_.getString("language") : std::string(chosen);
        texts_ = loadTexts(assets_, language, env);
        gallery_.emplace(options_.pictures.empty() ? picturesDir(env) : std::filesystem::path(options_.pictures));
        album_.emplace(gallery_->picturesDir(), "Velvetina");
        // A browser's storage is too small for rasterised pictures: they are made again each visit.
        if (!framesPacedByHost()) pictureCache_ = appCacheDir(env, kProgramName) / "pictures";
        loader_.emplace(assets_);
        return std::nullopt;
    }

    // Services, the seed, the component classes and every system but the renderer.
    void wireEngine() {
        engine_.setSceneSource(&*loader_);
        engine_.provide<Preferences>(&*preferences_);
        engine_.provide<Gallery>(&*gallery_);
        engine_.provide<PhotoAlbum>(&*album_);
        engine_.provide<Settings>(&settings_);
        engine_.provide<StringTable>(&texts_);
        engine_.provide<SceneLoader>(&*loader_);
        if (options_.seed) engine_.seed(*options_.seed);
        else if (!options_.headless) engine_.seed(std::random_device{}());

        registerAllComponents(engine_.components());

        input_ = &engine_.addSystem(std::make_unique<InputSystem>(engine_));
        engine_.addSystem(std::make_unique<PhysicsSystem>(engine_));
        engine_.addSystem(std::make_unique<UiSystem>(engine_));
        engine_.addSystem(std::make_unique<TweenSystem>(engine_));
        engine_.addSystem(std::make_unique<FxSystem>(engine_));
        audio_ = &engine_.addSystem(
            std::make_unique<AudioSystem>(engine_, options_.headless ? AudioMode::silent : AudioMode::device));
        pause_.setAudio(audio_);
    }

    // The window (or headless surface); a window that cannot open turns the run into the
    // headless demo. Pointer positions follow the window's viewport.
    std::optional<int> addRenderer() {
        RenderOptions render;
        render.headless = options_.headless;
        render.width = options_.width;
        render.height = options_.height;
        render.sizeAsked = options_.sizeAsked;
        render.title = std::string(kGameTitle);
        render.assetsDir = assets_;
        render.pictureCacheDir = pictureCache_;
        readFillColours(render);
        try {
            renderer_ = &engine_.addSystem(std::make_unique<RenderSystem>(engine_, render));
        } catch (const RenderError& e) {
            if (options_.headless) return complain(1, e.what());
            becomeHeadlessDemo(options_, std::string("no display (") + e.what() + ")");
            firstScene_ = options_.scene;
            render.headless = true;
            renderer_ = &engine_.addSystem(std::make_unique<RenderSystem>(engine_, render));
        }
        auto followViewport = [input = input_](Vec2 windowSize, const Viewport& v) {
            input->setViewport(windowSize, ScreenRect{static_cast<float>(v.x), static_cast<float>(v.y),
                                                      static_cast<float>(v.w), static_cast<float>(v.h)});
        };
        renderer_->onViewportChanged(followViewport);
        followViewport(renderer_->windowSize(), renderer_->windowViewport());
        // In a window a photo is encoded and written beside the frames; headless frames wait for
        // it, so a run's lines always come in the same order.
        gallery_->setBackground(!renderer_->headless() && workerThreadsAvailable());
        return std::nullopt;
    }

    // The setting "fill": the colours beside the game's picture, top and bottom.
    void readFillColours(RenderOptions& render) const {
        const std::vector<std::string> fill = settings_.getStringList("fill");
        if (fill.empty()) return;
        auto top = parseHexRgb(fill.front()), bottom = parseHexRgb(fill.back());
        if (!top || !bottom || fill.size() > 2) {
            log::warn("the setting fill is one or two colours \"#rrggbb\"; the space beside the picture is black");
            return;
        }
        render.fillTop = *top;
        render.fillBottom = *bottom;
    }

    // The self-playing player when asked for, and the frame limit.
    std::optional<int> startPlayer() {
        if (options_.autoplay) {
            player_ = makeAutoplayer(engine_, report_, options_.tour);
            if (!player_) return reportOutcome(std::cout, engine_.sceneName(), 0, false, "no self-play available");
            player_->start(engine_);
        }
        if (options_.monkey > 0)
            monkey_ = std::make_unique<Monkey>(*input_, MonkeyOptions{options_.monkey, options_.seed.value_or(1)});
        long long selfPlayLimit = kAutoplayFrameLimit * (options_.tour ? kTourLevels : 1);
        limit_ = options_.frames > 0 ? options_.frames : (player_ ? selfPlayLimit : 0);
        pixelsOnLast_ = !options_.screenshot.empty() && limit_ > 0;
        if (!options_.headless) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer_->sdlRenderer(), &info);
            paced_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        }
        return std::nullopt;
    }

    // The monkey's part after each frame. When the game quits by its own button, the monkey starts
    // over at the first scene; false when that scene does not load.
    bool monkeyCarriesOn() {
        monkey_->afterFrame(engine_);
        if (!engine_.quitRequested() || interruptRequested()) return true;
        monkey_->gameQuit();
        engine_.cancelQuit();
        try {
            engine_.loadSceneNow(firstScene_);
        } catch (const std::exception& e) {
            complain(2, e.what());
            monkeyStopped_ = true;
            return false;
        }
        return true;
    }

    // The window's events, and the monkey's (headless there are no others).
    void takeEvents() {
        if (options_.headless && !monkey_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            pause_.observe(event);
            if (renderer_->handleEvent(event)) continue;
            translateSdlEvent(event, *input_);
        }
    }

    // Headless frames are all alike, and so are self-play's in the browser, whose animation frames
    // come 60 a second anyway (the frame counts match the desktop's headless ones); in a window a
    // frame lasts as long as it really took.
    double frameDelta() {
        if (options_.headless || (framesPacedByHost() && (player_ || monkey_))) return kHeadlessDelta;
        auto now = Clock::now();
        double delta = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return delta;
    }

    bool over() const {
        if (monkey_ && monkey_->finished()) return true;
        if (player_ && player_->finished()) return true;
        if (player_ && engine_.sceneLoadFailures() > 0) return true;  // self-play cannot go where it was sent
        return limit_ > 0 && frames_ >= limit_;
    }

    // Without vsync, or when a frame was not shown again (nothing changed), a window keeps to
    // about 60 frames a second.
    void keepPace() const {
        if (options_.headless || (paced_ && renderer_->presentedLastFrame()) || framesPacedByHost()) return;
        auto spent = Clock::now() - last_;
        auto frame = std::chrono::microseconds(16667);
        if (spent < frame) std::this_thread::sleep_for(frame - spent);
    }

    // Hidden or in the background: nothing moves, and the desktop's loop does not spin.
    void waitWhilePaused() const {
        if (!framesPacedByHost()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The game's picture as a photo holds it, without the ad overlays, however the run ended.
    int saveScreenshot() {
        if (options_.screenshot.empty()) return 0;
        if (!pixelsOnLast_ || frames_ < limit_) renderer_->draw(true);
        RgbImage shot = renderer_->captureScreen();
        std::string error;
        if (savePng(shot, options_.screenshot, &error)) return 0;
        return complain(1, "cannot write screenshot " + options_.screenshot + ": " + error);
    }

    std::string selfPlayReason() const {
        if (player_->finished()) return player_->reason();
        if (engine_.sceneLoadFailures() > 0) return engine_.lastSceneLoadFailure();
        if (engine_.quitRequested()) return "the program was asked to quit";
        return "frame limit reached";
    }

    ProgramOptions options_;
    SdlSession sdl_;
    std::filesystem::path assets_;
    Settings settings_;
    StringTable texts_;
    std::string firstScene_;
    std::optional<Preferences> preferences_;
    std::optional<Gallery> gallery_;
    std::optional<FolderAlbum> album_;
    std::filesystem::path pictureCache_;  // rasterised pictures kept across runs
    std::optional<SceneLoader> loader_;
    Engine engine_;
    InputSystem* input_ = nullptr;
    RenderSystem* renderer_ = nullptr;
    AudioSystem* audio_ = nullptr;
    BackgroundPause pause_;
    AutoplayReport report_{std::cout};
    std::unique_ptr<Autoplay> player_;
    std::unique_ptr<Monkey> monkey_;
    bool monkeyStopped_ = false;  // the first scene did not load again after the game quit
    long long limit_ = 0;  // frames; 0: no limit
    long long frames_ = 0;
    bool pixelsOnLast_ = false;  // the last frame is drawn for the screenshot
    bool paced_ = false;         // vsync keeps the window's frame rate
    Clock::time_point last_;
};

}  // namespace

int run(const ProgramOptions& options) {
    applyLogOptions(options);
    auto game = std::make_unique<GameRun>(options);
    if (auto failed = game->start()) return *failed;
    const int status = runFrameLoop(std::move(game));
    stopWaitingForOpenedUrls();  // no thread of the run outlives it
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
