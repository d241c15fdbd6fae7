#pragma once
// UiInputModule: the kit's UI input module as a scene component, so content can hold it in a
// field and switch it off like any behaviour. Becoming enabled and active switches
// GestureKit::SetUiInputModuleEnabled(true); becoming disabled (SetEnabled(false) or its object
// deactivated) switches it off; being destroyed switches it back on, the kit's default. Without
// such a component the module stays at the kit's setting. Keep at most one alive at a time.
// No template fields.

#include "rt/core/Component.h"

namespace kits::gesture {

class UiInputModule : public rt::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace kits::gesture
