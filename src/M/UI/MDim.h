#pragma once
// MDim: a full-screen translucent layer that darkens what lies behind it and swallows every
// pointer press aimed at it. The UI root keeps one on the popup canvas, directly below the newest
// popup; the loading overlay keeps its own.
//
// Objects: "Dim" (this component, a nested canvas with its own hit-tester, an invisible hit target
// over the whole dim) and its child "Color", an image of a 2 × 2 point-filtered texture that holds
// `textureColor` in all four pixels. What is seen is the texture colour at the image tint's alpha;
// show and hide fade that alpha. A press on the dim reaches nothing behind it and calls nothing:
// in particular it never closes the popup above it.
//
// Fades run on unscaled time, like the popups' own transitions, so a popup opened while the game's
// time is stopped still gets its dim. The dim is inactive until its first show and again after a
// completed hide; a show during a hide replaces the fade and keeps it active.
// Main thread only.

#include "kits/tween/Tween.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <string_view>

namespace rt {
class GameObject;
class RectTransform;
class Texture;
class Transform;
namespace ui {
class Canvas;
class Image;
} // namespace ui
} // namespace rt

namespace M {

class MRaycastTarget;

class MDim : public rt::Behaviour {
public:
    // A new dim "Dim" under `parent`, on `layer`, with the texture colour `color` (8-bit RGBA);
    // inactive until shown. The layer name is resolved to its number ("UI" -> 5); an unknown name
    // puts it on layer 0.
    static MDim* CreateDim(std::string_view layerName, const glm::u8vec4& color, rt::Transform* parent);
    static MDim* CreateDim(int layer, const glm::u8vec4& color, rt::Transform* parent);

    // Attaches the dim to `parent`, pivot at the centre, stretched over it with no offsets.
    void SetParent(rt::Transform* parent);
    // Puts the dim and its child on `layer`.
    void setLayer(int layer);

    // Activates the dim and fades the tint alpha from where it is to `alpha` over `duration`
    // seconds after `delay` seconds, replacing a running fade.
    void show(float alpha, float delay, float duration);
    // Fades the tint alpha to 0 over `duration` seconds, then deactivates the dim.
    void hide(float duration);

    // Sibling index under the parent; setting it moves the dim there.
    int depth() const { return _depth; }
    void depth(int value);

    const glm::u8vec4& textureColor() const { return _textureColor; }
    // Writes `color` into the four pixels and uploads them; the colour it already has changes nothing.
    void textureColor(const glm::u8vec4& color);

    MRaycastTarget* raycastTarget() const;
    rt::ui::Canvas* canvas() const;
    // The image that draws the dim and its tint alpha (0 transparent .. 1 the full texture colour).
    rt::ui::Image* colorImage() const;
    float alpha() const;
    rt::Texture* texture() const { return _colorTexure.get(); }
    // The running fade (inactive when none).
    const kits::tween::Tween& tween() const { return _tween; }

    void Awake() override;

private:
    int _depth = 0;
    rt::Ref<rt::GameObject> go;
    rt::Ref<rt::RectTransform> rectTrans;
    rt::Ref<rt::GameObject> _colorGO;
    rt::Ref<rt::RectTransform> _colorRectTrans;
    std::shared_ptr<rt::Texture> _colorTexure;
    rt::Ref<rt::ui::Image> _colorImage;
    rt::Ref<MRaycastTarget> _raycastTarget;
    rt::Ref<rt::ui::Canvas> _canvas;
    kits::tween::Tween _tween;
    // Matches the texture's initial opaque white, so the first colour set is always written.
    glm::u8vec4 _textureColor{255, 255, 255, 255};
    std::array<glm::u8vec4, 4> _colorArray{};
};

} // namespace M
