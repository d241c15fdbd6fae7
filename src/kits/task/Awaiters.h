#pragma once
// What a task can wait for. Every wait resumes in the frame's task phase (after Update):
//   co_await NextFrame();            the next frame
//   co_await Frames(3);              three frames later
//   co_await Delay(250);             once 250 ms of scaled game time have passed
//   co_await WaitUntil(predicate);   the first task phase in which predicate() is true
// A predicate that captures anything must be made in its own statement, because g++ 12 destroys
// the temporaries of a co_await expression twice:
//   auto ready = WaitUntil([load] { return load->isDone; });
//   co_await ready;
// Awaited between frames (before the first Step), "the next frame" is the coming one.
// When the frame loop shuts down, every waiting task is resumed with TaskCancelled.

#include "kits/task/Task.h"

#include <coroutine>
#include <cstdint>
#include <functional>

namespace kits::task {

namespace detail {

enum class WaitKind : uint8_t { Frames, Delay, Predicate };

struct Wait {
    WaitKind kind = WaitKind::Frames;
    long long readyFrame = 0;
    double wakeAt = 0.0;
    std::function<bool()> predicate;
    bool cancelled = false;
};

// Queues a suspended task; false when the loop is shutting down (the wait then fails at once).
bool Enqueue(std::coroutine_handle<> handle, Wait* wait);
bool IsCancelling();
long long FrameAfter(int frames);
double TimeAfterMs(double milliseconds);

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return IsCancelling(); }
    bool await_suspend(std::coroutine_handle<> h) { return Enqueue(h, &wait); }
    void await_resume() const {
        if (wait.cancelled || IsCancelling()) throw TaskCancelled();
    }
};

} // namespace detail

inline detail::WaitAwaiter Frames(int count) {
    detail::WaitAwaiter a;
    a.wait.kind = detail::WaitKind::Frames;
    a.wait.readyFrame = detail::FrameAfter(count < 1 ? 1 : count);
    return a;
}

inline detail::WaitAwaiter NextFrame() { return Frames(1); }

inline detail::WaitAwaiter Delay(double milliseconds) {
    detail::WaitAwaiter a;
    a.wait.kind = detail::WaitKind::Delay;
    a.wait.wakeAt = detail::TimeAfterMs(milliseconds);
    return a;
}

inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    detail::WaitAwaiter a;
    a.wait.kind = detail::WaitKind::Predicate;
    a.wait.predicate = std::move(predicate);
    return a;
}

// The scheduler behind the waits. It installs itself on the frame loop on first use.
class Scheduler {
public:
    // Resumes every wait that is over (the frame's task phase).
    static void Tick();
    // Resumes every waiting task with TaskCancelled until none is left.
    static void CancelAll();
    static size_t WaitingCount();
};

} // namespace kits::task
