#pragma once
// Where the game reads and writes files.
//   AssetsDir()   the application's own data folder ("data path"): holds Resources/.
//   ResourcesDir() AssetsDir() + "/Resources": the root of every resource path.
//   DataDir()     the per-user writable folder ("persistent data path"): saves, settings,
//                 local storage. Set from --data-dir; defaults to $XDG_DATA_HOME/wreckoning
//                 (or ~/.local/share/wreckoning). Created on first use by whoever writes.
// Main thread only; set once at start-up before anything reads them.

#include <filesystem>

namespace rt {

class Paths {
public:
    static const std::filesystem::path& AssetsDir();
    static std::filesystem::path ResourcesDir();
    static const std::filesystem::path& DataDir();

    static void SetAssetsDir(std::filesystem::path dir);
    static void SetDataDir(std::filesystem::path dir);

    // The platform's default per-user data folder for the game (not created).
    static std::filesystem::path DefaultDataDir();
    // Where the game's assets are: $WRECKONING_ASSETS when set, else an assets/ folder holding
    // Resources/ beside the executable, else where an installed game keeps them
    // (InstalledAssetsDir), else the source tree's assets/ the build was made from.
    // The result may lack Resources/ (the caller reports that).
    static std::filesystem::path FindAssetsDir();
    // Where an installed game keeps its assets, relative to the folder of its executable:
    // PREFIX/bin/wreckoning reads PREFIX/share/wreckoning (which holds Resources/).
    static std::filesystem::path InstalledAssetsDir(const std::filesystem::path& exeDir);
};

} // namespace rt
