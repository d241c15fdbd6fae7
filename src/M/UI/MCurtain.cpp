/*
 * Builds a UI object that carries a solid-colour image stretched over its parent. Create stores
 * the image handle before it calls show, because show tints whatever image the curtain already
 * holds.
 */
#include "M/UI/MCurtain.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Image.h"

RT_REGISTER_COMPONENT(M::MCurtain, "M.MCurtain");

namespace M {

MCurtain* MCurtain::Create(const glm::vec4& color, float startAlphs, float endAlpha, float duration, rt::Transform* parent) {
    rt::GameObject* object = rt::GameObject::CreateUI("Curtain", parent);
    // Without a parent the new object keeps the layer and position it was created with.
    if (parent) {
        object->SetLayer(parent->gameObject()->layer());
        object->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    MCurtain* curtain = object->AddComponent<MCurtain>();
    curtain->_image = object->AddComponent<rt::ui::Image>();
    if (rt::RectTransform* rect = object->rectTransform()) {
        rect->Stretch();
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    curtain->show(color, startAlphs, endAlpha, duration);
    return curtain;
}

void MCurtain::show(const glm::vec4& color, float /*startAlphs*/, float /*endAlpha*/, float /*duration*/) {
    _color = color;
    // The colour is stored first, so color() still answers when the image is gone.
    if (rt::ui::Image* image = _image.Get()) image->SetColor(color);
}

rt::ui::Image* MCurtain::image() const { return _image.Get(); }

void MCurtain::hideCompleteHandler() { rt::Destroy(gameObject()); }

} // namespace M
