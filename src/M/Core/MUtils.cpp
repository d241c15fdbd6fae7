/*
 * Turns text into numbers, booleans and query pairs, and floats back into text. The numeric
 * parsers share one path: NumberBody trims the text and drops a leading plus, std::from_chars
 * reads the rest, and the result counts only when the whole body was consumed. The public parsers
 * write their output argument on success alone, so a caller's previous value survives a failed
 * parse. Nothing is kept between calls.
 */
#include "M/Core/MUtils.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace M {
namespace {

// Pairs are "K=V" after a '?', '|' or '&': K is letters, digits, '_' and '.', V is one or more
// characters up to the next '?', '|', '^' or '&'. Read in one pass without backtracking, so a value
// of any length costs no stack.
bool IsPairStart(char c) { return c == '?' || c == '|' || c == '&'; }
bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
bool IsValueChar(char c) { return !IsPairStart(c) && c != '^'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Trimmed text with an optional leading '+' removed; false when nothing number-like remains.
bool NumberBody(std::string_view text, std::string_view& body) {
    body = Trim(text);
    if (!body.empty() && body.front() == '+') {
        // from_chars does not accept a plus, so it is removed here; the sign check then stops
        // "+-5" from passing as -5.
        body.remove_prefix(1);
        if (!body.empty() && (body.front() == '+' || body.front() == '-')) return false;
    }
    return !body.empty();
}

template <class Int>
bool ParseInteger(std::string_view text, Int& out) {
    std::string_view body;
    if (!NumberBody(text, body)) return false;
    Int value{};
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, 10);
    // from_chars stops at the first character it cannot use, so "12px" leaves ptr at 'p' and is
    // refused.
    if (ec != std::errc() || ptr != body.data() + body.size()) return false;
    out = value;
    return true;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::map<std::string, std::string> MUtils::ParseQueryString(std::string_view uri) {
    std::string_view pathAndQuery = uri;
    if (const auto hash = pathAndQuery.find('#'); hash != std::string_view::npos) {
        pathAndQuery = pathAndQuery.substr(0, hash);
    }
    if (const auto scheme = pathAndQuery.find("://"); scheme != std::string_view::npos) {
        const auto path = pathAndQuery.find_first_of("/?", scheme + 3);
        pathAndQuery = path == std::string_view::npos ? std::string_view{} : pathAndQuery.substr(path);
    }

    std::map<std::string, std::string> result;
    const std::string_view text = pathAndQuery;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (!IsPairStart(text[i])) {
            ++i;
            continue;
        }
        size_t keyEnd = i + 1;
        while (keyEnd < n && IsKeyChar(text[keyEnd])) ++keyEnd;
        // A failed match skips one character only, because the next pair may start inside the text
        // just looked at: in "?a&b=1" the '&' that ended the key a opens b=1.
        if (keyEnd == i + 1 || keyEnd >= n || text[keyEnd] != '=') {
            ++i;
            continue;
        }
        size_t valueEnd = keyEnd + 1;
        while (valueEnd < n && IsValueChar(text[valueEnd])) ++valueEnd;
        if (valueEnd == keyEnd + 1) {
            ++i;
            continue;
        }
        std::string key(text.substr(i + 1, keyEnd - i - 1));
        if (!result.emplace(key, std::string(text.substr(keyEnd + 1, valueEnd - keyEnd - 1))).second) {
            throw std::invalid_argument("[MUtils] ParseQueryString() duplicate key : " + key);
        }
        // Continues on the character that ended the value, since an '&' there opens the next pair.
        // A value may itself hold '=': "?k=a=b" gives k the value "a=b".
        i = valueEnd;
    }
    return result;
}

bool MUtils::TryParseFloat(std::string_view text, float& out) {
    std::string_view body;
    if (!NumberBody(text, body)) return false;
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ptr != body.data() + body.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, both with their sign.
        const std::string copy(body);
        // from_chars reports overflow and underflow alike, so the wider double tells them apart:
        // 1e39 is above 1 and becomes infinity, 1e-50 becomes zero. strtod needs the terminated
        // copy.
        const double wide = std::strtod(copy.c_str(), nullptr);
        const bool negative = std::signbit(wide);
        value = std::fabs(wide) > 1.0 ? std::numeric_limits<float>::infinity() : 0.0f;
        if (negative) value = -value;
    } else if (ec != std::errc()) {
        return false;
    }
    out = value;
    return true;
}

bool MUtils::TryParseInt32(std::string_view text, std::int32_t& out) { return ParseInteger(text, out); }
bool MUtils::TryParseInt64(std::string_view text, std::int64_t& out) { return ParseInteger(text, out); }

bool MUtils::TryParseBool(std::string_view text, bool& out) {
    const std::string_view body = Trim(text);
    if (EqualsIgnoreCase(body, "true")) {
        out = true;
        return true;
    }
    if (EqualsIgnoreCase(body, "false")) {
        out = false;
        return true;
    }
    return false;
}

std::string MUtils::FormatFloat(float value) {
    char buffer[32];
    // to_chars writes no terminator, so result.ptr marks the end of the text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace M
