/*
 * Stands in for an advertising SDK inside the process: loads fill, come back empty or fail by
 * configured chance, and the ads are house pictures and text painted over the game. Calls change
 * slots and settings under the core's mutex and queue their callbacks as timed deliveries, which a
 * worker thread, or the caller where no thread can start, runs with the mutex released. Time is
 * real until advanceClock first paces it; from then on deliveries fall due as frames move the
 * clock. Handles share ownership of the core, while deliveries hold a plain pointer to it, so the
 * destructor stops the worker and empties the queue first.
 */
#include "platform/ads/local_ad_network.hpp"

#include "platform/render/render_system.hpp"
#include "platform/system/log.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace vel::ads {

std::string_view toString(AppState state) { return state == AppState::Background ? "Background" : "Foreground"; }

std::string_view toString(ChildDirectedTreatment treatment) {
    switch (treatment) {
        case ChildDirectedTreatment::True: return "yes";
        case ChildDirectedTreatment::False: return "no";
        case ChildDirectedTreatment::Unspecified: break;
    }
    return "unspecified";
}

std::string_view toString(AdKind kind) {
    // With no default label, a compiler can warn when a new kind is added without a name here.
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
        case AdKind::RewardedInterstitial: return "rewarded interstitial";
        case AdKind::AppOpen: return "app open";
    }
    return "?";
}

std::string_view toString(SlotState state) {
    switch (state) {
        case SlotState::Created: return "created";
        case SlotState::Loading: return "loading";
        case SlotState::Loaded: return "loaded";
        case SlotState::Failed: return "failed";
        case SlotState::NoFill: return "no fill";
        case SlotState::Showing: return "showing";
        case SlotState::Shown: return "shown";
        case SlotState::Destroyed: return "destroyed";
    }
    return "?";
}

// Main-thread queue ------------------------------------------------------------------------

void MainThreadQueue::post(std::function<void()> action) {
    // An empty function would throw std::bad_function_call when the queue is drained.
    if (!action) return;
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

// Takes the whole queue in one swap and runs it with the mutex free, so an action may itself call
// post. What it posts lands in the emptied queue and waits for the next drain, so an action that
// keeps posting itself cannot hold up the frame for ever. The returned count includes actions that
// failed.
std::size_t MainThreadQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(actions_);
    }
    for (auto& action : batch) {
        // One failing action must not take the frame, or the actions after it, down.
        try {
            action();
        } catch (const std::exception& e) {
            log::error("an action posted to the main thread failed: {}", e.what());
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    // Actions already taken by a running drain are no longer counted.
    return actions_.size();
}

// Shared state and the worker ------------------------------------------------------------

namespace {
using Clock = std::chrono::steady_clock;
// What a load will come to. It is drawn when the request is made and applied to the slot when the
// delivery runs.
enum class Outcome { Fill, NoFill, Error };
constexpr const char* kNoFill = "No fill.";

SlotState stateAfter(Outcome outcome) {
    return outcome == Outcome::Fill     ? SlotState::Loaded
           : outcome == Outcome::NoFill ? SlotState::NoFill
                                        : SlotState::Failed;
}

// The adaptive banner's height for a screen of `size` pixels.
float bannerHeight(Vec2 size) { return std::clamp(std::round(size.y / 12.0f), 50.0f, 90.0f); }
}  // namespace

// State shared by the game's thread and the worker. The mutex guards the queue, the clock, the
// slots and the settings. Methods ending in Locked expect the caller to hold it; show, destroy,
// loadFullScreen, eventsOf and bannerEventsOf take it themselves and must not be called with it
// held, because std::mutex is not recursive.
struct LocalAdNetwork::Core {
    // One ad or banner through its life. The slot list, the handle and pending deliveries share
    // it, so a delivery can still reach it after its handle has gone. A destroyed slot stays in
    // the list, where the inspector shows it.
    struct Slot {
        int id = 0;
        AdKind kind = AdKind::Banner;
        std::string adUnit;
        SlotState state = SlotState::Created;
        bool visible = true;             // banners: shown once loaded unless hidden
        bool destroyAfterClose = false;  // destroyed while on screen
        FullScreenAdEvents events;
        BannerView::Events bannerEvents;
        // Held from show until close, which moves it out, so one showing gives at most one reward.
        std::function<void(const Reward&)> onReward;
    };

    mutable std::mutex mutex;
    // Wakes the worker for a new delivery, a moved clock or the stop.
    std::condition_variable wake;
    // Tells waitIdle and advanceClock that a delivery has ended; mutable because waitIdle is
    // const.
    mutable std::condition_variable idle;
    // Deliveries by due time (seconds on the network's clock), then by order of scheduling.
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> tasks;
    std::uint64_t taskOrder = 0;
    // Once set, nothing more is scheduled and the worker leaves its loop.
    bool stopping = false;
    // True while a delivery runs. The queue alone cannot show this, because the task has already
    // been taken out of it.
    bool busy = false;
    // The clock: real seconds since the network started, until a caller paces it (advanceClock).
    Clock::time_point started = Clock::now();
    // Set by the first advanceClock and never cleared; after that pacedNow does not go back.
    bool paced = false;
    double pacedNow = 0;
    bool overran = false;  // a delivery outlasted advanceClock's wait; frames stop waiting for it
    std::thread worker;

    LocalAdNetworkOptions options;
    std::mt19937 rng;
    std::vector<std::shared_ptr<Slot>> slots;
    int nextSlot = 1;
    // The one full-screen ad on screen, or null; while it is set, show refuses any other.
    std::shared_ptr<Slot> showing;
    bool inspector = false;
    bool initialized = false;
    bool pauseOnBackground = false;
    RequestConfiguration configuration;
    std::vector<AdRequest> requests;
    std::map<int, std::function<void(AppState)>> listeners;
    int nextListener = 1;
    AppState appState = AppState::Foreground;
    Vec2 screen{1920, 1080};

    // Keeps the request and says what it was told of its audience.
    void recordLocked(const std::string& adUnit, const AdRequest& request) {
        requests.push_back(request);
        const AudienceMarks& a = request.audience;
        log::info("ad network: request for \"{}\": {}, content rated at most \"{}\", {}", adUnit,
                  a.childDirected ? "child-directed" : "not child-directed", a.maxAdContentRating,
                  a.nonPersonalized ? "not personalised" : "personalised");
    }

    explicit Core(LocalAdNetworkOptions opts) : options(std::move(opts)) {
        // A seed of 0 asks for a random one. Any other repeats the same outcomes for the same
        // rates and order of requests.
        rng.seed(options.seed != 0 ? options.seed : std::random_device{}());
        // The thread starts in the constructor's body because run uses members at once, including
        // some declared after the worker, and they must all be built by then.
        try {
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No threads (a browser page without them): the caller's thread delivers, from
            // advanceClock and waitIdle.
        }
    }

    bool threaded() const { return worker.joinable(); }

    // Stops deliveries for good. One that is already running finishes first, and those still
    // queued are dropped without their callbacks being called. It must not be reached from a
    // delivery on the worker, since a thread cannot join itself.
    void shutdown() {
        decltype(tasks) dropped;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            dropped.swap(tasks);
        }
        wake.notify_all();
        // Joined with the mutex free, because the worker has to take it again after its current
        // delivery before it can see the stop.
        if (worker.joinable()) worker.join();
        idle.notify_all();
        dropped.clear();  // off the lock: what the deliveries hold may call back into the network
    }

    // Caller holds the lock (for the paced clock).
    double nowLocked() const {
        return paced ? pacedNow : std::chrono::duration<double>(Clock::now() - started).count();
    }

    // No delivery runs or is due now (paced: later ones may wait for their time). Caller holds the lock.
    bool quietLocked() const {
        // On a paced clock at 4.9 s, a delivery due at 5.0 s leaves the network quiet. On the real
        // clock any queued delivery, however late, means it is not.
        if (busy || tasks.empty()) return !busy;
        return paced && tasks.begin()->first.first > pacedNow;
    }

    // The worker's loop. It holds the mutex except while it sleeps or runs a delivery, and looks
    // at the queue and the clock afresh after each wake-up, so a spurious one does no more than
    // repeat the tests.
    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (tasks.empty()) {
                wake.wait(lock);
                continue;
            }
            double due = tasks.begin()->first.first;
            if (nowLocked() < due) {
                // A paced clock moves only through advanceClock, so there is no moment to sleep
                // until. The real clock gives one, and a delivery scheduled meanwhile with an
                // earlier time still wakes the worker through scheduleLocked.
                if (paced) wake.wait(lock);
                else wake.wait_until(lock, started + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(due)));
                continue;
            }
            runFirstLocked(lock);
        }
    }

    // Without a worker: every delivery due by now, on this thread. Caller holds the lock.
    void runDueLocked(std::unique_lock<std::mutex>& lock) {
        while (!stopping && !tasks.empty() && nowLocked() >= tasks.begin()->first.first) runFirstLocked(lock);
    }

    // The first delivery, run off the lock. Caller holds it.
    void runFirstLocked(std::unique_lock<std::mutex>& lock) {
        // Moved out and erased before the mutex is released, since the task may schedule others
        // and change the queue while it runs.
        auto task = std::move(tasks.begin()->second);
        tasks.erase(tasks.begin());
        busy = true;
        lock.unlock();
        task();
        task = nullptr;  // what it captured goes here, off the lock
        lock.lock();
        busy = false;
        // The delivery that outlasted a frame has ended, so advanceClock may wait again.
        overran = false;
        idle.notify_all();
    }

    // Caller holds the lock.
    void scheduleLocked(double delaySeconds, std::function<void()> task) {
        // Shutdown has already taken the queue; a task added now would never run. A request made
        // after the stop therefore gets no callback.
        if (stopping) return;
        // The due time is on whichever clock is in force, and a negative delay counts as 0. With
        // the clock paced at 2.0 s, two deliveries without delay get keys such as (2.0, 7) and
        // (2.0, 8) and run in that order.
        tasks.emplace(std::make_pair(nowLocked() + std::max(0.0, delaySeconds), taskOrder++), std::move(task));
        wake.notify_all();
    }

    // Draws for an error first and for a fill among the rest. An error rate of 0.1 with a fill of
    // 0.5 gives about 10% errors, 45% empty answers and 45% fills. An error rate of 0 and a fill
    // of 1 skip their draws and leave the random sequence where it was.
    Outcome decideLocked() {
        std::uniform_real_distribution<double> roll(0.0, 1.0);
        if (options.errorRate > 0 && roll(rng) < options.errorRate) return Outcome::Error;
        if (options.fill < 1 && roll(rng) >= options.fill) return Outcome::NoFill;
        return Outcome::Fill;
    }

    std::shared_ptr<Slot> newSlotLocked(AdKind kind, const std::string& adUnit) {
        auto slot = std::make_shared<Slot>();
        slot->id = nextSlot++;
        slot->kind = kind;
        slot->adUnit = adUnit;
        // New slots go at the end; clickBanner and the inspector rely on the newest being last.
        slots.push_back(slot);
        return slot;
    }

    // Copies the callbacks under the mutex so that the delivery can call them without it. A
    // callback may then call the network again, and setEvents may replace the originals meanwhile.
    FullScreenAdEvents eventsOf(const Slot& slot) const {
        std::lock_guard lock(mutex);
        return slot.events;
    }
    BannerView::Events bannerEventsOf(const Slot& slot) const {
        std::lock_guard lock(mutex);
        return slot.bannerEvents;
    }

    // A full-screen ad on screen: opened, impression and paid events follow.
    void show(const std::shared_ptr<Slot>& slot, std::function<void(const Reward&)> onReward) {
        std::lock_guard lock(mutex);
        std::string problem;
        if (slot->state == SlotState::Destroyed) problem = "The ad was destroyed.";
        else if (slot->state != SlotState::Loaded) problem = "The ad has already been shown.";
        else if (showing) problem = "Another full-screen ad is showing.";
        // A refusal arrives through onFailedToShow in a delivery, not from this call. The slot's
        // state is left alone, so an ad refused because another was up can be shown later.
        if (!problem.empty()) {
            scheduleLocked(0, [this, slot, problem] {
                auto events = eventsOf(*slot);
                if (events.onFailedToShow) events.onFailedToShow(AdError{problem});
            });
            return;
        }
        // Changed at once rather than in the delivery, so a second show right after this one is
        // already refused.
        slot->state = SlotState::Showing;
        slot->onReward = std::move(onReward);
        showing = slot;
        AdValue paid{"USD", options.paidMicros};
        scheduleLocked(0, [this, slot, paid] {
            // Fetched when the delivery runs, so callbacks set between show and this moment are
            // the ones used.
            auto events = eventsOf(*slot);
            if (events.onOpened) events.onOpened();
            if (events.onImpression) events.onImpression();
            if (events.onPaid) events.onPaid(paid);
        });
    }

    void destroy(Slot& slot) {
        std::lock_guard lock(mutex);
        // An ad on screen stays there until it is closed, and its close callbacks still come; only
        // then does it count as destroyed.
        if (slot.state == SlotState::Showing) slot.destroyAfterClose = true;
        else slot.state = SlotState::Destroyed;
        slot.visible = false;
    }

    // Common path of the four full-screen loads: Handle is the local class to build, Ad the
    // interface the callback takes. Outcome and error text are fixed now and delivered after the
    // latency, so later changes to the options do not touch a load under way.
    template <typename Handle, typename Ad>
    void loadFullScreen(AdKind kind, const std::string& adUnit, const AdRequest& request, LoadCallback<Ad> done) {
        std::lock_guard lock(mutex);
        recordLocked(adUnit, request);
        auto slot = newSlotLocked(kind, adUnit);
        slot->state = SlotState::Loading;
        Outcome outcome = decideLocked();
        std::string message = options.errorMessage;
        scheduleLocked(options.latency, [this, slot, outcome, message, done = std::move(done)] {
            {
                // Locked for the state change only. The callback below may well call setEvents or
                // show on the new ad, and both take the mutex.
                std::lock_guard inner(mutex);
                slot->state = stateAfter(outcome);
            }
            if (!done) return;
            if (outcome == Outcome::Fill) done(std::make_shared<Handle>(self(), slot), std::nullopt);
            else if (outcome == Outcome::NoFill) done(nullptr, std::nullopt);
            else done(nullptr, AdError{message});
        });
    }

    // Set by the network right after construction; handles keep the core alive through it.
    std::weak_ptr<Core> weakSelf;
    // Held weakly, because an owning pointer from the core to itself would keep it alive for ever.
    std::shared_ptr<Core> self() const { return weakSelf.lock(); }
};

using Core = LocalAdNetwork::Core;
using Slot = Core::Slot;

// Ad handles ---------------------------------------------------------------------------------

namespace {

// What the ad handles have in common. A handle may outlive the network: it can still lock the
// mutex and change its slot, but after the stop it no longer reports the ad as loaded and its
// calls schedule nothing.
class SlotHandle {
public:
    SlotHandle(std::shared_ptr<Core> core, std::shared_ptr<Slot> slot) : core_(std::move(core)), slot_(std::move(slot)) {}

protected:
    void setFullScreenEvents(FullScreenAdEvents events) {
        std::lock_guard lock(core_->mutex);
        slot_->events = std::move(events);
    }
    bool loadedNow() const {
        std::lock_guard lock(core_->mutex);
        // Another ad on screen is not considered, so canShowAd can be true while show still ends
        // in onFailedToShow.
        return slot_->state == SlotState::Loaded && !core_->stopping;
    }
    std::shared_ptr<Core> core_;
    std::shared_ptr<Slot> slot_;
};

// The four full-screen kinds differ only in how they show: the interstitial and the app-open ad
// say whether they can, the rewarded kinds take the reward callback.
template <typename Interface>
class LocalFullScreen : public Interface, protected SlotHandle {
public:
    using SlotHandle::SlotHandle;
    void setEvents(FullScreenAdEvents events) override { setFullScreenEvents(std::move(events)); }
    void destroy() override { core_->destroy(*slot_); }
};

// The base class depends on the template parameter, so its members are found only through this->.
template <typename Interface>
class LocalShowable final : public LocalFullScreen<Interface> {
public:
    using LocalFullScreen<Interface>::LocalFullScreen;
    bool canShowAd() const override { return this->loadedNow(); }
    void show() override { this->core_->show(this->slot_, nullptr); }
};

// The reward callback is stored by show and called once the ad is closed.
template <typename Interface>
class LocalRewarding final : public LocalFullScreen<Interface> {
public:
    using LocalFullScreen<Interface>::LocalFullScreen;
    void show(std::function<void(const Reward&)> onReward) override {
        this->core_->show(this->slot_, std::move(onReward));
    }
};

using LocalInterstitial = LocalShowable<InterstitialAd>;
using LocalAppOpen = LocalShowable<AppOpenAd>;
using LocalRewarded = LocalRewarding<RewardedAd>;
using LocalRewardedInterstitial = LocalRewarding<RewardedInterstitialAd>;

// A banner on screen is just a slot that is loaded and visible, so show and hide flip a flag that
// painting reads. A banner may be loaded again; while that load is under way, or after it fails,
// the banner is off the screen.
class LocalBanner final : public BannerView, SlotHandle {
public:
    using SlotHandle::SlotHandle;
    void setEvents(Events events) override {
        std::lock_guard lock(core_->mutex);
        slot_->bannerEvents = std::move(events);
    }
    void load(const AdRequest& request) override {
        std::lock_guard lock(core_->mutex);
        core_->recordLocked(slot_->adUnit, request);
        // The delivery gets a plain pointer because an owning one, stored in the core's own queue,
        // would keep the core alive until it ran.
        Core* core = core_.get();
        auto slot = slot_;
        if (slot->state == SlotState::Destroyed) {
            core->scheduleLocked(0, [core, slot] {
                auto events = core->bannerEventsOf(*slot);
                if (events.onLoadFailed) events.onLoadFailed(AdError{"The banner was destroyed."});
            });
            return;
        }
        slot->state = SlotState::Loading;
        Outcome outcome = core->decideLocked();
        std::string message = core->options.errorMessage;
        AdValue paid{"USD", core->options.paidMicros};
        core->scheduleLocked(core->options.latency, [core, slot, outcome, message, paid] {
            BannerView::Events events;
            {
                std::lock_guard inner(core->mutex);
                // A banner destroyed during its load stays destroyed and hears nothing more.
                if (slot->state == SlotState::Destroyed) return;
                slot->state = stateAfter(outcome);
                // Copied here directly, since bannerEventsOf would lock the mutex a second time.
                events = slot->bannerEvents;
            }
            if (outcome == Outcome::Fill) {
                if (events.onLoaded) events.onLoaded();
                if (events.onPaid) events.onPaid(paid);
            } else if (events.onLoadFailed) {
                // Banner events have no empty answer, so a missing fill is reported as a failure
                // with its own text.
                events.onLoadFailed(AdError{outcome == Outcome::NoFill ? kNoFill : message});
            }
        });
    }
    void show() override {
        std::lock_guard lock(core_->mutex);
        // Unlike show, hide and destroy accept a banner that is already destroyed.
        if (slot_->state == SlotState::Destroyed) throw std::runtime_error("the banner was destroyed");
        slot_->visible = true;
    }
    void hide() override {
        std::lock_guard lock(core_->mutex);
        slot_->visible = false;
    }
    void destroy() override { core_->destroy(*slot_); }
};

// A value that is not finite becomes 0, because std::clamp would let NaN through; 1.5 becomes 1
// and -0.2 becomes 0.
double clampRate(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }
// There is no upper limit, but an infinite delay becomes 0, as the worker could not turn it into a
// time to sleep until.
double clampLatency(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; }

}  // namespace

// Network ------------------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkOptions options) {
    options.latency = clampLatency(options.latency);
    options.fill = clampRate(options.fill);
    options.errorRate = clampRate(options.errorRate);
    core_ = std::make_shared<Core>(std::move(options));
    // The worker already runs by now, but with an empty queue, so nothing reads weakSelf before it
    // is set.
    core_->weakSelf = core_;
}

// Handles still held elsewhere keep the stopped core in memory until they go.
LocalAdNetwork::~LocalAdNetwork() { core_->shutdown(); }

void LocalAdNetwork::setLatency(double seconds) {
    std::lock_guard lock(core_->mutex);
    // Holds for requests made from now on; queued deliveries keep their due times.
    core_->options.latency = clampLatency(seconds);
}

void LocalAdNetwork::setFill(double fill) {
    std::lock_guard lock(core_->mutex);
    core_->options.fill = clampRate(fill);
}

void LocalAdNetwork::setErrorRate(double rate, std::string message) {
    std::lock_guard lock(core_->mutex);
    core_->options.errorRate = clampRate(rate);
    core_->options.errorMessage = std::move(message);
}

void LocalAdNetwork::setPauseAppOnBackground(bool pause) {
    std::lock_guard lock(core_->mutex);
    // Recorded for the getter and the inspector; the network itself pauses nothing.
    core_->pauseOnBackground = pause;
}

void LocalAdNetwork::setRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(core_->mutex);
    core_->configuration = configuration;
    log::info("ad network: configuration: child-directed {}, content rated at most \"{}\"",
              toString(configuration.childDirected), configuration.maxAdContentRating);
}

// Completes after the configured latency. Loads do not wait for it: only openAdInspector looks at
// the initialized flag.
void LocalAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lock(core_->mutex);
    Core* core = core_.get();
    core->scheduleLocked(core->options.latency, [core, done = std::move(onComplete)] {
        {
            std::lock_guard inner(core->mutex);
            // Set before the callback, so an inspector opened from inside it is accepted.
            core->initialized = true;
        }
        if (done) done(InitializationStatus{true});
    });
}

// The returned token owns a copy of the listener's id, and its deleter removes that listener. It
// refers to the core weakly, so it may be released after the network has gone. A state change
// whose delivery has already copied the listeners can still call this one once after the release.
std::shared_ptr<void> LocalAdNetwork::subscribeAppStateChanged(std::function<void(AppState)> listener) {
    int id = 0;
    {
        std::lock_guard lock(core_->mutex);
        id = core_->nextListener++;
        core_->listeners[id] = std::move(listener);
    }
    std::weak_ptr<Core> weak = core_;
    return std::shared_ptr<void>(new int(id), [weak](void* token) {
        int key = *static_cast<int*>(token);
        delete static_cast<int*>(token);
        if (auto core = weak.lock()) {
            std::lock_guard lock(core->mutex);
            core->listeners.erase(key);
        }
    });
}

void LocalAdNetwork::postToMainThread(std::function<void()> action) { mainThread_.post(std::move(action)); }

// The height depends on the screen alone, not on the width asked for: a 1920 by 1080 screen with
// FullWidth gives 1920 by 90.
AdSize LocalAdNetwork::currentOrientationAnchoredAdaptiveBannerSize(int width) {
    std::lock_guard lock(core_->mutex);
    Vec2 screen = core_->screen;
    AdSize size;
    size.width = width == AdSize::FullWidth ? static_cast<int>(screen.x) : width;
    size.height = static_cast<int>(bannerHeight(screen));
    size.adaptive = true;
    return size;
}

// Size and position are ignored, as each banner is painted as the same strip across the top.
std::shared_ptr<BannerView> LocalAdNetwork::createBanner(const std::string& adUnit, AdSize, AdPosition) {
    std::lock_guard lock(core_->mutex);
    return std::make_shared<LocalBanner>(core_, core_->newSlotLocked(AdKind::Banner, adUnit));
}

void LocalAdNetwork::loadInterstitial(const std::string& adUnit, const AdRequest& request,
                                      LoadCallback<InterstitialAd> onLoaded) {
    core_->loadFullScreen<LocalInterstitial, InterstitialAd>(AdKind::Interstitial, adUnit, request,
                                                              std::move(onLoaded));
}

void LocalAdNetwork::loadRewarded(const std::string& adUnit, const AdRequest& request,
                                  LoadCallback<RewardedAd> onLoaded) {
    core_->loadFullScreen<LocalRewarded, RewardedAd>(AdKind::Rewarded, adUnit, request, std::move(onLoaded));
}

void LocalAdNetwork::loadRewardedInterstitial(const std::string& adUnit, const AdRequest& request,
                                              LoadCallback<RewardedInterstitialAd> onLoaded) {
    core_->loadFullScreen<LocalRewardedInterstitial, RewardedInterstitialAd>(AdKind::RewardedInterstitial, adUnit,
                                                                             request, std::move(onLoaded));
}

void LocalAdNetwork::loadAppOpen(const std::string& adUnit, ScreenOrientation, const AdRequest& request,
                                 LoadCallback<AppOpenAd> onLoaded) {
    core_->loadFullScreen<LocalAppOpen, AppOpenAd>(AdKind::AppOpen, adUnit, request, std::move(onLoaded));
}

void LocalAdNetwork::openAdInspector(std::function<void(std::optional<AdError>)> onComplete) {
    std::lock_guard lock(core_->mutex);
    std::optional<AdError> error;
    // The inspector opens at once, so the next paint shows it; only the answer to the caller goes
    // through a delivery.
    if (!core_->initialized) error = AdError{"The SDK is not initialized."};
    else if (core_->inspector) error = AdError{"The ad inspector is already open."};
    else core_->inspector = true;
    core_->scheduleLocked(0, [error, done = std::move(onComplete)] {
        if (done) done(error);
    });
}

void LocalAdNetwork::setAppState(AppState state) {
    std::lock_guard lock(core_->mutex);
    // Listeners hear of changes only, not of a state set twice.
    if (core_->appState == state) return;
    core_->appState = state;
    Core* core = core_.get();
    core->scheduleLocked(0, [core, state] {
        std::vector<std::function<void(AppState)>> listeners;
        {
            std::lock_guard inner(core->mutex);
            // Copied so that the calls run without the mutex, which a listener needs when it
            // subscribes another or releases a token.
            for (auto& [id, listener] : core->listeners) listeners.push_back(listener);
        }
        for (auto& listener : listeners)
            if (listener) listener(state);
    });
}

void LocalAdNetwork::setScreenSize(Vec2 pixels) {
    // A window without area is ignored and the last real size stays in use.
    if (pixels.x <= 0 || pixels.y <= 0) return;
    std::lock_guard lock(core_->mutex);
    core_->screen = pixels;
}

// Takes the ad off the screen at once and queues its last callbacks. Returns false when none is
// showing.
bool LocalAdNetwork::closeFullScreenAd() {
    std::lock_guard lock(core_->mutex);
    auto slot = core_->showing;
    if (!slot) return false;
    core_->showing = nullptr;
    slot->state = slot->destroyAfterClose ? SlotState::Destroyed : SlotState::Shown;
    auto onReward = std::move(slot->onReward);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    slot->onReward = nullptr;
    Reward reward{core_->options.rewardType, core_->options.rewardAmount};
    Core* core = core_.get();
    core->scheduleLocked(0, [core, slot, onReward, reward] {
        // The reward comes before onClosed, so a game that settles up in onClosed already knows of
        // it. Closing is what earns it, however long the ad was up.
        if (onReward) onReward(reward);
        auto events = core->eventsOf(*slot);
        if (events.onClosed) events.onClosed();
    });
    return true;
}

// The ad stays on screen after a click; only the callback is queued.
bool LocalAdNetwork::clickFullScreenAd() {
    std::lock_guard lock(core_->mutex);
    auto slot = core_->showing;
    if (!slot) return false;
    Core* core = core_.get();
    core->scheduleLocked(0, [core, slot] {
        auto events = core->eventsOf(*slot);
        if (events.onClicked) events.onClicked();
    });
    return true;
}

namespace {
// The one test for a banner being on screen, shared by clicks, the slot list and painting, so that
// these agree.
bool bannerOnScreen(const Slot& slot) {
    return slot.kind == AdKind::Banner && slot.state == SlotState::Loaded && slot.visible;
}
}  // namespace

bool LocalAdNetwork::clickBanner() {
    std::lock_guard lock(core_->mutex);
    // All banners share one strip, so the click goes to the newest that is on screen.
    for (auto it = core_->slots.rbegin(); it != core_->slots.rend(); ++it) {
        if (!bannerOnScreen(**it)) continue;
        Core* core = core_.get();
        auto slot = *it;
        core->scheduleLocked(0, [core, slot] {
            auto events = core->bannerEventsOf(*slot);
            // No page really opens, so the two events follow each other directly.
            if (events.onOpened) events.onOpened();
            if (events.onClosed) events.onClosed();
        });
        return true;
    }
    return false;
}

bool LocalAdNetwork::closeAdInspector() {
    std::lock_guard lock(core_->mutex);
    bool was = core_->inspector;
    core_->inspector = false;
    return was;
}

std::vector<SlotInfo> LocalAdNetwork::slots() const {
    std::lock_guard lock(core_->mutex);
    std::vector<SlotInfo> out;
    for (auto& slot : core_->slots) out.push_back({slot->id, slot->kind, slot->adUnit, slot->state, bannerOnScreen(*slot)});
    return out;
}

std::optional<SlotInfo> LocalAdNetwork::showingFullScreen() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return std::nullopt;
    auto& s = *core_->showing;
    // The last field tells of banners only, hence false even though this ad is on screen.
    return SlotInfo{s.id, s.kind, s.adUnit, s.state, false};
}

bool LocalAdNetwork::bannerVisible() const {
    std::lock_guard lock(core_->mutex);
    return std::any_of(core_->slots.begin(), core_->slots.end(), [](auto& s) { return bannerOnScreen(*s); });
}

bool LocalAdNetwork::inspectorOpen() const {
    std::lock_guard lock(core_->mutex);
    return core_->inspector;
}

bool LocalAdNetwork::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

bool LocalAdNetwork::pauseAppOnBackground() const {
    std::lock_guard lock(core_->mutex);
    return core_->pauseOnBackground;
}

RequestConfiguration LocalAdNetwork::requestConfiguration() const {
    std::lock_guard lock(core_->mutex);
    return core_->configuration;
}

std::vector<AdRequest> LocalAdNetwork::requests() const {
    std::lock_guard lock(core_->mutex);
    // Returned as a copy, which the caller can read while new requests are being recorded.
    return core_->requests;
}

// Waits until no delivery runs or is due, and returns whether that was reached. Without a worker
// it runs what is due on this thread and does not wait. On the real clock a load with 0.5 s to go
// makes a wait of 0.1 s return false. Called from a delivery it could only time out, since that
// delivery itself keeps the network busy.
bool LocalAdNetwork::waitIdle(double seconds) const {
    std::unique_lock lock(core_->mutex);
    if (!core_->threaded()) {
        core_->runDueLocked(lock);
        return core_->stopping || core_->quietLocked();
    }
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    return core_->idle.wait_until(lock, until, [&] { return core_->stopping || core_->quietLocked(); });
}

void LocalAdNetwork::advanceClock(double seconds) {
    std::unique_lock lock(core_->mutex);
    if (!core_->paced) {
        // Deliveries already waiting keep their remaining delay on the new clock.
        double shift = seconds - core_->nowLocked();
        // Keys in a multimap cannot be changed, so it is rebuilt. With the real clock at 3.0 s and
        // a first call with 10.0, a delivery due at 3.5 s moves to 10.5 s and still has 0.5 s to
        // go. The order numbers are kept, so ties fall as before.
        decltype(core_->tasks) moved;
        for (auto& [key, task] : core_->tasks) moved.emplace(std::make_pair(key.first + shift, key.second), std::move(task));
        core_->tasks.swap(moved);
        core_->paced = true;
        core_->pacedNow = seconds;
    }
    // A smaller value than before leaves the clock where it is.
    core_->pacedNow = std::max(core_->pacedNow, seconds);
    if (!core_->threaded()) {
        core_->runDueLocked(lock);
        return;
    }
    // Nothing running or due: the worker sleeps on, and the frame need not wait for it.
    if (core_->quietLocked()) return;
    // On a paced clock the worker sleeps without a deadline and has to be told that time has
    // moved.
    core_->wake.notify_all();
    // A delivery that never ends must not hang the game: after a while the frame goes on, and
    // later frames do not wait for it again until it has ended.
    if (core_->overran) return;
    // Blocks the frame for at most two seconds of real time, so that callbacks due now have run
    // before it goes on. A delivery that itself waits for the calling thread would use up all of
    // that time.
    if (!core_->idle.wait_for(lock, std::chrono::seconds(2), [&] { return core_->stopping || core_->quietLocked(); })) {
        core_->overran = true;
        log::warn("ad network: a delivery due by {:.3f} s is still running; frames go on without it", seconds);
    }
}

// Drawing ------------------------------------------------------------------------------------

namespace {
const Color kPink{1.0f, 0.78f, 0.86f, 1};
const Color kDeepPink{0.86f, 0.27f, 0.52f, 1};
const Color kCream{1.0f, 0.97f, 0.92f, 1};
const Color kInk{0.25f, 0.16f, 0.3f, 1};
const Color kShade{0.1f, 0.05f, 0.12f, 0.6f};

void drawCloseButton(OverlayCanvas& canvas, const ScreenRect& r) {
    canvas.fillRect(r, kDeepPink);
    canvas.drawRectOutline(r, kCream, std::max(2.0f, r.w * 0.06f));
    float h = r.h * 0.7f;
    canvas.drawText("X", {r.x + r.w * 0.3f, r.y + (r.h - h) / 2}, h, kCream);
}

// One line centred across the canvas, its top at `top`.
// The letter height at most `height` at which `text` is at most `width` wide.
float fittedHeight(OverlayCanvas& canvas, std::string_view text, float height, float width) {
    float wide = canvas.textWidth(text, height);
    // A width of zero, as for empty text, would otherwise be divided by below.
    if (wide <= width || wide <= 0) return height;
    return std::max(1.0f, std::floor(height * std::max(width, 0.0f) / wide));
}

// Centred across the screen, smaller where the screen is too narrow for it.
void drawCentred(OverlayCanvas& canvas, std::string_view text, float top, float height, Color color) {
    float fitted = fittedHeight(canvas, text, height, canvas.size().x * 0.94f);
    // A reduced line is centred in the height first asked for: 20 instead of 40 starts 10 lower.
    canvas.drawText(text, {(canvas.size().x - canvas.textWidth(text, fitted)) / 2, top + (height - fitted) / 2}, fitted,
                    color);
}

// `line` with its "{reward}" replaced by `reward`.
std::string withReward(std::string line, std::string_view reward) {
    constexpr std::string_view kPlace = "{reward}";
    // Only the first place is filled, and a line without one stays as it is.
    if (auto at = line.find(kPlace); at != std::string::npos) line.replace(at, kPlace.size(), reward);
    return line;
}
}  // namespace

// Used for both painting and hit tests, so the button is pressed where it is drawn. For 1920 by
// 1080 the side is 86.4 and the top left corner lies at about (1807.7, 25.9).
ScreenRect LocalAdNetwork::closeButtonRect(Vec2 size) {
    float s = std::max(48.0f, size.y * 0.08f);
    return {size.x - s * 1.3f, s * 0.3f, s, s};
}

ScreenRect LocalAdNetwork::bannerRect(Vec2 size) const {
    // The empty rectangle has no width, which is how callers tell that there is no banner. The
    // check locks the mutex, so the caller must not hold it.
    if (!bannerVisible()) return {};
    return {0, 0, size.x, bannerHeight(size)};
}

// Paints from back to front: the banner strip or the full-screen ad, then the inspector over
// either. pointerPressed tests them in the opposite order, so a press goes to what lies on top.
// The state is read through getters that lock for themselves, which is why the options are copied
// in a block of their own.
void LocalAdNetwork::paint(OverlayCanvas& canvas) {
    Vec2 size = canvas.size();
    std::optional<SlotInfo> full = showingFullScreen();
    double rewardAmount = 0;
    std::string rewardType;
    HouseAd house;
    {
        std::lock_guard lock(core_->mutex);
        rewardAmount = core_->options.rewardAmount;
        rewardType = core_->options.rewardType;
        house = core_->options.house;
    }

    ScreenRect strip = bannerRect(size);
    if (strip.w > 0 && !full) {
        canvas.fillRect(strip, kPink);
        canvas.drawRectOutline(strip, kDeepPink, 2);
        // On a strip 90 high the margin is 9, the picture is 72 square and ends at 81, and the
        // line starts at 99.
        float pad = strip.h * 0.1f;
        if (!house.bannerPicture.empty())
            canvas.drawPicture(house.bannerPicture, {pad, pad, strip.h - 2 * pad, strip.h - 2 * pad}, {1, 1, 1, 1});
        float labelH = strip.h * 0.35f;
        float labelW = canvas.textWidth(house.adLabel, labelH);
        float labelLeft = strip.w - strip.h * 0.3f - labelW;
        // The line keeps clear of the label: on a narrow strip its letters get smaller.
        float lineLeft = strip.h + pad;
        // The room can come out negative on a very narrow strip; fittedHeight treats that as none.
        float lineH = fittedHeight(canvas, house.bannerText, strip.h * 0.45f, labelLeft - pad - lineLeft);
        canvas.drawText(house.bannerText, {lineLeft, (strip.h - lineH) / 2}, lineH, kInk);
        canvas.drawText(house.adLabel, {labelLeft, strip.h * 0.3f}, labelH, kDeepPink);
    }

    if (full) {
        canvas.fillRect({0, 0, size.x, size.y}, kPink);
        float titleH = size.y * 0.1f;
        drawCentred(canvas, house.title, size.y * 0.06f, titleH, kDeepPink);
        // The picture is three wide to four high: on a screen 1080 high it measures 445.5 by 594.
        float cardH = size.y * 0.55f;
        float cardW = cardH * 0.75f;
        if (!house.picture.empty())
            canvas.drawPicture(house.picture, {(size.x - cardW) / 2, size.y * 0.2f, cardW, cardH}, {1, 1, 1, 1});
        std::string line = house.line;
        // Both rewarded kinds name what closing the ad will give; an interstitial keeps the plain
        // line.
        if (full->kind == AdKind::Rewarded || full->kind == AdKind::RewardedInterstitial)
            line = withReward(house.rewardLine, fmt::format("{} {}", rewardAmount, rewardType));
        else if (full->kind == AdKind::AppOpen)
            line = house.welcomeBackLine;
        drawCentred(canvas, line, size.y * 0.8f, size.y * 0.05f, kInk);
        canvas.drawText(house.adLabel, {size.y * 0.03f, size.y * 0.03f}, size.y * 0.04f, kDeepPink);
        drawCloseButton(canvas, closeButtonRect(size));
    }

    if (inspectorOpen()) {
        // Fetched before the block below, because slots takes the mutex too.
        auto list = slots();
        canvas.fillRect({0, 0, size.x, size.y}, kShade);
        ScreenRect panel{size.x * 0.1f, size.y * 0.08f, size.x * 0.8f, size.y * 0.84f};
        canvas.fillRect(panel, kCream);
        canvas.drawRectOutline(panel, kDeepPink, 3);
        float line = std::max(14.0f, size.y * 0.032f);
        float y = panel.y + line;
        canvas.drawText("Ad inspector", {panel.x + line, y}, line * 1.3f, kDeepPink);
        y += line * 2;
        {
            // The text is drawn with the mutex held, so the canvas must not call back into the
            // network here.
            std::lock_guard lock(core_->mutex);
            std::string head = fmt::format("SDK {}, pause on background {}, test devices {}",
                                           core_->initialized ? "ready" : "starting",
                                           core_->pauseOnBackground ? "on" : "off",
                                           core_->configuration.testDeviceIds.size());
            canvas.drawText(head, {panel.x + line, y}, line, kInk);
        }
        y += line * 1.6f;
        // The newest slots matter most; show as many as fit.
        std::size_t fit = static_cast<std::size_t>(std::max(0.0f, (panel.y + panel.h - y) / (line * 1.3f)));
        // At a height of 1080 a text line is 34.56, the list starts at about 245.4 and the panel
        // ends at 993.6, which leaves room for 16 rows. With 20 slots the list then starts at
        // index 4. The comparison keeps the unsigned subtraction from wrapping when all of them
        // fit.
        std::size_t first = list.size() > fit ? list.size() - fit : 0;
        for (std::size_t i = first; i < list.size(); ++i) {
            const auto& s = list[i];
            std::string text = fmt::format("#{}  {}  \"{}\"  {}{}", s.id, toString(s.kind), s.adUnit,
                                           toString(s.state), s.visible ? ", on screen" : "");
            canvas.drawText(text, {panel.x + line, y}, line, kInk);
            y += line * 1.3f;
        }
        drawCloseButton(canvas, closeButtonRect(size));
    }
}

// Returns true when the press belongs to the ads and should not reach the game. An open inspector
// or full-screen ad takes every press, wherever it falls. The window size must be in the same
// units as the painted canvas, or the hit areas shift.
bool LocalAdNetwork::pointerPressed(Vec2 p, Vec2 windowSize) {
    if (inspectorOpen()) {
        if (closeButtonRect(windowSize).contains(p)) closeAdInspector();
        return true;
    }
    if (showingFullScreen()) {
        if (closeButtonRect(windowSize).contains(p)) closeFullScreenAd();
        else clickFullScreenAd();
        return true;
    }
    ScreenRect strip = bannerRect(windowSize);
    if (strip.w > 0 && strip.contains(p)) {
        clickBanner();
        return true;
    }
    return false;
}

// Engine system ------------------------------------------------------------------------------

AdNetworkSystem::AdNetworkSystem(Engine& engine, std::unique_ptr<LocalAdNetwork> network)
    : engine_(engine), network_(std::move(network)) {
    // Pacing starts here, before the first frame, so deliveries follow the engine's time rather
    // than the real clock.
    network_->advanceClock(engine_.time().realTime);
}

// Runs once a frame, in an order that matters: the window's state first, then the clock, then the
// posted actions. A change to or from the background is queued without delay, so the clock step
// that follows already finds it due.
void AdNetworkSystem::beginFrame() {
    if (auto* renderer = engine_.system<RenderSystem>()) {
        if (!overlayAdded_) {
            // Added on the first frame that has a renderer, and once only. The renderer gets a
            // plain pointer, so the network must live for as long as it is drawn.
            renderer->addOverlay(network_.get());
            overlayAdded_ = true;
        }
        network_->setScreenSize(renderer->windowSize());
        if (SDL_Window* window = renderer->window()) {
            bool background = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
            // Only a change is passed on; the flags themselves are read each frame.
            if (background != background_) {
                background_ = background;
                network_->setAppState(background ? AppState::Background : AppState::Foreground);
            }
        }
    }
    network_->advanceClock(engine_.time().realTime);
    // Comes after the clock step, so that what a delivery posts during that step can still run in
    // this frame.
    network_->runMainThreadActions();
}

}  // namespace vel::ads
