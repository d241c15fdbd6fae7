#pragma once
// The game's only door to advertising (through the ads kit's facade and its installed provider).
// A scene singleton placed in the game scene; when it starts it records consent as granted when
// no decision was stored yet (without asking the player) and initialises the provider.
//
//   AdsManager::instance()->ShowBanner();                               // main screen, store
//   AdsManager::instance()->ShowInterstitial([](std::string) { next(); });
//   AdsManager::instance()->ShowReward([] { pay(); });                  // only when watched
//
// Interstitials are at least 30 s apart, counted in unscaled time from the request: a request in
// the gap completes at once with "Interval time" and shows nothing (the gap is not extended).
// Every interstitial request completes exactly once, also when no advertisement could be shown
// (the continuation of the screen always runs). The reward action runs only for a video watched
// to its end; at most one is pending, a newer request replaces it, and a report that comes late
// or twice runs nothing. Main thread only.

#include "M/Core/MSingletonWithMono.h"

#include <functional>
#include <string>

namespace Quarr::Manager {

class AdsManager : public M::MSingletonWithMono<AdsManager> {
public:
    static constexpr float m_intervalTime = 30.0f;
    static constexpr const char* IntervalMessage = "Interval time";

    void Start() override;
    void Update() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial(std::function<void(std::string)> completeAction);
    void ShowReward(std::function<void()> completeAction);
    // The provider's report on the video being shown.
    void CompleteReward(bool completed, const std::string& advertiser);

    bool IsReadyInterval() const { return m_isReadyInterval; }
    bool HasPendingReward() const { return static_cast<bool>(m_rewardCompleteAction); }

private:
    std::function<void()> m_rewardCompleteAction;
    bool m_isReadyInterval = false;
    double m_intervalEndsAt = 0.0; // unscaled time
};

} // namespace Quarr::Manager
