/*
 * Fills a FractureAsset by arithmetic alone: one box mesh is made once and copied for each piece.
 * The order of the steps matters, since bonds read the piece centroids and Finalize needs the
 * piece counts, geometry, bonds and anchors in place. Piece numbers, anchors and bond ends share
 * one index formula with x running fastest, then y, then z, so a change to it must also reach the
 * loop that decodes an index for the bonds.
 */
#include "kits/fracture/LatticeAsset.h"

#include "kits/fracture/ConvexClip.h"
#include "rt/core/Assert.h"

#include <string>

namespace kits::fracture {

std::shared_ptr<FractureAsset> MakeLatticeAsset(glm::uvec3 counts, glm::vec3 spacing, float density) {
    WRK_ASSERT(counts.x > 0 && counts.y > 0 && counts.z > 0, "a lattice needs at least one box on every axis");
    // Widening the first factor makes the product 64-bit. In 32 bits, 65,536 × 65,536 × 1 would
    // wrap to 0 and pass. The cap also keeps the 32-bit piece index from overflowing below.
    WRK_ASSERT(uint64_t{counts.x} * counts.y * counts.z <= 65536u, "a lattice model holds at most 65,536 boxes");
    WRK_ASSERT(spacing.x > 0.0f && spacing.y > 0.0f && spacing.z > 0.0f && density > 0.0f,
               "a lattice needs boxes of some size and a positive density");

    // Every box is the same shape about its own centroid.
    const glm::dvec3 half = glm::dvec3(spacing) * 0.5;
    const ConvexMesh box = ConvexPolyhedron::Box(-half, half).ToMesh();
    const float volume = spacing.x * spacing.y * spacing.z;
    const float mass = volume * density;
    const glm::vec3 s2 = spacing * spacing;
    glm::mat3 inertia(0.0f);
    // A solid box about its centroid, with its edges along the axes, has only diagonal terms. The
    // defaults give volume 0.125, mass 62.5 and 62.5 / 12 × (0.25 + 0.25) ≈ 2.6 on each axis.
    inertia[0][0] = mass / 12.0f * (s2.y + s2.z);
    inertia[1][1] = mass / 12.0f * (s2.x + s2.z);
    inertia[2][2] = mass / 12.0f * (s2.x + s2.y);

    auto asset = std::make_shared<FractureAsset>();
    asset->name = "Lattice " + std::to_string(counts.x) + "x" + std::to_string(counts.y) + "x" + std::to_string(counts.z);
    const auto index = [&](uint32_t x, uint32_t y, uint32_t z) { return x + counts.x * (y + counts.y * z); };
    // For 4 boxes of 0.5 along x the offset is -1, so the centroids run from -0.75 to 0.75. The y
    // offset stays 0, so the bottom faces lie at height 0.
    const glm::vec3 offset(-0.5f * static_cast<float>(counts.x) * spacing.x, 0.0f,
                           -0.5f * static_cast<float>(counts.z) * spacing.z);
    const size_t total = size_t{counts.x} * counts.y * counts.z;
    asset->pieces.resize(total);
    asset->vertices.reserve(total * box.vertices.size());
    asset->triangles.reserve(total * box.triangles.size());

    for (uint32_t z = 0; z < counts.z; ++z) {
        for (uint32_t y = 0; y < counts.y; ++y) {
            for (uint32_t x = 0; x < counts.x; ++x) {
                FracturePiece& piece = asset->pieces[index(x, y, z)];
                piece.vertexCount = static_cast<uint32_t>(box.vertices.size());
                piece.triangleCount = static_cast<uint32_t>(box.triangles.size());
                piece.centroid = offset + (glm::vec3(x, y, z) + 0.5f) * spacing;
                piece.volume = volume;
                piece.mass = mass;
                piece.inertia = inertia;
                // A step to a face neighbour changes the sum by one, so bonded boxes differ in
                // colour.
                piece.color = (x + y + z) % 2 == 0 ? 0xB8B8B8FFu : 0x8C8C8CFFu;
                // The loops visit indices in increasing order, so the anchors come out sorted.
                if (y == 0) asset->anchors.push_back(index(x, y, z));
            }
        }
    }
    // Finalize gives the pieces their vertex and triangle ranges in piece order; every box has the
    // same geometry, so one copy per piece.
    for (size_t i = 0; i < total; ++i) {
        // The corners are relative to the centroid and the indices start from 0 in each copy, so
        // nothing is shifted per piece.
        for (const glm::dvec3& v : box.vertices) asset->vertices.emplace_back(v);
        for (const auto& t : box.triangles) {
            asset->triangles.push_back({static_cast<uint16_t>(t[0]), static_cast<uint16_t>(t[1]), static_cast<uint16_t>(t[2])});
        }
    }
    // Bonds sorted by (a, b): for a given a, the +x, +y and +z neighbours come in increasing order.
    const auto addBond = [&](uint32_t a, uint32_t b, glm::vec3 normal, float area) {
        FractureBond bond;
        bond.a = a;
        bond.b = b;
        bond.area = area;
        bond.normal = normal;
        // The boxes are equal, so the midpoint of the two centroids is the centre of the shared
        // face.
        bond.centroid = 0.5f * (asset->pieces[a].centroid + asset->pieces[b].centroid);
        asset->bonds.push_back(bond);
    };
    for (uint32_t i = 0; i < total; ++i) {
        // Inverse of index. With counts 4×3×2, i = 17 gives x = 1, y = 4 % 3 = 1, z = 17 / 12 = 1,
        // and 1 + 4 × (1 + 3 × 1) is 17 again.
        const uint32_t x = i % counts.x;
        const uint32_t y = (i / counts.x) % counts.y;
        const uint32_t z = i / (counts.x * counts.y);
        // Each bond is added once, from its lower-numbered end, so the normal points from a to b.
        // The area is the box face across that axis.
        if (x + 1 < counts.x) addBond(i, index(x + 1, y, z), {1, 0, 0}, spacing.y * spacing.z);
        if (y + 1 < counts.y) addBond(i, index(x, y + 1, z), {0, 1, 0}, spacing.x * spacing.z);
        if (z + 1 < counts.z) addBond(i, index(x, y, z + 1), {0, 0, 1}, spacing.x * spacing.y);
    }
    [[maybe_unused]] const std::string fault = asset->Finalize();
    WRK_ASSERT(fault.empty(), "the lattice builder makes sound assets");
    return asset;
}

} // namespace kits::fracture
