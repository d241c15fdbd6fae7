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
    std::filesystem::path playMesh;    // --play-mesh FILE.obj: cut that file's model and play it as a sandbox level
    std::optional<int> botLevels;
    std::string weapon;                // --weapon ID: the weapon the autoplayer plays with
    bool botHuman = false;             // --bot-style human: the autoplayer plays as a newcomer (else graph)
    bool resetSave = false;
    bool verbose = false;              // print debug-level log messages
    bool offscreen = false;            // render through SDL's offscreen driver (SDL_VIDEODRIVER=offscreen)
    bool demo = false;                 // open the renderer's demo scene instead of the game
    bool testMenu = false;             // show the developer test menu's open button (F1 toggles it in a window)
    bool uiDemo = false;               // place the UI root's demo screen (a developer tool)
    // The 3D scene's render scale: a fixed scale in [0.5, 1], or none for the default (chosen each
    // frame from the frame time in a window on the real clock; 1 in headless and scripted runs,
    // so their screenshots repeat). `renderScaleAuto` asks for the chosen scale everywhere.
    std::optional<float> renderScale;
    bool renderScaleAuto = false;
    bool frameTimes = false;           // print how long frames took when the run ends
    bool check = false;                // --check: load every level's model once, report the bad ones, exit (headless)
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was understood
};

ParseResult ParseOptions(int argc, const char* const* argv);
const char* UsageText();

} // namespace app
