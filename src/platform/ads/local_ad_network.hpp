#pragma once
// A small ad network of our own behind the SDK seam: loads finish after a set latency with a set
// fill rate and failure rate, callbacks come from a worker thread as a real SDK's do, and the ads
// are house ads of the game drawn as an overlay (a banner strip at the top, closable full-screen
// ads, the ad inspector listing every slot). Headless nothing is painted; the state is the same.

#include "platform/ads/ad_sdk.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/overlay.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vel::ads {

// Actions posted from any thread and run on the main thread.
class MainThreadQueue {
public:
    void post(std::function<void()> action);
    // Runs what was posted before this call; actions posted meanwhile wait for the next drain.
    std::size_t drain();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
};

// What the local network's ads show: the program's own "house ad". Empty texts and pictures
// are left out.
struct HouseAd {
    std::string bannerText;       // the banner's line, after its icon
    std::string bannerPicture;    // asset path of the banner's icon
    std::string title;            // heading of a full-screen ad
    std::string picture;          // asset path of a full-screen ad's picture
    std::string line;             // under the picture of an interstitial
    std::string welcomeBackLine;  // under the picture of an app-open ad
    std::string rewardLine;       // under the picture of a rewarded ad; "{reward}" becomes the reward
    std::string adLabel;          // marks every ad as one
};

struct LocalAdNetworkOptions {
    double latency = 0.5;      // seconds from a load to its completion
    double fill = 1.0;         // chance that a load that did not fail returns an ad
    double errorRate = 0.0;    // chance that a load fails with `errorMessage`
    std::string errorMessage = "Network error.";
    double rewardAmount = 10;
    std::string rewardType = "coins";
    long long paidMicros = 1500;  // value of each paid event, micros of USD
    unsigned seed = 0;            // 0: seeded from the device
    HouseAd house;
};

enum class AdKind { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
enum class SlotState { Created, Loading, Loaded, Failed, NoFill, Showing, Shown, Destroyed };
std::string_view toString(AdKind kind);
std::string_view toString(SlotState state);

// What the inspector shows of one ad.
struct SlotInfo {
    int id = 0;
    AdKind kind = AdKind::Banner;
    std::string adUnit;
    SlotState state = SlotState::Created;
    bool visible = false;  // banners
};

class LocalAdNetwork final : public AdSdk, public Overlay {
public:
    explicit LocalAdNetwork(LocalAdNetworkOptions options = {});
    // Stops the worker; deliveries still waiting are dropped.
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // Settings that may change while running (they apply to later loads). Out-of-range values
    // are clamped: latency to >= 0, rates to [0, 1].
    void setLatency(double seconds);
    void setFill(double fill);
    void setErrorRate(double rate, std::string message = "Network error.");

    // AdSdk ------------------------------------------------------------------------------
    void setPauseAppOnBackground(bool pause) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<void> subscribeAppStateChanged(std::function<void(AppState)> listener) override;
    void postToMainThread(std::function<void()> action) override;
    AdSize currentOrientationAnchoredAdaptiveBannerSize(int width) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnit, AdSize size, AdPosition position) override;
    void loadInterstitial(const std::string& adUnit, const AdRequest& request,
                          LoadCallback<InterstitialAd> onLoaded) override;
    void loadRewarded(const std::string& adUnit, const AdRequest& request, LoadCallback<RewardedAd> onLoaded) override;
    void loadRewardedInterstitial(const std::string& adUnit, const AdRequest& request,
                                  LoadCallback<RewardedInterstitialAd> onLoaded) override;
    void loadAppOpen(const std::string& adUnit, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback<AppOpenAd> onLoaded) override;
    void openAdInspector(std::function<void(std::optional<AdError>)> onComplete) override;

    // Main thread ------------------------------------------------------------------------
    // Runs the actions posted to the main thread (the network's engine system does each frame).
    std::size_t runMainThreadActions() { return mainThread_.drain(); }
    // The app went to the background or came back; listeners hear of a change on the worker.
    void setAppState(AppState state);
    // The window size in pixels, for the adaptive banner height.
    void setScreenSize(Vec2 pixels);

    // The player's actions, as the overlay's presses make them (tests and self-play call them
    // directly). Each returns false when there was nothing to act on.
    bool closeFullScreenAd();
    bool clickFullScreenAd();
    bool clickBanner();
    bool closeAdInspector();

    // State, for the inspector and for tests.
    std::vector<SlotInfo> slots() const;
    std::optional<SlotInfo> showingFullScreen() const;
    bool bannerVisible() const;
    bool inspectorOpen() const;
    bool initialized() const;
    bool pauseAppOnBackground() const;
    RequestConfiguration requestConfiguration() const;
    std::vector<AdRequest> requests() const;  // every load's request, in order
    // Waits up to `seconds` of real time until no delivery is running or due on the worker.
    bool waitIdle(double seconds) const;

    // Paces the network by the caller's clock from now on (at first it keeps real time): the
    // clock moves to `seconds`, and the call returns once the worker has delivered everything
    // due by then, so a run at fixed frame times sees the same deliveries in the same frames.
    void advanceClock(double seconds);

    // Overlay ------------------------------------------------------------------------------
    void paint(OverlayCanvas& canvas) override;
    bool pointerPressed(Vec2 windowPixel, Vec2 windowSize) override;
    // The banner's strip: the game is laid out below it, never under it.
    float reservedTop(Vec2 windowSize) const override { return bannerRect(windowSize).h; }
    int layer() const override { return 100; }
    // Where the close button of a full-screen ad or the inspector sits in a window of `size`.
    static ScreenRect closeButtonRect(Vec2 size);
    // The banner strip in a window of `size` (empty when no banner shows).
    ScreenRect bannerRect(Vec2 size) const;

    struct Core;  // shared with the ad handles, which may outlive the network

private:
    std::shared_ptr<Core> core_;
    MainThreadQueue mainThread_;
};

// The engine side of the local network: paces it by the engine's real time, runs its
// main-thread actions at the start of each frame, reports the window's minimised state as
// background/foreground, and registers the network's overlay with the renderer once there is one.
class AdNetworkSystem final : public EngineSystem {
public:
    AdNetworkSystem(Engine& engine, std::unique_ptr<LocalAdNetwork> network);
    // No overlay removal here: systems end with the engine, after every frame.
    ~AdNetworkSystem() override = default;

    void beginFrame() override;
    LocalAdNetwork& network() { return *network_; }

private:
    Engine& engine_;
    std::unique_ptr<LocalAdNetwork> network_;
    bool overlayAdded_ = false;
    bool background_ = false;
};

}  // namespace vel::ads
