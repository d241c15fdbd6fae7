#pragma once
// Scripted pointer and text input for scenarios (`wreckoning --scenario FILE`):
//   press X Y / move X Y / release        one pointer event, applied in the next frame (runs it)
//   drag X0 Y0 X1 Y1 FRAMES               press, move evenly over FRAMES frames, release
//   hold X Y SECONDS                      press, keep it down for SECONDS of unscaled time, release
//   tap X Y                               press and release in two consecutive frames
//   tap Class.field                       taps the centre of the button that field of the shown
//                                         component of that class refers to
//   type Class.field TEXT                 selects that input field, replaces its text with TEXT
//                                         ("quoted" or the rest of the line) and submits it
// Pointer positions are screen pixels, origin bottom-left. Events go through rt::Input, so they
// reach the UI and the gesture layer exactly as a finger would.
// A target that is not shown, not interactable, covered by other UI or not clicked by the tap is
// a failed step (exit 1); a Class.field that does not exist or does not refer to the right kind
// of control is a script error (exit 2).

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt::ui {
class Button;
class InputField;
}

namespace app {

class ScenarioRunner;
struct ScenarioLine;
struct StepResult;

// Registers the commands with the scenario runner; call once at start-up, before parsing a scenario.
void RegisterInputCommands();

// For other commands that operate controls the way a finger and a keyboard would. `what` names
// the control in the messages of a failed step.
// Whether a tap that did not click the button fails the step (TapOnly: a button whose press
// handler hides it on the release takes the tap without clicking; its caller checks what the tap
// did).
enum class TapExpect : uint8_t { Click, TapOnly };
// Taps the centre of `button` (a press and a release): a failed step when it is not shown, not
// interactable, covered, or (with TapExpect::Click) did not click.
StepResult TapControl(ScenarioRunner& runner, const ScenarioLine& line, rt::ui::Button& button, const std::string& what,
                      TapExpect expect = TapExpect::Click);
// Selects `field`, replaces its text with `text` and submits it (one frame).
StepResult TypeInto(ScenarioRunner& runner, const ScenarioLine& line, rt::ui::InputField& field, const std::string& text,
                    const std::string& what);
// The line's words from `first` on, joined by blanks; one "quoted" text loses its quotes.
std::string TextArgument(const ScenarioLine& line, size_t first);

} // namespace app
