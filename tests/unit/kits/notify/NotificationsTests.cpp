/*
 * Drives the static Notifications schedule and the DesktopNotifier process launcher through their
 * public calls. The schedule tests replace the clock with a number they can move, so hours pass
 * without waiting, and swap the storage object to play a restart, after which Pending shows what
 * came from the file. A reminder goes from Schedule into the stored list, and on to Delivered once
 * a frame finds it due. The kit's state is static, so the fixture points it at live storage before
 * each test and detaches it before that storage closes. The notifier tests run a small shell
 * script and read back its arguments.
 */
#include "RuntimeFixture.h"

#include "kits/notify/DesktopNotifier.h"
#include "kits/notify/Notifications.h"
#include "rt/app/StateReport.h"
#include "rt/core/Paths.h"
#include "rt/device/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace testing_rt;
using kits::notify::Notifications;

namespace {

constexpr int64_t kHour = 3600 * 1000;
const kits::notify::Channel kChannel{"reminders", "Wreckoning", "Come back and play"};

class NotificationsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        dir = rt::Paths::DataDir() / ("notify-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        OpenStorage();
        // The lambda reads the member on each call, so a test moves time by adding to `now`.
        Notifications::SetClock([this] { return now; });
    }
    void TearDown() override {
        RuntimeTest::TearDown(); // forgets the storage pointer before the storage closes
        storage.reset();
    }
    // Closes and reopens the storage file and points the kit at it: a restart of the game.
    void OpenStorage() {
        // The old storage must close first: assigning the new one directly would open the file a
        // second time while the old object still held it.
        storage.reset();
        storage = std::make_unique<rt::LocalStorage>(dir / "local.db");
        ASSERT_TRUE(storage->IsOpen());
        Notifications::SetStorage(storage.get());
    }

    std::filesystem::path dir;
    std::unique_ptr<rt::LocalStorage> storage;
    int64_t now = 1'700'000'000'000;
};

TEST_F(NotificationsTest, TheScheduleSurvivesARestart) {
    const int32_t a = Notifications::Schedule("Wreckoning!!", "Let's Demolish Object!", 4 * 3600.0, "", "icon_0", "from notification");
    const int32_t b = Notifications::Schedule("Wreckoning!!", "Let's Demolish Object", 12 * 3600.0);
    EXPECT_NE(a, b);
    OpenStorage();
    const auto& pending = Notifications::Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, a);
    EXPECT_EQ(pending[0].text, "Let's Demolish Object!");
    EXPECT_EQ(pending[0].largeIcon, "icon_0");
    EXPECT_EQ(pending[0].customData, "from notification");
    // Schedule takes seconds and stores milliseconds: 4 * 3600 s becomes 14,400,000 ms, which is 4
    // * kHour.
    EXPECT_EQ(pending[0].fireAtMs, now + 4 * kHour);
    EXPECT_EQ(pending[1].id, b);
    EXPECT_GT(Notifications::Schedule("t", "x", 1.0), b) << "ids go on after a restart";

    Notifications::CancelAll();
    OpenStorage();
    EXPECT_TRUE(Notifications::Pending().empty());
}

TEST_F(NotificationsTest, DueRemindersAreDeliveredOnTheFrameLoop) {
    for (double hours : {4.0, 12.0, 36.0}) Notifications::Schedule("Wreckoning!!", "Let's Demolish Object!", hours * 3600.0);
    Frames(1);
    EXPECT_TRUE(Notifications::Delivered().empty());
    // Five hours on, only the 4-hour reminder is due. It keeps its planned time, one hour before
    // the new `now`, and the 12 and 36-hour ones stay pending.
    now += 5 * kHour;
    Frames(1);
    ASSERT_EQ(Notifications::Delivered().size(), 1u);
    EXPECT_EQ(Notifications::Delivered()[0].fireAtMs, now - kHour);
    EXPECT_EQ(Notifications::Pending().size(), 2u);
    EXPECT_EQ(rt::StateReport::Build()["notifications"], 2);
    OpenStorage();
    EXPECT_EQ(Notifications::Pending().size(), 2u) << "a delivered reminder leaves the stored schedule";
}

TEST_F(NotificationsTest, InitialiseCancelsEverythingAndRegistersTheChannelOnce) {
    rt::LogCapture log;
    Notifications::Initialise(kChannel);
    Notifications::Schedule("Wreckoning!!", "Let's Demolish Object!", 3600.0);
    OpenStorage();
    // The second call drops the reminder that came back from storage but logs no second
    // registration, as the channel is already known.
    Notifications::Initialise(kChannel);
    EXPECT_TRUE(Notifications::Pending().empty());
    EXPECT_EQ(Notifications::RegisteredChannel(), kChannel);
    EXPECT_EQ(log.Count(rt::LogLevel::Debug, "registered the channel"), 1);
    // Two hours is past the cancelled reminder's one-hour delay, so it would be delivered here if
    // any trace of it were left.
    now += 2 * kHour;
    Frames(1);
    EXPECT_TRUE(Notifications::Delivered().empty());
}

TEST_F(NotificationsTest, RemindersThatFellDueWhileClosedAreDropped) {
    Notifications::Schedule("a", "early", 60.0);
    Notifications::Schedule("b", "late", 7200.0);
    // One hour on, the 60-second reminder is overdue and the 7200-second one has an hour left.
    // Reopening with the clock already moved is what makes the first one count as missed.
    now += kHour;
    OpenStorage();
    ASSERT_EQ(Notifications::Pending().size(), 1u);
    EXPECT_EQ(Notifications::Pending()[0].text, "late");
    Frames(1);
    EXPECT_TRUE(Notifications::Delivered().empty());
}

TEST_F(NotificationsTest, AnUnreadableStoredScheduleStartsEmpty) {
    struct Case {
        const char* stored;
        size_t pending;
    };
    // A bad entry costs only itself. In the last case the numeric title drops id 3, while id 4,
    // with no title at all, is kept; its fireAt lies far beyond `now`, so it isn't dropped as
    // overdue.
    const Case cases[] = {
        {"{not json", 0},
        {R"({"pending": [{"id": "x", "fireAt": 1}]})", 0},
        {R"({"pending": [{"id": 3, "fireAt": 9000000000000, "title": 5}, {"id": 4, "fireAt": 9000000000000}]})", 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(storage->Set(Notifications::kStorageKey, c.stored));
        Notifications::Reload();
        // Capture starts after Reload and still expects the warning, so the stored text is parsed
        // when Pending asks for it, not by Reload itself.
        rt::LogCapture log;
        EXPECT_EQ(Notifications::Pending().size(), c.pending) << c.stored;
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Notifications]"), 1) << c.stored;
        EXPECT_GT(Notifications::Schedule("t", "x", 10.0), 0);
    }
}

TEST_F(NotificationsTest, DelaysAreClamped) {
    Notifications::Schedule("t", "negative", -5.0);
    Notifications::Schedule("t", "nan", std::nan(""));
    // 1e300 seconds can't be held in an int64_t of milliseconds, so the limit has to be applied
    // before the conversion.
    Notifications::Schedule("t", "huge", 1e300);
    const auto& p = Notifications::Pending();
    EXPECT_EQ(p[0].fireAtMs, now);
    EXPECT_EQ(p[1].fireAtMs, now);
    EXPECT_EQ(p[2].fireAtMs, now + static_cast<int64_t>(Notifications::kMaxDelaySeconds * 1000.0));
}

// A stand-in for notify-send that writes each argument on its own line.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("wreckoning-notify-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "bin");
        std::ofstream(dir / "bin" / "notify-send") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$NOTIFY_LOG\"\n";
        std::filesystem::permissions(dir / "bin" / "notify-send", std::filesystem::perms::owner_all);
        std::ofstream(dir / "plain" ) << "not a program";
        // The text is copied into a string because the pointer from getenv may not survive the
        // later setenv calls.
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        ::unsetenv("NOTIFY_LOG");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string oldPath;
};

TEST_F(DesktopNotifierTest, FindsOnlyExecutablesInAbsoluteDirectories) {
    const std::string bin = (dir / "bin").string();
    struct Case {
        std::string path;
        bool found;
    };
    // Empty and relative entries are passed over even when a good directory follows. The last case
    // is absolute, but the program lies one level further down.
    const Case cases[] = {
        {bin, true},
        {"::/nonexistent:" + bin, true},
        {"bin", false},
        {".", false},
        {"", false},
        {dir.string(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!kits::notify::DesktopNotifier::FindOnPath("notify-send", c.path).empty(), c.found) << c.path;
    }
    // This path does lead to the program from `bin`, yet a name with a slash in it is refused.
    EXPECT_TRUE(kits::notify::DesktopNotifier::FindOnPath("../bin/notify-send", bin).empty());
}

TEST_F(DesktopNotifierTest, PassesTitleAndTextAsSeparateArguments) {
    const auto log = dir / "args.txt";
    ::setenv("PATH", (dir / "bin").c_str(), 1);
    ::setenv("NOTIFY_LOG", log.c_str(), 1);
    kits::notify::DesktopNotifier notifier;
    // Read as options, this title would set the urgency; read by a shell, it would create a file.
    // It must arrive as one plain argument after `--`.
    const std::string title = "-u critical; $(touch pwned)";
    ASSERT_TRUE(notifier.Show("Wreckoning", title, "Let's Demolish Object!"));
    // Waits at most 500 * 10 ms, about five seconds. Reap collects finished children, which lets
    // Running fall to zero; only then is the log sure to be complete.
    for (int i = 0; i < 500 && notifier.Running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        notifier.Reap();
    }
    ASSERT_EQ(notifier.Running(), 0u);
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    EXPECT_EQ(args, std::vector<std::string>({"--app-name", "Wreckoning", "--", title, "Let's Demolish Object!"}));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(DesktopNotifierTest, WithoutTheProgramNothingRuns) {
    ::setenv("PATH", (dir / "missing").c_str(), 1);
    kits::notify::DesktopNotifier notifier;
    EXPECT_FALSE(notifier.Show("Wreckoning", "t", "x"));
}

} // namespace
