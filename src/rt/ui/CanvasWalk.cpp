/*
 * Flattens the canvas trees into sort groups for drawing and hit-testing. CollectSortGroups
 * updates the placements, orders the root canvases by hierarchy path and sends Walk down each
 * tree, then sorts the resulting groups by camera and canvas order. Walk hands the nearest canvas,
 * the combined group state and the clip down by value, so what one branch changes does not reach
 * its siblings. The final sort is stable and relies on the order in which the walk created the
 * groups.
 */
#include "rt/ui/CanvasWalk.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Scene.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasGroup.h"
#include "rt/ui/Graphic.h"
#include "rt/ui/GridLayoutGroup.h"
#include "rt/ui/RectMask2D.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

namespace rt::ui::detail {
namespace {

// What a component is to the walk. Worked out once per component type (one dynamic_cast for each
// role), because the walk asks it of every component of every UI object on every hit-test and
// frame, and failed dynamic_casts are slow.
struct Roles {
    bool canvas = false;
    bool group = false;
    bool mask = false;
    bool graphic = false;
    bool grid = false;
};

Roles RolesOf(Component& c) {
    struct Known {
        const std::type_info* type;
        Roles roles;
    };
    static std::vector<Known> known; // a handful of UI types; main thread only
    const std::type_info& type = typeid(c);
    // A linear search by type_info address. Should one type have two addresses, it would merely be
    // recorded twice with the same roles.
    for (const Known& k : known) {
        if (k.type == &type) return k.roles;
    }
    Roles r;
    r.canvas = dynamic_cast<Canvas*>(&c) != nullptr;
    r.group = dynamic_cast<CanvasGroup*>(&c) != nullptr;
    r.mask = dynamic_cast<RectMask2D*>(&c) != nullptr;
    r.graphic = dynamic_cast<Graphic*>(&c) != nullptr;
    r.grid = dynamic_cast<GridLayoutGroup*>(&c) != nullptr;
    known.push_back({&type, r});
    return r;
}

struct WalkState {
    Canvas* canvas = nullptr;
    GroupState group;
    std::optional<Rect> clip;
};

Rect Intersect(const Rect& a, const Rect& b) {
    const glm::vec2 lo = glm::max(a.min(), b.min());
    const glm::vec2 hi = glm::min(a.max(), b.max());
    // Rects that do not meet get size zero instead of a negative one: spans 0..100 and 150..200
    // give x 150 and width max(100 - 150, 0) = 0, which IsEmptyClip recognises.
    return {lo.x, lo.y, std::max(hi.x - lo.x, 0.0f), std::max(hi.y - lo.y, 0.0f)};
}

// The screen bounds of a rect transform as `root` shows it, or nullopt when it cannot be projected.
std::optional<Rect> ScreenBounds(const RectTransform& rect, const Canvas& root) {
    // The result is the axis-aligned box around the four projected corners, so a rotated rect gets
    // bounds larger than itself. The extreme start values make the first corner set both ends.
    glm::vec3 corners[4];
    rect.GetWorldCorners(corners);
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& corner : corners) {
        const std::optional<glm::vec2> p = root.WorldToScreenPoint(corner);
        if (!p) return std::nullopt;
        lo = glm::min(lo, *p);
        hi = glm::max(hi, *p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Three passes over the components come before the children: canvases first, since they choose the
// sort group; then groups and masks, so that they also affect graphics on their own object; then
// the graphics. Merging the passes would make the result depend on component order.
void Walk(const Transform* t, WalkState state, Canvas* root, size_t group, std::vector<SortGroup>& groups) {
    const GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->IsDestroyRequested()) return;
    for (const auto& c : go->Components()) {
        if (!RolesOf(*c).canvas) continue;
        auto* canvas = static_cast<Canvas*>(c.get());
        if (canvas->IsDestroyRequested()) continue;
        if (!canvas->enabled()) return; // a disabled canvas hides its tree
        state.canvas = canvas;
        if (canvas != root && canvas->overrideSorting()) {
            groups.push_back({canvas, root, {}});
            // The group is carried as an index because push_back may move the vector's elements,
            // which would leave a reference dangling.
            group = groups.size() - 1;
        }
    }
    for (const auto& c : go->Components()) {
        const Roles roles = RolesOf(*c);
        if (!roles.group && !roles.mask) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled()) state.group = g->Combine(state.group);
        if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->isActiveAndEnabled() && go->rectTransform()) {
            // A mask that cannot be projected adds no clip, and the one from above stays in force.
            // Nested masks can only shrink the clip.
            if (const std::optional<Rect> bounds = ScreenBounds(*go->rectTransform(), *root)) {
                state.clip = state.clip ? Intersect(*state.clip, *bounds) : *bounds;
            }
        }
    }
    for (const auto& c : go->Components()) {
        if (!RolesOf(*c).graphic) continue;
        auto* graphic = static_cast<Graphic*>(c.get());
        if (!graphic->isActiveAndEnabled() || c->IsDestroyRequested()) continue;
        groups[group].entries.push_back({graphic, state.canvas, state.group.alpha, state.group.blocksRaycasts, state.clip});
    }
    // A grid under a mask skips the cells it knows lie outside it (GridLayoutGroup, Culling).
    std::optional<Rect> window;
    for (const auto& c : go->Components()) {
        if (RolesOf(*c).grid) window = static_cast<const GridLayoutGroup*>(c.get())->CullWindow();
    }
    // Children come after the object's own graphics and so are drawn over them. A culled child is
    // skipped with its whole subtree.
    for (const Transform* child : t->children()) {
        if (window && GridLayoutGroup::Culls(*child, *window)) continue;
        Walk(child, state, root, group, groups);
    }
}

// Where an object sits in the loaded scenes: scene, root index, then sibling indices.
std::vector<int> HierarchyPath(const GameObject* go, const std::vector<Scene*>& scenes) {
    // Built from the object upwards and then reversed: the third child of the second root in the
    // first scene collects 2, 1, 0 and returns {0, 1, 2}. Compared lexicographically, a parent
    // sorts before its descendants. An object whose scene is not in the list gets an index past
    // the last scene and sorts after the others.
    std::vector<int> path;
    const Transform* t = go->transform();
    for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
    const GameObject* top = t->gameObject();
    int sceneIndex = static_cast<int>(scenes.size());
    int rootIndex = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i] == top->scene()) {
            sceneIndex = static_cast<int>(i);
            rootIndex = scenes[i]->RootIndex(top);
        }
    }
    path.push_back(rootIndex);
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

std::vector<SortGroup> CollectSortGroups() {
    // Must come first: the walk reads world corners and projects them, and both depend on the
    // placements.
    Canvas::UpdateAllPlacements();
    const std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    struct Root {
        Canvas* canvas;
        std::vector<int> path;
    };
    std::vector<Root> roots;
    for (Canvas* canvas : Canvas::AllCanvases()) {
        if (canvas->isRootCanvas() && canvas->isShown() && !canvas->gameObject()->IsTemplate()) {
            roots.push_back({canvas, HierarchyPath(canvas->gameObject(), scenes)});
        }
    }
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.path < b.path; });

    std::vector<SortGroup> groups;
    for (const Root& r : roots) {
        WalkState state;
        // A camera canvas starts out clipped to its viewport; in the other modes there is no clip
        // until a mask sets one.
        if (r.canvas->effectiveRenderMode() == RenderMode::ScreenSpaceCamera) state.clip = r.canvas->pixelRect();
        groups.push_back({r.canvas, r.canvas, {}});
        Walk(r.canvas->transform(), state, r.canvas, groups.size() - 1, groups);
    }

    // Back to front; stable, so equal keys keep the hierarchy order of the walk.
    const auto key = [](const SortGroup& g) {
        const bool overlay = g.root->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
        const Camera* camera = g.root->eventCamera();
        // Compared left to right, so an overlay canvas of order 0 still comes after a camera
        // canvas of order 100. Mode and camera come from the root, layer and order from the
        // group's own canvas. Without a camera the depth counts as 0.
        return std::tuple(overlay ? 1 : 0, camera ? camera->depth() : 0.0f, g.canvas->sortingLayerOrder(), g.canvas->sortingOrder());
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const SortGroup& a, const SortGroup& b) { return key(a) < key(b); });
    return groups;
}

} // namespace rt::ui::detail
