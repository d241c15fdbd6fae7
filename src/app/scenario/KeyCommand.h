#pragma once
// The scenario command "key NAME": the key (escape, r, space) is pressed as the window would
// report it, at the next frame.

namespace app {

void RegisterKeyCommand();

} // namespace app
