#pragma once
// Mesh: triangles with per-vertex position, normal, texture coordinate and colour, in the local
// space of whatever draws it.
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points out of the surface (clockwise
// seen from outside in the left-handed world); back faces are culled. Texture coordinates have
// (0, 0) at the bottom-left of the image. Meshes are shared through std::shared_ptr; a back end
// keeps its GPU copy in step with Version() and frees it once the mesh is destroyed.
// Main thread only.

#include "rt/core/Resources.h"
#include "rt/render/Bounds.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rt {

class Mesh : public Asset {
public:
    Mesh();
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // A mesh from raw arrays. `normals` empty: smooth normals averaged over the triangles that share
    // a vertex; `uvs` empty: (0, 0); `colors` empty: white. Non-empty optional arrays must have one
    // entry per position. Triangles naming a missing vertex are dropped with a logged error.
    static std::shared_ptr<Mesh> FromArrays(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                            std::span<const glm::vec3> normals = {}, std::span<const glm::vec2> uvs = {},
                                            std::span<const glm::vec4> colors = {});
    // A flat-shaded mesh: every triangle gets its own three vertices carrying the face normal
    // (the look of a convex shard). All vertices get `color`.
    static std::shared_ptr<Mesh> FromTrianglesFlat(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                                   const glm::vec4& color = glm::vec4(1.0f));
    // The same with a colour per triangle (one entry per three indices) on its three vertices.
    static std::shared_ptr<Mesh> FromTrianglesFlat(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                                                   std::span<const glm::vec4> triangleColors);

    // Replaces the content (same rules as FromArrays) and raises the version.
    void SetData(std::span<const glm::vec3> positions, std::span<const uint32_t> indices,
                 std::span<const glm::vec3> normals = {}, std::span<const glm::vec2> uvs = {},
                 std::span<const glm::vec4> colors = {});

    const std::vector<glm::vec3>& positions() const { return m_positions; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec2>& uvs() const { return m_uvs; }
    const std::vector<glm::vec4>& colors() const { return m_colors; }
    const std::vector<uint32_t>& indices() const { return m_indices; }
    size_t vertexCount() const { return m_positions.size(); }
    size_t triangleCount() const { return m_indices.size() / 3; }
    // Local-space box around every vertex.
    const Bounds& bounds() const { return m_bounds; }

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    uint64_t Id() const { return m_id; }
    uint32_t Version() const { return m_version; }

private:
    uint64_t m_id;
    uint32_t m_version = 1;
    std::string m_name;
    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec2> m_uvs;
    std::vector<glm::vec4> m_colors;
    std::vector<uint32_t> m_indices;
    Bounds m_bounds;
};

} // namespace rt
