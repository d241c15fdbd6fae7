#pragma once
// The advertising facade: the one installed provider and the guarantees the game relies on.
//
//   Ads::ShowInterstitial([](const AdOutcome& o) { ... });   // o arrives once, on the main thread
//
// - Every request's completion runs exactly once, in the frame's task phase on the main thread,
//   never inside the request itself: a provider that answers twice has its second answer dropped
//   (logged), one that answers from another thread is queued, one that throws is logged and
//   answered "not shown", and one that has not answered after AnswerTimeout() seconds of
//   unscaled time is given up (logged) and answered "not shown". A late answer after that is
//   dropped.
// - Counters for the run's state line, part "ads": {"banner": shown now, "interstitials":
//   interstitials shown, "rewarded": rewarded videos shown (watched or not)}.
// The default provider is a LocalAdProvider. rt::App::Shutdown answers pending requests
// "not shown" without running them and resets the counters.

#include "kits/ads/AdProvider.h"

#include <memory>

namespace kits::ads {

class LocalAdProvider;

class Ads {
public:
    // Replaces the provider (nullptr: a new local one). Pending requests of the old one are
    // answered "not shown".
    static void Install(std::unique_ptr<AdProvider> provider);
    static AdProvider& Provider();
    // The installed provider when it is the local one, else null.
    static LocalAdProvider* Local();

    static bool HasConsent();
    static void SetConsent(bool granted);
    static void Initialise();
    static void ShowBanner();
    static void HideBanner();
    static bool IsBannerShown();
    static void ShowInterstitial(AdProvider::Completion done);
    static void ShowRewarded(AdProvider::Completion done);

    static int InterstitialsShown();
    static int RewardedShown();
    // Requests waiting for their provider's answer.
    static int PendingCount();

    static double AnswerTimeout();
    static void SetAnswerTimeout(double seconds);
    static constexpr double kDefaultAnswerTimeout = 120.0;

    // Runs the answers that have arrived and gives up on overdue requests (the Tasks hook).
    static void Tick();
};

} // namespace kits::ads
