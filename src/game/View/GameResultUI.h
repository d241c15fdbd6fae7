#pragma once
// The popup after a completed level: pays the level's coins (0.4 of them, truncated, for a level
// cleared before) and offers to multiply them by 2, 3, 5 or 10 for a watched rewarded video.
//   offer (video button; no-thanks shown after 2 s) -> rewarded (continue button, multiplied
//   coins paid) or -> closing (paid after the interstitial)
// The payment runs exactly once per opening, and the next step (next level, or the main screen
// in one-time mode) at most once, whatever the taps and however late an advertisement reports.
// The coin text counts up to the coins to be paid (from 0 when the popup opens, from the plain
// reward after a watched video) over CountUpSeconds of unscaled time; payment does not wait for it.
// Template references: m_level, m_coin, m_rewardCoin (texts), m_adsCoinBtn, m_notyBtn,
// m_continueBtn (buttons), m_rewardBG (image), m_x2Sprite ... m_x10Sprite (pictures); all required.

#include "M/UI/MUIItem.h"
#include "game/Control/TabulaControl.h"
#include "kits/rx/CompositeDisposable.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/render/Texture.h"

#include <cstdint>
#include <memory>

namespace rt::ui {
class Button;
class Image;
class Text;
} // namespace rt::ui

namespace Quarr::View {

class GameResultUI : public M::MUIItem {
public:
    // Milliseconds before the no-thanks button shows.
    static constexpr double NoThanksRevealMs = 2000.0;
    // Seconds the coin text takes to count up to the coins to be paid.
    static constexpr double CountUpSeconds = 0.8;
    // The number the count shows `elapsed` seconds into a count from `from` to `to`: eased out,
    // `to` from CountUpSeconds on.
    static int32_t CountedCoins(int32_t from, int32_t to, double elapsed);

    void Init() override;
    void Release() override {}

    // The multiplier of a draw r in 0..999: 991-999 x10, 951-990 x5, 701-950 x3, else x2.
    static int32_t RewardMultiple(int r);
    // The coins a level pays: its reward, or 0.4 of it truncated toward zero when cleared before.
    static int32_t RewardCoin(int32_t rewardCoin, bool isClearStage);
    // Sets the multiplier and its picture for the draw `r` (Init draws it uniformly).
    void SetReward(int r);

    void Start() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Text> m_level;
    rt::Ref<rt::ui::Text> m_coin;
    rt::Ref<rt::ui::Button> m_adsCoinBtn;
    rt::Ref<rt::ui::Button> m_notyBtn;
    rt::Ref<rt::ui::Button> m_continueBtn;
    rt::Ref<rt::ui::Text> m_rewardCoin;
    rt::Ref<rt::ui::Image> m_rewardBG;
    rt::AssetRef<rt::Texture> m_x2Sprite;
    rt::AssetRef<rt::Texture> m_x3Sprite;
    rt::AssetRef<rt::Texture> m_x5Sprite;
    rt::AssetRef<rt::Texture> m_x10Sprite;
    kits::rx::CompositeDisposable m_rxdisable;
    kits::rx::CompositeDisposable m_countUp;
    int32_t m_rewardMultiple = 2;
    int32_t m_getCoin = 0;
    std::shared_ptr<Control::TabulaControl::ModelRecord> m_modelData;
    bool m_isClearStage = false;

private:
    void OnAdsCoin();
    void OnNoThanks();
    // The watched video's reward: cancels the no-thanks reveal, shows the multiplied coins and
    // the continue button, and pays.
    void RewardDisplay();
    // Raises the level (first clear), pays m_getCoin and sets the first-guide flag; once.
    void GameSave();
    // Counts m_coin up from `from` to m_getCoin.
    void CountCoins(int32_t from);
    // The next level, or the main screen in one-time mode; closes the popup. Once.
    void OnNextGame();

    int m_opening = 0;      // counts openings, so a late advertisement of an earlier one does nothing
    bool m_paid = false;
    bool m_leaving = false; // the no-thanks or the continue button was taken
    bool m_closed = false;
};

} // namespace Quarr::View
