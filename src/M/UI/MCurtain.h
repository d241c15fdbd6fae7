#pragma once
// MCurtain: a full-screen plain-coloured layer laid over its parent (the UI root lays it over the
// popup canvas). The curtain shows `color` as given and stays until something destroys it;
// hideCompleteHandler() destroys its object. The start and end alphas and the duration are
// accepted for callers but do not animate it.
// Main thread only.

#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

namespace rt {
class Transform;
namespace ui {
class Image;
}
} // namespace rt

namespace M {

class MCurtain : public rt::Behaviour {
public:
    // A new object "Curtain" with a curtain and an image, under `parent` (may be null) at its
    // origin, stretched over it, showing `color` (components 0..1).
    static MCurtain* Create(const glm::vec4& color, float startAlphs, float endAlpha, float duration, rt::Transform* parent);

    void show(const glm::vec4& color, float startAlphs, float endAlpha, float duration);
    void hideCompleteHandler();

    rt::ui::Image* image() const;
    const glm::vec4& color() const { return _color; }

private:
    rt::Ref<rt::ui::Image> _image;
    glm::vec4 _color{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace M
