/*
 * Keeps one process-wide state: a ticker list per frame slot and a list of owner-bound lifetimes.
 * Install hooks Run into both stream slots, CheckOwners into the owner slot and EndAll into
 * shutdown. Disposing a lifetime only marks it; the passes here later drop marked entries from the
 * lists.
 */
#include "kits/rx/FrameScheduler.h"

#include "rt/core/App.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kits::rx::detail {
namespace {

struct Ticker {
    std::shared_ptr<Lifetime> lifetime;
    std::function<void()> tick;
};

struct SchedulerState {
    std::array<std::vector<std::shared_ptr<Ticker>>, 2> tickers;
    std::vector<std::shared_ptr<Lifetime>> watched;
    bool installed = false;
};

// The state is never deleted, so it stays valid during static destruction at exit.
SchedulerState& State() {
    static auto* state = new SchedulerState();
    return *state;
}

void Run(FrameSlot slot) {
    auto& list = State().tickers[static_cast<size_t>(slot)];
    // Index walk over the tickers present at the start; the list may grow during the walk.
    const size_t count = list.size();
    // With 3 tickers at the start, one added by a tick lands at index 3 and is not reached in this
    // walk.
    for (size_t i = 0; i < count; ++i) {
        // The copy holds the ticker while tick() runs; a reference into the vector would dangle
        // once an added ticker makes the storage move.
        std::shared_ptr<Ticker> ticker = list[i];
        if (ticker->lifetime->Alive()) ticker->tick();
    }
    // Alive() above has already ended the tickers whose owner is gone; no code runs in the sweep.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return t->lifetime->IsDisposed(); }),
               list.end());
}

void CheckOwners() {
    auto& watched = State().watched;
    // Disposing runs subscriber code that may bind new subscriptions: walk a copy.
    const std::vector<std::shared_ptr<Lifetime>> current = watched;
    for (const auto& lifetime : current) {
        if (!lifetime->IsDisposed() && lifetime->OwnerEnding()) lifetime->Dispose();
    }
    watched.erase(std::remove_if(watched.begin(), watched.end(), [](const auto& l) { return l->IsDisposed(); }),
                  watched.end());
}

void EndAll() {
    SchedulerState& s = State();
    // Ending may run completion code that subscribes again; repeat until nothing is left.
    for (int round = 0; round < 8; ++round) {
        // The lists are gathered and emptied before anything is disposed, since Dispose runs code
        // that may push to them. A lifetime that both ticks and is watched is gathered twice,
        // which is harmless because its second Dispose does nothing.
        std::vector<std::shared_ptr<Lifetime>> ending;
        for (auto& list : s.tickers) {
            for (const auto& t : list) ending.push_back(t->lifetime);
            list.clear();
        }
        for (const auto& l : s.watched) ending.push_back(l);
        s.watched.clear();
        if (ending.empty()) return;
        for (const auto& l : ending) l->Dispose();
    }
}

void Install() {
    SchedulerState& s = State();
    if (s.installed) return;
    // EndAll leaves this flag set, so subscribing again after a shutdown adds no second set of
    // hooks.
    s.installed = true;
    rt::App::AddHook(rt::FrameKey::Streams, [] { Run(FrameSlot::Update); });
    rt::App::AddHook(rt::FrameKey::LateStreams, [] { Run(FrameSlot::LateUpdate); });
    rt::App::AddHook(rt::FrameKey::StreamOwners, &CheckOwners);
    rt::App::AddShutdownCall(&EndAll);
}

} // namespace

void AddTicker(FrameSlot slot, std::shared_ptr<Lifetime> lifetime, std::function<void()> tick) {
    // Alive() also ends a lifetime whose owner is already gone, so no ticker is queued for it.
    if (!lifetime->Alive()) return;
    Install();
    State().tickers[static_cast<size_t>(slot)].push_back(
        std::make_shared<Ticker>(Ticker{std::move(lifetime), std::move(tick)}));
}

void WatchOwners(std::shared_ptr<Lifetime> lifetime) {
    Install();
    auto& watched = State().watched;
    // A lifetime bound to several owners is listed once; OwnerEnding goes through its owners.
    if (std::find(watched.begin(), watched.end(), lifetime) == watched.end()) watched.push_back(std::move(lifetime));
}

size_t TickerCount() {
    size_t n = 0;
    for (const auto& list : State().tickers) {
        // Disposed tickers stay listed until the next sweep of their slot, so size() would count
        // too many.
        n += static_cast<size_t>(
            std::count_if(list.begin(), list.end(), [](const auto& t) { return !t->lifetime->IsDisposed(); }));
    }
    return n;
}

size_t WatchedCount() {
    const auto& watched = State().watched;
    return static_cast<size_t>(
        std::count_if(watched.begin(), watched.end(), [](const auto& l) { return !l->IsDisposed(); }));
}

} // namespace kits::rx::detail
