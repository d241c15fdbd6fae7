/*
 * Measures how a held weapon appears through a given camera and moves its hierarchy between
 * layers. DrawnScreenRect projects the meshes on the processor, one triangle at a time, cuts each
 * triangle to the view with ClipToEdge and grows a box around what is left. The layer matters to
 * that result: renderers on a layer the camera does not draw are skipped, so SetLayerRecursively
 * has to come first where the camera draws the weapon's layer alone.
 */
#include "game/Game/HeldWeaponView.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/Camera.h"
#include "rt/render/Mesh.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quarr::Game {
namespace {

// The part of a polygon (normalised device x, y) with sign * p[axis] <= 1.
void ClipToEdge(std::vector<glm::vec2>& polygon, int axis, float sign, std::vector<glm::vec2>& scratch) {
    // Walks the edges in order, keeping inside corners and adding a point wherever an edge crosses
    // the limit.
    scratch.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2 a = polygon[i];
        const glm::vec2 b = polygon[(i + 1) % polygon.size()];
        const float da = sign * a[axis] - 1.0f;
        const float db = sign * b[axis] - 1.0f;
        if (da <= 0.0f) scratch.push_back(a);
        // For x running from 0.5 to 1.5 against the limit 1, da is -0.5 and db 0.5, so the cut
        // falls halfway, at x = 1. A corner exactly on the limit may be added twice, which does
        // not change a box.
        if ((da < 0.0f) != (db < 0.0f) && da != db) scratch.push_back(a + (b - a) * (da / (da - db)));
    }
    polygon.swap(scratch);
}

} // namespace

void SetLayerRecursively(rt::Transform& root, int layer) {
    root.gameObject()->SetLayer(layer);
    for (int i = 0; i < root.childCount(); ++i) SetLayerRecursively(*root.GetChild(i), layer);
}

float BarrelAngleFromView(const rt::Transform& weapon, const rt::Camera& camera) {
    const glm::vec3 barrel = glm::normalize(weapon.forward());
    const glm::vec3 view = glm::normalize(camera.transform()->forward());
    // Rounding can push the dot product of two unit vectors just past 1, where acos is not a
    // number.
    return glm::degrees(std::acos(std::clamp(glm::dot(barrel, view), -1.0f, 1.0f)));
}

std::optional<rt::Rect> DrawnScreenRect(const rt::GameObject& root, const rt::Camera& camera) {
    std::vector<rt::MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, false);
    const glm::mat4 viewProjection = camera.viewProjectionMatrix();
    const rt::Rect viewport = camera.pixelRect();
    // Starts inside out, so the first point sets both corners and an untouched box can be
    // recognised at the end.
    glm::vec2 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    std::vector<glm::vec2> polygon, scratch;
    for (const rt::MeshRenderer* renderer : renderers) {
        const rt::MeshFilter* filter = renderer->filter();
        const rt::Mesh* mesh = filter ? filter->meshPtr() : nullptr;
        if (!mesh || !renderer->isActiveAndEnabled() || !camera.RendersLayer(renderer->gameObject()->layer())) continue;
        const glm::mat4 toClip = viewProjection * renderer->transform()->localToWorldMatrix();
        const auto& positions = mesh->positions();
        const auto& indices = mesh->indices();
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            polygon.clear();
            for (size_t k = 0; k < 3; ++k) {
                const glm::vec4 clip = toClip * glm::vec4(positions[indices[t + k]], 1.0f);
                // In a perspective projection w is the depth in front of the camera. Leaving early
                // gives fewer than three corners, which drops the triangle below.
                if (clip.w <= camera.nearClipPlane()) break;
                polygon.emplace_back(clip.x / clip.w, clip.y / clip.w);
            }
            if (polygon.size() != 3) continue;
            // Cutting comes before measuring because clamping the corners would count a triangle
            // that passes diagonally outside a screen corner.
            for (int axis = 0; axis < 2 && !polygon.empty(); ++axis) {
                ClipToEdge(polygon, axis, 1.0f, scratch);
                if (!polygon.empty()) ClipToEdge(polygon, axis, -1.0f, scratch);
            }
            for (const glm::vec2& p : polygon) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
    }
    // Still inside out: no triangle left a point within the view.
    if (!(lo.x <= hi.x)) return std::nullopt;
    const glm::vec2 origin = viewport.min();
    const glm::vec2 size = viewport.size();
    // From -1..1 to the viewport's pixels: -1 is its left or bottom edge, 0 its middle.
    const glm::vec2 a = origin + (lo * 0.5f + 0.5f) * size;
    const glm::vec2 b = origin + (hi * 0.5f + 0.5f) * size;
    return rt::Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

} // namespace Quarr::Game
