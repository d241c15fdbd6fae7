/*
 * Builds and shares an asset's render meshes and bond graph. Meshes and Bonds both start in
 * EntryFor, which sweeps out entries of dead assets and finds or appends the one asked for; each
 * then fills its own half of that entry if it is still unset. The entries sit in one process-wide
 * vector without a lock. An Entry reference lasts only until the next EntryFor or Clear, since
 * both can move or destroy entries.
 */
#include "kits/fracture/FractureAssetCache.h"

#include "rt/core/Assert.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kits::fracture {
namespace {

// The weak pointer lets an asset die while cached; the meshes and bonds are owned, so they stay
// until the entry is swept or cleared.
struct Entry {
    std::weak_ptr<const FractureAsset> asset;
    std::vector<std::shared_ptr<rt::Mesh>> meshes; // built on first request
    std::shared_ptr<const BondGraph> bonds;        // built on first request
};

std::vector<Entry>& Entries() {
    static auto* entries = new std::vector<Entry>(); // lives for the process, like the assets' users
    return *entries;
}

// Compares owners, not addresses, so a new asset allocated where a dead one stood doesn't match
// the old entry.
bool Same(const std::weak_ptr<const FractureAsset>& a, const std::shared_ptr<const FractureAsset>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

Entry& EntryFor(const std::shared_ptr<const FractureAsset>& asset) {
    WRK_ASSERT(asset && asset->IsFinalized(), "ask the cache about a finalized asset");
    auto& entries = Entries();
    // Assets unloaded since the last request leave their entries here.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.asset.expired(); }),
                  entries.end());
    for (Entry& e : entries) {
        if (Same(e.asset, asset)) return e;
    }
    entries.push_back({asset, {}, {}});
    return entries.back();
}

} // namespace

std::span<const std::shared_ptr<rt::Mesh>> FractureAssetCache::Meshes(const std::shared_ptr<const FractureAsset>& asset) {
    Entry& e = EntryFor(asset);
    // Empty doubles as "not built yet".
    if (e.meshes.empty()) {
        e.meshes.reserve(asset->pieces.size());
        const glm::vec4 surface(1.0f);
        const glm::vec4 inner(kInnerShade, kInnerShade, kInnerShade, 1.0f);
        std::vector<glm::vec3> positions, normals;
        std::vector<glm::vec2> uvs;
        std::vector<glm::vec4> colors;
        std::vector<uint32_t> indices;
        for (uint32_t p = 0; p < asset->pieces.size(); ++p) {
            const auto vertices = asset->PieceVertices(p);
            const auto triangles = asset->PieceTriangles(p);
            const auto faceNormals = asset->PieceTriangleNormals(p);
            const auto innerFlags = asset->PieceInnerTriangles(p);
            const glm::vec3 centroid = asset->pieces[p].centroid;
            positions.clear(), normals.clear(), uvs.clear(), colors.clear(), indices.clear();
            for (size_t t = 0; t < triangles.size(); ++t) {
                const glm::vec3 n = faceNormals[t];
                const glm::vec3 a = glm::abs(n);
                // Box projection in the model frame: the face's two axes across its normal's
                // largest one, in metres, so a texture runs on across neighbouring pieces and
                // moves with a piece that falls. Upright faces keep y as v (courses stay level).
                const int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
                for (const uint16_t corner : triangles[t]) {
                    const glm::vec3 local = vertices[corner];
                    const glm::vec3 m = local + centroid;
                    // Corners are not shared between triangles, since normal, UV and colour belong
                    // to the face; indices simply count 0, 1, 2 and so on.
                    indices.push_back(static_cast<uint32_t>(positions.size()));
                    positions.push_back(local);
                    normals.push_back(n);
                    // With centroid (2, 1, 0), local (0.5, 0.25, 0) and normal (0, 0, 1), m is
                    // (2.5, 1.25, 0) and the UV (2.5, 1.25). Equal components favour x, then y.
                    uvs.push_back(axis == 0 ? glm::vec2(m.z, m.y) : axis == 1 ? glm::vec2(m.x, m.z) : glm::vec2(m.x, m.y));
                    colors.push_back(innerFlags[t] != 0 ? inner : surface);
                }
            }
            auto mesh = rt::Mesh::FromArrays(positions, indices, normals, uvs, colors);
            char name[32];
            std::snprintf(name, sizeof name, "Piece_%03u", p);
            mesh->SetName(asset->name + " " + name);
            e.meshes.push_back(std::move(mesh));
        }
    }
    // The span views the entry's own vector, whose buffer survives the entry being moved but not
    // its removal: copy the shared pointers to keep meshes past the asset's life or a Clear.
    return e.meshes;
}

std::shared_ptr<const BondGraph> FractureAssetCache::Bonds(const std::shared_ptr<const FractureAsset>& asset) {
    Entry& e = EntryFor(asset);
    if (!e.bonds) e.bonds = BondGraph::FromAsset(*asset);
    return e.bonds;
}

// Skips dead assets without removing them; their meshes are released at the next request.
size_t FractureAssetCache::EntryCount() {
    auto& entries = Entries();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.asset.expired(); }));
}

void FractureAssetCache::Clear() { Entries().clear(); }

} // namespace kits::fracture
