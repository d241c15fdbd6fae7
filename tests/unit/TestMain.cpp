// Shared main of every unit-test program: quiet logs, a scratch data directory per process.
#include "rt/core/Log.h"
#include "rt/core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rt::Log::SetPrintLevel(rt::LogLevel::Error);
    const auto dataDir = std::filesystem::temp_directory_path() /
                         ("wreckoning-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    rt::Paths::SetDataDir(dataDir);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return result;
}
