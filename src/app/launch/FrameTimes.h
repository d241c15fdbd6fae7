#pragma once
// `--frame-times`: what the renderer measured, frame by frame, summed up when the run ends.
//
// The summary gives the median, 95th and 99th percentile and the longest frame of the whole run,
// and from the first frame the level was being played (status PLAYING) the longest frame and its
// number (frames count from 1, the first rendered frame), the figure that says whether play ever
// stalled. Frames the renderer did not time (before the first, or a frame time of 0) are left out.

#include <cstddef>
#include <ostream>
#include <vector>

namespace app {

// The figures of a run's frame times (ms).
struct FrameTimeSummary {
    size_t frames = 0;
    double median = 0.0, p95 = 0.0, p99 = 0.0, longest = 0.0;
    double cpuMedian = 0.0;
    double scaleMedian = 1.0, scaleLowest = 1.0;
    // From the first playing frame on; playFrames 0 when no frame was played.
    size_t playFrames = 0;
    double playLongest = 0.0;
    size_t playLongestFrame = 0; // 1-based among all timed frames
    size_t playOverBudget = 0;   // played frames longer than kFrameBudgetMs, the first played one too
    double playLongestAfterFirst = 0.0; // the longest played frame after the first one
};

// Two frames at 60 a second: a frame longer than this shows as a stall.
inline constexpr double kFrameBudgetMs = 33.3;

// The value at quantile q (0..1) of `values`, by the nearest rank; 0 for none.
double Quantile(std::vector<double> values, double q);

class FrameTimes {
public:
    // Takes the renderer's figures for the frame just ended; `playing` when the level was being
    // played in it.
    void Add(bool playing);
    // Adds one frame's figures as measured (for the summary's own checks and Add).
    void AddMeasured(double frameMs, double cpuMs, float renderScale, bool playing);
    FrameTimeSummary Summary() const;
    void Print(std::ostream& out) const;

private:
    std::vector<double> m_frameMs, m_cpuMs, m_scales;
    size_t m_firstPlaying = 0; // index of the first playing frame + 1; 0 until one
};

} // namespace app
