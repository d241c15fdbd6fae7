/*
 * Connects the HUD to the running level. Start wires the buttons for the component's lifetime,
 * while Init sets up what belongs to one opening: a new subscription container, the model's HP fed
 * into the bar, and a look at the player's weapon late in each frame for the counter. Level
 * completed and level failed both pass through m_ending, so the first to arrive wins and the other
 * is ignored until the next Init. Either way the subscriptions end before the screen closes and
 * its popup opens.
 */
#include "game/View/GameUI.h"

#include "M/Routine/MCoroutiner.h"
#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/Player.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/Model/Weapon.h"
#include "game/Tools/QuarrTools.h"
#include "game/View/HPBar.h"
#include "game/View/ScreenTools.h"
#include "kits/rx/FrameSources.h"
#include "kits/task/Task.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/CanvasGroup.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(Quarr::View::GameUI, "Quarr.View.GameUI");

namespace Quarr::View {

using Manager::UIManager;

// The bar is a component of its own, so its references need a second pass. With m_hpBar unset, or
// a screen of another type, that pass is skipped and only the first list comes back.
std::vector<std::string> GameUI::MissingFields(rt::Component& screen) {
    std::vector<std::string> missing = ScreenTools::MissingFields(screen);
    auto* hud = dynamic_cast<GameUI*>(&screen);
    if (HPBar* bar = hud ? hud->m_hpBar.Get() : nullptr) {
        for (const std::string& field : ScreenTools::MissingFields(*bar)) missing.push_back("m_hpBar." + field);
    }
    return missing;
}

float GameUI::BarAmount(float integrity) { return Tools::QuarrTools::GetPercent(integrity, 100.0f, 1.0f, 0.0f); }

std::string GameUI::AmmoText(int magazine, int reserve) { return std::to_string(magazine) + "/" + std::to_string(reserve); }

// These handlers are tied to the component and not to m_rxdisable, so Release leaves them in place
// and a reopened screen needs no new wiring.
void GameUI::Start() {
    ScreenTools::OnClick(m_pause.Get(), 2).Subscribe([] { Manager::GameManager::instance()->GamePause(); }).AddTo(this);
    ScreenTools::OnClick(m_attackBtn.Get(), 2)
        .Subscribe([] {
            // The player is looked up at each tap, because there may be none yet or a different
            // one; without a player the tap does nothing.
            if (Player* player = Control::PlayerControl::GetPlyare()) player->Fire();
        })
        .AddTo(this);
    ScreenTools::OnClick(m_reload.Get(), 2).Subscribe([this] { OnReload(); }).AddTo(this);
}

void GameUI::OnReload() {
    Player* player = Control::PlayerControl::GetPlyare();
    // A weapon implies a player, so the null test on weapon below also covers the player calls
    // after it.
    Model::Weapon* weapon = player ? player->Weapon() : nullptr;
    // A reload only when it adds bullets and the weapon can still shoot: the weapon's own rule.
    if (!weapon || player->IsReload() || !player->ConfirmWeaponFire() || !weapon->CheckReload()) return;
    player->Reload();
}

void GameUI::Init() {
    m_ending = false;
    // Release disposes the previous container, and in Rx a disposed composite disposes at once
    // whatever is added to it. Each opening therefore needs a new one.
    m_rxdisable = kits::rx::CompositeDisposable{};
    m_reloadShown = true; // a pooled screen may have been left mid-reload: the count shows again
    // ShowReloading returns early when the flag already matches. With the flag forced to true this
    // call goes through and sets both objects.
    ShowReloading(false);
    if (rt::ui::Text* t = m_level.Get()) t->SetText(ScreenTools::LevelText(Control::ModelControl::CurrentModelLevel()));

    DemolitionModel* model = Control::ModelControl::GetModel();
    if (model) {
        // The handler captures this reference and not the screen, and tests it on each change, so
        // a destroyed bar is skipped.
        const rt::Ref<HPBar> bar = m_hpBar;
        m_rxdisable.Add(kits::rx::EveryValueChanged(model, [](DemolitionModel& m) { return m.HP(); }).Subscribe([bar](float hp) {
            if (HPBar* b = bar.Get()) b->SetFill(BarAmount(hp));
        }));
    }
    // Reading in the late update shows a shot or reload made in the same frame's update. The Where
    // filter is what allows the handler to use the player without a null test.
    m_rxdisable.Add(kits::rx::EveryLateUpdate()
                        .Where([] { return Control::PlayerControl::GetPlyare() != nullptr; })
                        .Subscribe([this] {
                            Player* player = Control::PlayerControl::GetPlyare();
                            Model::Weapon* weapon = player->Weapon();
                            rt::ui::Text* text = m_bulletCount.Get();
                            // Without a weapon or a text the whole step is skipped, so the
                            // reloading mark keeps its state too.
                            if (!weapon || !text) return;
                            std::string now = AmmoText(weapon->BulletCount(), weapon->BulletMaxCount());
                            if (now != text->text()) text->SetText(std::move(now)); // an unchanged text redraws nothing
                            ShowReloading(player->IsReload());

                        }));
    // Sets the bar outright, with no trail or shake: an HP of 80 starts it at 0.8, and no model
    // starts it at 0.
    if (HPBar* bar = m_hpBar.Get()) bar->Init(BarAmount(model ? model->HP() : 0.0f));
    OnInteractionGorup(true);
}

// The controls' fade is kept in m_interactionFade, outside this container, so it runs on after a
// release.
void GameUI::Release() { m_rxdisable.Dispose(); }

// Exactly one of the two objects is meant to be active. The hidden count still gets its text each
// frame, so it is current when it returns.
void GameUI::ShowReloading(bool reloading) {
    if (reloading == m_reloadShown) return;
    m_reloadShown = reloading;
    if (rt::GameObject* mark = m_reloading.Get()) mark->SetActive(reloading);
    if (rt::ui::Text* count = m_bulletCount.Get()) count->gameObject()->SetActive(!reloading);
}

void GameUI::OnInteractionGorup(bool isActive) {
    rt::ui::CanvasGroup* group = m_interactionCanvasGroup.Get();
    if (!group) return;
    // A new fade replaces the one running, so a fade-in that is overtaken never unlocks the
    // controls after they were locked.
    m_interactionFade.Kill();
    const rt::Ref<rt::ui::CanvasGroup> ref(group);
    // Starting from the far end makes each fade cover the full range: a lock that overtakes a
    // fade-in at alpha 0.4 jumps to 1 and then takes the whole 0.2 seconds down to 0.
    group->SetAlpha(isActive ? 0.0f : 1.0f);
    // Input is off during both fades. Only a completed fade-in turns it on again, so after a
    // fade-out the controls stay locked until the next fade-in.
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    m_interactionFade = kits::tween::FloatTo(
        group, [ref] { return ref ? ref->alpha() : 0.0f; },
        [ref](const float& a) {
            if (ref) ref->SetAlpha(a);
        },
        isActive ? 1.0f : 0.0f, InteractionFade);
    if (isActive) {
        m_interactionFade.OnComplete([ref] {
            if (!ref) return;
            ref->SetInteractable(true);
            ref->SetBlocksRaycasts(true);
        });
    }
}

void GameUI::FinalAction() {
    if (m_ending) return;
    m_ending = true;
    OnInteractionGorup(false);
    M::MCoroutiner::StartCoroutine(FinalRoutine(rt::Ref<GameUI>(this)));
}

// Static, with its own reference, because the screen can be destroyed while the slow motion runs;
// the reference is resolved only after the wait, and if the screen is gone no popup opens.
M::MEnumerator GameUI::FinalRoutine(rt::Ref<GameUI> self) {
    kits::task::Task<> slow = Manager::GameManager::instance()->TimeSlowAction();
    while (!slow.IsCompleted()) co_yield nullptr;
    GameUI* ui = self.Get();
    if (!ui) co_return;
    ui->Release();
    UIManager::instance()->CloseUI(ui, UIManager::Below::Leave);
    UIManager::instance()->ShowUI(UIManager::UITYPE::GameResultUI, UIManager::Current::Hide);
}

// Unlike FinalAction this neither fades nor waits: the screen is released, closed and replaced
// within the call.
void GameUI::GameOverAction() {
    if (m_ending) return;
    m_ending = true;
    Release();
    UIManager::instance()->CloseUI(this, UIManager::Below::Leave);
    UIManager::instance()->ShowUI(UIManager::UITYPE::GameRetryUI, UIManager::Current::Hide);
}

void GameUI::OnDestroy() {
    // Covers a screen destroyed without a Release before it.
    m_rxdisable.Dispose();
    MUIItem::OnDestroy();
}

void GameUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_attackBtn", m_attackBtn);
    v("m_pause", m_pause);
    v("m_reload", m_reload);
    v("m_level", m_level);
    v("m_hpBar", m_hpBar);
    v("m_interactionCanvasGroup", m_interactionCanvasGroup);
    v("m_bulletCount", m_bulletCount);
    v("m_reloading", m_reloading);
    v("m_reloadShown", m_reloadShown);
}

} // namespace Quarr::View
