/*
 * Keeps the target graphic's tint in step with the control's state. Presses, releases, enabling,
 * changes of the interactable flag and LateUpdate all end in ApplyTint, which works the colour out
 * afresh from the current state.
 */
#include "rt/ui/Selectable.h"

#include "rt/core/GameObject.h"
#include "rt/ui/CanvasGroup.h"

namespace rt::ui {

void Selectable::SetInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable) m_pressed = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::StateOf(gameObject()).interactable;
}

void Selectable::OnPointerDown(PointerEventData& /*data*/) {
    if (!IsInteractable()) return;
    m_pressed = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& /*data*/) {
    m_pressed = false;
    ApplyTint();
}

void Selectable::Awake() {
    if (!m_targetGraphic) m_targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyTint(); }

void Selectable::OnDisable() {
    m_pressed = false;
    if (Graphic* g = m_targetGraphic.Get()) g->SetTint(glm::vec4(1.0f));
}

// A canvas group above or SetColors can change the outcome without calling ApplyTint, so the tint
// is worked out again here.
void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::ApplyTint() {
    Graphic* g = m_targetGraphic.Get();
    if (!g) return;
    // Blocked outranks pressed: a control blocked by a canvas group mid-press shows disabledColor
    // although m_pressed is still true.
    const glm::vec4& c = !IsInteractable() ? m_colors.disabledColor : m_pressed ? m_colors.pressedColor : m_colors.normalColor;
    g->SetTint(c * m_colors.colorMultiplier);
}

void Selectable::Reflect(FieldVisitor& v) {
    v("interactable", m_interactable);
    v("targetGraphic", m_targetGraphic);
    v("colors", m_colors);
}

} // namespace rt::ui
