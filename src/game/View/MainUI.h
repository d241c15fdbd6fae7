#pragma once
// The home screen: the next level (or that every level is cleared), the coin balance, a large tap
// area that starts the next level, and the buttons of the options, store and model-select popups.
// The bottom entry of the screen stack for the whole run; popups hide it, closing them shows it
// again (Refresh), returning from a level brings it back with Init.
// Template references: m_level, m_coin (texts), m_option, m_ads, m_store, m_modelSelect,
// m_tapToStart (buttons); all are required.

#include "M/UI/MUIItem.h"
#include "rt/core/Object.h"

namespace rt::ui {
class Button;
class Text;
} // namespace rt::ui

namespace Quarr::View {

class MainUI : public M::MUIItem {
public:
    // Texts, and the model-select button only once every level is cleared.
    void Init() override;
    void Release() override {}
    // The level and coin texts.
    void Refresh() override;

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Text> m_level;
    rt::Ref<rt::ui::Text> m_coin;
    rt::Ref<rt::ui::Button> m_option;
    rt::Ref<rt::ui::Button> m_ads;
    rt::Ref<rt::ui::Button> m_store;
    rt::Ref<rt::ui::Button> m_modelSelect;
    rt::Ref<rt::ui::Button> m_tapToStart;

private:
    // Starts the saved level, once until the screen is brought back by Init.
    void GameStart();

    bool m_starting = false;
};

} // namespace Quarr::View
