/*
 * Tests the simulated ad network on its own, without the controller. Standing alone, a network
 * delivers on its worker by the wall clock, so tests wait with waitIdle and guard what callbacks
 * write with atomics or a mutex. Once an engine owns it, frame time decides when loads land and
 * posted actions run on the main thread. Painting is checked twice, on a canvas that records the
 * calls and on real pixels from a headless renderer. The settings tests cover how the network's
 * options are read.
 */
#include "ads/ad_test_support.hpp"
#include "platform/render/render_system.hpp"
#include "platform/system/image.hpp"

#include <array>
#include <atomic>
#include <filesystem>
#include <thread>

using vel::ads::AdKind;
using vel::ads::LocalAdNetwork;
using vel::ads::SlotState;

namespace {

// Returns the network as a temporary that is built directly in the caller's variable, so the type
// needs no move or copy.
LocalAdNetwork quickNetwork() { return LocalAdNetwork(adtest::AdWorld::quick()); }

// Records what the overlay paints.
class RecordingCanvas : public vel::OverlayCanvas {
public:
    // The same size as the window passed to the press tests, so a strip of full width is 1920 wide
    // here too.
    vel::Vec2 size() const override { return {1920, 1080}; }
    void fillRect(const vel::ScreenRect& r, vel::Color) override { fills.push_back(r); }
    void drawRectOutline(const vel::ScreenRect&, vel::Color, float) override {}
    // Returns the advance a real canvas would, so code that places text after text still gets
    // usable positions.
    float drawText(std::string_view text, vel::Vec2, float h, vel::Color) override {
        texts.emplace_back(text);
        return textWidth(text, h);
    }
    float textWidth(std::string_view text, float h) override { return h * static_cast<float>(text.size()) * 0.5f; }
    void drawPicture(std::string_view picture, const vel::ScreenRect&, vel::Color) override {
        pictures.emplace_back(picture);
    }
    // Searches inside each painted text separately; a phrase drawn in two calls would not be
    // found.
    bool saidSomething(std::string_view part) const {
        for (auto& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<vel::ScreenRect> fills;
    std::vector<std::string> texts, pictures;
};

// Loads one interstitial and waits for it.
std::shared_ptr<vel::ads::InterstitialAd> loadInterstitial(LocalAdNetwork& network) {
    // The callback writes this local from the worker, so the wait below has to finish before the
    // function returns. It stays null if the load brings no ad.
    std::shared_ptr<vel::ads::InterstitialAd> got;
    network.loadInterstitial("unit", {}, [&](std::shared_ptr<vel::ads::InterstitialAd> ad, auto) { got = ad; });
    network.waitIdle(5);
    return got;
}

}  // namespace

TEST(AdNetwork, LoadsCompleteOnAWorkerThreadAfterTheirLatency) {
    vel::ads::LocalAdNetworkOptions options = adtest::AdWorld::quick();
    // A whole second, so the slot can be seen as Loading right after the call.
    options.latency = 1.0;
    LocalAdNetwork network(options);
    std::thread::id callbackThread;
    bool called = false;
    network.loadInterstitial("unit", {{"kw"}, {}}, [&](std::shared_ptr<vel::ads::InterstitialAd> ad, auto error) {
        called = ad != nullptr && !error;
        callbackThread = std::this_thread::get_id();
    });
    EXPECT_EQ(network.slots().at(0).state, SlotState::Loading);
    // Waiting is also what makes the plain variables above readable: the callback has finished
    // once this returns true.
    ASSERT_TRUE(network.waitIdle(10));
    EXPECT_TRUE(called);
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(network.slots().at(0).state, SlotState::Loaded);
    EXPECT_EQ(network.requests().at(0).keywords, std::vector<std::string>{"kw"});
}

TEST(AdNetwork, UnderTheEngineDeliveriesLandByFrameTimeNotByTheWallClock) {
    auto options = adtest::AdWorld::quick();
    options.latency = 0.25;
    adtest::AdWorld world(options);
    // Atomic because the worker sets it while the test thread polls it.
    std::atomic<bool> loaded{false};
    world.network->loadInterstitial("unit", {}, [&](auto ad, auto) { loaded = ad != nullptr; });
    // 0.4 s of real time against a latency of 0.25 s: a delivery by the wall clock would have
    // landed by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // longer than the latency
    EXPECT_FALSE(loaded);
    // About fifteen frames at 60 per second. Each pass checks before stepping, so a delivery that
    // comes too early is caught at its frame.
    while (world.engine->time().realTime < 0.25) {
        EXPECT_FALSE(loaded) << world.engine->time().realTime;
        world.engine->step(1.0 / 60.0);
    }
    // The frame that reached the due time has had it delivered before going on.
    EXPECT_TRUE(loaded);

    // A load asked for before the engine took the clock keeps what remained of its delay, though
    // the engine's clock is a second ahead of the network's.
    vel::Engine engine;
    // Puts the engine's clock one second ahead of the new network's, so carrying the due time over
    // unchanged would deliver at once.
    engine.runFrames(60);
    auto network = std::make_unique<LocalAdNetwork>(options);
    std::atomic<bool> early{false};
    network->loadInterstitial("unit", {}, [&](auto ad, auto) { early = ad != nullptr; });
    // The handover: from here the network counts engine time, and the sleep that follows must not
    // bring the load any closer.
    engine.addSystem(std::make_unique<vel::ads::AdNetworkSystem>(engine, std::move(network)));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Twelve frames are 0.2 s, short of the 0.25 s latency; six more make 0.3 s and pass it.
    for (int frame = 0; frame < 12; ++frame) engine.step(1.0 / 60.0);  // 0.2 s
    EXPECT_FALSE(early);
    for (int frame = 0; frame < 6; ++frame) engine.step(1.0 / 60.0);  // 0.3 s
    EXPECT_TRUE(early);
}

TEST(AdNetwork, FillAndErrorRatesDecideTheOutcome) {
    struct Case {
        double fill, errorRate;
        SlotState state;
        bool ad, error;
    };
    // An error rate of 1 beats a full fill, as the third row shows. The last row is clamped to a
    // fill of 0 and an error rate of 1, so it fails as well.
    const Case cases[] = {
        {1, 0, SlotState::Loaded, true, false},
        {0, 0, SlotState::NoFill, false, false},
        {1, 1, SlotState::Failed, false, true},
        {-3, 7, SlotState::Failed, false, true},  // clamped into [0, 1]
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " error " << c.errorRate);
        // A fresh network for each row, so slot 0 is always the one just loaded.
        LocalAdNetwork network = quickNetwork();
        network.setFill(c.fill);
        network.setErrorRate(c.errorRate, "Quota spent.");
        bool gotAd = false;
        // Optional, because an empty answer carries neither an ad nor an error and has to stay
        // distinct from a failure.
        std::optional<vel::ads::AdError> gotError;
        network.loadRewarded("r", {}, [&](std::shared_ptr<vel::ads::RewardedAd> ad, auto error) {
            gotAd = ad != nullptr;
            gotError = error;
        });
        ASSERT_TRUE(network.waitIdle(5));
        EXPECT_EQ(network.slots().at(0).state, c.state);
        EXPECT_EQ(gotAd, c.ad);
        EXPECT_EQ(gotError.has_value(), c.error);
        if (gotError) {
            EXPECT_EQ(gotError->getMessage(), "Quota spent.");
        }
    }
}

TEST(AdNetwork, FullScreenAdShowsOnceAndOneAtATime) {
    LocalAdNetwork network = quickNetwork();
    auto first = loadInterstitial(network);
    auto second = loadInterstitial(network);
    ASSERT_TRUE(first && second);
    std::vector<std::string> failures;
    std::mutex mutex;
    // Failures are reported from the worker, hence the lock, also when the list is read at the
    // end.
    auto record = [&](const vel::ads::AdError& e) {
        std::lock_guard lock(mutex);
        failures.push_back(e.getMessage());
    };
    vel::ads::FullScreenAdEvents events;
    events.onFailedToShow = record;
    first->setEvents(events);
    second->setEvents(events);

    EXPECT_TRUE(first->canShowAd());
    first->show();
    EXPECT_FALSE(first->canShowAd());
    // Refused while the first ad is up, but not used up: its next refusal below is for being
    // destroyed, not for having been shown.
    second->show();  // another is on screen
    network.closeFullScreenAd();
    first->show();   // already seen
    second->destroy();
    second->show();
    network.waitIdle(5);
    std::lock_guard lock(mutex);
    // The whole list is compared, so the reasons must also arrive in the order of the calls.
    EXPECT_EQ(failures, (std::vector<std::string>{"Another full-screen ad is showing.",
                                                  "The ad has already been shown.", "The ad was destroyed."}));
}

TEST(AdNetwork, AdDestroyedWhileOnScreenStaysUntilClosedAndStillReportsTheClose) {
    LocalAdNetwork network = quickNetwork();
    auto ad = loadInterstitial(network);
    ASSERT_TRUE(ad);
    std::atomic<int> closed{0};
    vel::ads::FullScreenAdEvents events;
    events.onClosed = [&] { ++closed; };
    ad->setEvents(events);
    ad->show();
    // Destroying gives up the handle, but the ad stays on screen and keeps its events until it is
    // closed.
    ad->destroy();
    EXPECT_TRUE(network.showingFullScreen());
    EXPECT_TRUE(network.closeFullScreenAd());
    network.waitIdle(5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(network.slots().at(0).state, SlotState::Destroyed);
    // Nothing is showing any more, so a second close reports false.
    EXPECT_FALSE(network.closeFullScreenAd());
}

TEST(AdNetwork, OverlayPressesCloseClickAndPassThrough) {
    LocalAdNetwork network = quickNetwork();
    const vel::Vec2 window{1920, 1080};
    // False means the press was not taken and belongs to the game.
    EXPECT_FALSE(network.pointerPressed({900, 500}, window));  // nothing on screen

    auto banner = network.createBanner("b", network.currentOrientationAnchoredAdaptiveBannerSize(-1),
                                       vel::ads::AdPosition::Top);
    std::atomic<int> opened{0}, clicks{0}, closed{0};
    vel::ads::BannerView::Events bannerEvents;
    bannerEvents.onOpened = [&] { ++opened; };
    banner->setEvents(bannerEvents);
    banner->load({});
    network.waitIdle(5);
    // The strip's rectangle is known only once the banner has loaded, so the wait has to come
    // before this line.
    vel::ScreenRect strip = network.bannerRect(window);
    EXPECT_EQ(strip.w, 1920);
    EXPECT_GT(strip.h, 0);
    // The middle of the strip's height, which counts as opening the banner.
    EXPECT_TRUE(network.pointerPressed({500, strip.h / 2}, window));
    EXPECT_FALSE(network.pointerPressed({500, strip.h + 200}, window));  // below the strip: the game's

    auto ad = loadInterstitial(network);
    vel::ads::FullScreenAdEvents events;
    events.onClosed = [&] { ++closed; };
    events.onClicked = [&] { ++clicks; };
    ad->setEvents(events);
    ad->show();
    // The same point that was left to the game a moment ago. It now lands on the full-screen ad
    // and counts as its one click.
    EXPECT_TRUE(network.pointerPressed({500, strip.h + 200}, window));  // the ad covers everything
    vel::ScreenRect close = LocalAdNetwork::closeButtonRect(window);
    // The centre of the close button ends the ad and must not count as a click, so clicks is still
    // 1 at the end.
    EXPECT_TRUE(network.pointerPressed({close.x + close.w / 2, close.y + close.h / 2}, window));
    EXPECT_FALSE(network.showingFullScreen());
    network.waitIdle(5);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closed, 1);
}

TEST(AdNetwork, PaintsTheGamesHouseAdAndTheInspectorList) {
    auto options = adtest::AdWorld::quick();
    // Built from the shipped English strings, so the test follows the texts when they are
    // reworded.
    options.house = velvetina::houseAd(vel::StringTable::load(std::filesystem::path(VELVETINA_ASSETS_DIR) / "strings", {"en"}));
    LocalAdNetwork network(options);
    network.initialize(nullptr);
    auto banner = network.createBanner("house-banner", {}, vel::ads::AdPosition::Top);
    banner->load({});
    network.waitIdle(5);

    // A new canvas for each paint, because the recorder only adds and would mix the pictures of
    // two frames.
    RecordingCanvas withBanner;
    network.paint(withBanner);
    ASSERT_FALSE(withBanner.fills.empty());
    // The strip has to be the first thing filled, at the very top and across the full width, so
    // the text and picture lie over it.
    EXPECT_EQ(withBanner.fills[0].y, 0);
    EXPECT_EQ(withBanner.fills[0].w, 1920);
    EXPECT_TRUE(withBanner.saidSomething(options.house.bannerText));
    EXPECT_EQ(withBanner.pictures, std::vector<std::string>{options.house.bannerPicture});

    auto ad = loadInterstitial(network);
    ad->show();
    RecordingCanvas fullScreen;
    network.paint(fullScreen);
    EXPECT_TRUE(fullScreen.saidSomething(options.house.title));
    EXPECT_TRUE(fullScreen.saidSomething(options.house.line));
    EXPECT_TRUE(fullScreen.saidSomething("X"));
    // An exact match, so the banner's picture must not be painted while the full-screen ad is up.
    EXPECT_EQ(fullScreen.pictures, std::vector<std::string>{options.house.picture});
    // The paint calls record names only, so the files themselves are looked up in the assets.
    for (const auto& picture : {options.house.bannerPicture, options.house.picture})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VELVETINA_ASSETS_DIR) / picture)) << picture;
    network.closeFullScreenAd();

    network.openAdInspector(nullptr);
    RecordingCanvas inspector;
    network.paint(inspector);
    // The inspector lists the slots with their unit, kind and state, so the banner and the
    // interstitial from above must both turn up.
    EXPECT_TRUE(inspector.saidSomething("house-banner"));
    EXPECT_TRUE(inspector.saidSomething("interstitial"));
    EXPECT_TRUE(inspector.saidSomething("shown"));
    EXPECT_TRUE(network.pointerPressed({10, 10}, {1920, 1080}));  // the inspector takes every press
    EXPECT_TRUE(network.closeAdInspector());
}

TEST(AdNetwork, AppStateListenersHearChangesUntilTheyLetGo) {
    LocalAdNetwork network = quickNetwork();
    std::vector<vel::ads::AppState> heard;
    std::mutex mutex;
    // The token is the subscription: dropping it ends the listening.
    auto token = network.subscribeAppStateChanged([&](vel::ads::AppState s) {
        std::lock_guard lock(mutex);
        heard.push_back(s);
    });
    network.setAppState(vel::ads::AppState::Background);
    network.setAppState(vel::ads::AppState::Background);  // no change, no news
    network.setAppState(vel::ads::AppState::Foreground);
    // Waits before the token goes, so both changes have been delivered by the time the listener is
    // removed.
    network.waitIdle(5);
    token.reset();
    network.setAppState(vel::ads::AppState::Background);
    // Gives an unwanted delivery the time to arrive before the list is compared.
    network.waitIdle(5);
    std::lock_guard lock(mutex);
    EXPECT_EQ(heard, (std::vector{vel::ads::AppState::Background, vel::ads::AppState::Foreground}));
}

TEST(AdNetwork, PostedActionsRunOnTheMainThreadAtTheNextFrame) {
    adtest::AdWorld world;
    std::atomic<int> ran{0};
    std::thread poster([&] { world.network->postToMainThread([&] { ++ran; }); });
    // After the join the action is surely queued, so a count of 0 shows that posting does not run
    // it on the posting thread.
    poster.join();
    EXPECT_EQ(ran, 0);
    world.engine->step(1.0 / 60.0);
    EXPECT_EQ(ran, 1);

    // A failing action is logged; the frame and the actions after it go on.
    world.network->postToMainThread([] { throw std::runtime_error("broken binding"); });
    // Queued behind the throwing action, so it runs only if the failure does not stop the queue.
    world.network->postToMainThread([&] { ++ran; });
    EXPECT_NO_THROW(world.engine->step(1.0 / 60.0));
    EXPECT_EQ(ran, 2);
}

TEST(AdSettings, BadValuesFallBackToTheirDefaults) {
    adtest::LogLines log;
    // A number for a text, a text for a list and a text for a flag. The valid fill among them must
    // still be read, so one bad key does not spoil the rest.
    auto settings = vel::Settings::fromJsonText(
        R"({"ads": {"keyword": 3, "latency": -2, "fill": 0.25, "testDevices": "SIMULATOR", "enabled": "yes"}})");
    auto read = velvetina::AdSettings::read(&settings);
    velvetina::AdSettings defaults;
    EXPECT_EQ(read.keyword, defaults.keyword);
    EXPECT_EQ(read.testDevices, defaults.testDevices);
    EXPECT_EQ(read.enabled, true);
    EXPECT_FLOAT_EQ(static_cast<float>(read.network.fill), 0.25f);
    EXPECT_TRUE(log.hasContaining("ads.keyword"));
    EXPECT_TRUE(log.hasContaining("ads.testDevices"));
    EXPECT_TRUE(log.hasContaining("ads.enabled"));
}

TEST(AdSettings, TheShippedFileHoldsTheBuiltInValues) {
    adtest::LogLines log;
    auto shipped = vel::Settings::load(std::filesystem::path(VELVETINA_ASSETS_DIR) / "settings.json");
    auto read = velvetina::AdSettings::read(&shipped);
    velvetina::AdSettings built;
    // Needed for the comparisons below to mean anything: a value of the wrong type falls back to
    // its default and would compare equal, but it leaves a log line.
    EXPECT_TRUE(log.lines().empty()) << "every shipped value has its key's type";
    // Both sides list the same fields in the same order, so a new setting is covered only once it
    // is added to both.
    EXPECT_EQ(std::tie(read.enabled, read.bannerUnit, read.interstitialUnit, read.rewardedUnit,
                       read.rewardedInterstitialUnit, read.appOpenUnit, read.testDevices, read.keyword),
              std::tie(built.enabled, built.bannerUnit, built.interstitialUnit, built.rewardedUnit,
                       built.rewardedInterstitialUnit, built.appOpenUnit, built.testDevices, built.keyword));
    const auto &n = read.network, &b = built.network;
    EXPECT_EQ(std::tie(n.latency, n.fill, n.errorRate, n.errorMessage, n.rewardAmount, n.rewardType, n.seed),
              std::tie(b.latency, b.fill, b.errorRate, b.errorMessage, b.rewardAmount, b.rewardType, b.seed));
}

TEST(AdNetwork, TheRendererPaintsTheBannerStripAndTheFullScreenAd) {
    vel::Engine engine;
    vel::RenderOptions options;
    options.headless = true;
    // A 16:9 picture, the same shape as the game's world, so without a banner it fills the frame
    // with no bars.
    options.width = 480;
    options.height = 270;
    options.assetsDir = VELVETINA_ASSETS_DIR;
    auto& renderer = engine.addSystem(std::make_unique<vel::RenderSystem>(engine, options));
    auto& ads = engine.addSystem(
        std::make_unique<vel::ads::AdNetworkSystem>(engine, std::make_unique<LocalAdNetwork>(adtest::AdWorld::quick())));
    LocalAdNetwork& network = ads.network();

    // Rows run one after another with three bytes per pixel: in an image 480 wide, (240, 10)
    // starts at (10 * 480 + 240) * 3 = 15120.
    auto pixel = [&](const vel::RgbImage& image, int x, int y) {
        const auto* p = &image.pixels[static_cast<std::size_t>((y * image.width + x) * 3)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    engine.step(1.0 / 60.0);  // the system registers the overlay
    renderer.drawFrame();
    // The reference without ads, against which the later pictures must differ.
    auto plain = renderer.captureScreen();

    auto banner = network.createBanner("b", {}, vel::ads::AdPosition::Top);
    banner->load({});
    network.waitIdle(5);
    renderer.drawFrame();
    auto withBanner = renderer.captureScreen();
    // Ten pixels below the top, in the middle: a point inside the strip.
    EXPECT_NE(pixel(withBanner, 240, 10), pixel(plain, 240, 10));
    // The game is laid out below the strip, whole: its top edge is under the banner's bottom.
    float strip = network.bannerRect(renderer.windowSize()).h;
    ASSERT_GT(strip, 0);
    // The world spans 5.4 units up and down and 9.6 to each side. With a strip of 30 pixels the
    // game would get 240 rows and 240 * 16 / 9, about 427, columns.
    EXPECT_GE(renderer.worldToOutput({0, 5.4f}).y, strip - 0.5f);
    EXPECT_LE(renderer.worldToOutput({0, -5.4f}).y, 270.5f);
    EXPECT_NEAR(renderer.worldToOutput({9.6f, 0}).x - renderer.worldToOutput({-9.6f, 0}).x,
                (270 - strip) * 16 / 9, 1.5f) << "letterboxed, not stretched";
    // A photo (a frame drawn for a waiting sequence) holds the game's picture alone.
    renderer.draw(true);
    auto photo = renderer.captureScreen();
    // The strip's rows are left out, so the photo has the height and width of the game's area and
    // no bars.
    EXPECT_NEAR(photo.height, 270 - strip, 1);
    EXPECT_NEAR(photo.width, (270 - strip) * 16 / 9, 1.5f);
    // Row 2 of the photo is the screen's row two below the strip. The middle column is used in
    // both because the game is centred.
    EXPECT_EQ(pixel(photo, photo.width / 2, 2), pixel(withBanner, 240, static_cast<int>(strip) + 2))
        << "the photo starts below the strip";

    auto ad = loadInterstitial(network);
    ad->show();
    renderer.drawFrame();
    auto fullScreen = renderer.captureScreen();
    // Near the left edge and far below the strip, so only an ad that covers the whole window can
    // change it.
    EXPECT_NE(pixel(fullScreen, 20, 200), pixel(plain, 20, 200));

    // A press on the close button, as the window would route it, takes the ad away.
    vel::ScreenRect close = LocalAdNetwork::closeButtonRect(renderer.windowSize());
    // Goes through the renderer instead of the network, so the overlay's registration is tested
    // along with the press.
    EXPECT_TRUE(renderer.overlayPointerPressed({close.x + close.w / 2, close.y + close.h / 2}));
    EXPECT_FALSE(network.showingFullScreen());
}
