/*
 * Answers advertisement requests without a network. ShowInterstitial and ShowRewarded both go
 * through Show, which either ends the request at once or opens an AdOverlay and hands it the
 * completion. In scripted mode ScriptOutcomes fills a queue that NextOutcome uses up from the
 * front, one step per request. The banner is a canvas of its own, and Show neither looks at it nor
 * changes it.
 */
#include "kits/ads/LocalAdProvider.h"

#include "kits/ads/AdOverlay.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Log.h"
#include "rt/device/LocalStorage.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

namespace kits::ads {

rt::GameObject* MakeAdCanvas(const char* name, int sortingOrder); // AdOverlay.cpp

LocalAdProvider::~LocalAdProvider() { HideBanner(); }

bool LocalAdProvider::HasConsent() { return rt::LocalStorage::Default().Has(kConsentKey); }

void LocalAdProvider::SetConsent(bool granted) {
    if (!rt::LocalStorage::Default().Set(kConsentKey, granted ? "granted" : "denied")) {
        rt::Log::Warning("[Ads] the consent decision could not be stored; it is asked for again at the next start");
    }
}

void LocalAdProvider::ShowBanner() {
    // While a banner is held, a second call does nothing, so there is one canvas at most.
    if (!m_initialised || m_banner) return;
    rt::GameObject* root = MakeAdCanvas("AdBanner", kBannerSortingOrder);
    rt::GameObject* strip = rt::GameObject::CreateUI("Strip", root->transform());
    rt::RectTransform* r = strip->rectTransform();
    // Anchors from (0,0) to (1,0) with a width delta of 0 stretch the strip over the parent's full
    // width; the pivot on its lower edge makes the height of 100 grow upwards.
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({1, 0});
    r->SetPivot({0.5f, 0.0f});
    r->SetSizeDelta({0, kBannerHeight});
    auto* image = strip->AddComponent<rt::ui::Image>();
    image->SetColor({0.93f, 0.93f, 0.9f, 1.0f});
    image->SetRaycastTarget(false);
    rt::GameObject* label = rt::GameObject::CreateUI("Label", strip->transform());
    label->rectTransform()->SetAnchorMin({0, 0});
    label->rectTransform()->SetAnchorMax({1, 1});
    auto* text = label->AddComponent<rt::ui::Text>();
    text->SetText(std::string("Ad · ") + kAdvertiser);
    text->SetFontSize(28);
    text->SetAlignment(rt::TextAnchor::MiddleCenter);
    text->SetColor({0.15f, 0.15f, 0.18f, 1.0f});
    text->SetRaycastTarget(false);
    m_banner = root;
}

void LocalAdProvider::HideBanner() {
    if (rt::GameObject* banner = m_banner.Get()) rt::Destroy(banner);
    // Cleared at once, so a ShowBanner right after this call builds a new canvas.
    m_banner = nullptr;
}

bool LocalAdProvider::IsBannerShown() const { return m_banner.Get() != nullptr && !m_banner->IsDestroyRequested(); }

void LocalAdProvider::ScriptOutcomes(ScriptedOutcome outcome, std::optional<int> count) {
    // A script for ever replaces whatever was queued after it could never be reached.
    if (!m_script.empty() && !m_script.back().left) m_script.pop_back();
    // Example: with Closed ×2, then Watched for ever queued, adding Unavailable ×1 drops the
    // Watched entry; the next ads end Closed, Closed, Unavailable, and after that the default,
    // Watched.
    m_script.push_back({outcome, count});
}

ScriptedOutcome LocalAdProvider::NextOutcome() {
    while (!m_script.empty() && m_script.front().left && *m_script.front().left <= 0) m_script.pop_front();
    if (m_script.empty()) return ScriptedOutcome::Watched;
    Script& next = m_script.front();
    if (next.left) --*next.left;
    return next.outcome;
}

AdOverlay* LocalAdProvider::CurrentOverlay() const { return m_overlay.Get(); }

void LocalAdProvider::Show(bool rewarded, Completion done) {
    // Tested before the script is consulted, so a refused request uses up no scripted outcome.
    if (!m_initialised || m_overlay) {
        // Not ready, or another advertisement is on the screen.
        done(AdOutcome{});
        return;
    }
    if (m_scripted) {
        AdOutcome outcome;
        switch (NextOutcome()) {
        case ScriptedOutcome::Watched: outcome = {true, true, kAdvertiser}; break;
        case ScriptedOutcome::Closed: outcome = {true, !rewarded, kAdvertiser}; break;
        case ScriptedOutcome::Unavailable: break;
        }
        // Runs before Show returns: in scripted mode the caller is answered inside its own
        // ShowInterstitial or ShowRewarded call.
        done(outcome);
        return;
    }
    m_overlay = AdOverlay::Open(rewarded, rewarded ? kRewardedSeconds : kInterstitialSeconds, std::move(done));
}

void LocalAdProvider::ShowInterstitial(Completion done) { Show(false, std::move(done)); }
void LocalAdProvider::ShowRewarded(Completion done) { Show(true, std::move(done)); }

} // namespace kits::ads
