// Scenario files (scripted play): every line is checked against the language before anything
// runs, with the commands this build implements; a script that parses is then run against the
// runtime with no game loaded, so every command's numbers and paths are used as a run uses them.
#include "FuzzSupport.h"

#include "app/scenario/AdCommand.h"
#include "app/scenario/InputCommands.h"
#include "app/scenario/KeyCommand.h"
#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/TestMenuCommand.h"
#include "rt/core/App.h"

#include <sstream>

namespace {

// Frames one input may run before it is cut off (waits of up to a day are valid scripts).
constexpr int kMaxFrames = 240;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    app::RegisterInputCommands();
    app::RegisterAdCommand();
    app::RegisterKeyCommand();
    app::RegisterTestMenuCommand();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::ScenarioError error;
    const std::optional<app::ScenarioScript> script =
        app::ParseScenarioText(std::string(fuzz::Text(data, size)), "fuzz.scn", &app::ScenarioRunner::IsAvailable, error);
    if (!script && (error.reason.empty() || error.line < 1)) std::abort(); // a refused line is named with its fault
    if (!script) return 0;
    for (const app::ScenarioLine& line : script->lines) {
        if (line.command.empty() || line.number < 1) std::abort();
    }
    int frames = 0;
    std::ostringstream out;
    app::ScenarioRunner runner(
        [&frames] {
            if (++frames < kMaxFrames) {
                rt::App::Step(1.0f / 60.0f);
            } else {
                rt::App::RequestQuit(0);
            }
        },
        out, out);
    (void)runner.Run(*script);
    rt::App::Shutdown();
    return 0;
}
