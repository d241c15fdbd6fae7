/*
 * Registers a scenario command that queues one key press without stepping a frame; names other
 * than escape and r press Space.
 */
#include "app/KeyCommand.h"

#include "app/ScenarioRunner.h"
#include "rt/app/Input.h"

namespace app {

void RegisterKeyCommand() {
    ScenarioRunner::RegisterCommand("key", [](ScenarioRunner&, const ScenarioLine& line) {
        const std::string& name = line.args[0];
        rt::Input::QueueKeyDown(name == "escape" ? rt::Key::Escape : name == "r" ? rt::Key::R : rt::Key::Space);
        return StepResult::Continue();
    });
}

} // namespace app
