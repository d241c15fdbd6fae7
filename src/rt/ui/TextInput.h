#pragma once
// Typed text for the UI: the window (SDL text input and the Return, Backspace and Escape keys) and
// scripted play queue entries at any time; the event system hands this frame's entries to the
// selected object's ITextEntryHandler (a focused input field) during the frame's input phase, and
// drops them when nothing takes text. Main thread only.

#include "rt/ui/EventHandlers.h"

#include <string>
#include <vector>

namespace rt::ui {

class TextInput {
public:
    static void QueueText(std::string utf8);
    static void QueueBackspace();
    static void QueueSubmit();
    static void QueueCancel();
    // Hands over and forgets everything queued (the event system calls it once a frame).
    static std::vector<TextEntry> Take();
    static void Reset();
};

} // namespace rt::ui
