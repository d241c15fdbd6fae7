/*
 * Describes the state of the UI root as JSON for the state line, and offers a screen whose buttons
 * exercise that root. RegisterUiState hands over functions, so the values are gathered when a
 * report asks for them and not at registration. PlaceUiDemoScreen puts the screen up, and its
 * Awake connects the buttons. The reporting side looks the root up without creating it, while the
 * demo side goes through MUIManager::instance().
 */
#include "game/View/UiDemo.h"

#include "M/Routine/MCoroutineTime.h"
#include "M/UI/MDim.h"
#include "M/UI/MLoading.h"
#include "M/UI/MUIManager.h"
#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Scene.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <string>

RT_REGISTER_COMPONENT(Quarr::View::UiDemoScreen, "Quarr.View.UiDemoScreen");

namespace Quarr::View {
namespace {

// Keeps the container's order and skips entries whose object is gone, so the result can be shorter
// than the container. Starting from an explicit array makes an empty container print as [] and not
// as null.
nlohmann::ordered_json Names(const M::MUIManager::Container& items) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const rt::Ref<M::MUIItem>& item : items) {
        if (const M::MUIItem* live = item.Get()) names.push_back(std::string(live->ClassName()));
    }
    return names;
}

nlohmann::ordered_json UiPart() {
    // Reading the state never creates the UI root.
    auto* root = rt::SceneManager::FindObjectOfType<M::MUIManager>();
    // A null pointer converts to JSON null, which tells "no UI root yet" apart from a root with
    // empty containers.
    if (!root) return nullptr;
    nlohmann::ordered_json screens = nlohmann::ordered_json::array();
    for (const M::MUIManager::Container& container : M::MUIManager::UIContainers()) screens.push_back(Names(container));
    nlohmann::ordered_json absolute = nlohmann::ordered_json::array();
    for (const M::MUIManager::Container& container : M::MUIManager::AbsoluteUIContainers()) absolute.push_back(Names(container));
    nlohmann::ordered_json dim = nullptr;
    if (const M::MDim* d = M::MUIManager::dim()) {
        // A brace list made only of pairs that start with a string becomes a JSON object, and
        // ordered_json keeps the keys in the order written. Without a dim, the value stays null.
        dim = {{"active", d->gameObject()->activeInHierarchy()}, {"depth", d->depth()}, {"alpha", d->alpha()}};
    }
    const M::MLoading* loading = M::MUIManager::loading();
    return {{"screens", screens}, {"absolute", absolute}, {"dim", dim}, {"loading", loading && loading->gameObject()->activeInHierarchy()}};
}

} // namespace

// Connects each button that the template supplies; a missing one is skipped and the others still
// work.
void UiDemoScreen::Awake() {
    MUIItem::Awake();
    if (rt::ui::Button* b = bt_count.Get()) b->AddClickListener([this] {
        ++m_clicks;
        ShowClicks();
    });
    if (rt::ui::Button* b = bt_alert.Get()) b->AddClickListener([] {
        M::MUIManager::instance()->ShowAlert("Wreckoning", "An alert from the UI root, over the demo screen.");
    });
    if (rt::ui::Button* b = bt_confirm.Get()) b->AddClickListener([this] {
        // The dialog belongs to the UI root and may be answered after this screen is gone, so the
        // callback holds a reference and counts only while the screen lives.
        const rt::Ref<UiDemoScreen> self(this);
        M::MUIManager::instance()->ShowConfirm("Demolish?", "OK counts the answer; Cancel just closes.", "OK", "Cancel",
                                               [self] {
                                                   if (UiDemoScreen* screen = self.Get()) ++screen->m_confirmed;
                                               },
                                               nullptr);
    });
    if (rt::ui::Button* b = bt_loading.Get()) b->AddClickListener([] {
        constexpr bool withDim = true;
        M::MUIManager::instance()->showLoading(0.1f, withDim);
        // Captures nothing from the screen, so the overlay is hidden even if the screen has been
        // closed. Every tap starts its own timer: taps at 0 s and 1 s call hideLoading at 1.5 s
        // and 2.5 s.
        M::MCoroutineTime::StartCoroutine(1.5f, [](M::IMCoroutine*) { M::MUIManager::instance()->hideLoading(); });
    });
    // Replaces the template's label text before the first tap; the count may start above zero,
    // since m_clicks is a reflected field.
    ShowClicks();
}

void UiDemoScreen::ShowClicks() {
    if (rt::ui::Text* text = tf_clicks.Get()) text->SetText("Taps: " + std::to_string(m_clicks));
}

void UiDemoScreen::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("bt_count", bt_count);
    v("bt_alert", bt_alert);
    v("bt_confirm", bt_confirm);
    v("bt_loading", bt_loading);
    v("tf_clicks", tf_clicks);
    v("m_clicks", m_clicks);
    // This count has no label on the screen, unlike m_clicks.
    v("m_confirmed", m_confirmed);
}

void RegisterUiState() {
    rt::StateReport::Register("popups", [] { return Names(M::MUIManager::PopupList()); });
    rt::StateReport::Register("ui", &UiPart);
}

// The result depends only on whether the UI root could add the template; the screen is shown here
// because adding it is a separate step.
bool PlaceUiDemoScreen() {
    // On the absolute canvas, so the game's own screens, which come up later, stay beneath it.
    if (M::MUIItem* item = M::MUIManager::instance()->AddAbsoluteUI(UiDemoScreen::kTemplate)) {
        item->Show(nullptr);
        return true;
    }
    std::cerr << "wreckoning: --ui-demo: no screen template at " << UiDemoScreen::kTemplate << "\n";
    return false;
}

} // namespace Quarr::View
