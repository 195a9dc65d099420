/*
 * Checks the ad controller from the outside, through exact log lines, snapshots of the simulated
 * network and the ads the controller holds. The fixture builds an engine, a network and one
 * controller but runs no frame, so a test can still change things before start. Loads finish on a
 * worker and their effects come back through engine frames, so tests pump with runUntil or settle
 * before judging a result. The controller is reached through one static Instance, which has to be
 * null again once its world is gone. The install and shutdown tests build their own engine instead
 * of using the fixture.
 */
#include "ads/ad_test_support.hpp"
#include "platform/ads/ad_breaks.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/storage/settings.hpp"

#include <unistd.h>

#include <filesystem>
#include <thread>

using namespace std::chrono_literals;
using adtest::AdWorld;
using adtest::LogLines;

namespace {

// Counts the calls a notification binding makes, and on which thread.
class AdBindingProbe : public vel::Behaviour {
    VEL_COMPONENT(AdBindingProbe)
public:
    int calls = 0;
    // Thread of the latest call alone. Until the first call it is the default id, which equals no
    // running thread, so a missed call cannot pass the thread check.
    std::thread::id thread;
    // Plain fields without a lock: the tests read them between frames on the main thread, where
    // the bindings are required to run.
    void Hit() {
        ++calls;
        thread = std::this_thread::get_id();
    }
    // The bindings below name this method by the string "Hit", so renaming it means changing them
    // too.
    VEL_OPERATION(Hit);
};

// Scenes of one object each, named after the scene, some holding a controller.
class OneObjectScenes : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine& engine, std::string_view name) override {
        std::vector<std::unique_ptr<vel::GameObject>> roots;
        auto root = std::make_unique<vel::GameObject>(engine, std::string(name) + "Root");
        // For "level0" this builds "level0Root" with a child "SceneAds" that carries a second
        // controller; a name without the "level" prefix gives a bare root.
        if (name.starts_with("level")) {
            auto child = std::make_unique<vel::GameObject>(engine, "SceneAds");
            child->addComponent<MobileAdsController>();
            root->adoptChild(std::move(child));
        }
        roots.push_back(std::move(root));
        return roots;
    }
};

class AdController : public ::testing::Test {
protected:
    // The options pass straight to the world, so a derived fixture can change the network before
    // the engine exists.
    explicit AdController(vel::ads::LocalAdNetworkOptions options = AdWorld::quick()) : world(options) {}
    // Only adds the component. Its start runs in the first frame, so a test body begins before the
    // SDK has been initialised.
    void SetUp() override { ads = &world.addController(); }

    // Waits for both startup loads, the held interstitial and the banner's log line. Gives false
    // after runUntil's 120 frames, so callers assert on it.
    bool startedUp() {
        return world.runUntil([&] { return ads->interstitialAd && log.has("Banner ad loaded."); });
    }

    // Members are destroyed in reverse order of declaration, which is why the log has to stay
    // above the world.
    LogLines log;  // outlives the world: the worker may still log while it stops
    AdWorld world;
    // Borrowed: the engine's object owns the controller, so this pointer dangles once that object
    // is destroyed.
    MobileAdsController* ads = nullptr;
};

// A network that takes far longer than any test runs, so nothing loads.
class AdControllerSlowNetwork : public AdController {
protected:
    // Static because it is called to build the base's argument, before any part of the fixture
    // exists.
    static vel::ads::LocalAdNetworkOptions slow() {
        auto o = AdWorld::quick();
        // Seconds of engine time. The longest run on this fixture is 186 frames, about 3.1 s, so
        // 3600 is far out of reach.
        o.latency = 3600;
        return o;
    }
    AdControllerSlowNetwork() : AdController(slow()) {}
};

}  // namespace

TEST_F(AdControllerSlowNetwork, LevelStartBeforeAnyLoadLogsNotReadyAndReloadsThreeSecondsLater) {
    world.engine->runFrames(1);  // start: the SDK starts initialising (and never finishes here)
    ASSERT_EQ(MobileAdsController::Instance, ads);
    // The controller itself is offered as the break service, so game code can ask for a break
    // without knowing the class.
    auto* breaks = world.engine->service<vel::ads::AdBreaks>();
    ASSERT_EQ(breaks, ads);

    breaks->breakForInterstitial();
    // has() compares whole lines, so these strings must match the controller's wording to the last
    // character.
    EXPECT_TRUE(log.has("Interstitial ad is not ready yet."));
    EXPECT_FALSE(log.has("Interstitial ad is shown"));

    // The two runs bracket the delay: 170 frames at 60 per second are 2.83 s and 185 are 3.08 s,
    // so the reload must fall between them, and just once.
    world.engine->runFrames(170);  // 2.83 s
    EXPECT_FALSE(log.has("Requesting Interstitial ad."));
    world.engine->runFrames(15);   // past 3 s
    EXPECT_EQ(log.count("Requesting Interstitial ad."), 1);
    // Initialisation never completes here, so the startup banner and interstitial are not
    // requested. The one slot comes from the delayed reload.
    auto slots = world.network->slots();
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].kind, vel::ads::AdKind::Interstitial);
    EXPECT_EQ(slots[0].state, vel::ads::SlotState::Loading);
}

TEST_F(AdController, StartConfiguresTheSdkThenLoadsBannerAndInterstitial) {
    ASSERT_TRUE(startedUp());
    EXPECT_TRUE(world.network->pauseAppOnBackground());
    auto configuration = world.network->requestConfiguration();
    EXPECT_EQ(configuration.childDirected, vel::ads::ChildDirectedTreatment::True);
    EXPECT_EQ(configuration.maxAdContentRating, "G");
    EXPECT_EQ(configuration.testDeviceIds, (std::vector<std::string>{"SIMULATOR", "velvetina-test-tablet"}));
    // Covers the banner as well as the interstitial, since startedUp has waited for both.
    for (const auto& request : world.network->requests())
        EXPECT_EQ(request.keywords, std::vector<std::string>{"velvetina-local-ads"});

    int init = log.indexOf("Initialization complete.");
    int banner = log.indexOf("Requesting Banner ad.");
    int interstitial = log.indexOf("Requesting Interstitial ad.");
    // indexOf gives -1 for a missing line. Requiring init to be at least 0 makes the two
    // comparisons below prove that the other lines exist too, because each must be larger than the
    // one before.
    ASSERT_GE(init, 0);
    EXPECT_LT(init, banner);
    EXPECT_LT(banner, interstitial);
    EXPECT_TRUE(log.has("Interstitial ad loaded."));
    EXPECT_TRUE(log.has("Banner ad received a paid event. (currency: USD, value: 1500"));
    EXPECT_TRUE(world.network->bannerVisible());
}

TEST_F(AdController, ShownInterstitialReportsItsEventsAndCallsBindingsOnTheMainThread) {
    auto& probe = world.engine->createObject("Probe").addComponent<AdBindingProbe>();
    // Both events go to the same counter, so the order of the steps below tells them apart:
    // opening makes it 1, closing makes it 2.
    ads->OnAdOpeningEvent = {{probe.gameObject(), "", "Hit", ""}};
    ads->OnAdClosedEvent = {{probe.gameObject(), "", "Hit", ""}};
    ASSERT_TRUE(startedUp());

    // Called by name, the way a scene binding reaches the controller; the result tells whether the
    // call was accepted.
    ASSERT_TRUE(ads->callOperation("ShowInterstitialAd"));
    // Logged during the call itself, so no frame is needed here. The opening event does need
    // frames, hence the runUntil below.
    EXPECT_TRUE(log.has("Interstitial ad is shown"));
    auto showing = world.network->showingFullScreen();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->kind, vel::ads::AdKind::Interstitial);
    ASSERT_TRUE(world.runUntil([&] { return probe.calls == 1; }));
    // The network raises its events on a worker, so equality here shows that the controller moved
    // the binding over to the main thread.
    EXPECT_EQ(probe.thread, std::this_thread::get_id());

    EXPECT_TRUE(world.network->clickFullScreenAd());
    EXPECT_TRUE(world.network->closeFullScreenAd());
    // The click in between has no binding, so the count goes from 1 straight to 2 with the close.
    ASSERT_TRUE(world.runUntil([&] { return probe.calls == 2; }));
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
    // Streaming the line into the failure text names the missing one, which a bare check inside a
    // loop would not.
    for (const char* line : {"Interstitial ad opening.", "Interstitial ad recorded an impression.",
                             "Interstitial ad recorded a click.", "Interstitial ad closed.",
                             "Interstitial ad received a paid event. (currency: USD, value: 1500"})
        EXPECT_TRUE(log.has(line)) << line;
}

TEST_F(AdController, SecondControllerDestroysItselfAndTheFirstKeepsItsAds) {
    OneObjectScenes scenes;
    world.engine->setSceneSource(&scenes);
    ASSERT_TRUE(startedUp());
    // These copies share ownership, so the old addresses stay taken and a newly loaded ad could
    // not compare equal by reusing one.
    auto interstitial = ads->interstitialAd;
    auto banner = ads->bannerView;

    // The level0 scene brings its own controller, which meets the existing Instance when it wakes
    // up.
    world.engine->loadSceneNow("level0");
    // Gives the surplus object frames in which to be removed and lets any request it might have
    // made show up in the log.
    world.settle();
    EXPECT_EQ(MobileAdsController::Instance, ads);
    // Only the object carrying the surplus controller goes; the scene root above it must remain.
    EXPECT_EQ(world.engine->find("level0Root/SceneAds"), nullptr);
    EXPECT_NE(world.engine->find("level0Root"), nullptr);
    EXPECT_EQ(ads->interstitialAd, interstitial);
    EXPECT_EQ(ads->bannerView, banner);
    // A second request would mean the newcomer had started its own ads before giving way.
    EXPECT_EQ(log.count("Requesting Banner ad."), 1);

    // The first controller survives further loads and keeps serving level starts.
    world.engine->loadSceneNow("level1");
    world.settle();
    EXPECT_EQ(MobileAdsController::Instance, ads);
    // The break service must still point at the first controller after two scene loads, each of
    // which brought a rival.
    ASSERT_EQ(world.engine->service<vel::ads::AdBreaks>(), ads);
    world.engine->service<vel::ads::AdBreaks>()->breakForInterstitial();
    EXPECT_TRUE(log.has("Interstitial ad is shown"));
}

TEST_F(AdController, AppOpenAdIsShownOnlyBeforeItExpires) {
    // A fixed point in time makes the expiry arithmetic exact and independent of the machine's
    // clock.
    auto start = std::chrono::system_clock::time_point{} + 1000h;
    // Shared, because the controller keeps the function and outlives this test body. The lambda's
    // copy keeps the time point alive until then.
    auto clock = std::make_shared<std::chrono::system_clock::time_point>(start);
    ads->setClock([clock] { return *clock; });
    ASSERT_TRUE(startedUp());
    ads->RequestAndLoadAppOpenAd();
    ASSERT_TRUE(world.runUntil([&] { return ads->appOpenAd != nullptr; }));
    EXPECT_TRUE(log.has("App Open ad loaded. Please background the app and return."));
    // The lifetime is four hours from the moment of loading, read from the injected clock: loaded
    // at hour 1000, expired at hour 1004.
    EXPECT_EQ(ads->appOpenExpireTime, start + 4h);

    *clock = start + 4h + 1s;
    // One second past the expiry the ad is still held but no longer counts as available.
    EXPECT_FALSE(ads->IsAppOpenAdAvailable());
    // Showing an expired ad does nothing at all: no ad appears and no replacement is requested, so
    // the count below stays at 1.
    ads->ShowAppOpenAd();
    EXPECT_FALSE(world.network->showingFullScreen());
    EXPECT_EQ(log.count("Requesting App Open ad."), 1);

    *clock = start + 3h + 59min;
    // Moving the clock back to one minute before the expiry revives the same ad, so availability
    // is worked out on each call and not remembered.
    EXPECT_TRUE(ads->IsAppOpenAdAvailable());
    ads->ShowAppOpenAd();
    auto showing = world.network->showingFullScreen();
    ASSERT_TRUE(showing);
    EXPECT_EQ(showing->kind, vel::ads::AdKind::AppOpen);
    EXPECT_EQ(log.count("Requesting App Open ad."), 2);  // the next one is asked for at once
    ASSERT_TRUE(world.runUntil([&] { return log.has("App open ad opened."); }));
}

TEST_F(AdController, ReturningFromTheBackgroundLogsTheStateAndShowsNothing) {
    ASSERT_TRUE(startedUp());
    ads->RequestAndLoadAppOpenAd();
    // An ad must be ready to show first, or finding nothing on screen at the end would prove
    // nothing.
    ASSERT_TRUE(world.runUntil([&] { return ads->IsAppOpenAdAvailable(); }));

    world.network->setAppState(vel::ads::AppState::Background);
    world.network->setAppState(vel::ads::AppState::Foreground);
    ASSERT_TRUE(world.runUntil([&] { return log.has("App State is Foreground"); }));
    EXPECT_LT(log.indexOf("App State is Background"), log.indexOf("App State is Foreground"));
    // A show triggered by the return could arrive some frames late, so the network is drained
    // before checking for its absence.
    world.settle();
    EXPECT_FALSE(world.network->showingFullScreen());
    EXPECT_EQ(log.count("Requesting App Open ad."), 1);
}

TEST_F(AdController, LoadFailuresAndNoFillAreLoggedWithTheirTexts) {
    auto& probe = world.engine->createObject("Probe").addComponent<AdBindingProbe>();
    ads->OnAdFailedToLoadEvent = {{probe.gameObject(), "", "Hit", ""}};
    ASSERT_TRUE(startedUp());

    // Each row names an operation and the two log lines it must produce. The uneven spellings are
    // the controller's own text, compared whole, so changing one here alone breaks the test.
    struct Case {
        const char* operation;
        std::string failed;  // followed by the error message
        std::string noFill;
    };
    // The banner has no line of its own for an empty answer: it reports an error whose message is
    // "No fill.". The other four kinds log a separate sentence.
    const std::vector<Case> cases{
        {"RequestAndLoadInterstitialAd", "Interstitial ad failed to load with error: ",
         "Interstitial ad failed to load."},
        {"RequestAndLoadRewardedAd", "Rewarded ad failed to load with error: ", "Rewarded ad failed to load."},
        {"RequestAndLoadRewardedInterstitialAd", "Rewarded intersitial ad failed to load with error: ",
         "Rewarded intersitial ad failed to load."},
        {"RequestAndLoadAppOpenAd", "App open ad failed to load with error: ", "App open ad failed to load."},
        {"RequestBannerAd", "Banner ad failed to load with error: ", "Banner ad failed to load with error: No fill."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Set again on every round, because the round before left the fill at 0.
        world.network->setFill(1);
        world.network->setErrorRate(1, "Server unreachable.");
        ASSERT_TRUE(ads->callOperation(c.operation));
        std::string failure = c.failed + "Server unreachable.";
        EXPECT_TRUE(world.runUntil([&] { return log.has(failure); }));

        // With errors off and nothing to fill, the same operation now takes the path where neither
        // an ad nor an error comes back.
        world.network->setErrorRate(0);
        world.network->setFill(0);
        ASSERT_TRUE(ads->callOperation(c.operation));
        EXPECT_TRUE(world.runUntil([&] { return log.has(c.noFill); }));
    }
    world.settle();
    // Five operations fail twice each, ten failures in all, yet the binding hears just the
    // banner's two.
    EXPECT_EQ(probe.calls, 2);  // only the banner tells the failure bindings
}

TEST_F(AdController, RewardedKindsSayWhenNotReadyAndLogTheReward) {
    ASSERT_TRUE(startedUp());
    struct Case {
        const char* load;
        const char* show;
        const char* notReady;
        const char* reward;
        const char* closed;
        // Tells when the controller holds the loaded ad. It reads the member through the fixture
        // on each call, so it follows later changes.
        std::function<bool()> held;
    };
    const Case cases[] = {
        {"RequestAndLoadRewardedAd", "ShowRewardedAd", "Rewarded ad is not ready yet.",
         "Rewarded ad granted a reward: 2.5", "Rewarded ad closed.", [&] { return ads->rewardedAd != nullptr; }},
        {"RequestAndLoadRewardedInterstitialAd", "ShowRewardedInterstitialAd",
         "Rewarded Interstitial ad is not ready yet.", "Rewarded interstitial granded a reward: 2.5",
         "Rewarded intersitial ad closed.", [&] { return ads->rewardedInterstitialAd != nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        // Startup loads neither rewarded kind, so this first show must end in the not-ready line.
        ads->callOperation(c.show);
        EXPECT_TRUE(log.has(c.notReady));
        ads->callOperation(c.load);
        ASSERT_TRUE(world.runUntil(c.held));
        ads->callOperation(c.show);
        ASSERT_TRUE(world.network->showingFullScreen());
        // Closing is what brings the reward and the closed event; the test never clicks the ad.
        world.network->closeFullScreenAd();
        EXPECT_TRUE(world.runUntil([&] { return log.has(c.closed); }));
        // The reward has to be logged before the close. Its 2.5 is the amount set in
        // AdWorld::quick().
        EXPECT_LT(log.indexOf(c.reward), log.indexOf(c.closed));
    }
}

TEST_F(AdController, InspectorBannerControlsAndTheAppOpenPreference) {
    ads->OpenAdInspector();  // before start: the SDK is not initialised yet
    // These frames also deliver the inspector's refusal from the call above, so its log line can
    // be checked at once.
    ASSERT_TRUE(world.runUntil([&] { return log.has("Banner ad loaded."); }));
    EXPECT_TRUE(log.has("Opening Ad inspector."));
    EXPECT_TRUE(log.has("Ad inspector failed to open with error: The SDK is not initialized."));
    ads->OpenAdInspector();
    ASSERT_TRUE(world.runUntil([&] { return log.has("Ad inspector opened successfully."); }));
    EXPECT_TRUE(world.network->inspectorOpen());

    // Removing only hides the banner, which is why the next show brings it back. Destroying it
    // further down is final.
    ads->RemoveBannerAd();
    EXPECT_FALSE(world.network->bannerVisible());
    ads->ShowBannerAd();
    EXPECT_TRUE(world.network->bannerVisible());
    ads->DestroyBannerAd();
    EXPECT_FALSE(world.network->bannerVisible());
    ads->ShowBannerAd();  // a destroyed banner cannot show: logged, not thrown
    EXPECT_TRUE(log.has("Banner ad could not be shown: the banner was destroyed"));

    // The process id keeps test runs going on at the same time out of each other's directory; a
    // leftover from an earlier process with the same id is deleted first.
    auto dir = std::filesystem::temp_directory_path() / ("velvetina-ads-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        vel::Preferences preferences(dir / "prefs.json");
        // Starts from a value other than 0, so the 0 read below must have been written by the
        // operation.
        preferences.setInt("appOpenAd", 5);
        world.engine->provide<vel::Preferences>(&preferences);
        ads->callOperation("setAdOpenBoolOn");
        EXPECT_TRUE(preferences.hasKey("appOpenAd"));
        // The fallback of 9 tells a stored 0 from a missing key.
        EXPECT_EQ(preferences.getInt("appOpenAd", 9), 0);
        // The engine holds only the pointer, so it has to be withdrawn before the preferences go
        // out of scope.
        world.engine->provide<vel::Preferences>(nullptr);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AdController, CallbacksArrivingAfterTheControllerIsGoneOnlyLog) {
    // 0.05 s is three frames at 60 per second, so the load is still under way when the controller
    // disappears.
    world.network->setLatency(0.05);
    ads->RequestAndLoadInterstitialAd();
    ads->gameObject().destroy();
    // The destruction is carried out within this frame. From here on the fixture's pointer is
    // dangling and the test must not use it.
    world.engine->runFrames(1);
    EXPECT_EQ(MobileAdsController::Instance, nullptr);
    // Ten frames are 0.17 s, well past the latency, so the callback has run without its
    // controller.
    world.settle(10);
    EXPECT_TRUE(log.has("Interstitial ad loaded."));
    EXPECT_EQ(world.engine->service<vel::ads::AdBreaks>(), nullptr);  // no controller: no break offered
}

TEST(AdInstall, AdsOffInTheSettingsLeaveOnlyALogLine) {
    LogLines log;
    vel::Engine engine;
    auto settings = vel::Settings::fromJsonText(R"({"ads": {"enabled": false}})");
    engine.provide<vel::Settings>(&settings);
    EXPECT_EQ(installAds(engine), nullptr);
    EXPECT_TRUE(log.has("Ads are off."));
    EXPECT_EQ(engine.service<vel::ads::AdSdk>(), nullptr);
    EXPECT_EQ(MobileAdsController::Instance, nullptr);

    // A controller placed in a scene anyway stays idle.
    auto& placed = engine.createObject("Ads").addComponent<MobileAdsController>();
    // Gives the placed controller its start, which must find no SDK and leave it inactive.
    engine.runFrames(2);
    placed.ShowInterstitialAd();
    EXPECT_FALSE(placed.adsActive());
    // Staying idle differs from having no ad ready: the call returns without the usual line.
    EXPECT_FALSE(log.has("Interstitial ad is not ready yet."));
}

TEST(AdInstall, InstallsTheNetworkAndOneKeptControllerWithSettings) {
    LogLines log;
    vel::Engine engine;
    // The fill is text where a number belongs. It must be reported while the valid keys beside it
    // still take effect.
    auto settings = vel::Settings::fromJsonText(
        R"({"ads": {"latency": 0, "units": {"interstitial": "house-int"}, "testDevices": ["SIMULATOR", "tab"],
                    "fill": "lots"}})");
    engine.provide<vel::Settings>(&settings);
    MobileAdsController* ads = installAds(engine);
    ASSERT_NE(ads, nullptr);
    // A second install returns the existing controller instead of adding another.
    EXPECT_EQ(installAds(engine), ads);
    EXPECT_TRUE(ads->gameObject().keptAcrossLoads());
    EXPECT_TRUE(log.hasContaining("ads.fill")) << "a bad value is reported";
    auto* system = engine.system<vel::ads::AdNetworkSystem>();
    ASSERT_NE(system, nullptr);
    bool loaded = false;
    // The same pumping as AdWorld::runUntil, written out because this engine was set up by
    // installAds.
    for (int i = 0; i < 120 && !loaded; ++i) {
        system->network().waitIdle(2.0);
        engine.step(1.0 / 60.0);
        loaded = ads->interstitialAd != nullptr;
    }
    ASSERT_TRUE(loaded);
    bool sawUnit = false;
    // The slots also include the banner's, so the test looks for the configured unit in any of
    // them.
    for (const auto& slot : system->network().slots()) sawUnit |= slot.adUnit == "house-int";
    EXPECT_TRUE(sawUnit);
    EXPECT_EQ(system->network().requestConfiguration().testDeviceIds, (std::vector<std::string>{"SIMULATOR", "tab"}));
}

TEST(AdShutdown, EngineEndsWhileLoadsAreInFlightAndHeldAdsStaySafe) {
    LogLines log;
    // From deliveries still waiting to ones the worker is running as the engine goes.
    for (double latency : {0.0, 0.001, 0.01, 0.2}) {
        SCOPED_TRACE(latency);
        auto options = AdWorld::quick();
        options.latency = latency;
        // Declared outside the inner block, so these handles outlive the engine and the network
        // they came from.
        std::shared_ptr<vel::ads::InterstitialAd> kept;
        std::shared_ptr<vel::ads::BannerView> keptBanner;
        {
            AdWorld world(options);
            auto& ads = world.addController();
            world.engine->runFrames(1);  // start: the SDK initialises
            // Only with no latency can a loaded ad be counted on. In the slower rounds the handles
            // may be null, hence the checks further down.
            if (latency == 0.0) {
                ASSERT_TRUE(world.runUntil([&] { return ads.interstitialAd != nullptr; }));
            }
            kept = ads.interstitialAd;
            keptBanner = ads.bannerView;
            // Puts one load of each kind in flight, then a single frame, so the engine goes down
            // with work still pending.
            ads.RequestAndLoadInterstitialAd();
            ads.RequestAndLoadRewardedAd();
            ads.RequestAndLoadRewardedInterstitialAd();
            ads.RequestAndLoadAppOpenAd();
            ads.RequestBannerAd();
            world.engine->runFrames(1);
        }
        EXPECT_EQ(MobileAdsController::Instance, nullptr);
        // Twice the latency plus 10 ms, 0.41 s in the slowest round, gives a stray delivery time
        // to surface after the teardown.
        std::this_thread::sleep_for(std::chrono::duration<double>(latency * 2 + 0.01));
        // Ads held past their network answer without calling back.
        if (kept) {
            // With the network gone the ad must call itself unshowable, and show and destroy must
            // simply return.
            EXPECT_FALSE(kept->canShowAd());
            kept->show();
            kept->destroy();
        }
        if (keptBanner) {
            keptBanner->load(vel::ads::AdRequest{});
            keptBanner->hide();
            keptBanner->destroy();
        }
    }
}

// Every kind of request says it is for a child: child-directed, general audience, not personalised;
// the network reports what it was told.
TEST_F(AdController, EveryRequestIsMarkedForChildren) {
    ASSERT_TRUE(startedUp());
    auto& controller = *MobileAdsController::Instance;
    controller.RequestAndLoadRewardedAd();
    controller.RequestAndLoadRewardedInterstitialAd();
    controller.RequestAndLoadAppOpenAd();
    // Only the requests matter here, not whether the ads arrive, so no wait for the worker is
    // needed.
    world.engine->runFrames(60);
    auto requests = world.network->requests();
    ASSERT_GE(requests.size(), 5u);  // banner, interstitial, rewarded, rewarded interstitial, app open
    for (const auto& request : requests) {
        EXPECT_TRUE(request.audience.childDirected);
        EXPECT_EQ(request.audience.maxAdContentRating, "G");
        EXPECT_TRUE(request.audience.nonPersonalized);
    }
    auto lines = log.lines();
    // Matches on the ending, since the text before the colon differs from request to request.
    auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(": child-directed, content rated at most \"G\", not personalised") != std::string::npos;
    });
    // Equal counts mean no request went out without its line.
    EXPECT_EQ(told, static_cast<long>(requests.size()));
}
