#pragma once
// WRK_ASSERT(condition, "sentence"): a programmer's mistake, checked in every build (release
// included, so the test runs check them too). When `condition` is false it prints the file, the
// line, the condition and the sentence to stderr and aborts. The sentence says what the caller
// got wrong ("Play needs a clip."). Faults the world can cause — a bad file, a failed write — are
// never asserted: they are logged and the caller gets a usable result.

namespace rt::detail {

[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace rt::detail

// `"" message` accepts only a string literal as the sentence. The check is marked as expected to
// hold, so the failure path stays out of the way of the code around it.
#define WRK_ASSERT(condition, message)                                                                   \
    (__builtin_expect(static_cast<bool>(condition), 1)                                                   \
         ? static_cast<void>(0)                                                                          \
         : ::rt::detail::AssertFailed(#condition, "" message, __FILE__, __LINE__))
