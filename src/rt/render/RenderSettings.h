#pragma once
// Scene-wide render settings: the ambient light and the colours of the procedural sky that
// cameras clearing with CameraClearFlags::Skybox draw. Colours are 0..1. Main thread only;
// Reset() restores the defaults (the runtime does it at shutdown).

#include <glm/glm.hpp>

namespace rt {

class RenderSettings {
public:
    // Added to every lit surface, times the surface colour.
    static glm::vec4 ambientLight;
    static glm::vec4 skyTopColor;
    static glm::vec4 skyHorizonColor;
    static glm::vec4 skyGroundColor;
    // Metres from the eye where lit surfaces begin and finish fading into the horizon colour, so
    // the ground meets the sky at the horizon.
    static glm::vec2 horizonFade;

    static void Reset();
};

} // namespace rt
