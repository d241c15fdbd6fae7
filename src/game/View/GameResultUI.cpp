/*
 * Runs the popup that pays for a completed level. Init resets the opening's state, works out the
 * plain reward and draws the multiplier. From there either a watched video leads through
 * RewardDisplay to the continue button, or no-thanks leads through an interstitial; both pay
 * through GameSave and end in OnNextGame. Advertisements answer later, so their callbacks hold a
 * weak reference and the opening's number and check both before they touch the popup.
 */
#include "game/View/GameResultUI.h"

#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/UserControl.h"
#include "game/Manager/AdsManager.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/View/ScreenTools.h"
#include "kits/rx/FrameSources.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Random.h"
#include "rt/core/Saturating.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include <algorithm>
#include <string>

RT_REGISTER_COMPONENT(Quarr::View::GameResultUI, "Quarr.View.GameResultUI");

namespace Quarr::View {

using Control::UserControl;
using Manager::UIManager;

namespace {

void SetShown(const rt::Ref<rt::ui::Button>& button, bool shown) {
    if (rt::ui::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

std::string CoinText(int32_t coins) { return "+ " + std::to_string(coins); }

} // namespace

// Tests run from the top down, so the first match wins. Of 1000 equally likely draws, 9 give x10,
// 40 give x5, 250 give x3 and 701 give x2.
int32_t GameResultUI::RewardMultiple(int r) {
    if (r >= 991) return 10;
    if (r >= 951) return 5;
    if (r >= 701) return 3;
    return 2;
}

int32_t GameResultUI::RewardCoin(int32_t rewardCoin, bool isClearStage) {
    // × 0.4 in whole numbers: exact, and truncated toward zero like the conversion it replaces.
    return isClearStage ? static_cast<int32_t>(static_cast<int64_t>(rewardCoin) * 2 / 5) : rewardCoin;
}

void GameResultUI::Start() {
    ScreenTools::OnClick(m_adsCoinBtn.Get(), 10).Subscribe([this] { OnAdsCoin(); }).AddTo(this);
    ScreenTools::OnClick(m_notyBtn.Get(), 0).Subscribe([this] { OnNoThanks(); }).AddTo(this);
    ScreenTools::OnClick(m_continueBtn.Get(), 0)
        .Subscribe([this] {
            // No payment is needed here: only RewardDisplay shows this button, and it pays in the
            // same call.
            if (m_leaving) return;
            m_leaving = true;
            OnNextGame();
        })
        .AddTo(this);
}

void GameResultUI::Init() {
    ++m_opening;
    m_paid = false;
    m_leaving = false;
    m_closed = false;
    SetShown(m_adsCoinBtn, true);
    SetShown(m_continueBtn, false);
    SetShown(m_notyBtn, false);

    // RewardDisplay disposes the old container, and by the usual Rx contract a disposed one ends
    // whatever is added to it, so each opening needs a new one.
    m_rxdisable = kits::rx::CompositeDisposable{};
    m_rxdisable.Add(kits::rx::Timer(NoThanksRevealMs / 1000.0).Subscribe([this] { SetShown(m_notyBtn, true); }));

    const int level = Control::ModelControl::CurrentModelLevel();
    // Asked before GameSave raises the level; afterwards a first clear would look like a repeat
    // and earn the smaller reward.
    m_isClearStage = UserControl::ConfirmModel(level);
    m_modelData = Control::TabulaControl::GetCurrentModelData();
    m_getCoin = RewardCoin(m_modelData ? m_modelData->rewardCoin : 0, m_isClearStage);
    if (rt::ui::Text* t = m_level.Get()) t->SetText(ScreenTools::LevelText(level));
    // Has to follow the line that sets m_getCoin, which CountCoins copies as its end value.
    CountCoins(0);
    SetReward(rt::Random::Range(0, 1000));
}

void GameResultUI::SetReward(int r) {
    m_rewardMultiple = RewardMultiple(r);
    const rt::AssetRef<rt::Texture>* picture = &m_x2Sprite;
    if (m_rewardMultiple == 10) picture = &m_x10Sprite;
    else if (m_rewardMultiple == 5) picture = &m_x5Sprite;
    else if (m_rewardMultiple == 3) picture = &m_x3Sprite;
    if (rt::ui::Image* bg = m_rewardBG.Get()) bg->SetSprite(picture->Shared());
    if (rt::ui::Text* t = m_rewardCoin.Get()) t->SetText("x" + std::to_string(m_rewardMultiple));
}

void GameResultUI::OnAdsCoin() {
    // m_leaving is only read here, so no-thanks can still be taken until the reward is reported;
    // the callback therefore tests both flags again.
    if (m_paid || m_leaving) return;
    const rt::Ref<GameResultUI> self(this);
    const int opening = m_opening;
    Manager::AdsManager::instance()->ShowReward([self, opening] {
        GameResultUI* ui = self.Get();
        if (!ui || ui->m_opening != opening || ui->m_paid || ui->m_leaving) return;
        ui->RewardDisplay();
    });
}

void GameResultUI::RewardDisplay() {
    // Ends the pending timer first, or it could show the no-thanks button again after it is hidden
    // below.
    m_rxdisable.Dispose();
    SetShown(m_adsCoinBtn, false);
    SetShown(m_notyBtn, false);
    SetShown(m_continueBtn, true);
    const int32_t plain = m_getCoin;
    // GameSave pays m_getCoin, so the multiplication has to come before it. A plain 120 at x3
    // counts from 120 to 360 and pays 360.
    m_getCoin = rt::SaturatingMul(m_getCoin, m_rewardMultiple);
    CountCoins(plain);
    GameSave();
}

void GameResultUI::OnNoThanks() {
    if (m_leaving) return;
    // Set before the advertisement starts, so a second tap or a late video reward finds the popup
    // already leaving.
    m_leaving = true;
    const rt::Ref<GameResultUI> self(this);
    const int opening = m_opening;
    // The callback ignores the result it is given: the plain reward is paid and the game goes on
    // however the interstitial ended.
    Manager::AdsManager::instance()->ShowInterstitial([self, opening](const auto&) {
        GameResultUI* ui = self.Get();
        if (!ui || ui->m_opening != opening) return;
        ui->GameSave();
        ui->OnNextGame();
    });
}

void GameResultUI::GameSave() {
    if (m_paid) return;
    m_paid = true;
    // One commit: a crash leaves the level raised with its coins paid, or neither.
    UserControl::Commit([this] {
        // SetLevel is called only when the level was not cleared before; a repeat stops at the
        // first test and logs nothing.
        if (!UserControl::ConfirmModel(Control::ModelControl::CurrentModelLevel()) && !UserControl::SetLevel(UserControl::MyData().level + 1)) {
            rt::Log::Error("[GameResultUI] the cleared level could not be saved");
        }
        if (!UserControl::SetCoin(m_getCoin)) rt::Log::Error("[GameResultUI] the reward of " + std::to_string(m_getCoin) + " was refused");
        // Reads the level after the raise above, so going from 0 to 1 sets the guide flag in the
        // same commit.
        if (UserControl::MyData().level > 0 && !UserControl::GetFirstGuide()) UserControl::SetFirstGuide(true);
    });
}

void GameResultUI::OnNextGame() {
    if (m_closed) return;
    m_closed = true;
    if (Manager::GameManager::instance()->OneTimeMode()) {
        Manager::GameManager::instance()->GameExit();
    } else {
        Manager::GameManager::instance()->NextGameStart();
    }
    UIManager::instance()->CloseUI(this, UIManager::Below::Leave);
}

// From 120 to 360 at 0.4 s: t = 0.5, eased = 1 - 0.125 = 0.875, step = 210, shown 330. A negative
// `elapsed` counts as 0, and from CountUpSeconds on `to` is returned exactly, without rounding.
int32_t GameResultUI::CountedCoins(int32_t from, int32_t to, double elapsed) {
    if (elapsed >= CountUpSeconds) return to;
    const double t = std::max(0.0, elapsed) / CountUpSeconds;
    const double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t); // cubic out: fast, then settling
    const double step = (static_cast<double>(to) - static_cast<double>(from)) * eased; // no 32-bit overflow
    return static_cast<int32_t>(static_cast<double>(from) + step);
}

void GameResultUI::CountCoins(int32_t from) {
    m_countUp = kits::rx::CompositeDisposable{};
    rt::ui::Text* text = m_coin.Get();
    if (text) text->SetText(CoinText(from));
    const rt::Ref<rt::ui::Text> coin = m_coin;
    const int32_t to = m_getCoin;
    const double start = rt::Time::unscaledTime();
    // The lambda holds copies, so a later change of m_getCoin shows only after another CountCoins
    // call.
    m_countUp.Add(kits::rx::EveryUpdate().Subscribe([coin, from, to, start] {
        rt::ui::Text* t = coin.Get();
        if (!t) return;
        std::string now = CoinText(CountedCoins(from, to, rt::Time::unscaledTime() - start));
        // The subscription keeps running after the count is complete; the comparison avoids
        // setting the same text every frame.
        if (now != t->text()) t->SetText(std::move(now));
    }));
}

void GameResultUI::OnDestroy() {
    // The reveal timer's lambda uses `this`, so it must end before the object is gone.
    m_countUp.Dispose();
    m_rxdisable.Dispose();
    MUIItem::OnDestroy();
}

void GameResultUI::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("m_level", m_level);
    v("m_coin", m_coin);
    v("m_adsCoinBtn", m_adsCoinBtn);
    v("m_notyBtn", m_notyBtn);
    v("m_continueBtn", m_continueBtn);
    v("m_rewardCoin", m_rewardCoin);
    v("m_rewardBG", m_rewardBG);
    v("m_x2Sprite", m_x2Sprite);
    v("m_x3Sprite", m_x3Sprite);
    v("m_x5Sprite", m_x5Sprite);
    v("m_x10Sprite", m_x10Sprite);
    // Init overwrites this and the two values below at each opening.
    v("m_rewardMultiple", m_rewardMultiple);
    v("m_getCoin", m_getCoin);
    v("m_isClearStage", m_isClearStage);
}

} // namespace Quarr::View
