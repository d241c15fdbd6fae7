#pragma once
// The pause popup, shown by GameManager::GamePause: the game's time scale is 0 exactly while one of
// its objects is active (its show activates it; the end of its hide or its return to the pool
// deactivates it, and the last copy to go sets the time scale back to 1). Its own transitions run on unscaled time.
// Resume closes it and resumes play; main closes it and leaves the level for the main screen.
// Template references: m_resume, m_main.

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

namespace rt::ui {
class Button;
}

namespace Quarr::View {

class PauseUI : public M::MUIItem {
public:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Button> m_resume;
    rt::Ref<rt::ui::Button> m_main;
};

} // namespace Quarr::View
