#pragma once
// File URLs from file-system paths. "C:/x" and "/usr/x" become "file:///C:/x" and "file:///usr/x";
// a file URL gains a missing third slash; a URL of any other scheme is returned unchanged.
// All calls share one text builder, so this class is for the main thread only.

#include <string>
#include <string_view>

namespace M {

class MakeFileUrl {
public:
    static constexpr int FILE_URI_START = 7; // length of "file://"
    static constexpr int APK_URI_START = 4;  // length of "jar:"

    // At least 7 characters: "file" in any letter case, then "://".
    static bool IsFileUri(std::string_view text);
    // At least 4 characters: "jar" in any letter case, then ':'.
    static bool IsApkUri(std::string_view text);
    static bool IsUrl(std::string_view text);
    // Whether `text` starts with a scheme. `next` is set to the position after the scheme's
    // separator (7 for file, 4 for jar, else the position of "://" plus 3, when that position is
    // 0 to 9), or 0 when there is none.
    static bool IsExistScheme(std::string_view text, int& next);
    // Whether `text` has a drive name: ":/" at a position p from 1 to 9, followed by a character
    // other than '/'. Then `next` = p + 2 and `driverNameIdx` = one past the last '/' before p
    // (0 when none); otherwise false with both 0.
    static bool IsExistWindowsDriver(std::string_view text, int& driverNameIdx, int& next);

    // A file URL with a root slash ("file:///...").
    static std::string Rebuild(std::string_view text);
    // A file URL without the root slash, as fopen on Win32 wants it ("file://C:/...").
    static std::string RebuildForWin32_fopen(std::string_view text);

private:
    static std::string OnRebuild(std::string_view text, bool isRootSlash);
    static std::string& SBPathToUrl();
};

} // namespace M
