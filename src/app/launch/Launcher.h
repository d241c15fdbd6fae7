#pragma once
// Command line, start-up of the game, and the run: headless, scripted or in a window.

namespace app {

class Launcher {
public:
    // Exit status: 0 success, 1 a failed expectation or run error, 2 bad arguments or script.
    static int Main(int argc, char** argv);
};

} // namespace app
