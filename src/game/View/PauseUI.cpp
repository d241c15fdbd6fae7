#include "game/View/PauseUI.h"

#include "M/UI/MUIManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/SoundManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/ScreenTools.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"

RT_REGISTER_COMPONENT(Quarr::View::PauseUI, "Quarr.View.PauseUI");

namespace Quarr::View {
namespace {

// Pause popups whose objects are active. A quick resume and pause again shows a second pooled copy
// while the first is still closing; the time runs again only when the last of them goes.
int s_activeCopies = 0;

} // namespace

void PauseUI::Start() {
    ScreenTools::OnClick(m_resume.Get(), 0)
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(2);
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Show);
            Manager::GameManager::instance()->GameResume();
        })
        .AddTo(this);
    ScreenTools::OnClick(m_main.Get(), 0)
        .Subscribe([this] {
            Manager::SoundManager::instance()->PlaySound(2);
            Manager::UIManager::instance()->CloseUI(this, Manager::UIManager::Below::Show);
            Manager::GameManager::instance()->GameExit();
        })
        .AddTo(this);
}

void PauseUI::OnEnable() {
    MUIItem::OnEnable();
    ++s_activeCopies;
    rt::Time::SetTimeScale(0.0f);
}

void PauseUI::OnDisable() {
    WRK_ASSERT(s_activeCopies > 0, "A pause popup is disabled only after it was enabled.");
    if (--s_activeCopies == 0) rt::Time::SetTimeScale(1.0f);
    MUIItem::OnDisable();
}

void PauseUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_resume", m_resume);
    v("m_main", m_main);
}

} // namespace Quarr::View
