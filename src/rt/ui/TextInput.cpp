/*
 * Collects typed text and key presses in one queue, in the order they came, so a backspace queued
 * after some text is still handed over after it.
 */
#include "rt/ui/TextInput.h"

namespace rt::ui {
namespace {

std::vector<TextEntry>& Queue() {
    static std::vector<TextEntry> queue;
    return queue;
}

} // namespace

void TextInput::QueueText(std::string utf8) { Queue().push_back({TextEntry::Kind::Text, std::move(utf8)}); }
void TextInput::QueueBackspace() { Queue().push_back({TextEntry::Kind::Backspace, {}}); }
void TextInput::QueueSubmit() { Queue().push_back({TextEntry::Kind::Submit, {}}); }
void TextInput::QueueCancel() { Queue().push_back({TextEntry::Kind::Cancel, {}}); }

std::vector<TextEntry> TextInput::Take() {
    std::vector<TextEntry> taken;
    // Swapping with an empty vector clears the queue without copying entries.
    taken.swap(Queue());
    return taken;
}

void TextInput::Reset() { Queue().clear(); }

} // namespace rt::ui
