#pragma once
// The renderer's demo scene "RenderDemo" (wreckoning --demo): a lit ground, a level's
// pre-fractured pyramid, a sphere and a glowing column seen from the player's position
// (0, 1.6, -12) looking along +Z, under a UI canvas: the title "Wreckoning", an image filled to
// 40 % and a panel in a group at half alpha. The scene the render scenario photographs.

namespace Quarr::View::Scenes {

class RenderDemo {
public:
    static constexpr const char* kSceneName = "RenderDemo";
    // Registers the scene with rt::SceneManager.
    static void Register();
};

} // namespace Quarr::View::Scenes
