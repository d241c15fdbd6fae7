#include "rt/ui/CanvasGroup.h"

#include <typeinfo>

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <vector>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::CanvasGroup, "rt.CanvasGroup");

GroupState CanvasGroup::Combine(const GroupState& above) const {
    const GroupState base = m_ignoreParentGroups ? GroupState{} : above;
    return {base.alpha * std::clamp(m_alpha, 0.0f, 1.0f), base.interactable && m_interactable, base.blocksRaycasts && m_blocksRaycasts};
}

GroupState CanvasGroup::StateOf(const GameObject* go) {
    // Collect from the object upwards, stopping after a group that ignores its parents, then fold
    // from the top down.
    // Selectables ask this every frame: no allocation once the scratch list has grown, and a type
    // test instead of a failing dynamic_cast for every other component on the way up.
    static std::vector<const CanvasGroup*> chain;
    chain.clear();
    bool stop = false;
    for (const Transform* t = go ? go->transform() : nullptr; t && !stop; t = t->parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            const Component& component = *c;
            if (typeid(component) != typeid(CanvasGroup)) continue;
            auto* group = static_cast<const CanvasGroup*>(c.get());
            if (!group || !group->isActiveAndEnabled()) continue;
            chain.push_back(group);
            if (group->m_ignoreParentGroups) stop = true;
        }
    }
    GroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = (*it)->Combine(state);
    return state;
}

void CanvasGroup::Reflect(FieldVisitor& v) {
    v("alpha", m_alpha);
    v("interactable", m_interactable);
    v("blocksRaycasts", m_blocksRaycasts);
    v("ignoreParentGroups", m_ignoreParentGroups);
}

} // namespace rt::ui
