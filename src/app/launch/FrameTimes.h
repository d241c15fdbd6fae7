#pragma once
// `--frame-times`: what the renderer measured, frame by frame, summed up when the run ends.

#include "rt/render/Renderer.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

namespace app {

class FrameTimes {
public:
    void Add() {
        const rt::render::Renderer* renderer = rt::render::RenderSystem::Active();
        if (!renderer || renderer->timing().frameMs <= 0.0) return;
        m_frameMs.push_back(renderer->timing().frameMs);
        m_cpuMs.push_back(renderer->timing().cpuMs);
        m_scales.push_back(renderer->timing().renderScale);
        if (m_frameMs.size() % 60 == 0) {
            std::printf("frame-times: frame %zu: %.2f ms, cpu %.2f ms, scale %.3f\n", m_frameMs.size(), m_frameMs.back(), m_cpuMs.back(),
                        m_scales.back());
        }
    }
    void Print(std::ostream& out) {
        if (m_frameMs.empty()) {
            out << "frame-times: no frames were rendered\n";
            return;
        }
        std::fflush(stdout);
        const auto at = [](std::vector<double> v, double q) {
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
        };
        const double median = at(m_frameMs, 0.5);
        char text[256];
        std::snprintf(text, sizeof text,
                      "frame-times: %zu frames, median %.2f ms (%.1f fps), p95 %.2f ms, longest %.2f ms; cpu median %.2f ms; "
                      "render scale median %.3f, lowest %.3f\n",
                      m_frameMs.size(), median, 1000.0 / median, at(m_frameMs, 0.95), at(m_frameMs, 1.0), at(m_cpuMs, 0.5),
                      at(m_scales, 0.5), at(m_scales, 0.0));
        out << text;
    }

private:
    std::vector<double> m_frameMs, m_cpuMs, m_scales;
};

} // namespace app
