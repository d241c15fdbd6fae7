/*
 * Plays touch and text input for scenario scripts. Coordinate commands queue pointer events and
 * step a frame after each, while g_pointer keeps the last position between commands so that a
 * release lands where the finger is. Commands that name a control resolve Class.field with
 * FindControl and hand the result to TapControl or TypeInto, which check that the control is
 * shown, interactable and reachable by UI input before they send anything. RegisterInputCommands
 * binds the command words to these functions.
 */
#include "app/scenario/InputCommands.h"

#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"
#include "rt/app/Input.h"
#include "rt/core/FieldReader.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/InputField.h"
#include "rt/ui/TextInput.h"

#include <optional>
#include <sstream>
#include <typeinfo>

namespace app {
namespace {

// Where the scripted finger is (release happens there).
glm::vec2 g_pointer{0.0f};

glm::vec2 Point(const std::string& x, const std::string& y) {
    return {static_cast<float>(ScenarioNumber(x)), static_cast<float>(ScenarioNumber(y))};
}

// Each steps one frame; false once the run is ending (no further frame will come).
bool Press(ScenarioRunner& runner, const glm::vec2& p) {
    g_pointer = p;
    rt::Input::QueuePress(p);
    return runner.StepFrame();
}
bool Move(ScenarioRunner& runner, const glm::vec2& p) {
    g_pointer = p;
    rt::Input::QueueMove(p);
    return runner.StepFrame();
}
void Release(ScenarioRunner& runner) {
    rt::Input::QueueRelease(g_pointer);
    runner.StepFrame();
}

// FindControl returns with just one of the two set, so callers test stop first and may then use
// control without a null check. The control is a T behind its base pointer, which is what makes
// the callers' static_cast valid.
struct Target {
    std::optional<StepResult> stop; // set when the command must end here
    rt::Component* control = nullptr;
};

// Resolves Class.field to the control of type T it refers to, the way `print Class.field` finds
// the shown component.
template <class T>
Target FindControl(ScenarioRunner& runner, const ScenarioLine& line, const std::string& path, const char* kind) {
    Target t;
    // "Hud.fire" splits into "Hud" and "fire". Without a dot the whole path becomes the class name
    // and the field stays empty; "A.b.c" leaves "b.c" as the field. Both are refused below as
    // script errors.
    const size_t dot = path.find('.');
    const std::string className = path.substr(0, dot);
    const std::string field = dot == std::string::npos ? "" : path.substr(dot + 1);
    const rt::ComponentType* type = rt::TypeRegistry::Find(className);
    if (!type || field.empty() || field.find('.') != std::string::npos) {
        t.stop = runner.ScriptError(line, "unknown Class.field '" + path + "'");
        return t;
    }
    rt::Component* shown = rt::FindShownComponent(*type);
    if (!shown) {
        t.stop = runner.Fail(line, "no " + type->shortName + " is shown");
        return t;
    }
    const rt::FieldLookup finder = rt::FindField(*shown, field);
    if (!finder.found) {
        t.stop = runner.ScriptError(line, type->shortName + " has no field '" + field + "'");
        return t;
    }
    // Tells whether the field's declared type could hold the control at all. It matters only when
    // the reference resolves to nothing, to separate an empty field from a wrong one.
    const bool typed = finder.typeName == typeid(T).name() || finder.typeName == typeid(rt::GameObject).name();
    if (!finder.isReference) {
        t.stop = runner.ScriptError(line, path + " is not a reference to " + kind);
        return t;
    }
    rt::Object* target = rt::ObjectStore::Resolve(finder.id);
    T* control = nullptr;
    // The field may refer to the control itself, to its game object or to another component beside
    // it; the last two are searched for a T on that same object, not on its children.
    if (auto* c = dynamic_cast<T*>(target)) {
        control = c;
    } else if (auto* go = dynamic_cast<rt::GameObject*>(target)) {
        control = go->GetComponent<T>();
    } else if (auto* other = dynamic_cast<rt::Component*>(target)) {
        control = other->gameObject()->GetComponent<T>();
    }
    if (!control) {
        // An existing target without a T, or an empty field of an unrelated type, is a mistake in
        // the script. An empty field of type T or GameObject is a failure of the run, since the
        // game could have filled it.
        if (target || !typed) {
            t.stop = runner.ScriptError(line, path + " is not a reference to " + kind);
        } else {
            t.stop = runner.Fail(line, path + " is not set (or its " + kind + " is gone)");
        }
        return t;
    }
    t.control = control; // shown and interactable are checked by the tap or the typing
    return t;
}

StepResult TapButton(ScenarioRunner& runner, const ScenarioLine& line) {
    const std::string& path = line.args[0];
    Target t = FindControl<rt::ui::Button>(runner, line, path, "a button");
    if (t.stop) return *t.stop;
    return TapControl(runner, line, *static_cast<rt::ui::Button*>(t.control), path);
}

StepResult TypeText(ScenarioRunner& runner, const ScenarioLine& line) {
    const std::string& path = line.args[0];
    Target t = FindControl<rt::ui::InputField>(runner, line, path, "an input field");
    if (t.stop) return *t.stop;
    return TypeInto(runner, line, *static_cast<rt::ui::InputField*>(t.control), TextArgument(line, 1), path);
}

} // namespace

// Taps the middle of the button through the input queue, as a finger would, instead of calling its
// click handler. Whatever would keep a player from the tap is reported as a failure before any
// input is queued. A tap that is sent steps two frames, one for the press and one for the release.
StepResult TapControl(ScenarioRunner& runner, const ScenarioLine& line, rt::ui::Button& target, const std::string& path,
                      TapExpect expect) {
    rt::ui::Button* button = &target;
    if (!button->isActiveAndEnabled() || button->IsDestroyRequested()) return runner.Fail(line, path + " is not shown");
    if (!button->IsInteractable()) return runner.Fail(line, path + " is not interactable");
    if (!rt::ui::EventSystem::IsEnabled()) return runner.Fail(line, "UI input is switched off; " + path + " cannot be tapped");

    // The centre is computed from the rect just below, so placements have to be brought up to date
    // first or the tap could aim at an old position.
    rt::ui::Canvas::UpdateAllPlacements();
    const rt::RectTransform* rect = button->gameObject()->rectTransform();
    const rt::ui::Canvas* canvas = button->gameObject()->GetComponentInParent<rt::ui::Canvas>();
    if (!rect || !canvas) return runner.Fail(line, path + " is not on a canvas");
    const std::optional<glm::vec2> centre = canvas->rootCanvas()->WorldToScreenPoint(rect->TransformPoint(glm::vec3(rect->rect().center(), 0.0f)));
    if (!centre) return runner.Fail(line, path + " is not on the screen");

    const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop(*centre);
    // The topmost hit may be a child of the button, such as its label, so the comparison is with
    // the object that would handle the click and not with the one hit.
    rt::GameObject* taker = rt::ui::ExecuteEvents::GetEventHandler<rt::ui::IPointerClickHandler>(hit.gameObject.Get());
    if (taker != button->gameObject()) {
        std::ostringstream where;
        where << path << " at " << centre->x << " " << centre->y << " is ";
        where << (hit.isValid() ? "covered by '" + hit.gameObject->name() + "'" : "not hit (no hit-tester on its canvas, or off the screen)");
        return runner.Fail(line, where.str());
    }

    bool clicked = false;
    const rt::Ref<rt::ui::Button> ref(button);
    // The listener writes to a local variable and so has to be removed before this function
    // returns. The click itself may destroy the button, which is why the removal goes through ref
    // and is skipped when ref is empty.
    const int token = button->AddClickListener([&clicked] { clicked = true; });
    Press(runner, *centre);
    Release(runner);
    if (ref) ref->RemoveClickListener(token);
    // With another expectation than Click, a tap that set off no click still lets the script go
    // on.
    if (expect == TapExpect::Click && !clicked) return runner.Fail(line, path + " was tapped but did not click");
    return StepResult::Continue();
}

std::string TextArgument(const ScenarioLine& line, size_t first) {
    std::string text;
    for (size_t i = first; i < line.args.size(); ++i) text += (i > first ? " " : "") + line.args[i];
    // Quotes go only as a pair around the whole text: the arguments "big and gun" join to "big
    // gun" and become big gun. The size test keeps a lone quote mark from counting as both ends,
    // and a bare pair gives an empty text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return text;
}

// Replaces the field's content and submits it, all within one frame. Only the focus is checked;
// whether the field kept the text as typed is left for the script to test.
StepResult TypeInto(ScenarioRunner& runner, const ScenarioLine& line, rt::ui::InputField& target, const std::string& text,
                    const std::string& path) {
    rt::ui::InputField* field = &target;
    if (!field->isActiveAndEnabled() || field->IsDestroyRequested()) return runner.Fail(line, path + " is not shown");
    if (!field->IsInteractable()) return runner.Fail(line, path + " is not interactable");
    if (!rt::ui::EventSystem::IsEnabled()) return runner.Fail(line, "UI input is switched off; " + path + " cannot take text");

    field->ActivateInputField();
    if (!field->isFocused()) return runner.Fail(line, path + " did not take the focus");
    // Cleared after the focus is taken and before the text is queued, so the new text does not
    // join what was there.
    field->SetText("");
    rt::ui::TextInput::QueueText(text);
    rt::ui::TextInput::QueueSubmit();
    runner.StepFrame();
    return StepResult::Continue();
}

void RegisterInputCommands() {
    ScenarioRunner::RegisterCommand("press", [](ScenarioRunner& runner, const ScenarioLine& line) {
        Press(runner, Point(line.args[0], line.args[1]));
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("move", [](ScenarioRunner& runner, const ScenarioLine& line) {
        Move(runner, Point(line.args[0], line.args[1]));
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("release", [](ScenarioRunner& runner, const ScenarioLine&) {
        Release(runner);
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("drag", [](ScenarioRunner& runner, const ScenarioLine& line) {
        const glm::vec2 from = Point(line.args[0], line.args[1]);
        const glm::vec2 to = Point(line.args[2], line.args[3]);
        const long long frames = ScenarioCount(line.args[4]);
        Press(runner, from);
        // Starting at 1 puts the last move exactly on the end point: from x 0 to 100 in 4 frames
        // the moves go to 25, 50, 75 and 100. With 0 frames there is no move, and the release
        // happens at the start point.
        for (long long i = 1; i <= frames; ++i) {
            if (!Move(runner, glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)))) break;
        }
        Release(runner);
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("hold", [](ScenarioRunner& runner, const ScenarioLine& line) {
        const double seconds = ScenarioNumber(line.args[2]);
        if (seconds < 0.0) return runner.ScriptError(line, "hold needs 0 or more seconds");
        Press(runner, Point(line.args[0], line.args[1]));
        // Counted from after the press frame and in unscaled time, so a slowed or paused game does
        // not stretch the hold. The small margin in the loop keeps rounding in the summed frame
        // times from adding one frame too many.
        const double until = rt::Time::unscaledTime() + seconds;
        while (rt::Time::unscaledTime() < until - 1e-9) {
            if (!runner.StepFrame()) break;
        }
        Release(runner);
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("tap", [](ScenarioRunner& runner, const ScenarioLine& line) {
        // One argument is a Class.field path and gets the checks of TapControl; two are screen
        // coordinates, tapped without asking what lies there.
        if (line.args.size() == 1) return TapButton(runner, line);
        Press(runner, Point(line.args[0], line.args[1]));
        Release(runner);
        return StepResult::Continue();
    });
    ScenarioRunner::RegisterCommand("type", [](ScenarioRunner& runner, const ScenarioLine& line) { return TypeText(runner, line); });
}

} // namespace app
