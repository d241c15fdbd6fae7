#pragma once
// The fixed shape of a fractured model's connectivity: where each piece's centroid lies, which
// pieces touch (bonds) and which rest on the ground (anchors), in flat arrays an island search
// walks without chasing pointers. Built once per model and shared, read-only, by every
// ConnectivityGraph that tracks the live state of that model.
//
// Each piece's links (neighbour, bond) are ordered by decreasing distance from the ground — hops
// over bonds to the nearest anchor — so a search that pushes them onto a stack in order pops the
// neighbour nearest the ground first and walks straight down to an anchor.

#include "rt/core/Assert.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kits::fracture {

class FractureAsset;

// The two pieces a bond joins; a < b.
struct BondEnds {
    uint32_t a = 0;
    uint32_t b = 0;
};

// One entry of a piece's neighbour list.
struct BondLink {
    uint32_t piece = 0; // the neighbour
    uint32_t bond = 0;  // the bond joining the two
};

class BondGraph {
public:
    // AnchorDistance of a piece with no path of bonds to any anchor.
    static constexpr uint32_t kUnreachable = 0xFFFFFFFFu;

    // The bonds and anchors of a finalized asset; bond i of the graph is bond i of the asset.
    static std::shared_ptr<const BondGraph> FromAsset(const FractureAsset& asset);

    // From plain lists: one centroid per piece (model frame, m), bonds between two different
    // pieces with each pair at most once (either order; stored as a < b), anchors as piece
    // indices without repeats (any order; stored increasing). Bond i keeps index i.
    static std::shared_ptr<const BondGraph> FromLists(std::span<const glm::vec3> centroids,
                                                      std::span<const BondEnds> bonds,
                                                      std::span<const uint32_t> anchors);

    // A lattice of counts.x × counts.y × counts.z equal boxes of size `spacing` (m), the lowest
    // layer standing on the ground (y = 0) and anchored; every box bonds to its face neighbours.
    // Piece (x, y, z) has index x + counts.x × (y + counts.y × z) and its centroid at
    // ((x + ½) spacing.x, (y + ½) spacing.y, (z + ½) spacing.z). For tests, benchmarks and tools.
    static std::shared_ptr<const BondGraph> Lattice(glm::uvec3 counts, glm::vec3 spacing = glm::vec3(1.0f));

    uint32_t PieceCount() const { return static_cast<uint32_t>(m_centroids.size()); }
    uint32_t BondCount() const { return static_cast<uint32_t>(m_bonds.size()); }

    std::span<const glm::vec3> Centroids() const { return m_centroids; } // model frame, m
    std::span<const BondEnds> Bonds() const { return m_bonds; }
    std::span<const uint32_t> Anchors() const { return m_anchors; } // increasing
    // 1 for the pieces resting on the ground, else 0; one entry per piece.
    std::span<const uint8_t> Anchored() const { return m_anchored; }

    // The links of `piece`, ordered as the header says (ties by increasing neighbour index).
    std::span<const BondLink> Links(uint32_t piece) const {
        WRK_ASSERT(piece < PieceCount(), "ask about a piece of this graph");
        return {m_links.data() + m_linkOffsets[piece], m_links.data() + m_linkOffsets[piece + 1]};
    }
    // Hops over bonds from `piece` to the nearest anchor (0 for an anchor), or kUnreachable.
    uint32_t AnchorDistance(uint32_t piece) const;

    // The same links as one flat array for hot loops: piece i's are AllLinks()[LinkOffsets()[i] ..
    // LinkOffsets()[i + 1]); BondSlots(b) names bond b's two positions in it (in a's list, in b's).
    std::span<const BondLink> AllLinks() const { return m_links; }
    std::span<const uint32_t> LinkOffsets() const { return m_linkOffsets; } // pieces + 1
    std::span<const uint32_t, 2> BondSlots(uint32_t bond) const {
        WRK_ASSERT(bond < BondCount(), "ask about a bond of this graph");
        return std::span<const uint32_t, 2>(m_bondSlots.data() + 2 * size_t{bond}, 2);
    }

private:
    void Build(std::vector<glm::vec3> centroids, std::vector<BondEnds> bonds, std::vector<uint32_t> anchors);

    std::vector<glm::vec3> m_centroids;
    std::vector<BondEnds> m_bonds;
    std::vector<uint32_t> m_anchors;
    std::vector<uint8_t> m_anchored;
    std::vector<uint32_t> m_linkOffsets; // pieces + 1; piece i's links are [offset[i], offset[i + 1])
    std::vector<BondLink> m_links;       // 2 × bonds
    std::vector<uint32_t> m_bondSlots; // 2 × bonds
    std::vector<uint32_t> m_anchorDistance;
};

} // namespace kits::fracture
