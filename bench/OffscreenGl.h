#pragma once
// An offscreen window and its GL renderer for a benchmark, at the screen size already set. When
// either cannot be made, `gl` is empty and `fault` says why: the benchmark skips with it. The
// window outlives the renderer the caller installs from `gl`; reset it after uninstalling.

#include "rt/app/Window.h"
#include "rt/render/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

struct OffscreenGl {
    std::unique_ptr<rt::Window> window;
    std::unique_ptr<rt::render::GlRenderer> gl;
    std::string fault;
};

inline OffscreenGl OpenOffscreenGl() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    rt::WindowSettings settings;
    settings.offscreen = true;
    OffscreenGl out;
    out.window = rt::Window::Open(settings, out.fault);
    if (out.window) out.gl = rt::render::GlRenderer::Create(*out.window, out.fault);
    return out;
}

// Marks the benchmark skipped and runs its loop empty, as the library asks of a skipped one.
inline void SkipWith(benchmark::State& state, const std::string& reason) {
    state.SkipWithError(reason.c_str());
    for (auto _ : state) {
    }
}

} // namespace bench
