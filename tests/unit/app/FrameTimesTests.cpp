// The `--frame-times` summary: percentiles over every timed frame, and the longest frame from the
// first played frame on, with its number.
#include "app/launch/FrameTimes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// One fed frame: its length in milliseconds and whether the game was in play during it.
struct Frame {
    double ms;
    bool playing;
};

// Feeds the frames in order. The half length and the 1.0 are fillers: no expectation here reads
// back what becomes of them.
app::FrameTimes Fed(const std::vector<Frame>& frames) {
    app::FrameTimes times;
    for (const Frame& f : frames) times.AddMeasured(f.ms, f.ms / 2.0, 1.0f, f.playing);
    return times;
}

// 100 frames of 10 ms, then frame `slowAt` (1-based) made `slowMs` long.
std::vector<Frame> Steady(int slowAt, double slowMs, int firstPlaying) {
    std::vector<Frame> frames;
    // The first played frame is 1-based too: with 20, frames 20 to 100 are played, which makes 81,
    // and a value past 100 leaves no frame played.
    for (int i = 1; i <= 100; ++i) frames.push_back({i == slowAt ? slowMs : 10.0, i >= firstPlaying});
    return frames;
}

TEST(FrameTimes, SummarisesPercentilesAndThePlayedLongestFrame) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        double median, p99, longest;
        size_t playFrames;
        double playLongest;
        size_t playLongestFrame;
        size_t overBudget;
        double longestAfterFirst;
    };
    std::vector<Frame> ramp; // 1..200 ms, played from frame 51
    // For this ramp the median is 101, the upper of the two middle values 100 and 101 and not
    // their mean, and p99 is the 198th value.
    for (int i = 1; i <= 200; ++i) ramp.push_back({static_cast<double>(i), i > 50});
    // Among equally long played frames the first one gives the number, so a steady 10 ms run
    // played from frame 20 reports frame 20. Played frames of 10 ms stay within the budget and one
    // of 45 ms exceeds it.
    const Case cases[] = {
        {"a loading stall before play is not a played frame", Steady(5, 90.0, 20), 10.0, 10.0, 90.0, 81, 10.0, 20, 0, 10.0},
        {"a stall in play is found and numbered", Steady(70, 45.0, 20), 10.0, 10.0, 45.0, 81, 45.0, 70, 1, 45.0},
        {"a long first played frame is told apart", Steady(20, 45.0, 20), 10.0, 10.0, 45.0, 81, 45.0, 20, 1, 10.0},
        {"the percentiles rank every frame", ramp, 101.0, 198.0, 200.0, 150, 200.0, 200, 150, 200.0},
        {"no played frame", Steady(5, 90.0, 1000), 10.0, 10.0, 90.0, 0, 0.0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        const app::FrameTimeSummary s = Fed(c.frames).Summary();
        EXPECT_EQ(s.frames, c.frames.size()) << c.what;
        EXPECT_DOUBLE_EQ(s.median, c.median) << c.what;
        EXPECT_DOUBLE_EQ(s.p99, c.p99) << c.what;
        EXPECT_DOUBLE_EQ(s.longest, c.longest) << c.what;
        EXPECT_EQ(s.playFrames, c.playFrames) << c.what;
        EXPECT_DOUBLE_EQ(s.playLongest, c.playLongest) << c.what;
        EXPECT_EQ(s.playLongestFrame, c.playLongestFrame) << c.what;
        EXPECT_EQ(s.playOverBudget, c.overBudget) << c.what;
        EXPECT_DOUBLE_EQ(s.playLongestAfterFirst, c.longestAfterFirst) << c.what;
    }
}

TEST(FrameTimes, UntimedFramesAreLeftOutAndThePrintNamesTheFigures) {
    // Lengths of zero and below count as untimed even when played, so 12 ms becomes frame 1 and 14
    // ms frame 2.
    app::FrameTimes times = Fed({{0.0, false}, {-1.0, true}, {12.0, true}, {14.0, true}});
    EXPECT_EQ(times.Summary().frames, 2u);
    EXPECT_EQ(times.Summary().playLongestFrame, 2u) << "numbered among the timed frames";
    std::ostringstream out;
    times.Print(out);
    EXPECT_NE(out.str().find("p99 14.00 ms"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("longest 14.00 ms at frame 2"), std::string::npos) << out.str();
    // Without a single frame the whole output is one sentence, with no figures in it.
    std::ostringstream none;
    app::FrameTimes().Print(none);
    EXPECT_EQ(none.str(), "frame-times: no frames were rendered\n");
}

} // namespace
