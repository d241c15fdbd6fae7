/*
 * Reports a failed WRK_ASSERT and ends the process, flushing first because abort need not flush
 * open streams.
 */
#include "rt/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace rt::detail {

[[gnu::cold, gnu::noinline]] void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

} // namespace rt::detail
