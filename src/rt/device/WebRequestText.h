#pragma once
// Text rules both forms of WebRequest share (libcurl on the desktop, fetch in the browser).

#include <algorithm>
#include <cctype>
#include <string>

namespace rt::detail {

// application/x-www-form-urlencoded: unreserved characters stay, spaces become '+', the rest %XX.
inline std::string FormEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    const auto unreserved = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; };
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// ASCII lower case: header names compare without case.
inline std::string LowerAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace rt::detail
