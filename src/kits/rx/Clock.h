#pragma once
// The clocks that timers and time throttles read, in seconds (see rt::Time).

namespace kits::rx {

enum class TimeKind { Scaled, Unscaled };

// rt::Time::time() for Scaled, rt::Time::unscaledTime() for Unscaled.
double Now(TimeKind kind);

} // namespace kits::rx
