#pragma once
// InputField: a one-line text entry. A click on it (while interactable) selects it and it takes
// typed text (TextInput) until it is submitted, cancelled or another press moves the selection.
//   typed text      appended, up to characterLimit code points (0: no limit); raises value-changed
//   Backspace       removes the last code point; raises value-changed
//   Submit (Return) raises submit, then end-edit, with the text, and gives up the selection
//   Cancel (Escape) and losing the selection  raise end-edit with the text
// textComponent shows the text; placeholder is shown only while the text is empty.
// Template fields: those of Selectable, text, textComponent (a Ref to a Text), placeholder (a Ref
// to a graphic), characterLimit.

#include "rt/core/Listeners.h"
#include "rt/ui/Selectable.h"
#include "rt/ui/Text.h"

#include <functional>
#include <string>

namespace rt::ui {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextEntryHandler {
public:
    using TextListener = std::function<void(const std::string&)>;

    const std::string& text() const { return m_text; }
    // Sets the text (cut to characterLimit); raises value-changed when it changed.
    void SetText(std::string text);
    int characterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int limit) { m_characterLimit = limit; }
    Text* textComponent() const { return m_textComponent.Get(); }
    void SetTextComponent(Text* text) { m_textComponent = text; }
    Graphic* placeholder() const { return m_placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder) { m_placeholder = placeholder; }

    // Selected and taking typed text.
    bool isFocused() const { return m_focused; }
    // Selects it (when interactable), as a click does.
    void ActivateInputField();
    void DeactivateInputField();
    // Raises submit and end-edit with the current text and gives up the selection. Does nothing
    // unless interactable; returns whether it submitted.
    bool Submit();

    int AddSubmitListener(TextListener listener) { return m_onSubmit.Add(std::move(listener)); }
    void RemoveSubmitListener(int token) { m_onSubmit.Remove(token); }
    int AddEndEditListener(TextListener listener) { return m_onEndEdit.Add(std::move(listener)); }
    void RemoveEndEditListener(int token) { m_onEndEdit.Remove(token); }
    int AddValueChangedListener(TextListener listener) { return m_onValueChanged.Add(std::move(listener)); }
    void RemoveValueChangedListener(int token) { m_onValueChanged.Remove(token); }

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextEntry(const TextEntry& entry) override;

    void OnDisable() override;
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;

private:
    void UpdateDisplay();

    std::string m_text;
    Ref<Text> m_textComponent;
    Ref<Graphic> m_placeholder;
    int32_t m_characterLimit = 0;
    bool m_focused = false;
    Listeners<const std::string&> m_onSubmit;
    Listeners<const std::string&> m_onEndEdit;
    Listeners<const std::string&> m_onValueChanged;
};

} // namespace rt::ui
