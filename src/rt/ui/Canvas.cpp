/*
 * Keeps a list of enabled canvases and fits each screen-space root canvas to its pixel area by
 * driving its RectTransform. Mode, scale, camera and area are resolved through the root, so a
 * nested canvas gives its root's answers. Enabling a canvas lists and places it, and later layout
 * passes place it again through UpdateAllPlacements. Placement turns the pixel area and scale
 * factor into a size, a pivot position and a world scale, which Drive writes as local values.
 */
#include "rt/ui/Canvas.h"

#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Screen.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/SortingLayers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace rt::ui {

RT_REGISTER_COMPONENT(rt::ui::Canvas, "rt.Canvas");

namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// Does nothing when the canvas is not listed, so leaving twice is harmless. The remaining canvases
// keep their order.
void Leave(Canvas* canvas) {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(1e-4f))); }
bool Near(const glm::vec2& a, const glm::vec2& b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec2(1e-4f))); }
// A quaternion and its negation are the same rotation, hence the absolute value of the dot
// product.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-7f; }

// Gives a root canvas's RectTransform a world placement and a size in canvas units.
void Drive(RectTransform* rt, const glm::vec3& position, const glm::quat& rotation, float unit, const glm::vec2& size) {
    Transform* parent = rt->parent();
    const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
    // Keeps the divisions below finite when a parent axis is scaled to zero.
    const auto safe = [](float v) { return std::abs(v) > 1e-12f ? v : 1e-12f; };
    // Cancels the parent's scale so that one canvas unit spans `unit` world units: with unit 2
    // under a parent scaled by 4, the local scale is 0.5.
    const glm::vec3 scale(unit / safe(parentScale.x), unit / safe(parentScale.y), unit / safe(parentScale.z));
    if (!Near(rt->localScale(), scale)) rt->SetLocalScale(scale);
    if (!Near(rt->rotation(), rotation)) rt->SetRotation(rotation);

    auto* parentRect = dynamic_cast<RectTransform*>(parent);
    if (!parentRect) {
        if (!Near(rt->sizeDelta(), size)) rt->SetSizeDelta(size);
        if (!Near(rt->position(), position)) rt->SetPosition(position);
        return;
    }
    // Under a rect transform the layout owns the local position: express the placement through
    // the size delta and the anchored position.
    const Rect pr = parentRect->rect();
    // Stretched anchors already contribute part of the size, so only the rest goes in the delta: a
    // width of 800 under a 1000-wide parent with anchors 0 to 1 gives -200.
    const glm::vec2 sizeDelta = size - pr.size() * (rt->anchorMax() - rt->anchorMin());
    if (!Near(rt->sizeDelta(), sizeDelta)) rt->SetSizeDelta(sizeDelta);
    const glm::vec3 local = parent->InverseTransformPoint(position);
    // The anchored position is measured from the point that the pivot picks between the two
    // anchors, in the parent's local space.
    const glm::vec2 reference = pr.min() + pr.size() * glm::mix(rt->anchorMin(), rt->anchorMax(), rt->pivot());
    const glm::vec2 anchored = glm::vec2(local) - reference;
    if (!Near(rt->anchoredPosition(), anchored)) rt->SetAnchoredPosition(anchored);
    // The anchored position covers only x and y, so depth is set separately, keeping the x and y
    // just laid out.
    if (std::abs(rt->localPosition().z - local.z) > 1e-4f) rt->SetLocalPosition({rt->localPosition().x, rt->localPosition().y, local.z});
}

} // namespace

bool ParseRenderMode(std::string_view name, RenderMode& out) {
    // Compares with RenderModeName's exact, case-sensitive spellings, so both directions stay in
    // step. `out` is left untouched when nothing matches.
    for (RenderMode mode : {RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera, RenderMode::WorldSpace}) {
        if (name == RenderModeName(mode)) {
            out = mode;
            return true;
        }
    }
    return false;
}

const char* RenderModeName(RenderMode mode) {
    switch (mode) {
    case RenderMode::ScreenSpaceOverlay: return "ScreenSpaceOverlay";
    case RenderMode::ScreenSpaceCamera: return "ScreenSpaceCamera";
    case RenderMode::WorldSpace: return "WorldSpace";
    }
    return "ScreenSpaceOverlay";
}

// Removes the pointer from the registry even if OnDisable did not run first, since AllCanvases
// would otherwise hand out a dangling one.
Canvas::~Canvas() { Leave(this); }

int Canvas::sortingLayerOrder() const {
    const int order = SortingLayers::Order(m_sortingLayerName);
    if (order >= 0) return order;
    // The set is shared by all canvases, so a second canvas with the same unknown name falls back
    // silently.
    static std::set<std::string> warned; // once per name: this is asked every frame
    if (warned.insert(m_sortingLayerName).second) {
        Log::Warning("[Canvas] unknown sorting layer '" + m_sortingLayerName + "' on '" + gameObject()->name() + "': drawn in Default");
    }
    return 0;
}

Canvas* Canvas::parentCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            // A canvas awaiting destruction is skipped, so its children already resolve to the
            // next canvas up.
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !canvas->IsDestroyRequested()) return canvas;
        }
    }
    return nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    while (Canvas* up = root->parentCanvas()) root = up;
    return const_cast<Canvas*>(root);
}

RenderMode Canvas::effectiveRenderMode() const {
    const Canvas* root = rootCanvas();
    // Code that sees ScreenSpaceCamera from here can rely on the root having a camera.
    if (root->m_renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera()) return RenderMode::ScreenSpaceOverlay;
    return root->m_renderMode;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root->effectiveRenderMode() == RenderMode::WorldSpace) return 1.0f;
    if (const auto* scaler = root->gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        // The scaler works from the pixel area, which must not itself depend on scaleFactor() or
        // the two would recurse.
        return scaler->ScaleFactorFor(root->pixelRect().size());
    }
    // A zero or negative field counts as 1, which keeps later divisions by the factor meaningful.
    return root->m_scaleFactor > 0.0f ? root->m_scaleFactor : 1.0f;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (effectiveRenderMode()) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->worldCamera();
    case RenderMode::WorldSpace: return root->worldCamera() ? root->worldCamera() : Camera::main();
    }
    return nullptr;
}

bool Canvas::isShown() const {
    if (!isActiveAndEnabled()) return false;
    if (effectiveRenderMode() != RenderMode::ScreenSpaceCamera) return true;
    const Canvas* root = rootCanvas();
    const Camera* camera = root->worldCamera();
    // `camera` cannot be null here, because without one the effective mode would have been overlay
    // and returned above.
    return camera->isActiveAndEnabled() && camera->RendersLayer(root->gameObject()->layer());
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    if (root->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
        return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    }
    if (const Camera* camera = eventCamera()) return camera->pixelRect();
    // Reached by a world canvas with neither its own camera nor a main one.
    return {0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::UpdatePlacement() {
    if (!isRootCanvas()) return;
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return;
    const RenderMode mode = effectiveRenderMode();
    if (mode == RenderMode::WorldSpace) return;
    const Rect area = pixelRect();
    const float s = std::max(scaleFactor(), 1e-4f);
    // The size is in canvas units: a 1920x1080 area at factor 2 gives 960x540, which the scale of
    // 2 stretches back over the full area.
    const glm::vec2 size = area.size() / s;
    // The transform's position is its pivot, so the target is the pivot's point within the area,
    // not the corner.
    const glm::vec2 pivotOnScreen = area.min() + area.size() * rt->pivot();
    if (mode == RenderMode::ScreenSpaceOverlay) {
        Drive(rt, glm::vec3(pivotOnScreen, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), s, size);
        return;
    }
    const Camera* camera = worldCamera();
    const glm::vec3 position = camera->ScreenToWorldPoint(glm::vec3(pivotOnScreen, m_planeDistance));
    // The visible world height at the plane: an orthographic size of 5 gives 10, and a 90 degree
    // field of view at distance 100 gives 200.
    const float viewHeight = camera->orthographic() ? 2.0f * camera->orthographicSize()
                                                    : 2.0f * m_planeDistance * std::tan(glm::radians(camera->fieldOfView()) * 0.5f);
    // World units per pixel times pixels per canvas unit. With a view height of 10, a 1000 pixel
    // area and factor 2, a unit is 0.02, and the 500 unit canvas spans 10 again.
    const float unit = viewHeight / std::max(area.height, 1.0f) * s;
    Drive(rt, position, camera->transform()->rotation(), unit, size);
}

ViewRay Canvas::ScreenPointToRay(const glm::vec2& screen) const {
    if (const Camera* camera = eventCamera()) return camera->ScreenPointToRay(screen);
    // Overlay world units are pixels, so the screen point serves directly as the origin.
    ViewRay ray;
    ray.origin = glm::vec3(screen, 0.0f);
    ray.direction = glm::vec3(0.0f, 0.0f, 1.0f);
    return ray;
}

std::optional<glm::vec2> Canvas::WorldToScreenPoint(const glm::vec3& world) const {
    if (effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) return glm::vec2(world);
    const Camera* camera = eventCamera();
    if (!camera) return std::nullopt;
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    // Points at or behind the camera plane have no meaningful projection.
    if (p.z <= 0.0f) return std::nullopt;
    return glm::vec2(p);
}

const std::vector<Canvas*>& Canvas::AllCanvases() { return Registry(); }

void Canvas::UpdateAllPlacements() {
    // Iterates over a copy, so a canvas joining or leaving the registry during placement cannot
    // invalidate the loop.
    const std::vector<Canvas*> canvases = Registry();
    for (Canvas* canvas : canvases) {
        if (canvas->isRootCanvas()) canvas->UpdatePlacement();
    }
}

void Canvas::OnEnable() {
    EventSystem::Ensure();
    auto& list = Registry();
    // The check prevents duplicates. A canvas that was disabled and enabled again moves to the end
    // of the list.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    UpdatePlacement();
}

void Canvas::OnDisable() { Leave(this); }

void Canvas::Reflect(FieldVisitor& v) {
    // These strings are the field names used by templates, so renaming one breaks content that
    // sets it.
    v("renderMode", m_renderMode);
    v("sortingOrder", m_sortingOrder);
    v("sortingLayerName", m_sortingLayerName);
    v("overrideSorting", m_overrideSorting);
    v("planeDistance", m_planeDistance);
    v("worldCamera", m_worldCamera);
    v("scaleFactor", m_scaleFactor);
}

} // namespace rt::ui
