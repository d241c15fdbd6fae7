/*
 * Fills a two-button popup and routes both buttons through Answer, which runs at most one of the
 * two callbacks from an initData call and then closes the popup.
 */
#include "M/UI/MConfirm.h"

#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Text.h"

RT_REGISTER_COMPONENT(M::MConfirm, "M.MConfirm");

namespace M {

void MConfirm::Awake() {
    MUIItem::Awake();
    // Pooled confirms keep their component, so the buttons are wired once.
    if (rt::ui::Button* button = bt_ok.Get()) button->AddClickListener([this] { OnOK(); });
    if (rt::ui::Button* button = bt_cancel.Get()) button->AddClickListener([this] { OnCancel(); });
}

void MConfirm::initData(std::string_view title, std::string_view description, std::string_view okLabel,
                        std::string_view cancelLabel, MUIManager::Callback ok, MUIManager::Callback cancel) {
    // Both callbacks are replaced even when empty ones come in, so a pooled confirm does not keep
    // an answer from its last use.
    okCallback = std::move(ok);
    cancelCallback = std::move(cancel);
    if (rt::ui::Text* text = tf_title.Get()) text->SetText(std::string(title));
    if (rt::ui::Text* text = tf_description.Get()) text->SetText(std::string(description));
    if (rt::ui::Text* text = tf_ok.Get()) text->SetText(std::string(okLabel));
    if (rt::ui::Text* text = tf_cancel.Get()) text->SetText(std::string(cancelLabel));
}

void MConfirm::OnOK() { Answer(okCallback); }
void MConfirm::OnCancel() { Answer(cancelCallback); }

void MConfirm::Answer(MUIManager::Callback chosen) {
    // `chosen` is a copy, so clearing both members leaves the running function intact. They are
    // cleared before the call so that callbacks set by an initData from inside it survive.
    if (chosen) {
        okCallback = nullptr;
        cancelCallback = nullptr;
        chosen();
    }
    MUIManager::instance()->Close(this);
}

void MConfirm::Reflect(rt::FieldVisitor& v) {
    MUIItem::Reflect(v);
    v("tf_title", tf_title);
    v("tf_description", tf_description);
    v("tf_ok", tf_ok);
    v("tf_cancel", tf_cancel);
    v("bt_ok", bt_ok);
    v("bt_cancel", bt_cancel);
}

} // namespace M
