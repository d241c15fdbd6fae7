/*
 * Registers a handler that queues one key-down through rt::Input, except for f3, which toggles the
 * stats overlay directly.
 */
#include "app/scenario/KeyCommand.h"

#include "app/scenario/ScenarioRunner.h"
#include "rt/app/Input.h"
#include "rt/render/StatsOverlay.h"

namespace app {

void RegisterKeyCommand() {
    ScenarioRunner::RegisterCommand("key", [](ScenarioRunner&, const ScenarioLine& line) {
        const std::string& name = line.args[0];
        if (name == "f3") {
            rt::render::StatsOverlay::Toggle(); // what F3 does in a window
            return StepResult::Continue();
        }
        // Space is the fallback: CheckArguments has already refused names other than escape, r,
        // space and f3.
        rt::Input::QueueKeyDown(name == "escape" ? rt::Key::Escape : name == "r" ? rt::Key::R : rt::Key::Space);
        return StepResult::Continue();
    });
}

} // namespace app
