/*
 * Fills a one-button popup and answers its button: initData loads the callback and the texts, and
 * OnOK, wired in Awake, uses up the callback and closes the popup.
 */
#include "M/UI/MAlert.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(M::MAlert, "M.MAlert");

namespace M {

void MAlert::Awake() {
    MUIItem::Awake();
    // Pooled alerts keep their component, so the button is wired once.
    if (rt::ui::Button* button = bt_ok.Get()) button->AddClickListener([this] { OnOK(); });
}

void MAlert::initData(MUIManager::Callback cb, std::string_view title, std::string_view description) {
    initData(std::move(cb), title, description, "OK");
}

void MAlert::initData(MUIManager::Callback cb, std::string_view title, std::string_view description, std::string_view okLabel) {
    callback = std::move(cb);
    if (rt::ui::Text* text = tf_title.Get()) text->SetText(std::string(title));
    if (rt::ui::Text* text = tf_description.Get()) text->SetText(std::string(description));
    if (rt::ui::Text* text = tf_ok.Get()) text->SetText(std::string(okLabel));
}

void MAlert::OnOK() {
    // The callback is moved out and cleared before it runs, so a second tap, or OnOK called again
    // from inside it, only closes the popup, and a callback set through initData while it runs is
    // not wiped.
    MUIManager::Callback run = std::move(callback);
    callback = nullptr;
    if (run) run();
    MUIManager::instance()->Close(this);
}

void MAlert::Show() { MUIManager::instance()->ShowPopup(gameObject(), true, true); }

void MAlert::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("tf_title", tf_title);
    v("tf_description", tf_description);
    v("tf_ok", tf_ok);
    v("bt_ok", bt_ok);
}

} // namespace M
