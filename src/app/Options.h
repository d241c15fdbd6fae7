#pragma once
// The command line of wreckoning.

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool help = false;
    bool headless = false;
    std::optional<long long> frames;   // stop after this many frames
    float dt = 1.0f / 60.0f;           // headless frame step, seconds
    std::optional<unsigned long long> seed;
    int width = 720;
    int height = 1280;
    std::filesystem::path dataDir;     // empty: the user's data directory
    std::filesystem::path scenario;
    std::filesystem::path screenshot;
    std::optional<int> sandboxLevel;
    std::optional<int> botLevels;
    bool resetSave = false;
    bool verbose = false;              // print debug-level log messages
    bool offscreen = false;            // render through SDL's offscreen driver (SDL_VIDEODRIVER=offscreen)
    bool demo = false;                 // open the renderer's demo scene instead of the game
    bool testMenu = false;             // show the developer test menu's open button (F1 toggles it in a window)
    bool uiDemo = false;               // place the UI root's demo screen (a developer tool)
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was understood
};

ParseResult ParseOptions(int argc, const char* const* argv);
const char* UsageText();

} // namespace app
