// SIGINT and SIGTERM end any run within a second: the plain frame loop and every scenario command
// that waits (frames, seconds, hold, drag, until ... max) alike.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class StopSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("wreckoning-stop-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Starts the game headless with `args`, waits `settle`, sends `signal` and returns how long
    // the game took to exit after it; -1 s when it had not exited 3 s later or was ended by the
    // signal itself instead of stopping the run.
    double SecondsToStop(const std::vector<std::string>& args, int signal, std::chrono::milliseconds settle) {
        testing_app::GameProcess game = testing_app::GameProcess::Start(m_dir / "data", args, m_dir / "out.txt");
        std::this_thread::sleep_for(settle);
        EXPECT_TRUE(game.Running()) << "the run ended before the signal";
        ::kill(game.pid, signal);
        const auto sent = Clock::now();
        const std::optional<int> status = game.Wait(std::chrono::seconds(3));
        if (!status) return -1.0;
        EXPECT_TRUE(WIFEXITED(*status)) << "the game stops the run itself: it is not killed by the signal";
        return WIFEXITED(*status) ? std::chrono::duration<double>(Clock::now() - sent).count() : -1.0;
    }
    std::string Scenario(const std::string& text) {
        const fs::path file = m_dir / "long.scn";
        std::ofstream(file) << text;
        return file.string();
    }

    fs::path m_dir;
};

TEST_F(StopSignalTest, EveryKindOfRunEndsWithinASecondOfTheSignal) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {"frame loop", {"--frames", "100000000"}, SIGTERM},
        {"seconds", {"--scenario", Scenario("seconds 80000\n")}, SIGTERM},
        {"hold", {"--scenario", Scenario("hold 10 10 80000\n")}, SIGINT},
        {"drag", {"--scenario", Scenario("drag 0 0 100 100 90000000\n")}, SIGTERM},
        {"until", {"--scenario", Scenario("until frame < 0 max 80000\n")}, SIGINT},
        {"frames", {"--scenario", Scenario("frames 90000000\n")}, SIGINT},
    };
    for (const auto& c : cases) {
        const double seconds = SecondsToStop(c.args, c.signal, std::chrono::milliseconds(1200));
        EXPECT_GE(seconds, 0.0) << c.what << ": still running 3 s after the signal";
        EXPECT_LT(seconds, 1.0) << c.what;
    }
}

} // namespace
