#pragma once
// The renderer's demo scene "RenderDemo" (wreckoning --demo): a lit ground, a stack of crates, a
// sphere and a glowing column seen from the player's position (0, 1.6, -12) looking along +Z, with
// a 2D overlay drawn through the quad and text API: the title "Wreckoning", a bar filled to 40 %
// and a half-transparent panel. Something to look at before the game's levels exist, and the
// scene the render scenario photographs.

namespace app {

class RenderDemo {
public:
    static constexpr const char* kSceneName = "RenderDemo";
    // Registers the scene with rt::SceneManager.
    static void Register();
};

} // namespace app
