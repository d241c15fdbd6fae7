#include "rt/ui/GraphicRaycaster.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasWalk.h"
#include "rt/ui/Graphic.h"

#include <cmath>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::GraphicRaycaster, "rt.GraphicRaycaster");

namespace {

const GraphicRaycaster* RaycasterOf(const Canvas* canvas) {
    const auto* raycaster = canvas ? canvas->gameObject()->GetComponent<GraphicRaycaster>() : nullptr;
    return raycaster && raycaster->isActiveAndEnabled() ? raycaster : nullptr;
}

} // namespace

void GraphicRaycaster::RaycastAll(const glm::vec2& screen, std::vector<RaycastResult>& out) {
    out.clear();
    const std::vector<detail::SortGroup> groups = detail::CollectSortGroups();
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        const Canvas* root = group->root;
        Camera* camera = root->eventCamera();
        if (root->effectiveRenderMode() != RenderMode::ScreenSpaceOverlay && !camera) continue; // a world canvas nobody looks at
        const ViewRay ray = root->ScreenPointToRay(screen);
        for (int i = static_cast<int>(group->entries.size()) - 1; i >= 0; --i) {
            const detail::WalkEntry& e = group->entries[static_cast<size_t>(i)];
            if (!e.graphic->raycastTarget() || !e.blocksRaycasts) continue;
            const GraphicRaycaster* raycaster = RaycasterOf(e.canvas);
            if (!raycaster) continue;
            if (e.clip && !e.clip->Contains(screen)) continue;
            const RectTransform* rect = e.graphic->rectTransform();
            if (!rect) continue;

            // Intersect the ray with the graphic's plane in its local space (z = 0); the ray's
            // parameter is the same in both spaces.
            const glm::mat4 toLocal = rect->worldToLocalMatrix();
            const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
            const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
            if (!(std::abs(d.z) > 1e-12f)) continue;
            const float t = -o.z / d.z;
            if (camera && t < 0.0f) continue; // behind the camera
            const glm::vec2 local = glm::vec2(o + d * t);
            if (!rect->rect().Contains(local) || !e.graphic->IsRaycastLocationValid(local)) continue;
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
