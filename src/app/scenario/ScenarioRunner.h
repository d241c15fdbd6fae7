#pragma once
// Plays a parsed scenario against the running game. The runner owns no game state: it steps
// frames through the host's step function and reads the state line (rt::StateReport) and the
// fields of shown components.
//
// Exit status: 0 when every expectation held, 1 for a failed expectation or step (with the line
// number, the step and the whole state printed), 2 for an unknown Class.field; the game's own
// status when it asks to quit during the run.

#include "app/scenario/Scenario.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <string>

namespace rt {
class Component;
struct ComponentType;
} // namespace rt

namespace app {

class ScenarioRunner;

// What a command did: go on, or end the run with an exit status.
struct StepResult {
    bool stop = false;
    int exitStatus = 0;
    static StepResult Continue() { return {}; }
    static StepResult Exit(int status) { return {true, status}; }
};

class ScenarioRunner {
public:
    using Handler = std::function<StepResult(ScenarioRunner&, const ScenarioLine&)>;

    ScenarioRunner(std::function<void()> stepFrame, std::ostream& out, std::ostream& err);

    int Run(const ScenarioScript& script);

    // Commands implemented outside the runner (input, screens, ads, screenshots) register here.
    static void RegisterCommand(std::string name, Handler handler);
    static bool IsAvailable(const std::string& command);

    // For handlers: steps one frame. False once the game has asked to quit (rt::App::RequestQuit):
    // from then on no frame is stepped, loops that wait for time or a condition end, and the run
    // ends after the current command with the game's exit status.
    bool StepFrame();
    // Reports a failed step (exit 1): the line, the reason and the whole state.
    StepResult Fail(const ScenarioLine& line, const std::string& reason);
    // Reports a script error found while running (exit 2): the line and the reason.
    StepResult ScriptError(const ScenarioLine& line, const std::string& reason);

    // Resolves PATH: a dotted path into the state line, or Class.field of a shown component.
    struct Value {
        enum class Status { Ok, UnknownName, NotShown } status = Status::Ok;
        nlohmann::ordered_json value;
        std::string reason;
    };
    Value Resolve(const std::string& path) const;
    // Whether `actual OP expected` holds; `expected` is the script's text of the value.
    static bool Compare(const nlohmann::ordered_json& actual, const std::string& op, const std::string& expected);

private:
    StepResult Execute(const ScenarioLine& line);
    StepResult RunUntil(const ScenarioLine& line);

    std::function<void()> m_stepFrame;
    std::ostream& m_out;
    std::ostream& m_err;
    const ScenarioScript* m_script = nullptr;
};

} // namespace app
