#pragma once
// How the game comes up: the scenes it registers and the one it opens first.

#include <optional>
#include <string>

namespace Quarr {

class GameStartup {
public:
    // Registers the game's scenes (and the renderer's demo scene) with the runtime and installs
    // the fracture kit's call-backs.
    // Call once, before the first frame.
    static void RegisterScenes();
    // The scene opened at start-up; it loads the game's data and then opens "GameScene".
    static const char* InitialScene() { return "InitScene"; }
    // The scene files: what each scene holds (its bootstrap and every scene singleton with its
    // references) is content, not code.
    static constexpr const char* InitialSceneFile = "Scenes/InitScene";
    static constexpr const char* GameSceneFile = "Scenes/GameScene";

    // Sandbox mode (--sandbox LEVEL): the game scene starts that level at once, without screens.
    static void SetSandboxLevel(std::optional<int> level) { s_sandboxLevel = level; }
    static std::optional<int> SandboxLevel() { return s_sandboxLevel; }
    // The sandbox level is the autoplayer's first (--bot N --sandbox LEVEL), armed with `weapon`
    // (a weapon id; empty: the saved weapon).
    static void SetSandboxAutoplay(bool autoplay, std::string weapon) {
        s_sandboxAutoplay = autoplay;
        s_sandboxWeapon = std::move(weapon);
    }
    static bool SandboxAutoplay() { return s_sandboxAutoplay; }
    static const std::string& SandboxWeapon() { return s_sandboxWeapon; }

private:
    static inline std::optional<int> s_sandboxLevel;
    static inline bool s_sandboxAutoplay = false;
    static inline std::string s_sandboxWeapon;
};

} // namespace Quarr
