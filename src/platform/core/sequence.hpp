#pragma once
// Timed sequences as C++20 coroutines. A sequence starts eagerly: the steps before its first
// wait run inside the call that starts it. It then waits for game seconds, real seconds, the
// next frame or the drawn frame:
//
//   vel::Routine level3::groupCome2() {
//       co_await vel::seconds(0.1f);
//       ...
//   }
//
// An exception inside a sequence ends that sequence only (see Behaviour::startSequence).

#include <coroutine>
#include <exception>
#include <utility>

namespace vel {

enum class WaitKind { none, gameSeconds, realSeconds, nextFrame, drawnFrame };

struct WaitRequest {
    WaitKind kind = WaitKind::none;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Takes the error the body ended with, if any.
    std::exception_ptr takeError() { return handle_ ? std::exchange(handle_.promise().error, nullptr) : nullptr; }
    WaitRequest wait() const { return handle_ ? handle_.promise().wait : WaitRequest{}; }
    void resume() {
        if (handle_ && !handle_.done()) handle_.resume();
    }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = request; }
    void await_resume() const noexcept {}
};

inline WaitAwaiter seconds(double s) { return {{WaitKind::gameSeconds, s}}; }
inline WaitAwaiter realSeconds(double s) { return {{WaitKind::realSeconds, s}}; }
inline WaitAwaiter nextFrame() { return {{WaitKind::nextFrame, 0}}; }
inline WaitAwaiter drawnFrame() { return {{WaitKind::drawnFrame, 0}}; }

}  // namespace vel
