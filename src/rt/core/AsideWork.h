#pragma once
// Work done aside from the frame loop, such as a model's hidden faces or a level's collision hulls.
// Where the platform has threads it runs on a thread of its own. The browser build has none (no
// shared memory for workers): there the work is deferred and runs on the main thread when its
// answer is first asked for (AsideReady or get), so the frame that asks pays for it.

#include <chrono>
#include <future>
#include <utility>

namespace rt {

// Starts `work` (a callable taking nothing); its answer comes through the future.
template <class F>
auto StartAside(F&& work) {
#if defined(__EMSCRIPTEN__)
    return std::async(std::launch::deferred, std::forward<F>(work));
#else
    return std::async(std::launch::async, std::forward<F>(work));
#endif
}

// Whether the answer can be taken now without waiting on another thread. Deferred work (the
// browser build) is done here and then. False for a future with no work.
template <class T>
bool AsideReady(std::future<T>& work) {
    if (!work.valid()) return false;
    const std::future_status status = work.wait_for(std::chrono::seconds(0));
    if (status == std::future_status::deferred) {
        work.wait();
        return true;
    }
    return status == std::future_status::ready;
}

// Waits for work running on a thread; deferred work that nobody wants is dropped undone.
template <class T>
void SettleAside(std::future<T>& work) {
    if (work.valid() && work.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) work.wait();
}

} // namespace rt
