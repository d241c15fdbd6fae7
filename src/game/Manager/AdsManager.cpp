/*
 * Passes banner, interstitial and reward requests on to the ads facade and routes the outcomes
 * back to the callers. Interstitials are spaced by a flag and a deadline that ShowInterstitial
 * sets and Update clears; a reward waits in a member until CompleteReward takes it.
 */
#include "game/Manager/AdsManager.h"

#include "kits/ads/Ads.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Manager::AdsManager, "Quarr.Manager.AdsManager");

namespace Quarr::Manager {

void AdsManager::Start() {
    if (!kits::ads::Ads::HasConsent()) kits::ads::Ads::SetConsent(true);
    kits::ads::Ads::Initialise();
}

void AdsManager::Update() {
    if (m_isReadyInterval && rt::Time::unscaledTime() >= m_intervalEndsAt) m_isReadyInterval = false;
}

void AdsManager::ShowBanner() { kits::ads::Ads::ShowBanner(); }

void AdsManager::HideBanner() { kits::ads::Ads::HideBanner(); }

void AdsManager::ShowInterstitial(std::function<void(std::string)> completeAction) {
    // True means the gap is still running. A request at 100 s sets the end to 130 s, so one at 120
    // s gets only the message, and the first Update at or after 130 s opens the way again.
    if (m_isReadyInterval) {
        if (completeAction) completeAction(IntervalMessage);
        return;
    }
    m_isReadyInterval = true;
    m_intervalEndsAt = rt::Time::unscaledTime() + m_intervalTime;
    // Captures the action but not the manager, so the completion does not depend on this object
    // still existing.
    kits::ads::Ads::ShowInterstitial([completeAction = std::move(completeAction)](const kits::ads::AdOutcome& outcome) {
        if (completeAction) completeAction(outcome.advertiser);
    });
}

void AdsManager::ShowReward(std::function<void()> completeAction) {
    m_rewardCompleteAction = std::move(completeAction);
    const rt::Ref<AdsManager> self(this);
    kits::ads::Ads::ShowRewarded([self](const kits::ads::AdOutcome& outcome) {
        if (AdsManager* manager = self.Get()) manager->CompleteReward(outcome.watched, outcome.advertiser);
    });
}

void AdsManager::CompleteReward(bool completed, const std::string& advertiser) {
    // Taken out first: the action may ask for another video.
    std::function<void()> action = std::move(m_rewardCompleteAction);
    // A moved-from std::function has an unspecified value; the explicit null makes
    // HasPendingReward false and a second report run nothing.
    m_rewardCompleteAction = nullptr;
    if (!completed) {
        rt::Log::Debug("[AdsManager] the rewarded video was not watched to its end" + (advertiser.empty() ? std::string() : " (" + advertiser + ")"));
        return;
    }
    if (action) action();
}

} // namespace Quarr::Manager
