#pragma once
// Work too slow for a frame, run on a thread of its own while the frame loop goes on:
//
//   kits::task::Task<int> counted = kits::task::OnWorker<int>([text] { return CountWords(text); });
//   co_await counted; // resumes in the task phase of the first frame after the work ended
//
// The work must touch nothing the main thread uses meanwhile (give it copies; pass no references)
// and should take well under a second: the thread is joined when the task ends, also when the loop
// shuts down and the wait is cancelled, so shutting down waits for it. A failure of the work (an
// exception) is rethrown to whoever co_awaits the task.

#include "kits/task/Awaiters.h"
#include "kits/task/Task.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kits::task {

namespace detail {

template <class T>
struct WorkerState {
    std::atomic<bool> done{false};
    std::optional<T> result;
    std::exception_ptr error;
};

} // namespace detail

template <class T>
Task<T> OnWorker(std::function<T()> work) {
    auto state = std::make_shared<detail::WorkerState<T>>();
    // Joined when this task's frame ends, whichever way it ends.
    std::jthread thread([state, work = std::move(work)] {
        try {
            state->result.emplace(work());
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done.store(true, std::memory_order_release);
    });
    auto finished = WaitUntil([state] { return state->done.load(std::memory_order_acquire); });
    co_await finished;
    thread.join();
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->result);
}

} // namespace kits::task
