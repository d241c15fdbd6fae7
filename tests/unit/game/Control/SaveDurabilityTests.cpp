#include "GameFixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_game;
using Quarr::Control::UserControl;

namespace {

class SaveDurabilityTest : public GameTest {};

// A child saves in a tight loop and reports each coin total it saved; it is killed at a random
// moment. The record a restart reads is whole, and it is the last reported save or the one that
// was being written when the kill came.
TEST_F(SaveDurabilityTest, AKillDuringSavingLeavesOneOfTheLastTwoRecords) {
    UseGame();
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            for (;;) {
                (void)UserControl::SetCoin(1);
                const int32_t saved = UserControl::MyData().coin;
                if (::write(fds[1], &saved, sizeof saved) != sizeof saved) ::_exit(3);
            }
        }
        ::close(fds[1]);
        const int wanted = 5 + static_cast<int>(rng() % 40); // saves to wait for before the kill
        int32_t last = UserControl::MyData().coin, value = 0;
        for (int i = 0; i < wanted && ::read(fds[0], &value, sizeof value) == sizeof value; ++i) last = value;
        ::usleep(rng() % 3000);
        ::kill(child, SIGKILL);
        while (::read(fds[0], &value, sizeof value) == sizeof value) last = value; // reports already sent
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: a save failed";

        Restart();
        LoadUser();
        const int32_t read = UserControl::MyData().coin;
        EXPECT_TRUE(read == last || read == last + 1) << "round " << round << ": read " << read << ", last saved " << last;
    }
}

} // namespace
