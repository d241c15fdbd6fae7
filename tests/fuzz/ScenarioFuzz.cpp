// Scenario files (scripted play): every line is checked against the language before anything
// runs, with the commands this build implements.
#include "FuzzSupport.h"

#include "app/Scenario.h"
#include "app/ScenarioRunner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app::ScenarioError error;
    const std::optional<app::ScenarioScript> script =
        app::ParseScenarioText(std::string(fuzz::Text(data, size)), "fuzz.scn", &app::ScenarioRunner::IsAvailable, error);
    if (!script && (error.reason.empty() || error.line < 1)) std::abort(); // a refused line is named with its fault
    if (script) {
        for (const app::ScenarioLine& line : script->lines) {
            if (line.command.empty() || line.number < 1) std::abort();
        }
    }
    return 0;
}
