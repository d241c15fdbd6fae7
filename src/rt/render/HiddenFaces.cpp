/*
 * Finds the triangles of a merged model that are covered by faces of other pieces. A first pass
 * computes each triangle's normal, bounds and quantized plane key and files it in a hash map under
 * that key. A second pass looks up the opposite key, keeps the other pieces' triangles whose boxes
 * reach this one, and tests seven sample points against them. The map must be complete before the
 * second pass, since a covering triangle may come later in the input.
 */
#include "rt/render/HiddenFaces.h"

#include "rt/core/Assert.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace rt::render {
namespace {

constexpr float kNormalSteps = 1000.0f; // a plane's normal is compared in thousandths

// A plane, quantized: its unit normal in thousandths and its distance from the origin in
// tolerance steps. A face and the face against it have opposite keys.
struct PlaneKey {
    // A face at x = 2 turned to +x gets (1000, 0, 0, 2000) and the one against it (-1000, 0, 0,
    // -2000), so Opposite() of one equals the other.
    int32_t nx, ny, nz, d;
    bool operator==(const PlaneKey&) const = default;
    PlaneKey Opposite() const { return {-nx, -ny, -nz, -d}; }
};

struct PlaneKeyHash {
    size_t operator()(const PlaneKey& k) const {
        uint64_t h = 0xCBF29CE484222325ull;
        // The cast to uint32_t keeps a negative value from sign-extending into the upper half of
        // h.
        for (int32_t v : {k.nx, k.ny, k.nz, k.d}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
        return static_cast<size_t>(h);
    }
};

struct Triangle {
    glm::vec3 a, b, c;
    glm::vec3 normal; // unit
    glm::vec3 min, max;
    uint32_t piece;
};

// Whether p lies on triangle t (in its plane, within the tolerance at the edges).
bool Covers(const Triangle& t, const glm::vec3& p) {
    const glm::vec3 edges[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
    // Only the edges are tested, not p's distance from the plane: the caller passes triangles
    // already found through the opposite plane key.
    for (const auto& e : edges) {
        // Inside of each edge: the side the normal's turn points to, allowing the tolerance.
        const glm::vec3 inward = glm::cross(t.normal, e[1] - e[0]);
        const float length = glm::length(inward);
        if (length <= 0.0f) return false;
        // Dividing by the length gives a distance in metres, the unit of kPlaneTolerance: a point
        // 0.5 mm outside an edge still counts as inside.
        if (glm::dot(inward / length, p - e[0]) < -kPlaneTolerance) return false;
    }
    return true;
}

} // namespace

std::vector<bool> FindHiddenFaces(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                  std::span<const uint32_t> trianglePiece, std::vector<bool>* involved,
                                  std::vector<std::pair<uint32_t, uint32_t>>* covers) {
    WRK_ASSERT(indices.size() == trianglePiece.size() * 3, "every triangle names its piece");
    const size_t count = trianglePiece.size();
    std::vector<bool> hidden(count, false);
    std::vector<Triangle> triangles(count);
    std::vector<bool> usable(count, false);
    std::unordered_map<PlaneKey, std::vector<uint32_t>, PlaneKeyHash> byPlane;
    std::vector<PlaneKey> keys(count);
    for (size_t t = 0; t < count; ++t) {
        Triangle& tri = triangles[t];
        tri.a = positions[indices[3 * t]];
        tri.b = positions[indices[3 * t + 1]];
        tri.c = positions[indices[3 * t + 2]];
        tri.piece = trianglePiece[t];
        const glm::vec3 n = glm::cross(tri.b - tri.a, tri.c - tri.a);
        const float area2 = glm::length(n);
        // Written as a negation so that a NaN area is skipped too; such a triangle is never
        // reported hidden and covers nothing.
        if (!(area2 > 1e-9f)) continue; // degenerate: faces nothing
        tri.normal = n / area2;
        tri.min = glm::min(tri.a, glm::min(tri.b, tri.c));
        tri.max = glm::max(tri.a, glm::max(tri.b, tri.c));
        const float d = glm::dot(tri.normal, tri.a);
        keys[t] = {static_cast<int32_t>(std::lround(tri.normal.x * kNormalSteps)), static_cast<int32_t>(std::lround(tri.normal.y * kNormalSteps)),
                   static_cast<int32_t>(std::lround(tri.normal.z * kNormalSteps)), static_cast<int32_t>(std::lround(d / kPlaneTolerance))};
        usable[t] = true;
        byPlane[keys[t]].push_back(static_cast<uint32_t>(t));
    }
    std::vector<const Triangle*> against;
    for (size_t t = 0; t < count; ++t) {
        if (!usable[t]) continue;
        const auto found = byPlane.find(keys[t].Opposite());
        if (found == byPlane.end()) continue;
        const Triangle& tri = triangles[t];
        // The other pieces' opposite triangles that reach this one.
        against.clear();
        for (uint32_t o : found->second) {
            const Triangle& other = triangles[o];
            if (other.piece == tri.piece) continue;
            if (glm::any(glm::lessThan(other.max + kPlaneTolerance, tri.min)) || glm::any(glm::greaterThan(other.min - kPlaneTolerance, tri.max))) continue;
            against.push_back(&other);
        }
        if (against.empty()) continue;
        const glm::vec3 centre = (tri.a + tri.b + tri.c) / 3.0f;
        const glm::vec3 samples[7] = {tri.a, tri.b, tri.c, (tri.a + tri.b) * 0.5f, (tri.b + tri.c) * 0.5f, (tri.c + tri.a) * 0.5f, centre};
        // Different samples may lie on different triangles, so two halves of a split quad can
        // cover a face together.
        hidden[t] = std::all_of(std::begin(samples), std::end(samples), [&](const glm::vec3& p) {
            return std::any_of(against.begin(), against.end(), [&](const Triangle* o) { return Covers(*o, p); });
        });
        if (hidden[t] && involved) {
            const auto mark = [involved](uint32_t piece) {
                if (involved->size() <= piece) involved->resize(piece + 1, false);
                (*involved)[piece] = true;
            };
            mark(tri.piece);
            // Marks every triangle's piece left in the list, even where no sample landed on it.
            for (const Triangle* o : against) mark(o->piece);
        }
        if (hidden[t] && covers) {
            for (const Triangle* o : against) covers->emplace_back(tri.piece, o->piece);
        }
    }
    if (covers) {
        // std::unique drops only neighbouring duplicates, hence the sort; pairs already in the
        // caller's vector are sorted in as well.
        std::sort(covers->begin(), covers->end());
        covers->erase(std::unique(covers->begin(), covers->end()), covers->end());
    }
    return hidden;
}

} // namespace rt::render
