#pragma once
// What a level start asks for: which level, how it is played, and with which weapon. Passed to
// GameManager::Start, which checks it before anything changes.

#include <string>

namespace Quarr::Manager {

// How a level run is played and what follows its end.
enum class LevelMode {
    Screens,  // from the main screen or the result popup: the in-game screen, the next level after a win
    OneOff,   // a replay chosen on the model-select screen: the in-game screen, the main screen after it
    Sandbox,  // --sandbox: no screens (the launcher keeps a sandbox run's saves out of the player's save)
    Autoplay, // the autoplayer's own level cycle (--bot with --sandbox): no screens
};

// "Screens", "OneOff", "Sandbox", "Autoplay".
const char* LevelModeName(LevelMode mode);
// Whether the mode plays through the screen stack (its main screen must be up).
inline bool NeedsScreens(LevelMode mode) { return mode == LevelMode::Screens || mode == LevelMode::OneOff; }

struct LevelStart {
    int level = 0;                    // model index, 0-based; must name a row of the model table
    LevelMode mode = LevelMode::Screens;
    // A weapon id of the database armed for this run only (the saved weapon does not change);
    // empty: the saved weapon.
    std::string weapon;
};

} // namespace Quarr::Manager
