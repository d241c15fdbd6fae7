// The framework's text forms of numbers, booleans, file URLs and query strings. Numbers that read
// must print back to text that reads as the same value.
#include "FuzzSupport.h"

#include "M/Core/MUtils.h"
#include "M/Pool/MakeFileUrl.h"

#include <bit>
#include <cmath>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    float f = 0.0f;
    if (M::MUtils::TryParseFloat(text, f)) {
        float back = 0.0f;
        // The printed form must itself be accepted by the parser, including the text FormatFloat
        // gives for a NaN or an infinity whenever the parser let one in.
        if (!M::MUtils::TryParseFloat(M::MUtils::FormatFloat(f), back)) std::abort();
        // Bits are compared instead of values, so a negative zero has to come back as negative
        // zero; == would accept plain zero. A NaN is exempt because its bits need not survive the
        // trip through text.
        if (!std::isnan(f) && std::bit_cast<uint32_t>(back) != std::bit_cast<uint32_t>(f)) std::abort();
    }
    std::int32_t i32 = 0;
    if (M::MUtils::TryParseInt32(text, i32)) {
        std::int32_t back = 0;
        if (!M::MUtils::TryParseInt32(std::to_string(i32), back) || back != i32) std::abort();
    }
    std::int64_t i64 = 0;
    if (M::MUtils::TryParseInt64(text, i64)) {
        std::int64_t back = 0;
        if (!M::MUtils::TryParseInt64(std::to_string(i64), back) || back != i64) std::abort();
        // Both integer parsers must agree on the shared range: a text that reads as 2147483647 in
        // 64 bits has to read in 32 bits too, while 2147483648 skips the check.
        if (i64 >= INT32_MIN && i64 <= INT32_MAX && !M::MUtils::TryParseInt32(text, i32)) std::abort();
    }
    bool b = false;
    (void)M::MUtils::TryParseBool(text, b);

    (void)M::MakeFileUrl::IsUrl(text);
    // The URL results are dropped, so these calls fail the run only by crashing or throwing.
    int next = 0;
    int drive = 0;
    (void)M::MakeFileUrl::IsExistScheme(text, next);
    (void)M::MakeFileUrl::IsExistWindowsDriver(text, drive, next);
    (void)M::MakeFileUrl::Rebuild(text);
    (void)M::MakeFileUrl::RebuildForWin32_fopen(text);

    // Only invalid_argument is an accepted refusal; any other exception type escapes and ends the
    // run.
    try {
        (void)M::MUtils::ParseQueryString(text);
    } catch (const std::invalid_argument&) {
        // A key given twice.
    }
    return 0;
}
