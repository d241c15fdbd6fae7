#include "rt/ui/CanvasDrawing.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/DrawList2D.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasWalk.h"
#include "rt/ui/Graphic.h"

namespace rt::ui::detail {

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
        for (const WalkEntry& e : group.entries) {
            if (IsEmptyClip(e.clip)) continue;
            e.graphic->Populate(mesh);
            if (mesh.quads.empty()) continue;
            const glm::mat4 toWorld = e.graphic->transform()->localToWorldMatrix();
            const glm::vec4 multiply = e.graphic->tint() * glm::vec4(1.0f, 1.0f, 1.0f, e.alpha);
            render::Quad2D quad;
            quad.texture = mesh.texture;
            quad.sortOrder = 0;
            quad.layer = layer;
            quad.space = mode == RenderMode::WorldSpace ? render::Space2D::World : render::Space2D::Screen;
            if (mode != RenderMode::WorldSpace) quad.clip = e.clip;
            for (const UiQuad& q : mesh.quads) {
                quad.color = q.color * multiply;
                if (quad.color.a <= 0.0f) continue;
                bool visible = true;
                for (size_t i = 0; i < 4 && visible; ++i) {
                    const glm::vec3 world = glm::vec3(toWorld * glm::vec4(q.position[i], 0.0f, 1.0f));
                    if (mode == RenderMode::WorldSpace) {
                        quad.corners[i] = world;
                    } else if (const std::optional<glm::vec2> screen = root.WorldToScreenPoint(world)) {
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
