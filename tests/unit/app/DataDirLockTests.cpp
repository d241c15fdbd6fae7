// One game per data directory: while one game runs, a second on the same folder (a plain run or
// a --reset-save) says another game is using it and exits 1 without touching the save; once the
// first has ended, however it ended, the folder is free again.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing_app::GameProcess;
using namespace std::chrono_literals;

class DataDirLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("wreckoning-lock-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // A second game on the folder: its exit status (-1 when it did not end in 10 s) and output.
    std::pair<int, std::string> Second(const std::vector<std::string>& args) {
        GameProcess p = GameProcess::Start(m_dir / "data", args, m_dir / "second.txt");
        const std::optional<int> status = p.Wait(10s);
        std::ifstream in(m_dir / "second.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, text.str()};
    }
    fs::path m_dir;
};

TEST_F(DataDirLockTest, ASecondGameOnTheSameDataDirectoryIsRefusedUntilTheFirstHasEnded) {
    for (const int ending : {SIGTERM, SIGKILL}) {
        GameProcess first = GameProcess::Start(m_dir / "data", {"--frames", "100000000"}, m_dir / "first.txt");
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(first.Running());
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--frames", "10"}, std::vector<std::string>{"--reset-save", "--frames", "1"}}) {
            const auto [status, output] = Second(args);
            EXPECT_EQ(status, 1) << args[0] << "\n" << output;
            EXPECT_NE(output.find("another game is using the data directory " + (m_dir / "data").string()), std::string::npos)
                << output;
        }
        ::kill(first.pid, ending);
        ASSERT_TRUE(first.Wait(5s));
        const auto [status, output] = Second({"--frames", "10"});
        EXPECT_EQ(status, 0) << "free again after " << (ending == SIGKILL ? "a kill" : "a stop") << "\n" << output;
    }
}

} // namespace
