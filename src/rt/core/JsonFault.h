#pragma once
// Describes why JSON text could not be read, for error messages that name the file.
//
// nlohmann-json's parser throws more than parse_error: a number too large for a double (1e999)
// is an out_of_range error, so loaders catch json::exception as a whole and describe it here.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace rt {

// The exception's message without the library's "[json.exception.<kind>.<id>] " prefix, for
// example "number overflow parsing '1e999'".
inline std::string JsonFaultText(const nlohmann::json::exception& e) {
    std::string_view text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        if (const size_t close = text.find("] "); close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

} // namespace rt
