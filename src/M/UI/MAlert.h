#pragma once
// MAlert: a popup with a title, a text and one button (MUIManager::ShowAlert). The button runs the
// callback handed in, at most once per opening, and closes the popup.
// Template fields: those of MUIItem, then tf_title, tf_description, tf_ok (texts) and bt_ok (the
// button, wired to OnOK when the alert wakes).

#include "M/UI/MUIManager.h"
#include "M/UI/MUIItem.h"

#include <string_view>

namespace rt::ui {
class Button;
class Text;
} // namespace rt::ui

namespace M {

class MAlert : public MUIItem {
public:
    // Stores the callback (may be empty) and sets the title, the text and the button label ("OK").
    void initData(MUIManager::Callback callback, std::string_view title, std::string_view description);
    void initData(MUIManager::Callback callback, std::string_view title, std::string_view description, std::string_view okLabel);

    // Runs the callback (once) and closes the popup.
    void OnOK();

    using MUIItem::Show;
    // Opens a further popup from this alert's object (pooled, with dim).
    void Show();

    void Awake() override;
    void Reflect(rt::FieldVisitor& v) override;

    MUIManager::Callback callback;
    rt::Ref<rt::ui::Text> tf_title;
    rt::Ref<rt::ui::Text> tf_description;
    rt::Ref<rt::ui::Text> tf_ok;
    rt::Ref<rt::ui::Button> bt_ok;
};

} // namespace M
