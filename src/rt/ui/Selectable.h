#pragma once
// Selectable: the base of the controls a user operates (Button, InputField). It is interactable
// when its own flag is set and every canvas group above it allows interaction (CanvasGroup.h);
// it reacts to nothing otherwise, but still takes the pointer's hits.
//
// State tint: the target graphic (the Graphic on the same object unless set) is tinted with
// colors.normalColor, colors.pressedColor while a press that began on it is held, or
// colors.disabledColor while not interactable, each times colorMultiplier. Changes show at once.
// Template fields: interactable, targetGraphic (a Ref to a graphic), colors {normalColor,
// highlightedColor, pressedColor, disabledColor, colorMultiplier, fadeDuration}.

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/ui/EventHandlers.h"
#include "rt/ui/Graphic.h"

#include <glm/glm.hpp>

namespace rt::ui {

struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f}; // kept for templates; there is no hover
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f; // kept for templates; tints change at once
    void Reflect(FieldVisitor& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
        v("fadeDuration", fadeDuration);
    }
};

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Its own flag, the canvas groups above it, and being enabled on an active object.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }

    Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { m_targetGraphic = graphic; }
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& colors) { m_colors = colors; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Reflect(FieldVisitor& v) override;

protected:
    // Re-tints the target graphic for the current state.
    void ApplyTint();

    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    ColorBlock m_colors;
    bool m_pressed = false;
};

} // namespace rt::ui
