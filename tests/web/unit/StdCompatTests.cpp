// The browser build's stand-ins for what its C++ library lacks (rt/core/StdCompat.h and
// rt/core/stdcompat/coroutine), run under node: each case is what the desktop's library answers.
#include <bit>
#include <charconv>
#include <coroutine>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Checks number formatting, number parsing, bit casts and coroutines against fixed expected
// results, without a test framework. The helpers pass each outcome to one check that updates these
// two counters, and main prints the totals and turns any failure into a non-zero exit code. A
// failed case does not stop the ones after it.
int g_failed = 0, g_passed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAIL %s\n", what.c_str());
    }
}

template <class F>
void ToChars(F value, const char* expected) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the text must be bounded by the returned end
    // pointer.
    const std::string text(buffer, end);
    Check(ec == std::errc() && text == expected, "to_chars gives '" + text + "', expected '" + expected + "'");
}

// F is deduced from the expected value, so passing 0.1f tests the float parser and 0.1 the double
// one.
template <class F>
void FromChars(const char* text, std::errc error, size_t used, F expected) {
    // An unlikely start value exposes a parser that reports success without storing a result.
    F value = F(-12345);
    const auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
    // The value counts only when success is expected; in error cases just the code and the length
    // are compared. The last clause lets NaN match NaN, which == would refuse.
    const bool sameValue = error != std::errc() || value == expected || (value != value && expected != expected);
    Check(ec == error && static_cast<size_t>(end - text) == used && sameValue,
          std::string("from_chars '") + text + "' read " + std::to_string(end - text) + " characters, value " + std::to_string(value));
}

// A coroutine that yields 1, 2, 3 through the standard names.
struct Counter {
    struct promise_type {
        int value = 0;
        Counter get_return_object() { return Counter{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so done() can still be asked and the
        // destructor has a frame to destroy.
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int v) {
            value = v;
            return {};
        }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
    ~Counter() { handle.destroy(); }
};

Counter Count() {
    for (int i = 1; i <= 3; ++i) co_yield i;
}

} // namespace

int main() {
    // The shortest text that reads back as the same float is wanted; widening to double first
    // would give 0.10000000149011612.
    ToChars(0.1f, "0.1");
    ToChars(0.1, "0.1");
    ToChars(1234.5f, "1234.5");
    ToChars(100.0, "100");
    ToChars(123456789.0, "123456789");
    // The shorter of fixed and scientific notation wins: 1e+20 takes 5 characters against 21. On a
    // tie fixed wins, so 0.001 is not written 1e-03.
    ToChars(1e20, "1e+20");
    ToChars(123000.0, "123000");
    ToChars(1e21, "1e+21");
    ToChars(1e-7f, "1e-07");
    ToChars(0.001, "0.001");
    ToChars(0.30000000000000004, "0.30000000000000004");
    ToChars(std::numeric_limits<float>::max(), "3.4028235e+38");
    ToChars(5e-324, "5e-324");
    ToChars(-0.0, "-0");
    ToChars(-2.5f, "-2.5");
    ToChars(16777216.0f, "16777216");
    ToChars(std::numeric_limits<double>::infinity(), "inf");

    FromChars("1.5", std::errc(), 3, 1.5);
    FromChars("-2.5e-3", std::errc(), 7, -0.0025);
    FromChars(".5", std::errc(), 2, 0.5);
    FromChars("7.", std::errc(), 2, 7.0);
    // An exponent without digits is not part of the number, so reading stops after the 1.
    FromChars("1e", std::errc(), 1, 1.0);
    FromChars("2x", std::errc(), 1, 2.0);
    FromChars("0.1", std::errc(), 3, 0.1f);
    FromChars("+1", std::errc::invalid_argument, 0, 0.0);
    FromChars(" 1", std::errc::invalid_argument, 0, 0.0);
    FromChars("abc", std::errc::invalid_argument, 0, 0.0);
    FromChars("", std::errc::invalid_argument, 0, 0.0);
    FromChars("1e400", std::errc::result_out_of_range, 5, 0.0);
    // The value fits a double but exceeds the largest float, about 3.4e38; all four characters
    // still count as read.
    FromChars("1e40", std::errc::result_out_of_range, 4, 0.0f);
    FromChars("inf", std::errc(), 3, std::numeric_limits<double>::infinity());

    Check(std::bit_cast<unsigned>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
    Check(std::bit_cast<float>(0xc0000000u) == -2.0f, "bit_cast to -2.0f");

    Counter counter = Count();
    std::string seen;
    // The body starts suspended, so the first resume reaches the first yield. The fourth resume
    // runs off the loop's end and makes done() true before anything more is appended.
    for (counter.handle.resume(); !counter.handle.done(); counter.handle.resume()) seen += std::to_string(counter.handle.promise().value);
    Check(seen == "123", "the coroutine yielded '" + seen + "'");
    std::coroutine_handle<> noop = std::noop_coroutine();
    noop.resume();
    Check(!noop.done() && static_cast<bool>(noop), "the no-op coroutine");

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed ? 1 : 0;
}
