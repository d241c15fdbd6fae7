/*
 * Turns the command line into an Options value or one error message, and holds the usage text.
 * ParseOptions walks argv once; an option with a value pulls the next argument and checks it on
 * the spot, through ParseNumber where it is numeric. Rules between options wait until the walk is
 * over, so the order in which they are typed does not matter to them. The first problem ends the
 * parse with options only partly filled, so a caller has to look at ParseResult::error first.
 */
#include "app/launch/Options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace app {
namespace {

// Succeeds only when the whole text is a number, so an empty text or "12x" returns false. After a
// false, out must not be used: the integer branch may already have written the leading digits
// there.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            const double v = std::stod(std::string(text), &used);
            // stod stops quietly at the first character it cannot use. For "1/60" it reads 1 of 4
            // characters, so the text is refused and a step has to be written as a decimal such as
            // 0.0167. It also accepts "inf" and "nan", which isfinite turns away.
            if (used != text.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            // stod throws both for a text without a number and for one outside double's range;
            // either is a plain refusal here.
            return false;
        }
    } else {
        // from_chars takes no leading space or plus sign, and a minus sign only for signed types:
        // "--seed -1" is refused here, while "--frames -1" parses and falls to its range check.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

// The fixed step's bounds (s): below a ten-thousandth of a second a step advances nothing a
// player could see and timed waits would take millions of frames.
constexpr float kMinDt = 0.0001f;
constexpr float kMaxDt = 1.0f;

} // namespace

// One literal joined from its lines, so the pointer stays valid for the whole run. The defaults
// and bounds in it repeat those in Options and ParseOptions and have to be changed together with
// them.
const char* UsageText() {
    return "usage: wreckoning [options]\n"
           "  --help                 show this text\n"
           "  --headless             run without a window or audio device, with a fixed time step\n"
           "  --frames N             stop after N frames\n"
           "  --dt S                 headless frame step in seconds (default 1/60)\n"
           "  --seed S               seed of the run's randomness (same seed and input: same run)\n"
           "  --size W H             screen size in pixels (default 720 1280)\n"
           "  --data-dir DIR         where saves and settings live (default: the user's data directory)\n"
           "  --scenario FILE        play a scenario file, one command a line\n"
           "  --screenshot PATH      write a PNG of the last frame when the run ends\n"
           "  --sandbox LEVEL        start that level at once, without screens\n"
           "  --play-mesh FILE.obj   cut the model of an OBJ file (each object or group one convex part) and play it\n"
           "                         as a sandbox level; the cut model is kept in the data directory for next time\n"
           "  --bot N                the autoplayer: through the screens from the save until N levels are cleared;\n"
           "                         with --sandbox LEVEL: N levels from LEVEL on, without screens; one line a level\n"
           "  --weapon ID            with --bot: the weapon it plays with (default: the equipped one)\n"
           "  --bot-style STYLE      with --bot: graph (default) aims at the model's weakest supports; human plays\n"
           "                         as a newcomer: random points it sees on the model, aim noise, reaction delays\n"
           "  --reset-save           move an unreadable save aside and start a new one\n"
           "  --verbose              print debug messages too (warnings and errors are always printed)\n"
           "  --offscreen            render without a display, offscreen through EGL (sets SDL_VIDEODRIVER=offscreen);\n"
           "                         with --headless the run keeps its fixed step and can take screenshots\n"
           "  --demo                 show the renderer's demo scene instead of the game\n"
           "  --ui-demo              place the UI root's demo screen over the game (developer tool)\n"
           "  --test-menu            show the developer test menu's button (F1 opens and closes the menu in a window)\n"
           "  --render-scale S|auto  draw the 3D scene at scale S (0.5 to 1) or at a scale chosen each frame\n"
           "                         from the frame time (the default in a window; 1 headless and in scenarios)\n"
           "  --frame-times          print frame times (median, 95th percentile, longest, render scale) at the end\n"
           "  --check                load the tables and every level's model file in turn, name each one that\n"
           "                         cannot be loaded, and exit (1 when any cannot; runs headless)\n";
}

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    // Options::botHuman is false both for "--bot-style graph" and for no style at all, and the
    // rule after the loop needs to tell these apart.
    bool botStyle = false; // --bot-style was given
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument whatever it looks like, so "--scenario --headless" names a file
        // called --headless. Moving i on keeps the loop from reading the value as an option.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v, w;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--reset-save") {
            o.resetSave = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--offscreen") {
            o.offscreen = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--test-menu") {
            o.testMenu = true;
        } else if (arg == "--ui-demo") {
            o.uiDemo = true;
        } else if (arg == "--frames") {
            long long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a number of frames (0 or more)");
            o.frames = n;
        } else if (arg == "--dt") {
            float dt = 0;
            if (!value(v) || !ParseNumber(v, dt) || !(dt >= kMinDt && dt <= kMaxDt)) return fail("--dt needs a step in seconds, from 0.0001 to 1");
            o.dt = dt;
        } else if (arg == "--seed") {
            unsigned long long seed = 0;
            if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs a whole number");
            o.seed = seed;
        } else if (arg == "--size") {
            // The || chain runs value(v) before value(w), so "--size 720 1280" gives the width
            // first. The numbers go straight into the options, and a refused size can leave them
            // changed.
            if (!value(v) || !value(w) || !ParseNumber(v, o.width) || !ParseNumber(w, o.height) || o.width < 64 ||
                o.height < 64 || o.width > 8192 || o.height > 8192) {
                return fail("--size needs a width and a height in pixels (64 to 8192)");
            }
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = std::string(v);
        } else if (arg == "--scenario") {
            if (!value(v) || v.empty()) return fail("--scenario needs a file");
            o.scenario = std::string(v);
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file path");
            std::error_code ec;
            // The error_code form does not throw. A path that does not exist yet passes, as does a
            // regular file to be replaced; an existing directory or device is refused now rather
            // than after the run has been played.
            const std::filesystem::file_status target = std::filesystem::status(std::string(v), ec);
            if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target)) {
                return fail("--screenshot " + std::string(v) + " is not a regular file: give a new file or a file to replace");
            }
            o.screenshot = std::string(v);
        } else if (arg == "--sandbox") {
            int level = 0;
            // No upper bound is checked, as nothing here knows how many levels there are.
            if (!value(v) || !ParseNumber(v, level) || level < 0) return fail("--sandbox needs a level index (0 or more)");
            o.sandboxLevel = level;
        } else if (arg == "--play-mesh") {
            if (!value(v) || v.empty()) return fail("--play-mesh needs an OBJ file");
            o.playMesh = std::string(v);
        } else if (arg == "--render-scale") {
            if (!value(v)) return fail("--render-scale needs a scale from 0.5 to 1, or auto");
            if (v == "auto") {
                o.renderScaleAuto = true;
            } else {
                float scale = 0.0f;
                if (!ParseNumber(v, scale) || !(scale >= 0.5f && scale <= 1.0f)) return fail("--render-scale needs a scale from 0.5 to 1, or auto");
                o.renderScale = scale;
            }
        } else if (arg == "--check") {
            o.check = true;
            // Set together with check, so the user need not type --headless as well.
            o.headless = true;
        } else if (arg == "--frame-times") {
            o.frameTimes = true;
        } else if (arg == "--bot") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--bot needs a number of levels (1 or more)");
            o.botLevels = n;
        } else if (arg == "--bot-style") {
            if (!value(v) || (v != "human" && v != "graph")) return fail("--bot-style needs human or graph");
            o.botHuman = v == "human";
            botStyle = true;
        } else if (arg == "--weapon") {
            if (!value(v) || v.empty()) return fail("--weapon needs a weapon id (GUN0001, ...)");
            o.weapon = std::string(v);
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    // botLevels and sandboxLevel are optionals, so these rules ask whether the option was given,
    // not what its value is: "--sandbox 0" counts as given.
    if (!o.weapon.empty() && !(o.botLevels && o.sandboxLevel)) return fail("--weapon goes with --bot N --sandbox LEVEL");
    if (botStyle && !o.botLevels) return fail("--bot-style goes with --bot N");
    if (!o.playMesh.empty() && o.sandboxLevel) return fail("--play-mesh plays its own model: leave out --sandbox");
    if (o.check && (o.sandboxLevel || o.botLevels || !o.playMesh.empty() || !o.scenario.empty())) {
        return fail("--check checks the content and exits: leave out --sandbox, --bot, --play-mesh and --scenario");
    }
    // Has to stay below the rules: set any earlier, the level would make the --play-mesh rule
    // refuse its own option, and the --weapon rule would take it for a typed --sandbox.
    if (!o.playMesh.empty()) o.sandboxLevel = 0; // played as a sandbox level, on the first level's stage
    return result;
}

} // namespace app
