#pragma once
// What a ConnectivityGraph tells its owner while it resolves breaks. The owner (the connectivity
// component, and through it the game) installs one with ConnectivityGraph::SetListener.
//
// Order within one ConnectivityGraph::Resolve pass, pinned by the tests:
//   1. OnPieceBrokeLoose for every piece that leaves a cluster in this pass: cluster after
//      cluster in increasing id order, and within a cluster walking its piece list from the last
//      entry to the first. During every one of these calls all pieces are still where they were
//      before the pass: ClusterOf(piece) names the cluster being left and that cluster's piece
//      list still holds the piece.
//   2. The pieces leave; the new clusters are made (ids increasing, see ConnectivityGraph).
//   3. OnClusterCreated for every cluster made in this pass, in increasing id order; the cluster's
//      piece list is complete. The component layer makes the cluster's compound rigid body here
//      and then tells the game.
// Breaks requested from inside a call-back (BreakBond, BreakPiece, damage) are queued for the next
// Resolve; Resolve and Reset must not be called from a call-back.

#include <cstdint>

namespace kits::fracture {

using ClusterId = uint32_t;

class ConnectivityListener {
public:
    virtual ~ConnectivityListener() = default;

    // `piece` is leaving its cluster: it broke off the anchored cluster (its simulation becomes
    // dynamic) or off a loose cluster that split. Called before it leaves.
    virtual void OnPieceBrokeLoose(uint32_t piece) { (void)piece; }

    // A cluster made at run time from pieces that broke off together, one piece or more.
    virtual void OnClusterCreated(ClusterId cluster) { (void)cluster; }
};

} // namespace kits::fracture
