/*
 * Turns paths into file URLs in two steps: classify the text by its scheme, then assemble the
 * result in a shared static builder. URLs of another scheme leave before the builder is touched.
 * Callers receive a copy, so a later call cannot change an earlier result.
 */
#include "M/Pool/MakeFileUrl.h"

namespace M {
namespace {

constexpr std::string_view kFileScheme = "file://";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is lowered, so `prefix` must already be lower case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

} // namespace

std::string& MakeFileUrl::SBPathToUrl() {
    static std::string builder = [] {
        std::string text;
        text.reserve(512);
        text = kFileScheme;
        return text;
    }();
    return builder;
}

// The length test comes first, because substr throws when its start lies past the end.
bool MakeFileUrl::IsFileUri(std::string_view text) {
    return text.size() >= static_cast<std::size_t>(FILE_URI_START) && StartsWithIgnoreCase(text, "file") &&
           text.substr(4, 3) == "://";
}

bool MakeFileUrl::IsApkUri(std::string_view text) {
    return text.size() >= static_cast<std::size_t>(APK_URI_START) && StartsWithIgnoreCase(text, "jar") &&
           text[3] == ':';
}

bool MakeFileUrl::IsUrl(std::string_view text) {
    int next = 0;
    return IsExistScheme(text, next);
}

bool MakeFileUrl::IsExistScheme(std::string_view text, int& next) {
    if (IsFileUri(text)) {
        next = FILE_URI_START;
        return true;
    }
    if (IsApkUri(text)) {
        next = APK_URI_START;
        return true;
    }
    const auto pos = text.find("://");
    if (pos != std::string_view::npos && pos <= 9) {
        next = static_cast<int>(pos) + 3;
        return true;
    }
    next = 0;
    return false;
}

// For "/C:/x", p = 2, so `next` is 4 and `driverNameIdx` is 1, the position of the 'C'. A bare
// "C:/" fails, as nothing follows the slash.
bool MakeFileUrl::IsExistWindowsDriver(std::string_view text, int& driverNameIdx, int& next) {
    const auto p = text.find(":/");
    if (p != std::string_view::npos && p >= 1 && p <= 9 && p + 2 < text.size() && text[p + 2] != '/') {
        next = static_cast<int>(p) + 2;
        const auto slash = text.substr(0, p).rfind('/');
        driverNameIdx = slash == std::string_view::npos ? 0 : static_cast<int>(slash) + 1;
        return true;
    }
    driverNameIdx = 0;
    next = 0;
    return false;
}

std::string MakeFileUrl::Rebuild(std::string_view text) { return OnRebuild(text, true); }

std::string MakeFileUrl::RebuildForWin32_fopen(std::string_view text) { return OnRebuild(text, false); }

std::string MakeFileUrl::OnRebuild(std::string_view text, bool isRootSlash) {
    if (text.empty()) return isRootSlash ? "file:///" : "file://";
    const bool isUrl = IsUrl(text);
    if (isUrl && !IsFileUri(text)) return std::string(text);

    std::string& builder = SBPathToUrl();
    if (!isUrl) {
        builder = kFileScheme;
        int driverNameIdx = 0;
        int next = 0;
        if (isRootSlash && IsExistWindowsDriver(text, driverNameIdx, next)) {
            builder += '/';
            builder += text.substr(static_cast<std::size_t>(driverNameIdx));
        } else {
            builder += text;
        }
    } else {
        builder = text;
    }
    if (!isRootSlash) return builder;

    const auto start = static_cast<std::size_t>(FILE_URI_START);
    if (builder.size() == start || builder[start] != '/') builder.insert(start, 1, '/');
    return builder;
}

} // namespace M
