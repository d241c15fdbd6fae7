/*
 * Builds and fades a dim whose colour and opacity are kept apart: the colour lives in the pixels
 * of a tiny texture, the fade in the alpha of the image's tint. Awake creates the child objects
 * and fills the handles that the other methods work through, then leaves the dim inactive. show
 * and hide share one tween, so whichever is called last decides where the alpha ends and whether
 * the dim stays active.
 */
#include "M/UI/MDim.h"

#include "M/UI/MRaycastTarget.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/RectTransform.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Texture.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/Image.h"


RT_REGISTER_COMPONENT(M::MDim, "M.MDim");

namespace M {

MDim* MDim::CreateDim(std::string_view layerName, const glm::u8vec4& color, rt::Transform* parent) {
    const int layer = rt::Layers::NameToLayer(layerName);
    // A negative number means the name is not a known layer.
    return CreateDim(layer < 0 ? 0 : layer, color, parent);
}

MDim* MDim::CreateDim(int layer, const glm::u8vec4& color, rt::Transform* parent) {
    rt::GameObject* object = rt::GameObject::CreateUI("Dim", parent);
    MDim* dim = object->AddComponent<MDim>();
    // This call and the two after it work through the handles Awake fills; before Awake they would
    // find those empty and skip the objects.
    if (parent) dim->SetParent(parent);
    dim->setLayer(layer);
    dim->textureColor(color);
    return dim;
}

void MDim::Awake() {
    go = gameObject();
    rectTrans = go->rectTransform();
    WRK_ASSERT(rectTrans, "MDim needs a RectTransform: create it with MDim::CreateDim.");

    _raycastTarget = go->AddComponent<MRaycastTarget>();
    _canvas = go->AddComponent<rt::ui::Canvas>();
    go->AddComponent<rt::ui::GraphicRaycaster>();

    rt::GameObject* color = rt::GameObject::CreateUI("Color", go->transform());
    color->SetLayer(go->layer());
    _colorGO = color;
    _colorRectTrans = color->rectTransform();
    _colorTexure = rt::Texture::Create(2, 2, glm::u8vec4(255));
    _colorTexure->filterMode = rt::FilterMode::Point;
    _colorTexure->wrapMode = rt::WrapMode::Clamp;
    _colorTexure->mipmaps = false;
    _colorArray.fill(glm::u8vec4(255));
    rt::ui::Image* image = color->AddComponent<rt::ui::Image>();
    image->SetSprite(_colorTexure);
    // The tint starts at alpha 0, so the first show fades in from transparent. The final opacity
    // is the product of both alphas: a texture alpha of 128 under a tint of 0.5 gives about 0.25.
    image->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    // The picture takes no presses itself; the hit target on the parent object does.
    image->SetRaycastTarget(false);
    _colorImage = image;
    _colorRectTrans->Stretch();
    _colorRectTrans->SetAnchoredPosition({0.0f, 0.0f});

    go->SetActive(false);
}

void MDim::SetParent(rt::Transform* parent) {
    rt::RectTransform* rect = rectTrans.Get();
    if (!rect) return;
    // The world position is not kept, since the stretch below lays the dim out afresh against its
    // new parent.
    rect->SetParent(parent, false);
    rect->SetPivot({0.5f, 0.5f});
    rect->Stretch();
    rect->SetAnchoredPosition({0.0f, 0.0f});
}

void MDim::setLayer(int layer) {
    if (rt::GameObject* self = go.Get()) self->SetLayer(layer);
    if (rt::GameObject* color = _colorGO.Get()) color->SetLayer(layer);
}

void MDim::show(float alpha, float delay, float duration) {
    rt::GameObject* self = go.Get();
    rt::ui::Image* image = _colorImage.Get();
    if (!self || !image) return;
    if (!self->activeSelf()) self->SetActive(true);
    // Killing the old tween also drops a hide's completion, which would otherwise deactivate the
    // dim after it was shown again.
    _tween.Kill();
    const rt::Ref<rt::ui::Image> ref(image);
    // The start value is read from the image, so a fade that interrupts another continues from the
    // alpha reached so far.
    _tween = kits::tween::ColorTo(
                 image, [ref] { return ref->color(); }, [ref](const glm::vec4& c) { ref->SetColor(c); },
                 {1.0f, 1.0f, 1.0f, alpha}, duration)
                 .SetDelay(delay)
                 .SetUnscaledTime();
}

void MDim::hide(float duration) {
    rt::ui::Image* image = _colorImage.Get();
    if (!image) return;
    _tween.Kill();
    const rt::Ref<rt::ui::Image> ref(image);
    const rt::Ref<rt::GameObject> self = go;
    _tween = kits::tween::ColorTo(
                 image, [ref] { return ref->color(); }, [ref](const glm::vec4& c) { ref->SetColor(c); },
                 {1.0f, 1.0f, 1.0f, 0.0f}, duration)
                 .SetUnscaledTime()
                 .OnComplete([self] {
                     // Deactivation waits for the end of the fade, because an inactive dim would
                     // vanish at once.
                     if (rt::GameObject* object = self.Get()) object->SetActive(false);
                 });
}

void MDim::depth(int value) {
    // The getter returns this last requested index; it is not read back from the transform, so
    // later sibling moves do not show in it.
    _depth = value;
    if (rt::RectTransform* rect = rectTrans.Get()) rect->SetSiblingIndex(value);
}

void MDim::textureColor(const glm::u8vec4& color) {
    if (color == _textureColor) return;
    _textureColor = color;
    _colorArray.fill(color);
    if (!_colorTexure) return;
    // Four pixels of four bytes make the 16 bytes passed here, in red, green, blue, alpha order.
    _colorTexure->SetPixels({reinterpret_cast<const uint8_t*>(_colorArray.data()), _colorArray.size() * 4});
    _colorTexure->Apply();
}

MRaycastTarget* MDim::raycastTarget() const { return _raycastTarget.Get(); }
rt::ui::Canvas* MDim::canvas() const { return _canvas.Get(); }
rt::ui::Image* MDim::colorImage() const { return _colorImage.Get(); }

float MDim::alpha() const {
    const rt::ui::Image* image = _colorImage.Get();
    return image ? image->color().a : 0.0f;
}

} // namespace M
