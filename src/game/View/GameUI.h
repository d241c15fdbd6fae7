#pragma once
// The in-game screen (HUD): the level number, the ammunition as magazine over reserve, the
// model's integrity in an HPBar, and the fire, reload and pause buttons inside one canvas group
// that is faded and locked as a whole. It ends the level on the screen side: FinalAction (level
// completed: waits for the slow motion, then the result popup) and GameOverAction (level failed:
// the retry popup).
// While the rig reloads, the ammunition counter shows m_reloading (a "RELOADING" mark) in place of
// the count (read each frame with the count; m_reloadShown tells which one shows).
// Template references: m_attackBtn, m_pause, m_reload (buttons), m_level, m_bulletCount (texts),
// m_reloading, m_hpBar, m_interactionCanvasGroup; all are required, and so are the bar's own
// references.

#include "M/Routine/MEnumerator.h"
#include "M/UI/MUIItem.h"
#include "game/Manager/GameHud.h"
#include "kits/rx/CompositeDisposable.h"
#include "kits/tween/Tween.h"
#include "rt/core/Object.h"

#include <string>
#include <vector>

namespace rt::ui {
class Button;
class CanvasGroup;
class Text;
} // namespace rt::ui

namespace Quarr::View {

class HPBar;

class GameUI : public M::MUIItem, public Manager::GameHud {
public:
    static constexpr const char* Path = "Prefabs/UI/GameUI";
    // Seconds the controls take to fade in or out.
    static constexpr float InteractionFade = 0.2f;

    // The references the template leaves unset: the HUD's own, then those of its integrity bar
    // (m_hpBar) as "m_hpBar.<field>"; empty when all are set. `screen` is the template's GameUI.
    static std::vector<std::string> MissingFields(rt::Component& screen);

    // Level text, the integrity and ammunition subscriptions, the bar, the controls faded in.
    void Init() override;
    // Ends the subscriptions; harmless twice.
    void Release() override;

    // Level completed: controls out, the slow motion to its end, then the result popup.
    void FinalAction() override;
    // Level failed (the controller has locked the controls and waited): the retry popup.
    void GameOverAction() override;
    // Fades the controls in and unlocks them when the fade ends, or locks them and fades out.
    void OnInteractionGorup(bool isActive) override;

    // The bar's fill amount for an integrity in percent: integrity / 100, 0 when negative.
    static float BarAmount(float integrity);
    // "magazine/reserve".
    static std::string AmmoText(int magazine, int reserve);

    void Start() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Button> m_attackBtn;
    rt::Ref<rt::ui::Button> m_pause;
    rt::Ref<rt::ui::Button> m_reload;
    rt::Ref<rt::ui::Text> m_level;
    rt::Ref<HPBar> m_hpBar;
    rt::Ref<rt::ui::CanvasGroup> m_interactionCanvasGroup;
    rt::Ref<rt::ui::Text> m_bulletCount;
    rt::Ref<rt::GameObject> m_reloading;
    bool m_reloadShown = false;
    kits::rx::CompositeDisposable m_rxdisable;

private:
    void OnReload();
    // The reloading mark in place of the count, or the count; changes the objects only on a change.
    void ShowReloading(bool reloading);
    static M::MEnumerator FinalRoutine(rt::Ref<GameUI> self);

    kits::tween::Tween m_interactionFade;
    bool m_ending = false; // FinalAction or GameOverAction has run for this opening
};

} // namespace Quarr::View
