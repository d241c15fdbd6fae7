#pragma once
// What the browser build's older C++ library lacks, filled in with the standard's own names so the
// game's sources read the same in every build. The browser build includes this header ahead of every
// source (and its <coroutine> is rt/core/stdcompat/coroutine); the desktop build never sees it.
//   std::bit_cast                                   over the compiler's __builtin_bit_cast
//   std::to_chars(float|double)                     shortest text that reads back to the same value
//   std::from_chars(float|double)                   decimal text in the general format
// Each part steps aside as soon as the library has its own (the feature-test macros below).
#include <version>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

namespace stdcompat {

// Shortest round-trip text of `value`, as the standard's plain to_chars writes it: the fixed or the
// scientific ("%e" style) form, whichever is shorter, fixed on a tie.
template <class F>
to_chars_result ShortestToChars(char* first, char* last, F value) {
    char text[64];
    int length = 0;
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        length = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
    } else {
        // The fewest significant digits that read back to exactly `value`.
        constexpr int kMaxDigits = is_same_v<F, float> ? 9 : 17;
        char sci[48];
        int digits = 1;
        for (; digits < kMaxDigits; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (static_cast<F>(std::strtod(sci, nullptr)) == value) break;
        }
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        // sci is [-]d[.ddd]e(+|-)XX: split out the sign, the digits and the exponent.
        const char* p = sci;
        const bool negative = *p == '-';
        if (negative) ++p;
        char mantissa[24];
        int count = 0;
        for (; *p != 'e'; ++p) {
            if (*p != '.') mantissa[count++] = *p;
        }
        const int exponent = std::atoi(p + 1);
        // The fixed form's length, known before it is written (tiny and huge values make it long).
        const int sciLength = static_cast<int>(std::strlen(sci));
        const int fixedLength = (negative ? 1 : 0) + (exponent >= 0 ? std::max(exponent + 1, count) + (count > exponent + 1 ? 1 : 0)
                                                                      : 2 + (-exponent - 1) + count);
        if (fixedLength > sciLength) {
            std::memcpy(text, sci, static_cast<size_t>(sciLength));
            length = sciLength;
        } else {
            int f = 0;
            if (negative) text[f++] = '-';
            if (exponent >= 0) {
                for (int i = 0; i <= exponent || i < count; ++i) {
                    if (i == exponent + 1) text[f++] = '.';
                    text[f++] = i < count ? mantissa[i] : '0';
                }
            } else {
                text[f++] = '0';
                text[f++] = '.';
                for (int i = 0; i < -exponent - 1; ++i) text[f++] = '0';
                for (int i = 0; i < count; ++i) text[f++] = mantissa[i];
            }
            length = f;
        }
    }
    if (length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc{}};
}

// Decimal text in the general format (no leading blanks, no '+', no hexadecimal), read the whole way
// the C library reads it.
template <class F>
from_chars_result DecimalFromChars(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const char* digitsStart = p;
    bool anyDigit = false;
    while (p != last && *p >= '0' && *p <= '9') { ++p; anyDigit = true; }
    if (p != last && *p == '.') {
        ++p;
        while (p != last && *p >= '0' && *p <= '9') { ++p; anyDigit = true; }
    }
    if (!anyDigit) {
        // inf / nan spelled out, as the standard reads them.
        auto word = [&](const char* w) {
            const size_t n = std::strlen(w);
            if (static_cast<size_t>(last - digitsStart) < n) return false;
            for (size_t i = 0; i < n; ++i) {
                if ((digitsStart[i] | 0x20) != w[i]) return false;
            }
            p = digitsStart + n;
            return true;
        };
        if (!(word("infinity") || word("inf") || word("nan"))) return {first, errc::invalid_argument};
    } else if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && *e >= '0' && *e <= '9') {
            while (e != last && *e >= '0' && *e <= '9') ++e;
            p = e;
        }
    }
    char buffer[128];
    const size_t n = static_cast<size_t>(p - first);
    if (n >= sizeof buffer) return {first, errc::invalid_argument};
    std::memcpy(buffer, first, n);
    buffer[n] = '\0';
    errno = 0;
    const F parsed = is_same_v<F, float> ? static_cast<F>(std::strtof(buffer, nullptr))
                                         : static_cast<F>(std::strtod(buffer, nullptr));
    if (errno == ERANGE) return {p, errc::result_out_of_range};
    value = parsed;
    return {p, errc{}};
}

} // namespace stdcompat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return stdcompat::ShortestToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return stdcompat::ShortestToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return stdcompat::DecimalFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return stdcompat::DecimalFromChars(first, last, value);
}

} // namespace std

#endif
