#pragma once
// The advertising service as the game sees it: consent, initialisation, a bottom banner, an
// interstitial and a rewarded video. A provider is the door to one advertising network (a
// mobile SDK plugs in here) or the local stand-in (LocalAdProvider).
//
// Contract for providers: every Show* request is answered by calling its completion once, from
// any thread, also when nothing could be shown (outcome.shown false). Answers that come twice,
// late or never are the facade's (Ads) concern: it hands each request's completion to the game
// exactly once, on the main thread, and gives up on a provider that does not answer.

#include <functional>
#include <string>

namespace kits::ads {

struct AdOutcome {
    bool shown = false;      // an advertisement was on the screen
    bool watched = false;    // a rewarded video was watched to its end (interstitials: shown)
    std::string advertiser;  // who served it; empty when none was shown
};

class AdProvider {
public:
    using Completion = std::function<void(const AdOutcome&)>;

    virtual ~AdProvider() = default;

    // Whether a consent decision (either way) has been recorded, and recording one; the decision
    // is kept for later starts.
    virtual bool HasConsent() = 0;
    virtual void SetConsent(bool granted) = 0;
    // After it the other calls may be made; requests before ads are available show nothing.
    virtual void Initialise() = 0;

    // The standard banner at the bottom of the screen, until hidden.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool IsBannerShown() const = 0;

    virtual void ShowInterstitial(Completion done) = 0;
    virtual void ShowRewarded(Completion done) = 0;
};

} // namespace kits::ads
