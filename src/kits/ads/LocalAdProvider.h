#pragma once
// The local stand-in for an advertising network, used on the desktop and headless.
//
// In a window an interstitial and a rewarded video are full-screen overlays above every canvas
// (AdOverlay): a countdown, then a close button for the interstitial; for the video a 5 s
// countdown with a close button from the start, and closing it before the countdown ends is
// "not watched". The banner is a strip along the bottom of the window, drawn above everything but
// not taking pointer events (what lies under it stays reachable).
//
// Scripted (headless runs and scenarios), no overlay is shown: each interstitial or video ends
// at once with the next scripted outcome (ScriptOutcomes; by default every ad is watched):
//   Watched      shown; a video was watched to its end
//   Closed       shown; a video was closed before its end (an interstitial counts as seen)
//   Unavailable  nothing could be shown
// The consent decision is kept in rt::LocalStorage under kConsentKey ("granted" / "denied").
// Before Initialise nothing is shown and every request ends "not shown". Main thread only.

#include "kits/ads/AdProvider.h"

#include "rt/core/GameObject.h"
#include "rt/core/Object.h"

#include <deque>
#include <optional>
#include <string_view>

namespace kits::ads {

class AdOverlay;

enum class ScriptedOutcome { Watched, Closed, Unavailable };

class LocalAdProvider : public AdProvider {
public:
    static constexpr std::string_view kConsentKey = "kits.ads.consent";
    static constexpr const char* kAdvertiser = "Wreckoning Local Ads";
    static constexpr float kInterstitialSeconds = 3.0f;
    static constexpr float kRewardedSeconds = 5.0f;
    // The sorting layer of the ads' canvases, added above every other band when the first ad
    // shows; within it the full-screen ads are above the banner.
    static constexpr const char* kSortingLayer = "Ads";
    static constexpr int kBannerSortingOrder = 0;
    static constexpr int kOverlaySortingOrder = 1;
    static constexpr float kBannerHeight = 100.0f; // reference units of the 720 × 1280 layout

    ~LocalAdProvider() override;

    bool HasConsent() override;
    void SetConsent(bool granted) override;
    void Initialise() override { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

    void ShowBanner() override;
    void HideBanner() override;
    bool IsBannerShown() const override;

    void ShowInterstitial(Completion done) override;
    void ShowRewarded(Completion done) override;

    // Scripted: no overlays, outcomes from the script. The next `count` ads (all further ones
    // when count is empty) end with `outcome`; entries are used in the order given.
    void SetScripted(bool scripted) { m_scripted = scripted; }
    bool IsScripted() const { return m_scripted; }
    void ScriptOutcomes(ScriptedOutcome outcome, std::optional<int> count);

    // The overlay now on the screen (window mode), or null.
    AdOverlay* CurrentOverlay() const;
    rt::GameObject* Banner() const { return m_banner.Get(); }

private:
    struct Script {
        ScriptedOutcome outcome;
        std::optional<int> left; // empty: for ever
    };
    ScriptedOutcome NextOutcome();
    void Show(bool rewarded, Completion done);

    bool m_initialised = false;
    bool m_scripted = false;
    std::deque<Script> m_script;
    rt::Ref<rt::GameObject> m_banner;
    rt::Ref<AdOverlay> m_overlay;
};

} // namespace kits::ads
