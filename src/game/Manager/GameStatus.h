#pragma once

#include <cstdint>

namespace Quarr::Manager {

// The status of the level run. Only PLAYING enables aiming and firing; pausing sets READY.
enum class GameStatus : int32_t { NONE = 0, READY = 1, PAUSE = 2, GAMECOMPLETED = 3, GAMEOVER = 4, PLAYING = 5 };

const char* GameStatusName(GameStatus status);

} // namespace Quarr::Manager
