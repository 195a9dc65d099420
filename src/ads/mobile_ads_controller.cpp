/*
 * Runs the game's ads through one controller that outlives scene loads. installAds makes sure the
 * engine has an SDK and a controller; awake() claims the single instance and looks the SDK up,
 * start() configures and initialises it, and the initialisation callback requests the first banner
 * and interstitial. SDK callbacks travel through a Relay to the main thread, where finished loads
 * fill the ad slots and ad events log a line and may call designer bindings. sdk_ stays null when
 * ads are off or no SDK is provided, and the request and show methods return early on that.
 */
#include "ads/mobile_ads_controller.hpp"

#include "ads/consent_dialog.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/system/log.hpp"

#include <exception>

using vel::ads::AdError;
using vel::ads::AppState;

// Set by the first awake() and cleared by that same object's onDestroy(), so a duplicate never
// changes it.
MobileAdsController* MobileAdsController::Instance = nullptr;

void MobileAdsController::PrintStatus(std::string_view message) { vel::log::info("{}", message); }

// The cast makes the amount print as a whole number, whatever numeric type the SDK's value has.
std::string paidEventLine(std::string_view label, const vel::ads::AdValue& value) {
    return fmt::format("{0} (currency: {1}, value: {2}", label, value.currencyCode,
                       static_cast<long long>(value.value));
}

// The posted closure copies all it needs, so the Relay and the SDK's callback arguments may be
// gone when it runs. The raw controller pointer travels with a weak life token and is used only
// after that token is checked.
void MobileAdsController::Relay::post(std::string status, std::function<void(MobileAdsController&)> then) const {
    if (!sdk) return;
    sdk->postToMainThread([status = std::move(status), then = std::move(then), alive = alive, self = controller] {
        // Logged before the life check, so the outcome still reaches the log when the controller
        // is gone.
        if (!status.empty()) PrintStatus(status);
        // Checked here on the main thread, not when the callback arrived, to cover a controller
        // destroyed while the closure was waiting.
        if (then && !alive.expired()) then(*self);
    });
}

// The callback holds a copy of the relay and the text, so it can outlive the caller that built it,
// such as RequestBannerAd with its local Relay.
std::function<void()> MobileAdsController::Relay::notifying(std::string status, Notification which) const {
    return [relay = *this, status = std::move(status), which] {
        relay.post(status, [which](MobileAdsController& c) { c.notify(which); });
    };
}

namespace {
// Shared by the global configuration in start() and each request from newRequest(), so the two
// ratings cannot drift apart.
constexpr std::string_view kGeneralAudience = "G";

// The strings fill FullScreenTexts by position, so a swapped pair would compile and log the wrong
// line. The first and the eighth end in ": " because the error's message is appended. These tables
// must keep static storage: whenLoaded's callbacks hold a reference to them until a load finishes,
// long after the requesting method has returned.
const MobileAdsController::FullScreenTexts kInterstitialTexts{
    "Interstitial ad failed to load with error: ", "Interstitial ad failed to load.", "Interstitial ad loaded.",
    "Interstitial ad opening.", "Interstitial ad closed.", "Interstitial ad recorded an impression.",
    "Interstitial ad recorded a click.", "Interstitial ad failed to show with error: ",
    "Interstitial ad received a paid event."};
const MobileAdsController::FullScreenTexts kRewardedTexts{
    "Rewarded ad failed to load with error: ", "Rewarded ad failed to load.", "Rewarded ad loaded.",
    "Rewarded ad opening.", "Rewarded ad closed.", "Rewarded ad recorded an impression.",
    "Rewarded ad recorded a click.", "Rewarded ad failed to show with error: ",
    "Rewarded ad received a paid event."};
const MobileAdsController::FullScreenTexts kRewardedInterstitialTexts{
    "Rewarded intersitial ad failed to load with error: ", "Rewarded intersitial ad failed to load.",
    "Rewarded interstitial ad loaded.", "Rewarded intersitial ad opening.", "Rewarded intersitial ad closed.",
    "Rewarded intersitial ad recorded an impression.", "Rewarded intersitial ad recorded a click.",
    "Rewarded intersitial ad failed to show with error: ", "Rewarded intersitial ad received a paid event."};
const MobileAdsController::FullScreenTexts kAppOpenTexts{
    "App open ad failed to load with error: ", "App open ad failed to load.",
    "App Open ad loaded. Please background the app and return.", "App open ad opened.", "App open ad closed.",
    "App open ad recorded an impression.", "App open ad recorded a click.",
    "App open ad failed to show with error: ", "App open ad received a paid event."};
}  // namespace

// Creation and start ------------------------------------------------------------------------

void MobileAdsController::awake() {
    // A scene that brings its own controller meets the kept one here. The newcomer marks itself
    // before asking to be destroyed, so that start(), should it still run, does not initialise the
    // SDK a second time.
    if (Instance && Instance != this) {
        duplicate_ = true;
        gameObject().destroy();
        return;
    }
    gameObject().setParent(nullptr);
    Instance = this;
    gameObject().keepAcrossLoads();
    // Provided even when ads are off, so level code finds the service either way; a break then
    // ends at the null sdk_ test in ShowInterstitialAd.
    engine().provide<vel::ads::AdBreaks>(this);

    settings_ = velvetina::AdSettings::read(engine().service<vel::Settings>());
    // Leaving here keeps sdk_ null, which is the switch the other methods test and what
    // adsActive() reports.
    if (!settings_.enabled) return;
    sdk_ = engine().service<vel::ads::AdSdk>();
    if (!sdk_) vel::log::warn("MobileAdsController: no advertising SDK is provided; ads do nothing");
}

void MobileAdsController::start() {
    if (duplicate_) return;
    if (!settings_.enabled) {
        PrintStatus("Ads are off.");
        return;
    }
    if (!sdk_) return;
    sdk_->setPauseAppOnBackground(true);
    vel::ads::RequestConfiguration configuration;
    // Players are children: every ad is child-directed, for a general audience, not personalised.
    configuration.childDirected = vel::ads::ChildDirectedTreatment::True;
    configuration.maxAdContentRating = std::string(kGeneralAudience);
    configuration.testDeviceIds = settings_.testDevices;
    // Set before initialize(), whose callback leads to the first ad requests, so these already
    // fall under the child-directed settings.
    sdk_->setRequestConfiguration(configuration);
    // The callback may run on another thread. Logging is allowed there, but the requests touch the
    // controller's slots, so they go through the relay. The posted status is empty because the
    // line has already been logged.
    sdk_->initialize([relay = relay()](const vel::ads::InitializationStatus&) {
        PrintStatus("Initialization complete.");
        relay.post({}, [](MobileAdsController& c) {
            c.RequestBannerAd();
            c.RequestAndLoadInterstitialAd();
        });
    });
    // The returned handle is kept in a member and dropped first thing in onDestroy().
    appStateSubscription_ = sdk_->subscribeAppStateChanged([relay = relay()](AppState state) {
        relay.post({}, [state](MobileAdsController& c) { c.OnAppStateChanged(state); });
    });
}

void MobileAdsController::onDestroy() {
    appStateSubscription_.reset();
    // A destroyed duplicate stops here; going on would clear Instance and withdraw the service of
    // the controller that is still in use.
    if (Instance != this) return;
    Instance = nullptr;
    // Withdraws the service only if it is still this object, so a replacement provided by someone
    // else stays in place.
    if (engine().service<vel::ads::AdBreaks>() == this) engine().provide<vel::ads::AdBreaks>(nullptr);
}

// Shows what is ready and schedules the next load. When nothing is ready it only logs, so a level
// start never waits for an ad.
void MobileAdsController::breakForInterstitial() { ShowInterstitialAd(); }

// Builds a fresh request for each load from the settings read in awake(); the banner and the
// full-screen kinds all use it.
vel::ads::AdRequest MobileAdsController::newRequest() const {
    return vel::ads::AdRequest{{settings_.keyword}, {true, std::string(kGeneralAudience), true}};
}

void MobileAdsController::OnAppStateChanged(AppState state) {
    PrintStatus(std::string("App State is ") + std::string(vel::ads::toString(state)));
}

// Notifications -------------------------------------------------------------------------------

void MobileAdsController::notify(Notification which) {
    struct List {
        const std::vector<vel::Call>* calls;
        std::string_view name;
    };
    // Indexed by the enum's value, so the rows must keep the order of Notification. AdOpening, for
    // instance, has the value 2 and picks the third row, OnAdOpeningEvent. A new enum value needs
    // a row here, or the lookup reads past the array.
    const List lists[] = {
        {&OnAdLoadedEvent, "OnAdLoadedEvent"},
        {&OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent"},
        {&OnAdOpeningEvent, "OnAdOpeningEvent"},
        {&OnAdFailedToShowEvent, "OnAdFailedToShowEvent"},
        {&OnUserEarnedRewardEvent, "OnUserEarnedRewardEvent"},
        {&OnAdClosedEvent, "OnAdClosedEvent"},
    };
    const auto& [list, name] = lists[static_cast<std::size_t>(which)];
    const std::vector<vel::Call> calls = *list;  // a copy: a call may change the list or destroy objects
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Names the binding by list and position: the second entry of OnAdClosedEvent becomes
        // "OnAdClosedEvent[1]".
        std::string where = fmt::format("{}[{}]", name, i);
        vel::guarded(this, where, [&] {
            const vel::Call& call = calls[i];
            vel::GameObject& target = vel::need(call.target.get(), where + " target");
            // invokeOperation reports a problem as text, and an empty string means the call went
            // through.
            if (std::string why = vel::invokeOperation(target, call.component, call.operation, call.argument);
                !why.empty())
                vel::missing(why);
        });
    }
}

vel::ads::FullScreenAdEvents MobileAdsController::fullScreenEvents(const FullScreenTexts& t) const {
    vel::ads::FullScreenAdEvents events;
    Relay r = relay();
    // Copied into strings so that each callback owns its text. The callbacks hold a Relay and no
    // pointer to the ad itself, so an ad that stores them does not keep itself alive.
    std::string impression = t.impression, click = t.click, failed = t.failedToShow, paid = t.paidLabel;
    events.onOpened = r.notifying(t.opened, Notification::AdOpening);
    events.onClosed = r.notifying(t.closed, Notification::AdClosed);
    events.onImpression = [r, impression] { r.post(impression); };
    events.onClicked = [r, click] { r.post(click); };
    events.onFailedToShow = [r, failed](const AdError& error) { r.post(failed + error.getMessage()); };
    events.onPaid = [r, paid](const vel::ads::AdValue& value) { r.post(paidEventLine(paid, value)); };
    return events;
}

// Builds one completion for the four full-screen kinds. The member pointer `slot` says which ad
// field to fill, and the optional `stored` hook adds work for one kind, as the app-open ad does
// for its expiry time.
template <typename Ad>
vel::ads::LoadCallback<Ad> MobileAdsController::whenLoaded(const FullScreenTexts& texts,
                                                           std::shared_ptr<Ad> MobileAdsController::*slot,
                                                           void (*stored)(MobileAdsController&)) const {
    return [r = relay(), &texts, slot, stored](std::shared_ptr<Ad> ad, std::optional<AdError> error) {
        // The error is tested first, then a missing ad without an error, so the code below always
        // has an ad. Both failures only log and leave the slot as it was.
        if (error) return r.post(texts.failedWithError + error->getMessage());
        if (!ad) return r.post(texts.failed);
        // The closure shares ownership of the ad, which keeps it alive until the main thread
        // stores it. If the controller has gone by then, the slot is not touched and the closure's
        // share is released.
        r.post(texts.loaded, [ad, &texts, slot, stored](MobileAdsController& c) {
            c.*slot = ad;
            if (stored) stored(c);
            ad->setEvents(c.fullScreenEvents(texts));
        });
    };
}

// Common to both rewarded kinds. `granted` is kept as a bare pointer in the reward callback, so
// callers must pass text that outlives the ad, such as a string literal.
template <typename Ad>
void MobileAdsController::showRewarded(const std::shared_ptr<Ad>& ad, const char* notReady, const char* granted) {
    if (!sdk_) return;
    if (!ad) {
        PrintStatus(notReady);
        return;
    }
    // The reward is only logged with its amount; no game state changes here.
    ad->show([r = relay(), granted](const vel::ads::Reward& reward) {
        r.post(fmt::format("{}{}", granted, reward.amount));
    });
}

// Banner --------------------------------------------------------------------------------------

void MobileAdsController::RequestBannerAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Banner ad.");
    // The old banner is destroyed before its pointer is replaced, so two banners do not share the
    // top of the screen.
    if (bannerView) bannerView->destroy();
    auto size = sdk_->currentOrientationAnchoredAdaptiveBannerSize(vel::ads::AdSize::FullWidth);
    bannerView = sdk_->createBanner(settings_.bannerUnit, size, vel::ads::AdPosition::Top);
    Relay r = relay();
    vel::ads::BannerView::Events events;
    events.onLoaded = r.notifying("Banner ad loaded.", Notification::AdLoaded);
    events.onLoadFailed = [r](const AdError& error) {
        r.post("Banner ad failed to load with error: " + error.getMessage(),
               [](MobileAdsController& c) { c.notify(Notification::AdFailedToLoad); });
    };
    events.onOpened = r.notifying("Banner ad opening.", Notification::AdOpening);
    events.onClosed = r.notifying("Banner ad closed.", Notification::AdClosed);
    events.onPaid = [r](const vel::ads::AdValue& value) {
        r.post(paidEventLine("Banner ad received a paid event.", value));
    };
    // Attached before load(), so that a quick result cannot arrive while no one is listening.
    bannerView->setEvents(std::move(events));
    bannerView->load(newRequest());
}

void MobileAdsController::ShowBannerAd() {
    if (!sdk_) return;
    // Catches the failure when no banner has been requested yet and turns it into a log line, so a
    // designer binding can call this at any time.
    try {
        vel::need(bannerView.get(), "bannerView").show();
    } catch (const std::exception& e) {
        PrintStatus(std::string("Banner ad could not be shown: ") + e.what());
    }
}

// Hides the banner but keeps the object, so ShowBannerAd can bring it back without a new request.
void MobileAdsController::RemoveBannerAd() {
    if (!sdk_) return;
    vel::need(bannerView.get(), "bannerView").hide();
}

void MobileAdsController::DestroyBannerAd() {
    if (bannerView) bannerView->destroy();
}

// Interstitial --------------------------------------------------------------------------------

void MobileAdsController::RequestAndLoadInterstitialAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Interstitial ad.");
    // The slot keeps pointing at the old ad until whenLoaded stores the new one, so a set pointer
    // alone does not mean an ad is ready; ShowInterstitialAd therefore asks canShowAd() too.
    if (interstitialAd) interstitialAd->destroy();
    sdk_->loadInterstitial(settings_.interstitialUnit, newRequest(),
                           whenLoaded(kInterstitialTexts, &MobileAdsController::interstitialAd));
}

void MobileAdsController::ShowInterstitialAd() {
    if (!sdk_) return;
    if (interstitialAd && interstitialAd->canShowAd()) {
        interstitialAd->show();
        PrintStatus("Interstitial ad is shown");
    } else {
        PrintStatus("Interstitial ad is not ready yet.");
    }
    // Runs in both branches, so a failed earlier load is tried again after the next break. The
    // operation is found by its name: renaming the method means changing this string too.
    invoke("RequestAndLoadInterstitialAd", 3.0f);
}

void MobileAdsController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
}

// Rewarded kinds --------------------------------------------------------------------------------

void MobileAdsController::RequestAndLoadRewardedAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Rewarded ad.");
    sdk_->loadRewarded(settings_.rewardedUnit, newRequest(), whenLoaded(kRewardedTexts, &MobileAdsController::rewardedAd));
}

void MobileAdsController::ShowRewardedAd() {
    showRewarded(rewardedAd, "Rewarded ad is not ready yet.", "Rewarded ad granted a reward: ");
}

void MobileAdsController::RequestAndLoadRewardedInterstitialAd() {
    if (!sdk_) return;
    PrintStatus("Requesting Rewarded Interstitial ad.");
    sdk_->loadRewardedInterstitial(settings_.rewardedInterstitialUnit, newRequest(),
                                   whenLoaded(kRewardedInterstitialTexts, &MobileAdsController::rewardedInterstitialAd));
}

void MobileAdsController::ShowRewardedInterstitialAd() {
    showRewarded(rewardedInterstitialAd, "Rewarded Interstitial ad is not ready yet.",
                 "Rewarded interstitial granded a reward: ");
}

// App open ------------------------------------------------------------------------------------

bool MobileAdsController::IsAppOpenAdAvailable() const {
    // The pointer is tested first because the slot is null before the first load and after
    // DestroyAppOpenAd. The limit itself is already too late: an ad stored at 10:00 expires at
    // 14:00, so it counts at 13:59 and no longer at 14:00.
    return appOpenAd && appOpenAd->canShowAd() && now() < appOpenExpireTime;
}

void MobileAdsController::RequestAndLoadAppOpenAd() {
    if (!sdk_) return;
    PrintStatus("Requesting App Open ad.");
    // This also clears the slot, so IsAppOpenAdAvailable() is false until the new ad has been
    // stored.
    if (appOpenAd) DestroyAppOpenAd();
    sdk_->loadAppOpen(settings_.appOpenUnit, vel::ads::ScreenOrientation::Portrait, newRequest(),
                      whenLoaded(kAppOpenTexts, &MobileAdsController::appOpenAd, [](MobileAdsController& c) {
                          // The lifetime counts from the moment the ad is stored, not from the
                          // request, and uses now() so that a clock set by setClock applies.
                          c.appOpenExpireTime = c.now() + c.APPOPEN_TIMEOUT;
                      }));
}

void MobileAdsController::DestroyAppOpenAd() {
    if (appOpenAd) appOpenAd->destroy();
    // Cleared as well as destroyed, so a second call does nothing.
    appOpenAd = nullptr;
}

void MobileAdsController::ShowAppOpenAd() {
    // Returns without a log line when no ad is available, unlike the other show methods.
    if (!sdk_ || !IsAppOpenAdAvailable()) return;
    appOpenAd->show();
    RequestAndLoadAppOpenAd();
}

// Inspector, consent, preference ------------------------------------------------------------

void MobileAdsController::OpenAdInspector() {
    if (!sdk_) return;
    PrintStatus("Opening Ad inspector.");
    sdk_->openAdInspector([r = relay()](std::optional<AdError> error) {
        if (error) r.post("Ad inspector failed to open with error: " + error->getMessage());
        else r.post("Ad inspector opened successfully.");
    });
}

// Leaves the current scene; ConsentDialog::Accept leads back from there.
void MobileAdsController::LoadConsentScene() { engine().loadScene("ConsentScene"); }

void MobileAdsController::setAdOpenBoolOn() {
    vel::need(engine().service<vel::Preferences>(), "preferences service").setInt("appOpenAd", 0);
}

// Registration and program start --------------------------------------------------------------

void registerAdComponents(vel::ComponentRegistry& registry) {
    registry.add<MobileAdsController>();
    registry.add<ConsentDialog>();
}

// Reads the settings itself, because with ads off neither the network nor the controller is to be
// created.
MobileAdsController* installAds(vel::Engine& engine) {
    auto settings = velvetina::AdSettings::read(engine.service<vel::Settings>());
    if (!settings.enabled) {
        MobileAdsController::PrintStatus("Ads are off.");
        return nullptr;
    }
    // An SDK that is already provided is kept; the local network only fills the gap.
    if (!engine.service<vel::ads::AdSdk>()) {
        const vel::StringTable noTexts;
        const auto* texts = engine.service<vel::StringTable>();
        // The house ad must be set before the options go to LocalAdNetwork below. Without a string
        // table, an empty one is used.
        settings.network.house = velvetina::houseAd(texts ? *texts : noTexts);
        auto& system = engine.addSystem(std::make_unique<vel::ads::AdNetworkSystem>(
            engine, std::make_unique<vel::ads::LocalAdNetwork>(settings.network)));
        // The engine owns the system and the service is a plain pointer into it. It is provided
        // before the controller is created, because awake() looks the SDK up once and does not ask
        // again.
        engine.provide<vel::ads::AdSdk>(&system.network());
    }
    // A controller that already exists is returned as it is; a second one would only destroy
    // itself in awake().
    if (MobileAdsController::Instance) return MobileAdsController::Instance;
    vel::GameObject& holder = engine.createObject("MobileAdsController");
    return &holder.addComponent<MobileAdsController>();
}
