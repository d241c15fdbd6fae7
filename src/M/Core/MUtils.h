#pragma once
// Collection, URL and text-to-number helpers of the framework. All functions are pure. Main
// thread only.
//
//   ParseQueryString  query keys and values of a URI
//   ListFill          pad a list up to a size
//   ToString          "{k=v,k=v}" text of a sequence of key/value pairs, in its own order
//   TryParse*/Format* the number and boolean text forms shared by conditions and settings

#include <charconv>
#include <concepts>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace M {

class MUtils {
public:
    // Key -> value for every "key=value" after a '?' or '&' in the URI's path and query (scheme,
    // authority and fragment are ignored), the pairs the pattern "[?|&]([\w\.]+)=([^?|^&]+)"
    // finds, read in one linear pass (no recursion, so values of any length are fine). Keys are
    // word characters and dots. Throws std::invalid_argument when a key occurs twice.
    static std::map<std::string, std::string> ParseQueryString(std::string_view uri);

    // Appends copies of `fillObject` until `list` holds `capacity` entries; a list already that
    // long (or a capacity of zero or below) is left as it is.
    template <class T>
    static void ListFill(std::vector<T>& list, std::int32_t capacity, const T& fillObject) {
        if (capacity > 0 && list.size() < static_cast<std::size_t>(capacity)) {
            list.resize(static_cast<std::size_t>(capacity), fillObject);
        }
    }

    // "{", the entries as key=value joined by ",", "}" — in the order the range yields them, so a
    // vector of pairs keeps insertion order. Takes any range whose elements have .first/.second.
    template <class Range>
    static std::string ToString(const Range& dictionary) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : dictionary) {
            if (!first) out += ',';
            first = false;
            AppendText(out, key);
            out += '=';
            AppendText(out, value);
        }
        out += '}';
        return out;
    }

    // Decimal text to number. Surrounding ASCII whitespace and a leading '+' are accepted; the rest
    // of the text must be the number. Floats above the single-precision range read as infinity.
    // False (and `out` untouched) when the text is not such a number or an integer is out of range.
    static bool TryParseFloat(std::string_view text, float& out);
    static bool TryParseInt32(std::string_view text, std::int32_t& out);
    static bool TryParseInt64(std::string_view text, std::int64_t& out);
    // "true" / "false" in any letter case, with surrounding whitespace.
    static bool TryParseBool(std::string_view text, bool& out);

    // Shortest text that reads back as the same float ("33", "0.1", "-inf", "nan").
    static std::string FormatFloat(float value);
    static std::string FormatBool(bool value) { return value ? "true" : "false"; }

private:
    template <class T>
    static void AppendText(std::string& out, const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            out += FormatBool(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
            out.append(buffer, result.ptr);
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
            out += std::to_string(v);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            out += std::string_view(v);
        } else {
            std::ostringstream text;
            text << v;
            out += text.str();
        }
    }
};

} // namespace M
