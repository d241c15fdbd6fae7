/*
 * Runs the popup that offers another try after a failed level. Init chooses between two layouts: a
 * first failure offers the retry at once and no-thanks after a delay, while a run that is already
 * a retry gets only no-thanks. A rewarded video leads to refilled reserve and GameRetryStart,
 * no-thanks leads through an interstitial to GameExit, and m_done lets only one of them happen per
 * opening.
 */
#include "game/View/GameRetryUI.h"

#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Game/Player.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/Model/Weapon.h"
#include "game/View/ScreenTools.h"
#include "kits/rx/FrameSources.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(Quarr::View::GameRetryUI, "Quarr.View.GameRetryUI");

namespace Quarr::View {

using Manager::UIManager;

namespace {

void SetShown(const rt::Ref<rt::ui::Button>& button, bool shown) {
    if (rt::ui::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

Model::Weapon* PlayerWeapon() {
    // Looked up at each use instead of being stored, since the player or its weapon may be absent;
    // callers must handle null.
    Player* player = Control::PlayerControl::GetPlyare();
    return player ? player->Weapon() : nullptr;
}

} // namespace

void GameRetryUI::Start() {
    ScreenTools::OnClick(m_nextLevelBtn.Get(), 10).Subscribe([this] { OnRetry(); }).AddTo(this);
    ScreenTools::OnClick(m_nothnaksBtn.Get(), 0).Subscribe([this] { OnNoThanks(); }).AddTo(this);
}

void GameRetryUI::Init() {
    ++m_opening;
    m_done = false;
    // Drops the previous opening's reveal timer.
    m_reveal = kits::rx::CompositeDisposable{};
    SetShown(m_nextLevelBtn, false);
    SetShown(m_nothnaksBtn, false);
    const bool retryRun = Manager::GameManager::instance()->IsRetry();
    if (rt::GameObject* line = m_noRetry.Get()) line->SetActive(retryRun);
    if (retryRun) {
        SetShown(m_nothnaksBtn, true);
    } else {
        SetShown(m_nextLevelBtn, true);
        m_reveal.Add(kits::rx::Timer(NoThanksRevealMs / 1000.0).Subscribe([this] { SetShown(m_nothnaksBtn, true); }));
    }
    if (rt::ui::Text* t = m_level.Get()) t->SetText(ScreenTools::LevelText(Control::ModelControl::CurrentModelLevel()));
    Model::Weapon* weapon = PlayerWeapon();
    // The same record value that SetRetryAddBullet puts into the reserve, so the text matches what
    // is granted; 0 without a weapon or record.
    const int capacity = weapon && weapon->Data() ? weapon->Data()->bulletCount : 0;
    if (rt::ui::Text* t = m_retryAmmo.Get()) t->SetText("+ " + std::to_string(capacity));
}

void GameRetryUI::OnRetry() {
    // m_done is set only once the reward is reported, so a video that brings none leaves both
    // buttons working.
    if (m_done) return;
    const rt::Ref<GameRetryUI> self(this);
    const int opening = m_opening;
    Manager::AdsManager::instance()->ShowReward([self, opening] {
        GameRetryUI* ui = self.Get();
        if (!ui || ui->m_opening != opening || ui->m_done) return;
        ui->m_done = true;
        // The reserve has to be filled before GameRetryStart resumes play.
        if (Model::Weapon* weapon = PlayerWeapon()) weapon->SetRetryAddBullet();
        UIManager::instance()->CloseUI(ui, UIManager::Below::Leave);
        Manager::GameManager::instance()->GameRetryStart();
    });
}

void GameRetryUI::OnNoThanks() {
    if (m_done) return;
    // Unlike in OnRetry, the choice is final at the tap: a video reward that arrives later finds
    // m_done set and does nothing.
    m_done = true;
    const rt::Ref<GameRetryUI> self(this);
    const int opening = m_opening;
    Manager::AdsManager::instance()->ShowInterstitial([self, opening](const auto&) {
        GameRetryUI* ui = self.Get();
        if (!ui || ui->m_opening != opening) return;
        UIManager::instance()->CloseUI(ui, UIManager::Below::Leave);
        Manager::GameManager::instance()->GameExit();
    });
}

void GameRetryUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_level", m_level);
    v("m_nextLevelBtn", m_nextLevelBtn);
    v("m_nothnaksBtn", m_nothnaksBtn);
    v("m_retryAmmo", m_retryAmmo);
    v("m_noRetry", m_noRetry);
}

} // namespace Quarr::View
