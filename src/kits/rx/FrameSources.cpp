/*
 * Builds the frame and timer streams on AddTicker. Due times and counters are set up inside the
 * source function, so each subscription has its own, measured from the moment it subscribes.
 */
#include "kits/rx/FrameSources.h"

#include "rt/core/Assert.h"


namespace kits::rx {
namespace {

Observable<int64_t> EveryFrame(detail::FrameSlot slot) {
    return Observable<int64_t>([slot](const Sink<int64_t>& sink) {
        detail::AddTicker(slot, sink.lifetime, [sink] { sink.OnNext(rt::Time::frameCount()); });
    });
}

} // namespace

Observable<int64_t> EveryUpdate() { return EveryFrame(detail::FrameSlot::Update); }
Observable<int64_t> EveryLateUpdate() { return EveryFrame(detail::FrameSlot::LateUpdate); }

Observable<int64_t> Timer(double seconds, TimeKind kind) {
    return Observable<int64_t>([seconds, kind](const Sink<int64_t>& sink) {
        // Even with 0 seconds the value comes from a ticker pass, not from inside Subscribe.
        const double due = Now(kind) + seconds;
        detail::AddTicker(detail::FrameSlot::Update, sink.lifetime, [sink, due, kind] {
            if (Now(kind) < due) return;
            sink.OnNext(0);
            // Completing disposes the lifetime, so Run drops this ticker in the sweep that ends
            // the pass.
            sink.OnCompleted();
        });
    });
}

Observable<int64_t> Timer(double seconds, double periodSeconds, TimeKind kind) {
    WRK_ASSERT(periodSeconds > 0.0, "A periodic timer needs a period above zero.");
    return Observable<int64_t>([seconds, periodSeconds, kind](const Sink<int64_t>& sink) {
        double due = Now(kind) + seconds;
        int64_t count = 0;
        // The closure owns due and count and changes them from tick to tick, hence mutable.
        detail::AddTicker(detail::FrameSlot::Update, sink.lifetime, [sink, due, periodSeconds, kind, count]() mutable {
            const double now = Now(kind);
            if (now < due) return;
            while (due <= now) due += periodSeconds;
            sink.OnNext(count++);
        });
    });
}

// The first value also waits a full period: with 0.5, values fall due 0.5, 1.0 and 1.5 seconds
// after subscribing.
Observable<int64_t> Interval(double periodSeconds, TimeKind kind) { return Timer(periodSeconds, periodSeconds, kind); }

} // namespace kits::rx
