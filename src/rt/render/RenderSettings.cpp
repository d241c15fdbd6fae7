/*
 * Holds the scene-wide ambient, sky and horizon fade values as static members that start at the
 * defaults below, and puts those defaults back on Reset.
 */
#include "rt/render/RenderSettings.h"

#include "rt/core/App.h"

namespace rt {
namespace {
constexpr glm::vec4 kAmbient{0.38f, 0.40f, 0.46f, 1.0f};
constexpr glm::vec4 kSkyTop{0.25f, 0.45f, 0.78f, 1.0f};
constexpr glm::vec4 kSkyHorizon{0.76f, 0.84f, 0.92f, 1.0f};
constexpr glm::vec4 kSkyGround{0.36f, 0.34f, 0.32f, 1.0f};
constexpr glm::vec2 kHorizonFade{45.0f, 170.0f};

// Its initialiser runs during static initialisation and registers Reset as a shutdown call; the
// bool exists only to trigger that.
[[maybe_unused]] const bool g_resetAtShutdown = [] {
    App::AddShutdownCall(&RenderSettings::Reset);
    return true;
}();
} // namespace

glm::vec4 RenderSettings::ambientLight = kAmbient;
glm::vec4 RenderSettings::skyTopColor = kSkyTop;
glm::vec4 RenderSettings::skyHorizonColor = kSkyHorizon;
glm::vec4 RenderSettings::skyGroundColor = kSkyGround;
glm::vec2 RenderSettings::horizonFade = kHorizonFade;

// A new setting must be added here as well, or its changed value would survive a reset.
void RenderSettings::Reset() {
    ambientLight = kAmbient;
    skyTopColor = kSkyTop;
    skyHorizonColor = kSkyHorizon;
    skyGroundColor = kSkyGround;
    horizonFade = kHorizonFade;
}

} // namespace rt
