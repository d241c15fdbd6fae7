#include "rt/app/ProcessMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

TEST(ProcessMemory, ReadsThePeakAndTheResidentSetFromAStatusText) {
    struct Case {
        const char* name;
        const char* text;
        long peak, resident; // -1: no figures
    };
    const Case cases[] = {
        {"tabs and units", "Name:\twreckoning\nVmPeak:\t  900 kB\nVmHWM:\t  4096 kB\nVmRSS:\t  2048 kB\nThreads:\t3\n", 4096, 2048},
        {"resident line first", "VmRSS: 10 kB\nVmHWM: 20 kB\n", 20, 10},
        {"no peak line", "VmRSS: 10 kB\n", -1, -1},
        {"no resident line", "VmHWM: 20 kB\n", -1, -1},
        {"a figure missing", "VmHWM: kB\nVmRSS: 10 kB\n", -1, -1},
        {"empty", "", -1, -1},
    };
    for (const Case& c : cases) {
        std::istringstream text(c.text);
        const std::optional<rt::MemoryUsage> usage = rt::ParseMemoryUsage(text);
        if (c.peak < 0) {
            EXPECT_FALSE(usage) << c.name;
            continue;
        }
        ASSERT_TRUE(usage) << c.name;
        EXPECT_EQ(usage->peakResidentKb, c.peak) << c.name;
        EXPECT_EQ(usage->residentKb, c.resident) << c.name;
    }
}

// Readings as a run with restarts gives them: each peak is its level's own.
TEST(ProcessMemory, LevelAndWindowPeaksAreTheirOwnAndTheRunKeepsTheHighest) {
    rt::PeakWindows peaks(true);
    const std::vector<long> levelPeaks = {300, 500, 350, 320, 310};
    std::vector<long> windows;
    for (size_t i = 0; i < levelPeaks.size(); ++i) {
        peaks.EndLevel({levelPeaks[i], levelPeaks[i] - 50});
        EXPECT_EQ(peaks.levelPeakKb(), levelPeaks[i]);
        if (i % 2 == 1) {
            windows.push_back(peaks.windowPeakKb());
            peaks.EndWindow();
        }
    }
    EXPECT_EQ(windows, (std::vector<long>{500, 350}));
    EXPECT_EQ(peaks.windowPeakKb(), 310); // the window being filled
    EXPECT_EQ(peaks.runPeakKb(), 500);
    EXPECT_EQ(peaks.residentKb(), 260);
}

// On Linux the mark restarts at the resident set of now, below a peak made and released before.
// The block comes straight from the system, so no allocator (or sanitizer quarantine) keeps it.
TEST(ProcessMemory, ARestartDropsAReleasedPeak) {
    constexpr size_t kBlock = 64u << 20;
    void* block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, kBlock);
    const std::optional<rt::MemoryUsage> before = rt::ReadMemoryUsage();
    munmap(block, kBlock);
    if (!before) GTEST_SKIP() << "no /proc/self/status";
    if (!rt::RestartPeakResident()) GTEST_SKIP() << "the peak cannot be restarted here";
    const std::optional<rt::MemoryUsage> after = rt::ReadMemoryUsage();
    ASSERT_TRUE(after);
    EXPECT_LT(after->peakResidentKb, before->peakResidentKb - 32 * 1024);
}

} // namespace
