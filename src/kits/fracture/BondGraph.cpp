/*
 * Turns piece centroids, bonds and anchors into the flat arrays that a BondGraph serves to its
 * readers. The three factories differ only in where their lists come from; each hands them to
 * Build, which checks them and derives the rest. Build works in a fixed order: bonds and anchors
 * are normalised, links are grouped by piece, a search measures the distance to the anchors, links
 * are sorted by that distance, and bond slots are recorded last. The factories return a pointer to
 * const, so callers see a finished graph.
 */
#include "kits/fracture/BondGraph.h"

#include "kits/fracture/FractureAsset.h"
#include "rt/core/Assert.h"

#include <algorithm>
#include <utility>

namespace kits::fracture {

std::shared_ptr<const BondGraph> BondGraph::FromAsset(const FractureAsset& asset) {
    WRK_ASSERT(asset.IsFinalized(), "build the bond graph from a finalized asset");
    std::vector<glm::vec3> centroids;
    centroids.reserve(asset.pieces.size());
    for (const FracturePiece& piece : asset.pieces) centroids.push_back(piece.centroid);
    std::vector<BondEnds> bonds;
    bonds.reserve(asset.bonds.size());
    for (const FractureBond& bond : asset.bonds) bonds.push_back({bond.a, bond.b});
    auto graph = std::make_shared<BondGraph>();
    graph->Build(std::move(centroids), std::move(bonds), asset.anchors);
    return graph;
}

std::shared_ptr<const BondGraph> BondGraph::FromLists(std::span<const glm::vec3> centroids,
                                                      std::span<const BondEnds> bonds,
                                                      std::span<const uint32_t> anchors) {
    auto graph = std::make_shared<BondGraph>();
    graph->Build({centroids.begin(), centroids.end()}, {bonds.begin(), bonds.end()}, {anchors.begin(), anchors.end()});
    return graph;
}

std::shared_ptr<const BondGraph> BondGraph::Lattice(glm::uvec3 counts, glm::vec3 spacing) {
    WRK_ASSERT(counts.x > 0 && counts.y > 0 && counts.z > 0, "a lattice needs at least one box on every axis");
    // The first factor is widened so the product is taken in 64 bits: 65536 × 65536 × 1 would wrap
    // to 0 in 32 bits and pass the check.
    WRK_ASSERT(uint64_t{counts.x} * counts.y * counts.z < 0x40000000u,
               "a lattice of more than 2^30 boxes is not supported");
    const auto index = [&](uint32_t x, uint32_t y, uint32_t z) { return x + counts.x * (y + counts.y * z); };
    std::vector<glm::vec3> centroids(size_t{counts.x} * counts.y * counts.z);
    std::vector<BondEnds> bonds;
    bonds.reserve(centroids.size() * 3);
    std::vector<uint32_t> anchors;
    for (uint32_t z = 0; z < counts.z; ++z) {
        for (uint32_t y = 0; y < counts.y; ++y) {
            for (uint32_t x = 0; x < counts.x; ++x) {
                const uint32_t i = index(x, y, z);
                centroids[i] = (glm::vec3(x, y, z) + 0.5f) * spacing;
                // Bonds go only towards the higher neighbour on each axis, so each pair is listed
                // once. A 2 × 2 × 1 lattice gives 0-1, 0-2, 1-3 and 2-3, with pieces 0 and 1
                // anchored.
                if (x + 1 < counts.x) bonds.push_back({i, index(x + 1, y, z)});
                if (y + 1 < counts.y) bonds.push_back({i, index(x, y + 1, z)});
                if (z + 1 < counts.z) bonds.push_back({i, index(x, y, z + 1)});
                if (y == 0) anchors.push_back(i);
            }
        }
    }
    auto graph = std::make_shared<BondGraph>();
    graph->Build(std::move(centroids), std::move(bonds), std::move(anchors));
    return graph;
}

uint32_t BondGraph::AnchorDistance(uint32_t piece) const {
    WRK_ASSERT(piece < PieceCount(), "ask about a piece of this graph");
    return m_anchorDistance[piece];
}

void BondGraph::Build(std::vector<glm::vec3> centroids, std::vector<BondEnds> bonds, std::vector<uint32_t> anchors) {
    const size_t pieceCount = centroids.size();
    WRK_ASSERT(pieceCount < 0x80000000u, "too many pieces for 32-bit indices");
    m_centroids = std::move(centroids);

    for (BondEnds& bond : bonds) {
        WRK_ASSERT(bond.a < pieceCount && bond.b < pieceCount, "a bond joins two pieces of the model");
        WRK_ASSERT(bond.a != bond.b, "a bond joins two different pieces");
        // With the smaller index first, 3-1 and 1-3 become the same pair, which the duplicate
        // check below relies on.
        if (bond.a > bond.b) std::swap(bond.a, bond.b);
    }
    {
        // A copy is sorted, since the position of a bond in the list is its index and must not
        // change.
        std::vector<BondEnds> sorted = bonds;
        std::sort(sorted.begin(), sorted.end(), [](BondEnds l, BondEnds r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
        for (size_t i = 1; i < sorted.size(); ++i) {
            WRK_ASSERT((sorted[i].a != sorted[i - 1].a || sorted[i].b != sorted[i - 1].b),
                       "two pieces share at most one bond");
        }
    }
    m_bonds = std::move(bonds);

    std::sort(anchors.begin(), anchors.end());
    WRK_ASSERT(std::adjacent_find(anchors.begin(), anchors.end()) == anchors.end(), "an anchor is listed once");
    m_anchored.assign(pieceCount, 0);
    for (uint32_t a : anchors) {
        WRK_ASSERT(a < pieceCount, "an anchor names a piece of the model");
        m_anchored[a] = 1;
    }
    m_anchors = std::move(anchors);

    // Compressed adjacency.
    m_linkOffsets.assign(pieceCount + 1, 0);
    // Counts each piece's links one entry too far along, so that the running sum turns them into
    // start offsets. For pieces 0, 1, 2 with bonds 0-1 and 1-2 the counts are 0, 1, 2, 1 and the
    // offsets 0, 1, 3, 4.
    for (const BondEnds& bond : m_bonds) {
        ++m_linkOffsets[bond.a + 1];
        ++m_linkOffsets[bond.b + 1];
    }
    for (size_t i = 1; i < m_linkOffsets.size(); ++i) m_linkOffsets[i] += m_linkOffsets[i - 1];
    m_links.assign(m_bonds.size() * 2, BondLink{});
    // One write cursor per piece, starting at its offset; the offsets themselves must stay intact
    // for the loops below.
    std::vector<uint32_t> fill(m_linkOffsets.begin(), m_linkOffsets.end() - 1);
    for (uint32_t i = 0; i < m_bonds.size(); ++i) {
        m_links[fill[m_bonds[i].a]++] = {m_bonds[i].b, i};
        m_links[fill[m_bonds[i].b]++] = {m_bonds[i].a, i};
    }

    // Hops to the nearest anchor: a breadth-first search from all anchors at once.
    m_anchorDistance.assign(pieceCount, kUnreachable);
    std::vector<uint32_t> queue(m_anchors.begin(), m_anchors.end());
    for (uint32_t a : m_anchors) m_anchorDistance[a] = 0;
    // The queue grows while it is walked, so it is indexed rather than iterated: push_back may
    // move its storage.
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t p = queue[head];
        for (uint32_t l = m_linkOffsets[p]; l < m_linkOffsets[p + 1]; ++l) {
            const uint32_t n = m_links[l].piece;
            // kUnreachable also marks a piece not yet visited. The search goes outwards hop by
            // hop, so the first distance written is the shortest and is not revised.
            if (m_anchorDistance[n] == kUnreachable) {
                m_anchorDistance[n] = m_anchorDistance[p] + 1;
                queue.push_back(n);
            }
        }
    }

    // Farthest from the ground first, so a stack pops the nearest last-pushed.
    for (size_t p = 0; p < pieceCount; ++p) {
        // In the chain 0-1-2 anchored at 0, piece 1 lists neighbour 2 (two hops) before neighbour
        // 0 (none), so a stack pops 0 first. Where no anchor can be reached, all distances tie and
        // the index decides.
        std::sort(m_links.begin() + m_linkOffsets[p], m_links.begin() + m_linkOffsets[p + 1],
                  [this](const BondLink& l, const BondLink& r) {
                      const uint32_t dl = m_anchorDistance[l.piece];
                      const uint32_t dr = m_anchorDistance[r.piece];
                      return dl != dr ? dl > dr : l.piece < r.piece;
                  });
    }
    // Must follow the sort, which moves links within each piece's range. In that same chain the
    // links of bond 1-2 end up at positions 1 and 3, so its slots are 1 and 3.
    m_bondSlots.assign(m_bonds.size() * 2, 0);
    for (size_t p = 0; p < pieceCount; ++p) {
        for (uint32_t l = m_linkOffsets[p]; l < m_linkOffsets[p + 1]; ++l) {
            const uint32_t bond = m_links[l].bond;
            m_bondSlots[2 * size_t{bond} + (m_bonds[bond].a == p ? 0 : 1)] = l;
        }
    }
}

} // namespace kits::fracture
