/*
 * Builds an advertisement page from code and reports how it ended through one completion. Open
 * creates the canvas, page, texts and close button, and stores the completion; Update runs the
 * countdown and brings up the button; Close answers and destroys the object. Destruction by any
 * other route answers through OnDestroy. Both routes meet in Answer, where m_answered lets only
 * the first one through.
 */
#include "kits/ads/AdOverlay.h"

#include "kits/ads/LocalAdProvider.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"
#include "rt/ui/SortingLayers.h"
#include "rt/ui/Text.h"

#include <cmath>

RT_REGISTER_COMPONENT(kits::ads::AdOverlay, "kits.ads.AdOverlay");

namespace kits::ads {
namespace {

// A child stretched between two anchors of its parent, offset by `size` around the anchor point.
rt::GameObject* Place(rt::Transform* parent, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size = {0, 0},
                      glm::vec2 position = {0, 0}) {
    rt::GameObject* go = rt::GameObject::CreateUI(name, parent);
    rt::RectTransform* r = go->rectTransform();
    // With equal anchors, `size` is the child's own size; with anchors {0, 0} and {1, 1} and no
    // size, the child fills its parent.
    r->SetAnchorMin(anchorMin);
    r->SetAnchorMax(anchorMax);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return go;
}

rt::ui::Text* Label(rt::Transform* parent, const char* name, glm::vec2 position, glm::vec2 size, int fontSize, const glm::vec4& colour) {
    auto* t = Place(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position)->AddComponent<rt::ui::Text>();
    t->SetFontSize(fontSize);
    t->SetAlignment(rt::TextAnchor::MiddleCenter);
    t->SetColor(colour);
    // Text takes no pointer events, so a tap on a label goes to the image behind it, such as the
    // close button's.
    t->SetRaycastTarget(false);
    return t;
}

} // namespace

rt::GameObject* MakeAdCanvas(const char* name, int sortingOrder) {
    rt::GameObject* root = rt::GameObject::CreateUI(name);
    auto* canvas = root->AddComponent<rt::ui::Canvas>();
    canvas->SetRenderMode(rt::ui::RenderMode::ScreenSpaceOverlay);
    // Their own band, above every canvas of the game, its UI root and its developer tools.
    rt::ui::SortingLayers::Add(LocalAdProvider::kSortingLayer);
    canvas->SetSortingLayerName(LocalAdProvider::kSortingLayer);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = root->AddComponent<rt::ui::CanvasScaler>();
    scaler->SetUiScaleMode(rt::ui::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({720.0f, 1280.0f});
    // A match of 0 scales by width alone: a screen 1080 pixels wide gives a factor of 1.5, and
    // layouts up to 720 units wide fit.
    scaler->SetMatchWidthOrHeight(0.0f);
    root->AddComponent<rt::ui::GraphicRaycaster>();
    // The canvas outlives a scene load, so a scene change does not end an advertisement early.
    rt::SceneManager::DontDestroyOnLoad(root);
    return root;
}

AdOverlay* AdOverlay::Open(bool rewarded, float seconds, AdProvider::Completion done) {
    rt::GameObject* root = MakeAdCanvas(rewarded ? "AdRewardedVideo" : "AdInterstitial", LocalAdProvider::kOverlaySortingOrder);
    // The page takes every pointer event: nothing under an advertisement can be touched.
    auto* page = Place(root->transform(), "Page", {0, 0}, {1, 1})->AddComponent<rt::ui::Image>();
    page->SetColor({0.06f, 0.07f, 0.1f, 0.97f});
    rt::Transform* p = page->transform();
    Label(p, "Kind", {0, 300}, {640, 60}, 30, {0.7f, 0.75f, 0.8f, 1.0f})->SetText(rewarded ? "Rewarded video" : "Advertisement");
    Label(p, "Advertiser", {0, 200}, {640, 90}, 44, {1, 1, 1, 1})->SetText(LocalAdProvider::kAdvertiser);
    auto* panel = Place(p, "Picture", {0.5f, 0.5f}, {0.5f, 0.5f}, {520, 300}, {0, -60})->AddComponent<rt::ui::Image>();
    panel->SetColor(rewarded ? glm::vec4{0.95f, 0.62f, 0.18f, 1.0f} : glm::vec4{0.25f, 0.45f, 0.85f, 1.0f});
    panel->SetRaycastTarget(false);

    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->m_rewarded = rewarded;
    overlay->m_remaining = seconds;
    overlay->m_done = std::move(done);
    overlay->m_countdown = Label(p, "Countdown", {0, -320}, {640, 60}, 30, {1, 1, 1, 0.9f});

    rt::GameObject* close = Place(p, "Close", {1, 1}, {1, 1}, {120, 80}, {-80, -60});
    close->AddComponent<rt::ui::Image>()->SetColor({0.2f, 0.2f, 0.24f, 1.0f});
    Label(close->transform(), "Label", {0, 0}, {120, 80}, 28, {1, 1, 1, 1})->SetText("Close");
    auto* button = close->AddComponent<rt::ui::Button>();
    // The listener holds a Ref, so a click that arrives once the overlay is gone finds null and
    // does nothing.
    const rt::Ref<AdOverlay> self(overlay);
    button->AddClickListener([self] {
        if (AdOverlay* o = self.Get()) o->Close();
    });
    overlay->m_close = button;
    // A rewarded video can be abandoned from the start; an interstitial's button waits for Update
    // to show it.
    close->SetActive(rewarded);
    // Comes last because it needs the kind, the remaining time and the text set above; the page
    // then opens with its countdown already written.
    overlay->ShowCountdown();
    return overlay;
}

bool AdOverlay::CanClose() const { return m_rewarded || m_remaining <= 0.0f; }

void AdOverlay::ShowCountdown() {
    rt::ui::Text* text = m_countdown.Get();
    if (!text) return;
    // Rounding up keeps the number at 1 or more while time is left: 4.2 shows 5 and 0.1 shows 1.
    // The max turns an overshoot such as -0.02 into 0, which selects the final wording.
    const int seconds = static_cast<int>(std::ceil(std::max(m_remaining, 0.0f)));
    if (m_rewarded) {
        text->SetText(seconds > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned: close to collect");
    } else {
        text->SetText(seconds > 0 ? "Close in " + std::to_string(seconds) + " s" : "");
    }
}

void AdOverlay::Update() {
    if (m_answered || m_remaining <= 0.0f) return;
    // Unscaled time keeps the countdown running while the game's time scale is 0.
    m_remaining -= rt::Time::unscaledDeltaTime();
    ShowCountdown();
    // The button is switched on in the frame whose step takes the countdown to zero or below. For
    // a rewarded video it is already active, so this changes nothing.
    if (m_remaining <= 0.0f && m_close) m_close->gameObject()->SetActive(true);
}

void AdOverlay::Close() {
    if (m_answered || !CanClose()) return;
    // An interstitial counts as watched whenever it can be closed. A rewarded video closed with 3
    // s left gives false, and one closed at zero gives true. The answer goes out before Destroy,
    // because OnDestroy would otherwise answer first with its own result.
    Answer(!m_rewarded || m_remaining <= 0.0f);
    rt::Destroy(gameObject());
}

void AdOverlay::Answer(bool watched) {
    if (m_answered) return;
    // Set before the completion runs, so a completion that closes or destroys this overlay cannot
    // cause a second answer.
    m_answered = true;
    AdOutcome outcome;
    outcome.shown = true;
    outcome.watched = watched;
    outcome.advertiser = LocalAdProvider::kAdvertiser;
    // Moved out first, so whatever the completion captured is released when this call ends, not
    // kept by the overlay.
    if (AdProvider::Completion done = std::move(m_done)) done(outcome);
}

// Does nothing after Close has answered. Otherwise an interstitial counts as watched and a
// rewarded video does not, even if its countdown had ended.
void AdOverlay::OnDestroy() { Answer(!m_rewarded); }

} // namespace kits::ads
