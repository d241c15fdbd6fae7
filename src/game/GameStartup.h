#pragma once
// How the game comes up: the scenes it registers and the one it opens first.

namespace Quarr {

class GameStartup {
public:
    // Registers the game's scenes with the runtime. Call once, before the first frame.
    static void RegisterScenes();
    // The scene opened at start-up; it loads the game's data and then opens "GameScene".
    static const char* InitialScene() { return "InitScene"; }
};

} // namespace Quarr
