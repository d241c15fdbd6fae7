#pragma once
// Shared set-up of the fuzz targets: nothing printed by the game's log, assets read from the
// source tree, a scratch data folder per process (in /dev/shm when there is one, so the local
// storage's synchronous writes stay cheap), removed at exit.
//
// Seeds: a target that makes its own seed files (sealed saves, framed model payloads) writes them
// into $WRECKONING_FUZZ_WRITE_SEEDS from LLVMFuzzerInitialize and exits; scripts/fuzz.sh uses this.

#include "rt/core/Log.h"
#include "rt/core/Paths.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        return base / ("wreckoning-fuzz-" + std::to_string(::getpid()));
    }();
    return dir;
}

inline void Prepare() {
    rt::Log::SetPrintLevel(rt::LogLevel::Off);
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
    std::filesystem::create_directories(ScratchDir(), ec);
    rt::Paths::SetDataDir(ScratchDir() / "data");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchDir(), ignored);
    });
}

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The seed folder asked for by the script, or empty when the run is a fuzzing run.
inline std::filesystem::path SeedRequest() {
    const char* dir = std::getenv("WRECKONING_FUZZ_WRITE_SEEDS");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path();
}

inline void WriteSeed(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzz
