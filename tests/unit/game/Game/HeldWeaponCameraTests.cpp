#include "game/Game/HeldWeaponCamera.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Quarr::Game::HeldWeaponCamera;

// The horizontal view is the reference screen's on every narrower screen; wider screens keep the
// vertical view.
TEST(HeldWeaponCamera, NarrowerScreensOpenTheViewToKeepTheReferenceWidth) {
    struct Case {
        float aspect;
        float expected; // degrees
    };
    const float tallHalf = std::tan(glm::radians(30.0f)) * (720.0f / 1280.0f) / (1080.0f / 2400.0f);
    for (const Case& c : {Case{720.0f / 1280.0f, 60.0f}, Case{1080.0f / 2400.0f, glm::degrees(2.0f * std::atan(tallHalf))},
                          Case{0.75f, 60.0f}, Case{1.0f, 60.0f}, Case{0.0f, 60.0f}}) {
        EXPECT_NEAR(HeldWeaponCamera::FieldOfViewFor(c.aspect, 60.0f, 720.0f / 1280.0f), c.expected, 1e-3f) << c.aspect;
    }
    // The point of it: the half-width of the view at unit depth is the reference one.
    const float fov = HeldWeaponCamera::FieldOfViewFor(0.45f, 60.0f, 0.5625f);
    EXPECT_NEAR(std::tan(glm::radians(fov) * 0.5f) * 0.45f, std::tan(glm::radians(30.0f)) * 0.5625f, 1e-5f);
}

} // namespace
