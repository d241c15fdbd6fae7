#include "rt/ui/GraphicRaycaster.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasWalk.h"
#include "rt/ui/Graphic.h"

#include <cmath>
#include <optional>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::GraphicRaycaster, "rt.GraphicRaycaster");

namespace {

const GraphicRaycaster* RaycasterOf(const Canvas* canvas) {
    const auto* raycaster = canvas ? canvas->gameObject()->GetComponent<GraphicRaycaster>() : nullptr;
    return raycaster && raycaster->isActiveAndEnabled() ? raycaster : nullptr;
}

// World matrices and rectangles of the graphics in walk order. Siblings follow each other, so
// their parent's world matrix and rectangle are worked out once for all of them rather than once
// for each (both walk every transform up to the root).
class ParentMemo {
public:
    glm::mat4 WorldOf(const RectTransform& t) {
        const glm::mat4 local = TRS(t.localPosition(), t.localRotation(), t.localScale());
        if (!Visit(t)) return local;
        return m_parentWorld * local;
    }
    // The same as t.rect(): the size is the parent's times the anchors' span plus the size delta,
    // with the pivot at the origin.
    Rect RectOf(const RectTransform& t) {
        if (!Visit(t) || !m_parentRect) return t.rect();
        const glm::vec2 size = t.sizeDelta() + m_parentRect->size() * (t.anchorMax() - t.anchorMin());
        return {-t.pivot().x * size.x, -t.pivot().y * size.y, size.x, size.y};
    }

private:
    // Remembers t's parent; false without one.
    bool Visit(const Transform& t) {
        const Transform* parent = t.parent();
        if (!parent) return false;
        if (parent != m_parent) {
            m_parent = parent;
            m_parentWorld = parent->localToWorldMatrix();
            const auto* parentRect = dynamic_cast<const RectTransform*>(parent);
            m_parentRect = parentRect ? std::optional<Rect>(parentRect->rect()) : std::nullopt;
        }
        return true;
    }

    const Transform* m_parent = nullptr;
    glm::mat4 m_parentWorld{1.0f};
    std::optional<Rect> m_parentRect;
};

} // namespace

void GraphicRaycaster::RaycastAll(const glm::vec2& screen, std::vector<RaycastResult>& out) {
    out.clear();
    const std::vector<detail::SortGroup> groups = detail::CollectSortGroups();
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const Canvas* root = group->root;
        Camera* camera = root->eventCamera();
        if (root->effectiveRenderMode() != RenderMode::ScreenSpaceOverlay && !camera) continue; // a world canvas nobody looks at
        const ViewRay ray = root->ScreenPointToRay(screen);
        ParentMemo parents;
        const Canvas* lastCanvas = nullptr; // entries of one canvas follow each other: ask its raycaster once
        const GraphicRaycaster* raycaster = nullptr;
        for (int i = static_cast<int>(group->entries.size()) - 1; i >= 0; --i) {
            const detail::WalkEntry& e = group->entries[static_cast<size_t>(i)];
            if (!e.graphic->raycastTarget() || !e.blocksRaycasts) continue;
            if (e.canvas != lastCanvas) {
                lastCanvas = e.canvas;
                raycaster = RaycasterOf(e.canvas);
            }
            if (!raycaster) continue;
            if (e.clip && !e.clip->Contains(screen)) continue;
            const RectTransform* rect = e.graphic->rectTransform();
            if (!rect) continue;

            // Intersect the ray with the graphic's plane in its local space (z = 0); the ray's
            // parameter is the same in both spaces. The world matrix is affine: its inverse is
            // that of its 3 × 3 part and the translation.
            const glm::mat4 world = parents.WorldOf(*rect);
            const glm::mat3 toLocal = glm::inverse(glm::mat3(world));
            const glm::vec3 o = toLocal * (ray.origin - glm::vec3(world[3]));
            const glm::vec3 d = toLocal * ray.direction;
            if (!(std::abs(d.z) > 1e-12f)) continue;
            const float t = -o.z / d.z;
            if (camera && t < 0.0f) continue; // behind the camera
            const glm::vec2 local = glm::vec2(o + d * t);
            if (!parents.RectOf(*rect).Contains(local) || !e.graphic->IsRaycastLocationValid(local)) continue;
            if (raycaster->ignoreReversedGraphics() && glm::dot(rect->TransformDirection({0.0f, 0.0f, 1.0f}), ray.direction) <= 0.0f) {
                continue;
            }

            RaycastResult hit;
            hit.gameObject = e.graphic->gameObject();
            hit.graphic = e.graphic;
            hit.canvas = e.canvas;
            hit.camera = camera;
            hit.screenPosition = screen;
            hit.worldPosition = ray.origin + ray.direction * t;
            if (camera) hit.distance = glm::dot(hit.worldPosition - camera->transform()->position(), camera->transform()->forward());
            hit.sortingLayer = group->canvas->sortingLayerOrder();
            hit.sortingOrder = group->canvas->sortingOrder();
            hit.depth = i;
            out.push_back(hit);
        }
    }
}

RaycastResult GraphicRaycaster::RaycastTop(const glm::vec2& screen) {
    std::vector<RaycastResult> hits;
    RaycastAll(screen, hits);
    return hits.empty() ? RaycastResult{} : hits.front();
}

void GraphicRaycaster::Reflect(FieldVisitor& v) { v("ignoreReversedGraphics", m_ignoreReversedGraphics); }

} // namespace rt::ui
