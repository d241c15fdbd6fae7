/*
 * Holds the text and focus state of a one-line entry. Every edit goes through SetText, which
 * limits the text, stores it, refreshes the display and then raises value-changed. The event
 * system's selection drives OnSelect and OnDeselect, which keep m_focused; that flag gates typing
 * and decides whether a deselect raises end-edit.
 */
#include "rt/ui/InputField.h"

#include "rt/core/GameObject.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/Text.h"

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::InputField, "rt.InputField");

namespace {

// Byte offsets of the code points of valid or malformed UTF-8 (a stray byte counts as one).
std::vector<size_t> CodePointStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and are skipped, so the two bytes C3 A9
        // give one start.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

std::string Limit(std::string text, int limit) {
    if (limit <= 0) return text;
    const std::vector<size_t> starts = CodePointStarts(text);
    // The entry at index limit is the first code point to drop, so the cut never splits one:
    // starts 0, 1, 3 with limit 2 keep 3 bytes.
    if (starts.size() > static_cast<size_t>(limit)) text.resize(starts[static_cast<size_t>(limit)]);
    return text;
}

} // namespace

void InputField::SetText(std::string text) {
    // Limiting before the comparison means typing into a full field changes nothing and raises
    // nothing.
    text = Limit(std::move(text), m_characterLimit);
    if (text == m_text) return;
    m_text = std::move(text);
    UpdateDisplay();
    m_onValueChanged.Invoke(m_text);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    EventSystem::SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
}

bool InputField::Submit() {
    if (!IsInteractable()) return false;
    // A copy, so both events carry the submitted text even when a submit listener clears the
    // field.
    const std::string text = m_text;
    m_focused = false; // the deselect that follows must not raise end-edit a second time
    DeactivateInputField();
    m_onSubmit.Invoke(text);
    m_onEndEdit.Invoke(text);
    return true;
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (!IsInteractable()) return;
    ActivateInputField();
    data.Use();
}

void InputField::OnSelect() { m_focused = IsInteractable(); }

void InputField::OnDeselect() {
    if (!m_focused) return;
    m_focused = false;
    m_onEndEdit.Invoke(m_text);
}

void InputField::OnTextEntry(const TextEntry& entry) {
    if (!m_focused || !IsInteractable()) return;
    switch (entry.kind) {
    case TextEntry::Kind::Text: {
        // Control characters (a pasted line break) do not belong in a one-line field.
        std::string clean;
        for (char c : entry.text) {
            // The cast keeps bytes from 0x80 up, which belong to multi-byte code points, from
            // comparing as negative and being dropped.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
        }
        SetText(m_text + clean);
        break;
    }
    case TextEntry::Kind::Backspace: {
        const std::vector<size_t> starts = CodePointStarts(m_text);
        if (!starts.empty()) SetText(m_text.substr(0, starts.back()));
        break;
    }
    case TextEntry::Kind::Submit: Submit(); break;
    case TextEntry::Kind::Cancel: DeactivateInputField(); break;
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // Catches text that Reflect wrote straight into m_text and display components assigned later.
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    if (Text* t = m_textComponent.Get(); t && t->text() != m_text) t->SetText(m_text);
    if (Graphic* p = m_placeholder.Get(); p && p->enabled() != m_text.empty()) p->SetEnabled(m_text.empty());
}

void InputField::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v("text", m_text);
    v("textComponent", m_textComponent);
    v("placeholder", m_placeholder);
    v("characterLimit", m_characterLimit);
}

} // namespace rt::ui
