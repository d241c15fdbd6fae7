/*
 * Computes screen rectangles from the HUD template's layout data, without placing a HUD. Both
 * template queries divide the screen's pixels by ScreensScale to get layout units, resolve
 * rectangles there with RectInParent and multiply the result back to pixels. The play area walks
 * down from the root and keeps two extreme edges; the fire button walks up from the button to the
 * root. Rectangles are computed anew on each call, so they follow the current screen size.
 */
#include "game/View/PlayArea.h"

#include "M/UI/MUIManager.h"
#include "game/View/GameUI.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Template.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Quarr::View {
namespace {

// Stretched over the whole of its parent: a group, not an element.
bool FillsParent(const rt::RectTransform& r) {
    // The comparison is exact: a group inset by a single unit counts as one element, and its
    // children are not looked into.
    return r.anchorMin() == glm::vec2(0.0f) && r.anchorMax() == glm::vec2(1.0f) && r.sizeDelta() == glm::vec2(0.0f) &&
           r.anchoredPosition() == glm::vec2(0.0f);
}

// The infinities are neutral starting values for min and max. An edge still infinite after the
// walk means that side has no element.
struct Edges {
    float topBarBottom = std::numeric_limits<float>::infinity();
    float buttonsTop = -std::numeric_limits<float>::infinity();
};

// One `middle` serves every depth, because only groups that fill their parent are entered and
// their rectangle equals the root's.
void CollectEdges(const rt::Transform& parent, const rt::Rect& parentRect, float middle, Edges& edges) {
    for (const rt::Transform* child : parent.children()) {
        const rt::GameObject* object = child->gameObject();
        const rt::RectTransform* r = object->rectTransform();
        // An inactive child is skipped together with everything below it.
        if (!r || !object->activeSelf()) continue;
        const rt::Rect rect = RectInParent(*r, parentRect);
        if (FillsParent(*r)) {
            CollectEdges(*child, rect, middle, edges);
        } else if (rect.center().y > middle) {
            edges.topBarBottom = std::min(edges.topBarBottom, rect.yMin());
        } else {
            // A centre exactly on the middle lands here. With a middle of 640, an element from 40
            // to 200 raises buttonsTop to 200, while one from 1180 to 1280 lowers topBarBottom to
            // 1180.
            edges.buttonsTop = std::max(edges.buttonsTop, rect.yMax());
        }
    }
}

// `element`'s rectangle in the layout of `root` (which fills `layout`), through its parents.
std::optional<rt::Rect> RectInRoot(const rt::Transform& element, const rt::Transform& root, const glm::vec2& layout) {
    if (&element == &root) return rt::Rect{0.0f, 0.0f, layout.x, layout.y};
    const rt::RectTransform* r = element.gameObject()->rectTransform();
    const rt::Transform* parent = element.parent();
    // The walk ends without a result at an object that has no RectTransform, or when the parents
    // run out before `root` is met.
    if (!r || !parent) return std::nullopt;
    // The parent's rectangle must be known first, since anchors are fractions of it.
    const std::optional<rt::Rect> outer = RectInRoot(*parent, root, layout);
    if (!outer) return std::nullopt;
    return RectInParent(*r, *outer);
}

// Pixels per layout unit of the screens' canvas on the current screen (it matches the reference
// layout's width).
float ScreensScale(const glm::vec2& screen) {
    // The lower bound of 1 prevents a division by zero.
    return screen.x / std::max(M::MUIManager::instance()->Canvas_referenceResolution().x, 1.0f);
}

} // namespace

rt::Rect RectInParent(const rt::RectTransform& element, const rt::Rect& parent) {
    // Example: in a 720 × 1280 parent at the origin, both anchors and the pivot at (0.5, 1), size
    // delta (720, 100) and position 0 give size (720, 100), anchor point (360, 1280) and minimum
    // (0, 1180).
    const glm::vec2 size = parent.size() * (element.anchorMax() - element.anchorMin()) + element.sizeDelta();
    const glm::vec2 anchor = parent.min() + parent.size() * glm::mix(element.anchorMin(), element.anchorMax(), element.pivot());
    const glm::vec2 min = anchor + element.anchoredPosition() - size * element.pivot();
    return {min.x, min.y, size.x, size.y};
}

std::optional<rt::Rect> PlayAreaOfLayout(const rt::GameObject& root, const glm::vec2& screen, float scale) {
    // Written as a negation so that a NaN scale is refused too.
    if (!(scale > 0.0f) || screen.x <= 0.0f || screen.y <= 0.0f) return std::nullopt;
    const glm::vec2 layout = screen / scale; // the root fills the screen
    Edges edges;
    CollectEdges(*root.transform(), rt::Rect{0.0f, 0.0f, layout.x, layout.y}, layout.y * 0.5f, edges);
    // The infinity tests are needed besides the comparison: with no top bar, infinity > 200 would
    // pass as free room.
    if (!(edges.topBarBottom > edges.buttonsTop) || std::isinf(edges.topBarBottom) || std::isinf(edges.buttonsTop)) {
        return std::nullopt;
    }
    // Edges beyond the screen are clamped to it. At scale 1.5 on a 1080 × 1920 screen, edges 200
    // and 1180 become 300 and 1770, a height of 1470.
    const float bottom = std::max(edges.buttonsTop, 0.0f) * scale;
    const float top = std::min(edges.topBarBottom * scale, screen.y);
    return rt::Rect{0.0f, bottom, screen.x, top - bottom};
}

std::optional<rt::Rect> GameHudPlayArea() {
    const std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(GameUI::Path);
    const glm::vec2 screen(rt::Screen::size());
    const float scale = ScreensScale(screen);
    std::optional<rt::Rect> area = prefab && prefab->root() ? PlayAreaOfLayout(*prefab->root(), screen, scale) : std::nullopt;
    if (!area) {
        static bool reported = false; // once a run: the template does not change while it runs
        if (!reported) {
            reported = true;
            rt::Log::Error(std::string("[PlayArea] ") + GameUI::Path +
                           (prefab && prefab->root() ? ": the layout leaves no room between its top bar and its bottom buttons"
                                                     : ": no such template"));
        }
    }
    return area;
}

std::optional<rt::Rect> GameHudFireButton() {
    const std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(GameUI::Path);
    const rt::GameObject* root = prefab ? prefab->root() : nullptr;
    const GameUI* hud = root ? root->GetComponent<GameUI>() : nullptr;
    const rt::ui::Button* button = hud ? hud->m_attackBtn.Get() : nullptr;
    if (!button) return std::nullopt;
    const glm::vec2 screen(rt::Screen::size());
    const float scale = ScreensScale(screen);
    // Checked before the division below; a screen of zero width gives a scale of 0.
    if (!(scale > 0.0f)) return std::nullopt;
    const std::optional<rt::Rect> rect = RectInRoot(*button->transform(), *root->transform(), screen / scale);
    if (!rect) return std::nullopt;
    return rt::Rect{rect->x * scale, rect->y * scale, rect->width * scale, rect->height * scale};
}

} // namespace Quarr::View
