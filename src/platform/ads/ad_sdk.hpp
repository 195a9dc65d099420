#pragma once
// The seam between the game and a mobile advertising SDK. The game talks to ads only through
// these interfaces; on a phone a real SDK sits behind them, here the local ad network does.
//
// Threads: load completions, ad events and app-state changes may arrive on any thread. The SDK
// offers postToMainThread so that whatever touches the game runs on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::ads {

struct AdError {
    std::string message;
    const std::string& getMessage() const { return message; }
};

// A paid event: the ad's estimated earning in micros of `currencyCode`.
struct AdValue {
    std::string currencyCode;
    long long value = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AppState { Background, Foreground };
std::string_view toString(AppState state);

enum class ChildDirectedTreatment { Unspecified, True, False };
std::string_view toString(ChildDirectedTreatment treatment);

// The highest content rating an ad may carry; "G" is for general audiences.
struct RequestConfiguration {
    ChildDirectedTreatment childDirected = ChildDirectedTreatment::Unspecified;
    std::string maxAdContentRating;
    std::vector<std::string> testDeviceIds;
};

// What every request says of its audience, so that the network serves it as such.
struct AudienceMarks {
    bool childDirected = false;
    std::string maxAdContentRating;
    bool nonPersonalized = false;
};

struct AdRequest {
    std::vector<std::string> keywords;
    AudienceMarks audience;
};

enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };

// Banner size in device-independent pixels; `FullWidth` asks for the whole screen width.
struct AdSize {
    static constexpr int FullWidth = -1;
    int width = 320;
    int height = 50;
    bool adaptive = false;
};

struct InitializationStatus {
    bool ready = true;
};

// Events of a full-screen ad (interstitial, rewarded, rewarded interstitial, app open).
struct FullScreenAdEvents {
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void(const AdError&)> onFailedToShow;
    std::function<void(const AdValue&)> onPaid;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Set before load; the SDK calls them on its own thread.
    struct Events {
        std::function<void()> onLoaded;
        std::function<void(const AdError&)> onLoadFailed;
        std::function<void()> onOpened;
        std::function<void()> onClosed;
        std::function<void(const AdValue&)> onPaid;
    };
    virtual void setEvents(Events events) = 0;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;  // may throw when the banner cannot be shown
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void setEvents(FullScreenAdEvents events) = 0;
    virtual void destroy() = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual bool canShowAd() const = 0;
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual bool canShowAd() const = 0;
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

// Load completions: the ad, or an error, or neither (nothing to show).
template <typename Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdSdk {
public:
    virtual ~AdSdk() = default;

    virtual void setPauseAppOnBackground(bool pause) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    // Foreground/background changes until the returned token is released.
    virtual std::shared_ptr<void> subscribeAppStateChanged(std::function<void(AppState)> listener) = 0;
    // Runs `action` on the main thread during the next frame.
    virtual void postToMainThread(std::function<void()> action) = 0;

    // The anchored adaptive banner size for the current orientation at `width` (or FullWidth).
    virtual AdSize currentOrientationAnchoredAdaptiveBannerSize(int width) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnit, AdSize size,
                                                     AdPosition position) = 0;

    virtual void loadInterstitial(const std::string& adUnit, const AdRequest& request,
                                  LoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void loadRewarded(const std::string& adUnit, const AdRequest& request,
                              LoadCallback<RewardedAd> onLoaded) = 0;
    virtual void loadRewardedInterstitial(const std::string& adUnit, const AdRequest& request,
                                          LoadCallback<RewardedInterstitialAd> onLoaded) = 0;
    virtual void loadAppOpen(const std::string& adUnit, ScreenOrientation orientation, const AdRequest& request,
                             LoadCallback<AppOpenAd> onLoaded) = 0;

    // Completion with no error when the inspector opened.
    virtual void openAdInspector(std::function<void(std::optional<AdError>)> onComplete) = 0;
};

}  // namespace vel::ads
