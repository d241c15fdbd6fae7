/*
 * Shows the saved progress and starts the next level from it. Start wires the buttons, Init
 * prepares each opening, and Refresh rewrites only the texts. The saved level is a zero-based
 * index into the model list, so a value equal to the list's size means that every level is
 * cleared.
 */
#include "game/View/MainUI.h"

#include "M/UI/MUIManager.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/SoundManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

#include <algorithm>

RT_REGISTER_COMPONENT(Quarr::View::MainUI, "Quarr.View.MainUI");

namespace Quarr::View {

using Manager::UIManager;

void MainUI::Start() {
    // Gives each button the same click sound ahead of its action. The action is captured by value
    // because the local is gone by the time a tap arrives.
    auto click = [this](rt::ui::Button* button, std::function<void()> action) {
        ScreenTools::OnClick(button, 2)
            .Subscribe([action] {
                Manager::SoundManager::instance()->PlaySound(1);
                if (action) action();
            })
            .AddTo(this);
    };
    click(m_option.Get(), [] { UIManager::instance()->ShowUI(UIManager::UITYPE::OptionUI, UIManager::Current::Hide); });
    click(m_store.Get(), [] { UIManager::instance()->ShowUI(UIManager::UITYPE::StoreUI, UIManager::Current::Hide); });
    click(m_modelSelect.Get(), [] { UIManager::instance()->ShowUI(UIManager::UITYPE::ModelSelectUI, UIManager::Current::Hide); });
    click(m_tapToStart.Get(), [this] { GameStart(); });
    // With no action, a tap here only plays the sound.
    click(m_ads.Get(), nullptr);
    Manager::AdsManager::instance()->ShowBanner();
}

void MainUI::Init() {
    // Allows a start again; Refresh leaves this flag alone.
    m_starting = false;
    Refresh();
    // With 20 models the levels are 0 to 19, so the button appears once the saved level reaches
    // 20.
    const bool allCleared = Control::UserControl::MyData().level >= static_cast<int>(Control::TabulaControl::ModelDataList().size());
    if (rt::ui::Button* b = m_modelSelect.Get()) b->gameObject()->SetActive(allCleared);
}

void MainUI::Refresh() {
    const int level = Control::UserControl::MyData().level;
    const int levels = static_cast<int>(Control::TabulaControl::ModelDataList().size());
    if (rt::ui::Text* t = m_level.Get()) t->SetText(level < levels ? ScreenTools::LevelText(level) : "ALL CLEAR");
    if (rt::ui::Text* t = m_coin.Get()) t->SetText(std::to_string(Control::UserControl::MyData().coin));
}

void MainUI::GameStart() {
    // The level is set up over a few frames before the HUD replaces this screen; further taps in
    // that time must not start it again.
    if (m_starting) return;
    // After the last level the saved level is past the end: the last one is played again.
    const int levels = static_cast<int>(Control::TabulaControl::ModelDataList().size());
    // With 20 models and a saved level of 20 this gives 19.
    const int level = std::min(Control::UserControl::MyData().level, levels - 1);
    // The flag takes the result of the start, so a refused start leaves it false and the next tap
    // can try again.
    m_starting = Manager::GameManager::instance()->Start({.level = level, .mode = Manager::LevelMode::Screens});
}

void MainUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_level", m_level);
    v("m_coin", m_coin);
    v("m_option", m_option);
    v("m_ads", m_ads);
    v("m_store", m_store);
    v("m_modelSelect", m_modelSelect);
    v("m_tapToStart", m_tapToStart);
}

} // namespace Quarr::View
