/*
 * Copies the component's enabled state into the kit-wide flag, which GestureKit reads at each
 * press over UI, so pointers already down are unaffected.
 */
#include "kits/gesture/UiInputModule.h"

#include "kits/gesture/GestureKit.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(kits::gesture::UiInputModule, "kits.gesture.UiInputModule");

namespace kits::gesture {

void UiInputModule::OnEnable() { GestureKit::SetUiInputModuleEnabled(true); }

void UiInputModule::OnDisable() { GestureKit::SetUiInputModuleEnabled(false); }

void UiInputModule::OnDestroy() { GestureKit::SetUiInputModuleEnabled(true); }

} // namespace kits::gesture
