#pragma once
// A full-screen advertisement of the local provider: a canvas above every other, a dark page with
// the advertiser's name, a countdown of `seconds` (unscaled time) and a close button.
// Interstitial: the close button appears when the countdown ends. Rewarded video: the close
// button is there from the start; closing before the end is "not watched". Its object is
// destroyed when it closes; destroyed any other way (the run ends) it answers "shown, not
// watched". Each overlay answers exactly once.

#include "kits/ads/AdProvider.h"

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

namespace kits::ads {

class AdOverlay : public rt::Behaviour {
public:
    // Builds the overlay's objects and starts its countdown.
    static AdOverlay* Open(bool rewarded, float seconds, AdProvider::Completion done);

    bool rewarded() const { return m_rewarded; }
    float remaining() const { return m_remaining; }
    bool CanClose() const;
    // The close button (for tests and scripted taps).
    rt::ui::Button* closeButton() const { return m_close.Get(); }
    // Closes it as the close button does (nothing while the button is not offered).
    void Close();

    void Update() override;
    void OnDestroy() override;
    // "closeButton", so a scripted run in a window can `tap AdOverlay.closeButton`.
    void Reflect(rt::FieldVisitor& v) override { v("closeButton", m_close); }

private:
    void Answer(bool watched);
    void ShowCountdown();

    bool m_rewarded = false;
    float m_remaining = 0.0f;
    bool m_answered = false;
    AdProvider::Completion m_done;
    rt::Ref<rt::ui::Button> m_close;
    rt::Ref<rt::ui::Text> m_countdown;
};

} // namespace kits::ads
