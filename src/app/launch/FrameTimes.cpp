/*
 * Gathers frame time, CPU time and render scale into three parallel lists, one entry per accepted
 * frame, and boils them down on request. Measurements come from the active renderer or straight
 * from a caller, and both ways pass the same filter. The lists stay in arrival order, because the
 * figures for play are taken from a tail of them. The summary is computed afresh from the lists
 * each time, so printing it changes nothing recorded.
 */
#include "app/launch/FrameTimes.h"

#include "rt/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

double Quantile(std::vector<double> values, double q) {
    // Takes its own copy to sort, so the caller's order survives. No averaging between neighbours:
    // four values at q 0.5 give rank 1.5, which rounds to 2, the third smallest.
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    return values[static_cast<size_t>(std::lround(rank))];
}

void FrameTimes::Add(bool playing) {
    const rt::render::Renderer* renderer = rt::render::RenderSystem::Active();
    if (!renderer) return;
    const rt::render::FrameTiming& t = renderer->timing();
    AddMeasured(t.frameMs, t.cpuMs, t.renderScale, playing);
}

void FrameTimes::AddMeasured(double frameMs, double cpuMs, float renderScale, bool playing) {
    // Written as a negation so that NaN is dropped along with zero and negative times.
    if (!(frameMs > 0.0)) return;
    m_frameMs.push_back(frameMs);
    m_cpuMs.push_back(cpuMs);
    m_scales.push_back(renderScale);
    // Must follow the push: the size then equals this frame's 1-based number, so 0 stays free to
    // mean none.
    if (playing && m_firstPlaying == 0) m_firstPlaying = m_frameMs.size();
    if (frameMs > kFrameBudgetMs) {
        // Named as they happen, so a stall can be found among the frames around it.
        std::printf("frame-times: frame %zu over budget: %.2f ms, cpu %.2f ms\n", m_frameMs.size(), frameMs, cpuMs);
    } else if (m_frameMs.size() % 60 == 0) {
        std::printf("frame-times: frame %zu: %.2f ms, cpu %.2f ms, scale %.3f\n", m_frameMs.size(), frameMs, cpuMs,
                    static_cast<double>(renderScale));
    }
}

FrameTimeSummary FrameTimes::Summary() const {
    FrameTimeSummary s;
    s.frames = m_frameMs.size();
    if (s.frames == 0) return s;
    s.median = Quantile(m_frameMs, 0.5);
    s.p95 = Quantile(m_frameMs, 0.95);
    s.p99 = Quantile(m_frameMs, 0.99);
    s.longest = *std::max_element(m_frameMs.begin(), m_frameMs.end());
    s.cpuMedian = Quantile(m_cpuMs, 0.5);
    s.scaleMedian = Quantile(m_scales, 0.5);
    s.scaleLowest = *std::min_element(m_scales.begin(), m_scales.end());
    if (m_firstPlaying > 0) {
        // With 10 frames and play first seen in frame 4, this points at index 3 and leaves 7
        // played frames. The range holds at least that frame.
        const auto first = m_frameMs.begin() + static_cast<std::ptrdiff_t>(m_firstPlaying - 1);
        const auto longest = std::max_element(first, m_frameMs.end());
        s.playFrames = static_cast<size_t>(m_frameMs.end() - first);
        s.playLongest = *longest;
        // On a tie, the earliest of the longest frames is named.
        s.playLongestFrame = static_cast<size_t>(longest - m_frameMs.begin()) + 1;
        s.playOverBudget = static_cast<size_t>(std::count_if(first, m_frameMs.end(), [](double ms) { return ms > kFrameBudgetMs; }));
        // A single played frame leaves this at 0.
        if (first + 1 != m_frameMs.end()) s.playLongestAfterFirst = *std::max_element(first + 1, m_frameMs.end());
    }
    return s;
}

void FrameTimes::Print(std::ostream& out) const {
    const FrameTimeSummary s = Summary();
    if (s.frames == 0) {
        out << "frame-times: no frames were rendered\n";
        return;
    }
    // The per-frame lines went through C stdio; flushing puts them out before the summary.
    std::fflush(stdout);
    char text[512];
    // The division is sound because only times above 0 are stored.
    std::snprintf(text, sizeof text,
                  "frame-times: %zu frames, median %.2f ms (%.1f fps), p95 %.2f ms, p99 %.2f ms, longest %.2f ms; cpu median %.2f ms; "
                  "render scale median %.3f, lowest %.3f\n",
                  s.frames, s.median, 1000.0 / s.median, s.p95, s.p99, s.longest, s.cpuMedian, s.scaleMedian, s.scaleLowest);
    out << text;
    if (s.playFrames > 0) {
        std::snprintf(text, sizeof text,
                      "frame-times: playing from frame %zu: %zu frames, longest %.2f ms at frame %zu, longest after the first %.2f ms, "
                      "%zu over %.1f ms\n",
                      s.frames - s.playFrames + 1, s.playFrames, s.playLongest, s.playLongestFrame, s.playLongestAfterFirst, s.playOverBudget,
                      kFrameBudgetMs);
    } else {
        std::snprintf(text, sizeof text, "frame-times: no frame was played\n");
    }
    out << text;
}

} // namespace app
