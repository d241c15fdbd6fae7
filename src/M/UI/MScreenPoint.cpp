/*
 * Converts points by finding the root canvas above an object and using its plane and event camera.
 */
#include "M/UI/MScreenPoint.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/RectTransformUtility.h"

namespace M {
namespace {

// Climbs from the nearest canvas to its root, since a nested canvas may be found first; null when
// there is none.
const rt::ui::Canvas* RootCanvas(const rt::Transform* t) {
    const rt::ui::Canvas* canvas = t ? t->gameObject()->GetComponentInParent<rt::ui::Canvas>() : nullptr;
    return canvas ? canvas->rootCanvas() : nullptr;
}

} // namespace

glm::vec3 MScreenPoint::ToWorld(const rt::Transform* onCanvas, const glm::vec2& screen) {
    const rt::ui::Canvas* canvas = RootCanvas(onCanvas);
    const rt::RectTransform* plane = canvas ? canvas->gameObject()->rectTransform() : nullptr;
    // Starts as the overlay answer, so without a canvas (640, 360) gives (640, 360, 0).
    glm::vec3 world{screen, 0.0f};
    if (plane) rt::ui::RectTransformUtility::ScreenPointToWorldPointInRectangle(*plane, screen, canvas->eventCamera(), world);
    return world;
}

glm::vec2 MScreenPoint::ToScreen(const rt::Transform* onCanvas, const glm::vec3& world) {
    const rt::ui::Canvas* canvas = RootCanvas(onCanvas);
    return rt::ui::RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, world);
}

} // namespace M
