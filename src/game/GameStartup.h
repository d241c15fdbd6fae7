#pragma once
// How the game comes up: the scenes it registers and the one it opens first.

#include <memory>
#include <optional>
#include <string>

namespace kits::fracture {
class FractureAsset;
}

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

    // The content check (--check): start-up loads the tables, then every level's template and
    // model file in turn (ModelControl::CheckEveryModel), and the run ends, with status 1 when any
    // level cannot be loaded.
    static void SetCheckContent(bool check) { s_checkContent = check; }
    static bool CheckContent() { return s_checkContent; }

    // A model of the player's own (--play-mesh): every level the game scene starts shows this model,
    // with this piece health, in place of the level's. Null: the levels' own models.
    static void SetPlayMesh(std::shared_ptr<kits::fracture::FractureAsset> model, float pieceHealth) {
        s_playMesh = std::move(model);
        s_playMeshHealth = pieceHealth;
    }
    static const std::shared_ptr<kits::fracture::FractureAsset>& PlayMesh() { return s_playMesh; }
    static float PlayMeshHealth() { return s_playMeshHealth; }

private:
    static inline std::optional<int> s_sandboxLevel;
    static inline bool s_checkContent = false;
    static inline bool s_sandboxAutoplay = false;
    static inline std::string s_sandboxWeapon;
    static inline std::shared_ptr<kits::fracture::FractureAsset> s_playMesh;
    static inline float s_playMeshHealth = 30.0f;
};

} // namespace Quarr
