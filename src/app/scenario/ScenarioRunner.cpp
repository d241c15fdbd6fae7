/*
 * Plays a checked script one line at a time. Run hands each line to Execute, which carries out the
 * built-in commands itself and passes the others to handlers kept in one table shared by all
 * runners, so handlers must be registered before a script is parsed with IsAvailable. Waiting
 * commands advance the game through StepFrame, which refuses to go on once the app has asked to
 * quit. A step's StepResult can end the run, but the app's own quit status takes precedence.
 */
#include "app/scenario/ScenarioRunner.h"

#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/core/Component.h"
#include "rt/core/FieldReader.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <ostream>

namespace app {
namespace {

using json = nlohmann::ordered_json;

// Created on first use, so registration works in any start-up order, and never deleted, so no
// exit-time destructor runs on it.
std::map<std::string, ScenarioRunner::Handler>& Handlers() {
    static auto* handlers = new std::map<std::string, ScenarioRunner::Handler>();
    return *handlers;
}

// Must name the commands Execute handles in its own branches; IsAvailable reports one missing here
// as unavailable unless a handler has that name.
bool IsBuiltIn(const std::string& c) {
    return c == "frames" || c == "seconds" || c == "until" || c == "state" || c == "print" || c == "expect" ||
           c == "focus" || c == "quit";
}

json ParseExpected(const std::string& text) {
    try {
        // 5 gives a number, "5" with its quotes a string and true a boolean; abc fails to parse
        // and becomes a string.
        return json::parse(text);
    } catch (const json::exception&) {
        return json(text); // a bare word reads as a string (values out of range are refused when the script is read)
    }
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        // At the last part dot is npos, and dot - start still reaches past the end, so substr
        // takes the rest. An empty path gives one empty part, so Resolve can read parts[0].
        parts.push_back(path.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// An array index written in decimal digits; false for anything else or one too large for size_t.
bool ParseIndex(const std::string& part, size_t& index) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
    return ec == std::errc() && end == part.data() + part.size();
}

// The tolerance is 0.000001 up to magnitude 1 and grows with the larger operand: around 1000000,
// values 0.5 apart count as equal; around 100 they do not.
bool NumbersEqual(double a, double b) { return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)}); }

} // namespace

ScenarioRunner::ScenarioRunner(std::function<void()> stepFrame, std::ostream& out, std::ostream& err)
    : m_stepFrame(std::move(stepFrame)), m_out(out), m_err(err) {}

// A second registration under a name replaces the first. A handler named like a built-in is not
// reached, because Execute tests the built-ins first.
void ScenarioRunner::RegisterCommand(std::string name, Handler handler) { Handlers()[std::move(name)] = std::move(handler); }

bool ScenarioRunner::IsAvailable(const std::string& command) { return IsBuiltIn(command) || Handlers().count(command) > 0; }

int ScenarioRunner::Run(const ScenarioScript& script) {
    // Kept as a pointer for the file name in Fail and ScriptError, so the script must stay alive
    // while its lines run.
    m_script = &script;
    for (const ScenarioLine& line : script.lines) {
        const StepResult result = Execute(line);
        // Looked at before result, so a game that quits during a line ends the run with its own
        // status, even when that step failed.
        if (std::optional<int> quit = rt::App::QuitRequested()) return *quit;
        if (result.stop) return result.exitStatus;
    }
    return 0;
}

// The first test keeps a frame from running after a quit; the second tells the caller's loop to
// stop when this frame asked for one.
bool ScenarioRunner::StepFrame() {
    if (rt::App::QuitRequested()) return false;
    m_stepFrame();
    return !rt::App::QuitRequested();
}

StepResult ScenarioRunner::Fail(const ScenarioLine& line, const std::string& reason) {
    m_out << m_script->file.string() << ":" << line.number << ": " << reason << " (" << line.text << ")\n";
    m_out << "state: " << rt::StateReport::Build().dump() << "\n";
    m_out.flush();
    return StepResult::Exit(1);
}

StepResult ScenarioRunner::ScriptError(const ScenarioLine& line, const std::string& reason) {
    m_err << m_script->file.string() << ":" << line.number << ": " << reason << "\n";
    m_err.flush();
    return StepResult::Exit(2);
}

ScenarioRunner::Value ScenarioRunner::Resolve(const std::string& path) const {
    Value result;
    const std::vector<std::string> parts = SplitPath(path);
    const json state = rt::StateReport::Build();
    if (!state.contains(parts[0])) {
        // Class.field of a shown component.
        const rt::ComponentType* type = rt::TypeRegistry::Find(parts[0]);
        if (!type || parts.size() != 2) {
            result.status = Value::Status::UnknownName;
            result.reason = "unknown state path or Class.field '" + path + "'";
            return result;
        }
        // Kept apart from an unknown name because it can change as the game runs: RunUntil waits
        // on NotShown but stops at once on UnknownName.
        rt::Component* shown = rt::FindShownComponent(*type);
        if (!shown) {
            result.status = Value::Status::NotShown;
            result.reason = "no " + type->shortName + " is shown";
            return result;
        }
        std::optional<json> field = rt::ReadField(*shown, parts[1]);
        if (!field) {
            result.status = Value::Status::UnknownName;
            result.reason = type->shortName + " has no field '" + parts[1] + "'";
            return result;
        }
        result.value = std::move(*field);
        return result;
    }
    const json* node = &state;
    for (const std::string& part : parts) {
        // An object key is tried before an index, so digits can also name a member. In an array of
        // two, items.1 is the second element and items.2 reads as null.
        if (node->is_object() && node->contains(part)) {
            node = &(*node)[part];
        } else if (size_t index = 0; node->is_array() && ParseIndex(part, index) && index < node->size()) {
            node = &(*node)[index];
        } else {
            static const json null;
            node = &null; // a part that does not exist (yet) reads as null
            break;
        }
    }
    result.value = *node;
    return result;
}

bool ScenarioRunner::Compare(const json& actual, const std::string& op, const std::string& expectedText) {
    const json expected = ParseExpected(expectedText);
    if (op == "contains") {
        if (actual.is_string()) {
            // A bare 5 parses as a number, so dump turns it back into text and "level 5" contains
            // 5.
            const std::string needle = expected.is_string() ? expected.get<std::string>() : expected.dump();
            return actual.get<std::string>().find(needle) != std::string::npos;
        }
        if (actual.is_array()) {
            for (const json& e : actual) {
                // Recursing gives array elements the same number tolerance as a plain ==.
                if (Compare(e, "==", expectedText)) return true;
            }
        }
        return false;
    }
    if (actual.is_number() && expected.is_number()) {
        const double a = actual.get<double>(), b = expected.get<double>();
        if (op == "==") return NumbersEqual(a, b);
        if (op == "!=") return !NumbersEqual(a, b);
        // Strict orders leave out near-equal values so that they agree with ==: 1 against
        // 1.0000001 is ==, <= and >=, but not <.
        if (op == "<") return a < b && !NumbersEqual(a, b);
        if (op == "<=") return a <= b || NumbersEqual(a, b);
        if (op == ">") return a > b && !NumbersEqual(a, b);
        if (op == ">=") return a >= b || NumbersEqual(a, b);
        return false;
    }
    // Mixed types end up here: the number 5 and the string "5" are unequal, and ordering them
    // gives false. Two strings are ordered character by character, so "10" < "9" holds.
    if (op == "==") return actual == expected;
    if (op == "!=") return actual != expected;
    if (actual.is_string() && expected.is_string()) {
        const std::string& a = actual.get_ref<const std::string&>();
        const std::string& b = expected.get_ref<const std::string&>();
        if (op == "<") return a < b;
        if (op == "<=") return a <= b;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b;
    }
    return false;
}

StepResult ScenarioRunner::RunUntil(const ScenarioLine& line) {
    const double maxSeconds = line.args.size() == 5 ? ScenarioNumber(line.args[4]) : 30.0;
    const double deadline = rt::Time::unscaledTime() + maxSeconds;
    for (;;) {
        const Value v = Resolve(line.args[0]);
        if (v.status == Value::Status::UnknownName) return ScriptError(line, v.reason);
        // Tested before the first frame, so a condition that already holds costs none.
        if (v.status == Value::Status::Ok && Compare(v.value, line.args[1], line.args[2])) return StepResult::Continue();
        // The small slack keeps floating-point rounding from costing one more frame when the time
        // lands just short of the deadline.
        if (rt::Time::unscaledTime() >= deadline - 1e-9) {
            return Fail(line, "condition did not hold within " + line.args.back() + " s; " + line.args[0] + " is " +
                                  (v.status == Value::Status::Ok ? v.value.dump() : v.reason));
        }
        if (!StepFrame()) return StepResult::Continue(); // the run ends with the game's status
    }
}

StepResult ScenarioRunner::Execute(const ScenarioLine& line) {
    const std::string& c = line.command;
    const auto& a = line.args;
    if (c == "frames") {
        const long long n = ScenarioCount(a[0]);
        for (long long i = 0; i < n; ++i) {
            if (!StepFrame()) break;
        }
    } else if (c == "seconds") {
        // Measured from the current time; the loop ends with the first frame that reaches the
        // target, and 0 runs no frame.
        const double target = rt::Time::unscaledTime() + ScenarioNumber(a[0]);
        while (rt::Time::unscaledTime() < target - 1e-9) {
            if (!StepFrame()) break;
        }
    } else if (c == "until") {
        return RunUntil(line);
    } else if (c == "state") {
        m_out << rt::StateReport::Build().dump() << "\n";
    } else if (c == "print") {
        const Value v = Resolve(a[0]);
        if (v.status == Value::Status::UnknownName) return ScriptError(line, v.reason);
        if (v.status == Value::Status::NotShown) return Fail(line, v.reason);
        m_out << v.value.dump() << "\n";
    } else if (c == "expect") {
        const Value v = Resolve(a[0]);
        if (v.status == Value::Status::UnknownName) return ScriptError(line, v.reason);
        if (v.status == Value::Status::NotShown) return Fail(line, v.reason);
        if (!Compare(v.value, a[1], a[2])) return Fail(line, "expectation failed: " + a[0] + " is " + v.value.dump());
    } else if (c == "focus") {
        rt::App::SetFocus(a[0] == "gained");
    } else if (c == "quit") {
        return StepResult::Exit(0);
    } else if (auto it = Handlers().find(c); it != Handlers().end()) {
        return it->second(*this, line);
    } else {
        return ScriptError(line, "command '" + c + "' is not available in this build yet");
    }
    m_out.flush();
    return StepResult::Continue();
}

} // namespace app
