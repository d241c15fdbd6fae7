#pragma once
// The scenario command `ad OUTCOME [COUNT]`: how the next COUNT (default: every further)
// advertisements of the local ad provider end (watched, closed, unavailable).

namespace app {

void RegisterAdCommand();

} // namespace app
