#pragma once
// The popup after a failed level: one retry per level run, with one magazine of reserve, for a
// watched rewarded video; on a retry run it offers only the way out. The retry and the way out
// each act at most once per opening, whatever the taps.
// On a retry run m_noRetry (a line saying so) shows where the offer stands on the first run.
// Template references: m_level, m_retryAmmo (texts), m_nextLevelBtn, m_nothnaksBtn (buttons),
// m_noRetry; all required.

#include "M/UI/MUIItem.h"
#include "kits/rx/CompositeDisposable.h"
#include "rt/core/Object.h"

namespace rt::ui {
class Button;
class Text;
} // namespace rt::ui

namespace Quarr::View {

class GameRetryUI : public M::MUIItem {
public:
    // Milliseconds before the no-thanks button shows beside the retry offer.
    static constexpr double NoThanksRevealMs = 2500.0;

    void Init() override;
    void Release() override {}

    void Start() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Text> m_level;
    rt::Ref<rt::ui::Button> m_nextLevelBtn;
    rt::Ref<rt::ui::Button> m_nothnaksBtn;
    rt::Ref<rt::ui::Text> m_retryAmmo;
    rt::Ref<rt::GameObject> m_noRetry;

private:
    void OnRetry();
    void OnNoThanks();

    // The reveal of this opening; a new opening ends an earlier one's.
    kits::rx::CompositeDisposable m_reveal;
    int m_opening = 0;
    bool m_done = false;
};

} // namespace Quarr::View
