#pragma once
// Internal: drives the frame sources and ends owner-bound subscriptions.
//
// Tickers run once a frame in their slot (Update: the frame's Streams slot, after Update, routines
// and tweens; LateUpdate: the LateStreams slot, after LateUpdate), in the order they were added. A
// ticker added during a pass first runs in the next frame's pass. Subscriptions bound to an object
// with AddTo are checked in the EndOfFrame slot, just before destroyed objects are freed. When the
// frame loop shuts down (rt::App::Shutdown) every ticking and every owner-bound subscription ends.
// The hooks install themselves on first use.

#include "kits/rx/Disposable.h"

#include <functional>
#include <memory>

namespace kits::rx::detail {

enum class FrameSlot { Update, LateUpdate };

// Calls `tick` once a frame in `slot` until `lifetime` ends.
void AddTicker(FrameSlot slot, std::shared_ptr<Lifetime> lifetime, std::function<void()> tick);
// Watches a lifetime with bound owners; disposes it once an owner is destroyed.
void WatchOwners(std::shared_ptr<Lifetime> lifetime);
// Live tickers and watched lifetimes (for tests).
size_t TickerCount();
size_t WatchedCount();

} // namespace kits::rx::detail
