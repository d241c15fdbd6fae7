/*
 * Fits a set of world points into a rectangle of the screen by solving for the camera's distance,
 * and gathers those points from a model's renderers. CollectOutline walks the hierarchy for box
 * corners and box centres; the corners suit FrameFromBehind, and the centres suit LookPoints,
 * whose results can serve as other centres for FrameFromBehind. No function here moves a camera or
 * keeps state, so several placements can be computed and compared before one is applied.
 */
#include "game/Game/Framing.h"

#include "rt/core/GameObject.h"
#include "rt/core/Transform.h"
#include "rt/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace Quarr::Game {
namespace {

// An inactive object ends the walk for its whole branch, so activeSelf is enough below the root;
// the root's own parents are not asked.
void CollectFrom(const rt::Transform& t, std::vector<glm::vec3>& out, std::vector<glm::vec3>* centres) {
    const rt::GameObject* object = t.gameObject();
    if (!object->activeSelf()) return;
    if (const rt::MeshRenderer* renderer = object->GetComponent<rt::MeshRenderer>(); renderer && renderer->enabled()) {
        const rt::Bounds b = renderer->bounds();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner pick the signs: corner 5 (binary 101) gives (+1, -1, +1).
            const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
            out.push_back(b.center + b.extents * sign);
        }
        if (centres) centres->push_back(b.center);
    }
    for (const rt::Transform* child : t.children()) CollectFrom(*child, out, centres);
}

} // namespace

Framing FrameFromBehind(std::span<const glm::vec3> points, const glm::vec3& centre, const glm::vec3& forward, const FramingLens& lens) {
    Framing framing;
    // At least one pixel each way, since the screen size is a divisor below.
    const glm::vec2 screen = glm::max(lens.screen, glm::vec2(1.0f));
    const rt::Rect& area = lens.area;
    // The area's middle becomes the view's centre; its half-sizes in normalised screen units.
    framing.lensShift = area.center() / screen - glm::vec2(0.5f);
    // Normalised units run from -1 to 1, so the area's full share of the screen is also its
    // half-size there: 540 of 720 pixels gives 0.75. The lower bound keeps the divisions below
    // finite for an empty area.
    const glm::vec2 half = glm::max(area.size() / screen, glm::vec2(1e-3f));
    const float tanHalf = std::tan(glm::radians(std::clamp(lens.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float aspect = screen.x / screen.y;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // For forward +Z this gives +X. A vertical forward would make the cross product zero and the
    // result not a number, hence the horizontal precondition.
    const glm::vec3 right = glm::normalize(glm::cross(up, forward));
    float distance = 0.0f;
    // Each point sets a lower bound and the largest wins; starting at 0 keeps the distance from
    // going negative. With a 60 degree view and half.y 0.5, a point 1 m above the centre needs 1 /
    // (0.577 * 0.5), about 3.46 m, less its own depth past the centre.
    for (const glm::vec3& p : points) {
        const glm::vec3 q = p - centre;
        const float along = glm::dot(q, forward);
        // A point at depth (distance + along) shows within the area while its offsets across and
        // up stay within the area's half-sizes of the view at that depth.
        distance = std::max({distance, lens.nearPlane - along, std::abs(glm::dot(q, up)) / (tanHalf * half.y) - along,
                             std::abs(glm::dot(q, right)) / (tanHalf * aspect * half.x) - along});
    }
    framing.distance = distance;
    return framing;
}

void CollectOutline(const rt::GameObject& root, std::vector<glm::vec3>& corners, std::vector<glm::vec3>* centres) {
    CollectFrom(*root.transform(), corners, centres);
}

std::vector<glm::vec3> LookPoints(std::span<const glm::vec3> pieceCentres, const glm::vec3& centre, const glm::vec3& forward, size_t count) {
    std::vector<glm::vec3> across;
    across.reserve(pieceCentres.size());
    for (const glm::vec3& p : pieceCentres) {
        const glm::vec3 q = p - centre;
        across.push_back(centre + q - forward * glm::dot(q, forward));
    }
    const auto nearer = [&](const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, centre) < glm::distance(b, centre); };
    // The sort's middle must not pass the end, so fewer pieces than count simply give fewer
    // points.
    count = std::min(count, across.size());
    std::partial_sort(across.begin(), across.begin() + static_cast<std::ptrdiff_t>(count), across.end(), nearer);
    across.resize(count);
    return across;
}

} // namespace Quarr::Game
