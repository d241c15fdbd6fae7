/*
 * Holds the current asset and data folders and works out their defaults from the environment and
 * the executable's location. The setters replace the stored paths, which the getters then return.
 * FindAssetsDir only returns its result, so a caller has to pass it to SetAssetsDir for it to take
 * effect.
 */
#include "rt/core/Paths.h"

#include <cstdlib>

namespace rt {
namespace {

struct PathState {
    std::filesystem::path assets = WRECKONING_ASSET_DIR;
    std::filesystem::path data = Paths::DefaultDataDir();
};

PathState& State() {
    static PathState state;
    return state;
}

} // namespace

const std::filesystem::path& Paths::AssetsDir() { return State().assets; }
std::filesystem::path Paths::ResourcesDir() { return State().assets / "Resources"; }
const std::filesystem::path& Paths::DataDir() { return State().data; }
void Paths::SetAssetsDir(std::filesystem::path dir) { State().assets = std::move(dir); }
void Paths::SetDataDir(std::filesystem::path dir) { State().data = std::move(dir); }

std::filesystem::path Paths::DefaultDataDir() {
    // A variable that is set but empty counts as unset; otherwise the result would be a path
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "wreckoning";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "wreckoning";
    }
    return std::filesystem::current_path() / "wreckoning-data";
}

std::filesystem::path Paths::InstalledAssetsDir(const std::filesystem::path& exeDir) {
    // Works on the text alone, without touching the disk: /opt/bin becomes /opt/share/wreckoning.
    return (exeDir / ".." / "share" / "wreckoning").lexically_normal();
}

std::filesystem::path Paths::FindAssetsDir() {
    if (const char* env = std::getenv("WRECKONING_ASSETS"); env && *env) return env;
    std::error_code ec;
    // Follows the link to the real binary. With the error code, a failure does not throw but falls
    // through to the built-in folder.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside / "Resources", ec)) return beside;
        const std::filesystem::path installed = InstalledAssetsDir(exe.parent_path());
        if (std::filesystem::is_directory(installed / "Resources", ec)) return installed;
    }
    return WRECKONING_ASSET_DIR;
}

} // namespace rt
