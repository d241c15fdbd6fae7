#pragma once
// Tests that draw with the GL back end offscreen (SDL's offscreen driver through EGL; Mesa's
// llvmpipe on CI) and compare what it drew. OffscreenGlTest<Base> puts one offscreen window and GL
// renderer of kWidth × kHeight under a test suite built on the runtime fixture `Base`: it opens
// them before the suite's first test, skips every test when no context can be made, sets that
// screen size before each test and gives the screen its former size back after the suite.
// Golden images live in tests/data/golden/; WRECKONING_UPDATE_GOLDEN=1 rewrites them from what
// this machine draws, and a picture that differs is written next to the saves as "actual-<name>".
#include "rt/app/Window.h"
#include "rt/core/Paths.h"
#include "rt/render/GlRenderer.h"
#include "rt/render/Image.h"
#include "rt/render/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace testing_gl {

// How far two pictures differ.
struct Difference {
    double meanError = 0.0;   // mean absolute channel difference, 0..255
    double badFraction = 0.0; // pixels with a channel off by more than 24
};

// Pictures of different sizes differ completely.
inline Difference Compare(const rt::Image& a, const rt::Image& b) {
    if (a.width != b.width || a.height != b.height) return {255.0, 1.0};
    size_t bad = 0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c]));
            sum += delta;
            worst = std::max(worst, delta);
        }
        if (worst > 24) ++bad;
    }
    const double pixels = static_cast<double>(a.rgba.size() / 4);
    return {sum / (pixels * 3.0), static_cast<double>(bad) / pixels};
}

// How far a picture may be from its golden image before the test fails.
struct GoldenTolerance {
    double meanError;   // as Difference::meanError
    double badFraction; // as Difference::badFraction
};

template <class Base>
class OffscreenGlTest : public Base {
protected:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;

    static void SetUpTestSuite() {
        s_screen = rt::Screen::size();
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        rt::Screen::SetSize(kWidth, kHeight);
        rt::WindowSettings settings;
        settings.offscreen = true;
        std::string fault;
        s_window = rt::Window::Open(settings, fault);
        if (s_window) s_gl = rt::render::GlRenderer::Create(*s_window, fault);
        if (!s_gl) s_fault = fault;
    }
    static void TearDownTestSuite() {
        s_gl.reset();
        s_window.reset();
        rt::Screen::SetSize(s_screen.x, s_screen.y);
    }
    void SetUp() override {
        Base::SetUp();
        if (!s_gl) GTEST_SKIP() << "no offscreen OpenGL context here: " << s_fault;
        rt::Screen::SetSize(kWidth, kHeight);
    }

    // Draws the scenes as they stand (no frame is run) and returns the picture.
    static rt::Image DrawAndCapture() {
        s_gl->RenderFrame();
        rt::Image image;
        std::string reason;
        EXPECT_TRUE(s_gl->Capture(image, reason)) << reason;
        return image;
    }

    static void ExpectMatchesGolden(const rt::Image& image, const std::string& name, GoldenTolerance tolerance) {
        const auto golden = std::filesystem::path(WRECKONING_TEST_DATA) / "golden" / name;
        std::string fault;
        if (const char* update = std::getenv("WRECKONING_UPDATE_GOLDEN"); update && *update == '1') {
            ASSERT_TRUE(rt::WritePng(golden, image, fault)) << fault;
            return;
        }
        rt::Image expected;
        ASSERT_TRUE(rt::ReadPng(golden, expected, fault)) << golden << ": " << fault;
        ASSERT_EQ(image.width, expected.width) << name;
        ASSERT_EQ(image.height, expected.height) << name;
        const Difference d = Compare(image, expected);
        if (d.meanError > tolerance.meanError || d.badFraction > tolerance.badFraction) {
            const auto actual = rt::Paths::DataDir() / ("actual-" + name);
            EXPECT_TRUE(rt::WritePng(actual, image, fault)) << fault;
            ADD_FAILURE() << name << " differs from the golden image (mean error " << d.meanError << ", " << d.badFraction * 100.0
                          << " % of pixels off); this machine's picture: " << actual;
        }
    }

    static inline glm::ivec2 s_screen{0}; // the screen's size before the suite, given back after it
    static inline std::unique_ptr<rt::Window> s_window;
    static inline std::unique_ptr<rt::render::GlRenderer> s_gl;
    static inline std::string s_fault; // why no context could be made
};

} // namespace testing_gl
