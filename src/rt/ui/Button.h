#pragma once
// Button: raises its click listeners when it is clicked (pressed and released over it, without a
// drag taken elsewhere) while interactable. Listeners are added in code; the reactive kit wraps
// them as a stream (kits/rx/FromEvent.h). Template fields: those of Selectable.

#include "rt/core/Listeners.h"
#include "rt/ui/Selectable.h"

#include <functional>

namespace rt::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    // Returns a token for RemoveClickListener.
    int AddClickListener(std::function<void()> listener) { return m_onClick.Add(std::move(listener)); }
    void RemoveClickListener(int token) { m_onClick.Remove(token); }
    void RemoveAllClickListeners() { m_onClick.Clear(); }
    Listeners<>& onClick() { return m_onClick; }

    // Clicks it as a pointer would; nothing happens unless it is interactable. Returns whether the
    // listeners were raised.
    bool Click();

    void OnPointerClick(PointerEventData& data) override;

private:
    Listeners<> m_onClick;
};

} // namespace rt::ui
