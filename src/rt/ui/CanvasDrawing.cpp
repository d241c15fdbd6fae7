/*
 * Turns the graphics of the shown canvases into quads for the 2D draw list. EnsureCanvasDrawing
 * registers a source that calls DrawCanvases, which takes the sort groups in the order
 * CollectSortGroups returns them and lets their graphics fill one shared mesh. The mesh's corners
 * go to world space and, unless the canvas is a world canvas, on through ScreenProjection to
 * pixels. The mesh is a static local, so DrawCanvases must not be entered again while it runs.
 */
#include "rt/ui/CanvasDrawing.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/DrawList2D.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasWalk.h"
#include "rt/ui/Graphic.h"
#include "rt/render/Camera.h"

#include <cmath>
#include <optional>

namespace rt::ui::detail {
namespace {

// Canvas::WorldToScreenPoint of one root canvas, with its mode, camera and matrices looked up once
// per frame instead of once per corner; the same arithmetic as Camera::WorldToScreenPoint.
struct ScreenProjection {
    explicit ScreenProjection(const Canvas& root) : overlay(root.effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
        // An overlay canvas's world coordinates already are screen pixels, so no camera is looked
        // up. In the other modes a missing camera leaves valid false, and projecting any point
        // then yields nullopt.
        if (overlay) return;
        if (const Camera* camera = root.eventCamera()) {
            view = camera->worldToCameraMatrix();
            projection = camera->projectionMatrix();
            pixels = camera->pixelRect();
            valid = true;
        }
    }
    std::optional<glm::vec2> operator()(const glm::vec3& world) const {
        if (overlay) return glm::vec2(world);
        if (!valid) return std::nullopt;
        const glm::vec4 v = view * glm::vec4(world, 1.0f);
        const glm::vec4 clip = projection * v;
        // Keeps the division away from zero for points in the camera's plane; the depth test below
        // still rejects those.
        const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
        const glm::vec2 viewport(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f);
        // View space has positive z in front of the camera here, so zero and below cannot be
        // shown.
        if (v.z <= 0.0f) return std::nullopt;
        return glm::vec2(pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height);
    }
    bool overlay;
    bool valid = false;
    glm::mat4 view{1.0f}, projection{1.0f};
    Rect pixels;
};

} // namespace

void EnsureCanvasDrawing() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    render::Draw2D::AddSource([](render::DrawList2D& list) { DrawCanvases(list); });
}

void DrawCanvases(render::DrawList2D& list) {
    // Kept between calls so that its quad storage is reused frame after frame; emptied at the end
    // so that it holds no texture in between.
    static UiMesh mesh;
    for (const SortGroup& group : CollectSortGroups()) {
        const Canvas& root = *group.root;
        const RenderMode mode = root.effectiveRenderMode();
        const int layer = root.gameObject()->layer();
        const ScreenProjection toScreen(root);
        for (const WalkEntry& e : group.entries) {
            if (IsEmptyClip(e.clip)) continue;
            e.graphic->Populate(mesh);
            if (mesh.quads.empty()) continue;
            const glm::mat4 toWorld = e.graphic->transform()->localToWorldMatrix();
            // The group alpha scales only the fourth component: a tint alpha of 0.5 under a group
            // alpha of 0.5 leaves 0.25, which then multiplies the quad's own alpha.
            const glm::vec4 multiply = e.graphic->tint() * glm::vec4(1.0f, 1.0f, 1.0f, e.alpha);
            render::Quad2D quad;
            quad.texture = mesh.texture;
            quad.sortOrder = 0;
            quad.layer = layer;
            quad.space = mode == RenderMode::WorldSpace ? render::Space2D::World : render::Space2D::Screen;
            // The clip is in screen pixels, so only quads in screen space carry it.
            if (mode != RenderMode::WorldSpace) quad.clip = e.clip;
            for (const UiQuad& q : mesh.quads) {
                quad.color = q.color * multiply;
                if (quad.color.a <= 0.0f) continue;
                bool visible = true;
                // One corner that cannot be projected drops the whole quad; it is not cut at the
                // camera plane.
                for (size_t i = 0; i < 4 && visible; ++i) {
                    const glm::vec3 world = glm::vec3(toWorld * glm::vec4(q.position[i], 0.0f, 1.0f));
                    if (mode == RenderMode::WorldSpace) {
                        quad.corners[i] = world;
                    } else if (const std::optional<glm::vec2> screen = toScreen(world)) {
                        quad.corners[i] = glm::vec3(*screen, 0.0f);
                    } else {
                        visible = false; // behind the camera
                    }
                }
                if (!visible) continue;
                quad.cornerUvs = q.uv;
                list.AddQuad(quad);
            }
        }
    }
    mesh.Clear();
}

} // namespace rt::ui::detail
