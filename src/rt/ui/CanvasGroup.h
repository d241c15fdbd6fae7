#pragma once
// CanvasGroup: fades and locks a UI subtree as a whole.
//
//   alpha           0..1, multiplies the drawn alpha of every graphic on its object and below;
//                   pointer hit-testing does not look at it (an invisible group still takes hits).
//   interactable    false makes every selectable (button, input field) below it non-interactable;
//                   they are still hit and still swallow the pointer, they just do not react.
//   blocksRaycasts  false lets pointer rays pass through every graphic below it, to whatever lies
//                   behind.
// Nested groups combine: alphas multiply, interactable and blocksRaycasts must hold for all of
// them, up to and including a group with ignoreParentGroups. Disabled groups count for nothing.
// Template fields: alpha, interactable, blocksRaycasts, ignoreParentGroups.

#include "rt/core/Component.h"

namespace rt {
class GameObject;
}

namespace rt::ui {

// The combined effect of the groups above an object.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public Behaviour {
public:
    float alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = alpha; }
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_blocksRaycasts = blocks; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) { m_ignoreParentGroups = ignore; }

    // Folds this group into the state of the groups above it.
    GroupState Combine(const GroupState& above) const;
    // The combined state of every enabled group on `go` and above it.
    static GroupState StateOf(const GameObject* go);

    void Reflect(FieldVisitor& v) override;

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

} // namespace rt::ui
