/*
 * Builds and stores triangle meshes, and registers the loader for ".mesh" files. FromArrays and
 * both FromTrianglesFlat overloads end in SetData, which is where the vertex arrays, the filtered
 * indices, the normals, the bounds and the version are set together. The flat path first gives
 * each triangle three vertices of its own, then passes ready normals so that SetData doesn't
 * smooth them. After SetData, the normal, texture coordinate and colour arrays are as long as the
 * positions, and the stored indices all name existing vertices.
 */
#include "rt/render/Mesh.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/render/GpuResource.h"
#include "rt/render/MeshFile.h"

namespace rt {
namespace {

// Mesh files (rt/render/MeshFile.h) load through Resources.
[[maybe_unused]] const bool g_meshLoaderRegistered = [] {
    Resources::RegisterLoader<Mesh>({".mesh"}, [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFileText(file, text)) {
            Log::Error("[Mesh] " + file.string() + ": cannot read the file");
            return nullptr;
        }
        std::shared_ptr<Mesh> mesh = MeshFromJson(text, file.string());
        // The mesh is named by its resource path, while faults found during parsing are logged
        // under the file's path. On a fault the null result passes through unnamed.
        if (mesh) mesh->SetName(std::string(path));
        return mesh;
    });
    return true;
}();

} // namespace

Mesh::Mesh() : m_id(render::detail::NewResourceId()) {}

// Reports the id as retired, so that the GPU copy kept for it can be freed.
Mesh::~Mesh() { render::detail::RetireResource(m_id); }

std::shared_ptr<Mesh> Mesh::FromArrays(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                       std::span<const glm::vec3> normals, std::span<const glm::vec2> uvs,
                                       std::span<const glm::vec4> colors) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetData(positions, indices, normals, uvs, colors);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::FromTrianglesFlat(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                              const glm::vec4& color) {
    // One entry per whole triangle, matching the assertion in the overload below: 7 indices give 2
    // colours.
    const std::vector<glm::vec4> colors(indices.size() / 3, color);
    return FromTrianglesFlat(positions, indices, std::span<const glm::vec4>(colors));
}

std::shared_ptr<Mesh> Mesh::FromTrianglesFlat(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                              std::span<const glm::vec4> triangleColors) {
    WRK_ASSERT(triangleColors.size() == indices.size() / 3, "One colour per triangle.");
    std::vector<glm::vec3> p, n;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> idx;
    p.reserve(indices.size());
    n.reserve(indices.size());
    colors.reserve(indices.size());
    idx.reserve(indices.size());
    size_t dropped = indices.size() % 3;
    // Written as t + 2 < size so that an empty list doesn't underflow and an incomplete last
    // triple is left out.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= positions.size() || indices[t + 1] >= positions.size() || indices[t + 2] >= positions.size()) {
            ++dropped;
            continue;
        }
        const glm::vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
        const glm::vec3 cr = glm::cross(b - a, c - a);
        const float len = glm::length(cr);
        // A triangle without area has no direction, so it gets straight up instead of a division
        // by zero. The triangle itself is kept.
        const glm::vec3 face = len > 0.0f ? cr / len : glm::vec3(0.0f, 1.0f, 0.0f);
        for (const glm::vec3& v : {a, b, c}) {
            idx.push_back(static_cast<uint32_t>(p.size()));
            p.push_back(v);
            n.push_back(face);
            // Colours are looked up by the triangle's place in the input, not in the output. If
            // triangle 1 is dropped, triangle 2 still takes triangleColors[2].
            colors.push_back(triangleColors[t / 3]);
        }
    }
    if (dropped > 0) {
        Log::Error("[Mesh] flat mesh: dropped " + std::to_string(dropped) + " triangle(s) naming a missing vertex");
    }
    return FromArrays(p, idx, n, {}, colors);
}

// Replaces all content in an order that matters: positions first, then the filtered indices, then
// normals, which read both. The spans must not view this mesh's own vectors, because those are
// overwritten while the spans are read. The name and id stay as they are.
void Mesh::SetData(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                   std::span<const glm::vec3> normals, std::span<const glm::vec2> uvs,
                   std::span<const glm::vec4> colors) {
    WRK_ASSERT((normals.empty() || normals.size() == positions.size()), "One normal per position, or none.");
    WRK_ASSERT((uvs.empty() || uvs.size() == positions.size()), "One texture coordinate per position, or none.");
    WRK_ASSERT((colors.empty() || colors.size() == positions.size()), "One colour per position, or none.");
    const size_t count = positions.size();
    m_positions.assign(positions.begin(), positions.end());
    // Defaults go in first and are replaced when the given array has one entry per position, so
    // the array always ends up `count` long.
    m_uvs.assign(count, glm::vec2(0.0f));
    if (uvs.size() == count) m_uvs.assign(uvs.begin(), uvs.end());
    m_colors.assign(count, glm::vec4(1.0f));
    if (colors.size() == count) m_colors.assign(colors.begin(), colors.end());

    m_indices.clear();
    m_indices.reserve(indices.size());
    size_t dropped = indices.size() % 3;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // All three indices must be in range for the triangle to survive. The normal computation
        // below indexes m_positions without checking and relies on this.
        if (indices[t] < count && indices[t + 1] < count && indices[t + 2] < count) {
            m_indices.insert(m_indices.end(), {indices[t], indices[t + 1], indices[t + 2]});
        } else {
            ++dropped;
        }
    }
    if (dropped > 0) {
        Log::Error("[Mesh] " + (m_name.empty() ? std::string("mesh") : m_name) + ": dropped " + std::to_string(dropped) +
                   " triangle(s) naming a missing vertex");
    }

    if (normals.size() == count) {
        m_normals.assign(normals.begin(), normals.end());
    } else {
        m_normals.assign(count, glm::vec3(0.0f));
        for (size_t t = 0; t < m_indices.size(); t += 3) {
            const glm::vec3& a = m_positions[m_indices[t]];
            const glm::vec3& b = m_positions[m_indices[t + 1]];
            const glm::vec3& c = m_positions[m_indices[t + 2]];
            // The cross product's length is twice the triangle's area, so leaving it unnormalised
            // makes larger faces count for more: a face of area 2 pulls a shared vertex's normal
            // twice as hard as one of area 1.
            const glm::vec3 face = glm::cross(b - a, c - a); // area-weighted
            for (int k = 0; k < 3; ++k) m_normals[m_indices[t + k]] += face;
        }
        for (glm::vec3& n : m_normals) {
            const float len = glm::length(n);
            // The sum is zero for a vertex that no triangle uses, or whose faces cancel out; it
            // gets an upward unit normal.
            n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }

    if (count == 0) {
        m_bounds = {};
    } else {
        // Starting from the first vertex keeps the origin out of the box unless the mesh reaches
        // it. Vertices that no triangle uses still count.
        glm::vec3 lo = m_positions[0], hi = m_positions[0];
        for (const glm::vec3& p : m_positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        m_bounds = Bounds::FromMinMax(lo, hi);
    }
    // Tells a back end that its GPU copy is stale. The count starts at 1, so a mesh from
    // FromArrays is already at 2. Code that changes the arrays by another route must raise it as
    // well.
    ++m_version;
}

} // namespace rt
