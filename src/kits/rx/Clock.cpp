/*
 * Maps a TimeKind to one of the two rt::Time clocks.
 */
#include "kits/rx/Clock.h"

#include "rt/core/Time.h"

namespace kits::rx {

double Now(TimeKind kind) { return kind == TimeKind::Scaled ? rt::Time::time() : rt::Time::unscaledTime(); }

} // namespace kits::rx
