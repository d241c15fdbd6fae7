#pragma once
// MConfirm: a popup with a title, a text and two buttons (MUIManager::ShowConfirm). Each button
// runs its own callback, if one was handed in, then forgets both callbacks, and closes the popup;
// a button without a callback just closes it.
// Template fields: those of MUIItem, then tf_title, tf_description, tf_ok, tf_cancel (texts),
// bt_ok and bt_cancel (buttons, wired to OnOK and OnCancel when the confirm wakes).

#include "M/UI/MUIManager.h"
#include "M/UI/MUIItem.h"

#include <string_view>

namespace rt::ui {
class Button;
class Text;
} // namespace rt::ui

namespace M {

class MConfirm : public MUIItem {
public:
    void initData(std::string_view title, std::string_view description, std::string_view okLabel, std::string_view cancelLabel,
                  MUIManager::Callback okCallback, MUIManager::Callback cancelCallback);

    void OnOK();
    void OnCancel();

    void Awake() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<rt::ui::Text> tf_title;
    rt::Ref<rt::ui::Text> tf_description;
    rt::Ref<rt::ui::Text> tf_ok;
    rt::Ref<rt::ui::Text> tf_cancel;
    rt::Ref<rt::ui::Button> bt_ok;
    rt::Ref<rt::ui::Button> bt_cancel;
    MUIManager::Callback okCallback;
    MUIManager::Callback cancelCallback;

private:
    void Answer(MUIManager::Callback chosen);
};

} // namespace M
