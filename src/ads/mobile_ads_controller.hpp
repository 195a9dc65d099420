#pragma once
// The game's one gateway to the advertising SDK: initialises it, keeps a banner at the top and
// an interstitial loaded (shown at every level start), and offers rewarded, rewarded
// interstitial and app-open ads, the ad inspector and the consent scene to designer bindings.
// Every outcome goes to the log; nothing in the game depends on an ad.
//
// SDK callbacks may come from any thread. Each one is handed to the main thread before it
// touches the controller or calls a designer binding; a callback that arrives after the
// controller is gone only logs.

#include "ads/ad_settings.hpp"
#include "platform/ads/ad_breaks.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/core/engine.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MobileAdsController : public vel::Behaviour, public vel::ads::AdBreaks {
    VEL_COMPONENT(MobileAdsController)
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // The one living controller.
    static MobileAdsController* Instance;

    const std::chrono::hours APPOPEN_TIMEOUT{4};
    TimePoint appOpenExpireTime{};
    std::shared_ptr<vel::ads::AppOpenAd> appOpenAd;
    std::shared_ptr<vel::ads::BannerView> bannerView;
    std::shared_ptr<vel::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<vel::ads::RewardedAd> rewardedAd;
    std::shared_ptr<vel::ads::RewardedInterstitialAd> rewardedInterstitialAd;
    VEL_FIELD(float, deltaTime, 0.0f);

    // Designer-bound notifications, called in order on the main thread.
    VEL_FIELD(std::vector<vel::Call>, OnAdLoadedEvent);
    VEL_FIELD(std::vector<vel::Call>, OnAdFailedToLoadEvent);
    VEL_FIELD(std::vector<vel::Call>, OnAdOpeningEvent);
    VEL_FIELD(std::vector<vel::Call>, OnAdFailedToShowEvent);
    VEL_FIELD(std::vector<vel::Call>, OnUserEarnedRewardEvent);
    VEL_FIELD(std::vector<vel::Call>, OnAdClosedEvent);

    void awake() override;
    void start() override;
    void onDestroy() override;
    // Every level start: the interstitial, when one is ready.
    void breakForInterstitial() override;

    void RequestBannerAd();
    VEL_OPERATION(RequestBannerAd);
    void ShowBannerAd();
    VEL_OPERATION(ShowBannerAd);
    void RemoveBannerAd();
    VEL_OPERATION(RemoveBannerAd);
    void DestroyBannerAd();
    VEL_OPERATION(DestroyBannerAd);

    void RequestAndLoadInterstitialAd();
    VEL_OPERATION(RequestAndLoadInterstitialAd);
    void ShowInterstitialAd();
    VEL_OPERATION(ShowInterstitialAd);
    void DestroyInterstitialAd();
    VEL_OPERATION(DestroyInterstitialAd);

    void RequestAndLoadRewardedAd();
    VEL_OPERATION(RequestAndLoadRewardedAd);
    void ShowRewardedAd();
    VEL_OPERATION(ShowRewardedAd);
    void RequestAndLoadRewardedInterstitialAd();
    VEL_OPERATION(RequestAndLoadRewardedInterstitialAd);
    void ShowRewardedInterstitialAd();
    VEL_OPERATION(ShowRewardedInterstitialAd);

    bool IsAppOpenAdAvailable() const;
    void OnAppStateChanged(vel::ads::AppState state);
    void RequestAndLoadAppOpenAd();
    VEL_OPERATION(RequestAndLoadAppOpenAd);
    void DestroyAppOpenAd();
    VEL_OPERATION(DestroyAppOpenAd);
    void ShowAppOpenAd();
    VEL_OPERATION(ShowAppOpenAd);

    void OpenAdInspector();
    VEL_OPERATION(OpenAdInspector);
    void LoadConsentScene();
    VEL_OPERATION(LoadConsentScene);
    void setAdOpenBoolOn();
    VEL_OPERATION(setAdOpenBoolOn);

    // Writes one status line to the log (any thread).
    static void PrintStatus(std::string_view message);

    // The wall clock used for the app-open expiry (tests put a fake one in).
    void setClock(Clock clock) { clock_ = std::move(clock); }
    TimePoint now() const { return clock_ ? clock_() : std::chrono::system_clock::now(); }
    // False when ads are off in the settings or no SDK is provided.
    bool adsActive() const { return sdk_ != nullptr; }

    // In the order of the binding lists above (notify indexes them by it).
    enum class Notification { AdLoaded, AdFailedToLoad, AdOpening, AdFailedToShow, UserEarnedReward, AdClosed };
    // Calls the bindings of one notification list (main thread).
    void notify(Notification which);

    // The log lines of one kind of full-screen ad.
    struct FullScreenTexts {
        const char* failedWithError;  // followed by the error's message
        const char* failed;
        const char* loaded;
        const char* opened;
        const char* closed;
        const char* impression;
        const char* click;
        const char* failedToShow;  // followed by the error's message
        const char* paidLabel;
    };

    // Hands SDK callbacks to the main thread; safe to copy into any thread.
    struct Relay {
        vel::ads::AdSdk* sdk = nullptr;
        std::weak_ptr<const vel::Object*> alive;
        MobileAdsController* controller = nullptr;
        // Next frame on the main thread: logs `status` (unless empty), then runs `then` if the
        // controller still lives.
        void post(std::string status, std::function<void(MobileAdsController&)> then = {}) const;
        // An event callback that logs `status` and then calls the bindings of `which`.
        std::function<void()> notifying(std::string status, Notification which) const;
    };

private:
    Relay relay() const { return Relay{sdk_, lifeToken(), const_cast<MobileAdsController*>(this)}; }
    vel::ads::AdRequest newRequest() const;
    vel::ads::FullScreenAdEvents fullScreenEvents(const FullScreenTexts& texts) const;
    // The completion of a full-screen load: logs the outcome; on the main thread stores the ad
    // in `slot`, runs `stored` and subscribes the ad's events.
    template <typename Ad>
    vel::ads::LoadCallback<Ad> whenLoaded(const FullScreenTexts& texts, std::shared_ptr<Ad> MobileAdsController::*slot,
                                          void (*stored)(MobileAdsController&) = nullptr) const;
    template <typename Ad>
    void showRewarded(const std::shared_ptr<Ad>& ad, const char* notReady, const char* granted);

    velvetina::AdSettings settings_;
    vel::ads::AdSdk* sdk_ = nullptr;
    std::shared_ptr<void> appStateSubscription_;
    Clock clock_;
    bool duplicate_ = false;
};

// "{label} (currency: {code}, value: {value}" (the log's paid-event line).
std::string paidEventLine(std::string_view label, const vel::ads::AdValue& value);

// Registers the ad components with the scene loader.
void registerAdComponents(vel::ComponentRegistry& registry);

// Program start: unless the settings turn ads off, puts the local ad network into the engine
// (as its AdSdk service and an engine system) and creates the kept controller object.
// Returns the controller, or null when ads are off.
MobileAdsController* installAds(vel::Engine& engine);
