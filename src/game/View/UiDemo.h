#pragma once
// The UI root's part of the state line, and a developer screen for trying the UI root by hand or
// from a scenario (wreckoning --ui-demo).
//
// State parts:
//   "popups"  the class names of the open popups, bottom to top (["MAlert"]; [] when none)
//   "ui"      {"screens": [["UiDemoScreen"], ...] (screen containers, bottom to top),
//              "dim": {"active", "depth", "alpha"} of the popup dim, "loading": whether the
//              loading overlay is active}; null before the UI root exists
//
// UiDemoScreen ("Prefabs/UI/Dev/UiDemoScreen"): a screen with a counter button (bt_count, counted
// in m_clicks) and buttons that open an alert (bt_alert), a confirm (bt_confirm, its OK counted
// in m_confirmed) and the loading overlay for 1.5 s (bt_loading).

#include "M/UI/MUIItem.h"

namespace rt::ui {
class Button;
class Text;
} // namespace rt::ui

namespace Quarr::View {

class UiDemoScreen : public M::MUIItem {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/Dev/UiDemoScreen";

    void Awake() override;
    void Reflect(rt::FieldVisitor& v) override;

    int32_t m_clicks = 0;
    int32_t m_confirmed = 0;

private:
    void ShowClicks();

    rt::Ref<rt::ui::Button> bt_count;
    rt::Ref<rt::ui::Button> bt_alert;
    rt::Ref<rt::ui::Button> bt_confirm;
    rt::Ref<rt::ui::Button> bt_loading;
    rt::Ref<rt::ui::Text> tf_clicks;
};

// Registers the "popups" and "ui" parts of the state line.
void RegisterUiState();
// Adds the demo screen through the UI root; false (after a message on stderr) when it is missing.
bool PlaceUiDemoScreen();

} // namespace Quarr::View
