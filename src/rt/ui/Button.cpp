/*
 * Raises the click listeners and uses up the pointer event only when the button is interactable.
 */
#include "rt/ui/Button.h"

#include "rt/core/TypeRegistry.h"

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::Button, "rt.Button");

bool Button::Click() {
    if (!IsInteractable()) return false;
    m_onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (Click()) data.Use();
}

} // namespace rt::ui
