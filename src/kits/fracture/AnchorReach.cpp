/*
 * Answers the model-file form of the anchor walk: Start resets the marks, the frame stack and the
 * count, the header's template does the walking, and FirstUnreached scans the marks afterwards for
 * a piece left hanging.
 */
#include "kits/fracture/AnchorReach.h"

#include "kits/fracture/FractureAsset.h"

namespace kits::fracture {

void AnchorReach::Start(uint32_t pieceCount) {
    m_reached.assign(pieceCount, 0);
    m_frames.clear();
    m_count = 0;
}

uint32_t AnchorReach::Walk(const FractureAsset& asset) {
    struct EveryBond {
        const FractureAsset& asset;
        bool Holds(uint32_t) const { return true; }
        std::span<const uint32_t> Links(uint32_t piece) const { return asset.Neighbours(piece); }
        uint32_t Piece(uint32_t neighbour) const { return neighbour; }
        bool Counts(uint32_t) const { return true; }
    };
    // A neighbour entry is itself a piece index, so EveryBond passes links through unchanged.
    return Walk(static_cast<uint32_t>(asset.pieces.size()), asset.anchors, EveryBond{asset});
}

uint32_t AnchorReach::FirstUnreached() const {
    for (uint32_t p = 0; p < m_reached.size(); ++p) {
        if (!m_reached[p]) return p;
    }
    return static_cast<uint32_t>(m_reached.size());
}

} // namespace kits::fracture
