/*
 * Generates the built-in meshes in code and hands them out by type or by name. Each maker adds
 * vertices to a Builder, joins them with Triangle, which corrects the winding, and closes with
 * Finish, which passes the arrays to Mesh::FromArrays. Makers that lay vertices out in a grid or
 * in pairs compute indices from the order of insertion, so their vertex loops and index formulas
 * must change together. Get builds a shape on first request and shares that one mesh from then on;
 * Find maps a name to a type and goes through Get.
 */
#include "rt/render/MeshPrimitives.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace rt {
namespace {

// Collects one mesh's arrays. Vertex appends to p, n and uv together, which keeps them equally
// long as SetData requires.
struct Builder {
    std::vector<glm::vec3> p, n;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> idx;

    uint32_t Vertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& texcoord) {
        p.push_back(position);
        n.push_back(normal);
        uv.push_back(texcoord);
        return static_cast<uint32_t>(p.size() - 1);
    }
    // Adds a triangle wound so that cross(b - a, c - a) points along `outward`; skips degenerate ones.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
        const glm::vec3 cr = glm::cross(p[b] - p[a], p[c] - p[a]);
        // The squared length is compared, so this drops triangles whose cross product is shorter
        // than about 1e-7. It removes the ones that collapse at a sphere's poles, including the
        // bottom pole, where sin(pi) in float isn't exactly zero.
        if (glm::dot(cr, cr) < 1e-14f) return;
        // Swapping two corners reverses the winding, so makers may list corners in either order as
        // long as `outward` is on the correct side.
        if (glm::dot(cr, outward) < 0.0f) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    std::shared_ptr<Mesh> Finish(const char* name) {
        // Normals are supplied, so SetData doesn't smooth them; colours are left out and become
        // white.
        auto mesh = Mesh::FromArrays(p, idx, n, uv);
        mesh->SetName(name);
        return mesh;
    }
};

} // namespace

// A unit cube centred on the origin. Corners aren't shared between faces, since each face needs
// its own normal and full 0..1 texture square: 6 faces of 4 vertices make 24 vertices and 12
// triangles.
std::shared_ptr<Mesh> Primitives::MakeCube() {
    Builder b;
    struct Face {
        glm::vec3 normal, up;
    };
    const std::array<Face, 6> faces{{{{1, 0, 0}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, 1}, {0, 1, 0}},
                                     {{0, 0, -1}, {0, 1, 0}},
                                     {{0, 1, 0}, {0, 0, 1}},
                                     {{0, -1, 0}, {0, 0, -1}}}};
    for (const Face& f : faces) {
        // Seen from outside, `right` points right and `up` points up.
        const glm::vec3 right = glm::cross(f.normal, f.up);
        const glm::vec3 c = f.normal * 0.5f;
        const uint32_t bl = b.Vertex(c - right * 0.5f - f.up * 0.5f, f.normal, {0, 0});
        const uint32_t tl = b.Vertex(c - right * 0.5f + f.up * 0.5f, f.normal, {0, 1});
        const uint32_t tr = b.Vertex(c + right * 0.5f + f.up * 0.5f, f.normal, {1, 1});
        const uint32_t br = b.Vertex(c + right * 0.5f - f.up * 0.5f, f.normal, {1, 0});
        b.Triangle(bl, tl, tr, f.normal);
        b.Triangle(bl, tr, br, f.normal);
    }
    return b.Finish("cube");
}

// A sphere of radius 0.5 made of rings from the top pole (i = 0) to the bottom. Too small
// arguments are raised to 3 segments and 2 rings, the least that encloses a volume.
std::shared_ptr<Mesh> Primitives::MakeSphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    const float r = 0.5f;
    for (int i = 0; i <= rings; ++i) {
        const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        // The loop runs to `segments` inclusive, so the seam has two vertices in the same place,
        // one with u = 0 and one with u = 1. Sharing one would squeeze the whole texture backwards
        // into the last strip.
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Vertex(dir * r, dir,
                     {static_cast<float>(j) / static_cast<float>(segments), 1.0f - static_cast<float>(i) / static_cast<float>(rings)});
        }
    }
    // Each ring holds segments + 1 vertices. With 4 segments, at(1, 2) is 1 * 5 + 2 = 7.
    const auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = at(i, j), c = at(i, j + 1), d = at(i + 1, j + 1), e = at(i + 1, j);
            // The sphere is centred on the origin, so the sum of the four corner positions points
            // away from its centre.
            const glm::vec3 outward = b.p[a] + b.p[c] + b.p[d] + b.p[e];
            b.Triangle(a, c, d, outward);
            // In the top ring a and c coincide, and in the bottom ring d and e do. One triangle of
            // each such quad has no area there and Triangle skips it.
            b.Triangle(a, d, e, outward);
        }
    }
    return b.Finish("sphere");
}

// Radius 0.5 and height 2, from y = -1 to y = 1. The side and the two caps have separate vertices,
// because their normals differ along the rims.
std::shared_ptr<Mesh> Primitives::MakeCylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float r = 0.5f;
    for (int j = 0; j <= segments; ++j) {
        const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
        const glm::vec3 dir(std::cos(phi), 0.0f, std::sin(phi));
        const float u = static_cast<float>(j) / static_cast<float>(segments);
        b.Vertex(dir * r + glm::vec3(0, -1, 0), dir, {u, 0});
        b.Vertex(dir * r + glm::vec3(0, 1, 0), dir, {u, 1});
    }
    for (int j = 0; j < segments; ++j) {
        // The side's vertices were added in pairs, lower then upper, so column j starts at 2 * j:
        // for j = 2 the quad uses 4, 5, 6 and 7. The pairs must stay the first vertices in the
        // builder.
        const uint32_t lo0 = static_cast<uint32_t>(2 * j), hi0 = lo0 + 1, lo1 = lo0 + 2, hi1 = lo0 + 3;
        const glm::vec3 outward = b.n[lo0] + b.n[lo1];
        b.Triangle(lo0, hi0, hi1, outward);
        b.Triangle(lo0, hi1, lo1, outward);
    }
    // Each cap is a fan around its own centre vertex. With 4 segments the side takes indices 0 to
    // 9, the top centre is 10 and its rim starts at 11. Both caps list corners in the same order;
    // the opposite normal makes Triangle flip one of them.
    for (const float y : {1.0f, -1.0f}) {
        const glm::vec3 normal(0, y, 0);
        const uint32_t centre = b.Vertex({0, y, 0}, normal, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(b.p.size());
        for (int j = 0; j <= segments; ++j) {
            const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec2 c(std::cos(phi), std::sin(phi));
            // Maps the unit circle into the 0..1 texture square: angle 0 gives (1, 0.5), and the
            // centre vertex has (0.5, 0.5).
            b.Vertex({c.x * r, y, c.y * r}, normal, c * 0.5f + 0.5f);
        }
        for (int j = 0; j < segments; ++j) {
            b.Triangle(centre, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>(j) + 1, normal);
        }
    }
    return b.Finish("cylinder");
}

// A one by one square in the XY plane facing -Z. Back faces are culled by default, so it shows
// from the -Z side unless the material turns culling off.
std::shared_ptr<Mesh> Primitives::MakeQuad() {
    Builder b;
    const glm::vec3 normal(0, 0, -1);
    const uint32_t bl = b.Vertex({-0.5f, -0.5f, 0}, normal, {0, 0});
    const uint32_t tl = b.Vertex({-0.5f, 0.5f, 0}, normal, {0, 1});
    const uint32_t tr = b.Vertex({0.5f, 0.5f, 0}, normal, {1, 1});
    const uint32_t br = b.Vertex({0.5f, -0.5f, 0}, normal, {1, 0});
    b.Triangle(bl, tl, tr, normal);
    b.Triangle(bl, tr, br, normal);
    return b.Finish("quad");
}

// A 10 by 10 square at y = 0 facing up, split into cells * cells quads with the texture stretched
// once across the whole. At least one cell is made, which also keeps the divisions below from
// dividing by zero.
std::shared_ptr<Mesh> Primitives::MakePlane(int cells) {
    cells = std::max(cells, 1);
    Builder b;
    const glm::vec3 normal(0, 1, 0);
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(cells);
            const float v = static_cast<float>(i) / static_cast<float>(cells);
            b.Vertex({(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f}, normal, {u, v});
        }
    }
    const auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (cells + 1) + j); };
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            b.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), normal);
            b.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), normal);
        }
    }
    return b.Finish("plane");
}

std::shared_ptr<Mesh> Primitives::MakeGround() {
    // The lines across one side, from -0.5 to 0.5: even in the middle, widening towards the edges,
    // the last cell cut at the edge. A surface lit at its vertices stays true where the cells are
    // small against their distance from the eye, which is what the widening keeps.
    constexpr int kMiddleCells = 10; // each side of the centre
    constexpr float kStep = 1.0f / 80.0f, kGrowth = 1.5f;
    std::vector<float> lines;
    for (int k = -kMiddleCells; k <= kMiddleCells; ++k) lines.push_back(static_cast<float>(k) * kStep);
    // The first step outside the middle is 0.0125 * 1.5 = 0.01875, taking the line from 0.125 to
    // 0.14375. Six steps reach the edge, the last one cut from about 0.515 to 0.5, so 21 middle
    // lines grow to 33.
    for (float step = kStep * kGrowth, at = lines.back(); at < 0.5f; step *= kGrowth) {
        at = std::min(at + step, 0.5f);
        lines.push_back(at);
        // Adding the mirrored line at the front keeps the list ascending and symmetric, which the
        // grid below relies on for neighbouring cells.
        lines.insert(lines.begin(), -at);
    }
    const int n = static_cast<int>(lines.size());
    Builder b;
    const glm::vec3 normal(0, 1, 0);
    // The same lines serve both axes, giving 33 * 33 = 1089 vertices over a one by one square.
    // Adding 0.5 to a position gives its texture coordinate, so the texture isn't distorted by the
    // uneven spacing.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) b.Vertex({lines[static_cast<size_t>(j)], 0.0f, lines[static_cast<size_t>(i)]}, normal,
                                             {lines[static_cast<size_t>(j)] + 0.5f, lines[static_cast<size_t>(i)] + 0.5f});
    }
    const auto at = [&](int i, int j) { return static_cast<uint32_t>(i * n + j); };
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j + 1 < n; ++j) {
            b.Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), normal);
            b.Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1), normal);
        }
    }
    return b.Finish("ground");
}

// Callers share the cached mesh, so SetData on it changes the shape wherever it is used. The cache
// keeps its own reference, so a shape isn't rebuilt when its last user lets go.
std::shared_ptr<Mesh> Primitives::Get(PrimitiveType type) {
    static std::array<std::shared_ptr<Mesh>, 6> cache;
    const auto index = static_cast<size_t>(type);
    // A value outside the enum gives nullptr; a negative one becomes a huge size_t and is caught
    // too. A new type needs a larger array as well as a case below.
    if (index >= cache.size()) return nullptr;
    if (!cache[index]) {
        switch (type) {
        case PrimitiveType::Cube: cache[index] = MakeCube(); break;
        case PrimitiveType::Sphere: cache[index] = MakeSphere(); break;
        case PrimitiveType::Cylinder: cache[index] = MakeCylinder(); break;
        case PrimitiveType::Quad: cache[index] = MakeQuad(); break;
        case PrimitiveType::Plane: cache[index] = MakePlane(); break;
        case PrimitiveType::Ground: cache[index] = MakeGround(); break;
        }
    }
    return cache[index];
}

// Ignores letter case, so "Cube" and "cube" return the same mesh, but the rest must match exactly.
// An empty or unknown name gives nullptr.
std::shared_ptr<Mesh> Primitives::Find(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for negative values, which a plain char can hold, so the character goes
    // in as unsigned.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, PrimitiveType> names[] = {{"cube", PrimitiveType::Cube},
                                                                  {"sphere", PrimitiveType::Sphere},
                                                                  {"cylinder", PrimitiveType::Cylinder},
                                                                  {"quad", PrimitiveType::Quad},
                                                                  {"plane", PrimitiveType::Plane},
                                                                  {"ground", PrimitiveType::Ground}};
    for (const auto& [n, type] : names) {
        if (lower == n) return Get(type);
    }
    return nullptr;
}

} // namespace rt
