#pragma once
// The game's hooks into the fracture kit. The kit includes no game code: the game installs these
// call-backs to hear about every piece that breaks loose and every cluster made at run time.
//
// Scope: FractureCallbacks::Global() serves every Connectivity of the run; a Connectivity may have
// its own (Connectivity::SetCallbacks), which replace the global ones slot by slot where set. The
// global slots stay installed until the game replaces or empties them (App::Shutdown leaves them).
//
// When: from the kit's processing in the fixed step, right after physics, on the main thread,
// within one Connectivity in this order (ConnectivityListener.h pins it):
//   1. onPieceBrokeLoose for each piece leaving its cluster — cluster by cluster, walking that
//      cluster's piece list from the last entry to the first — while the piece is still where it
//      was: same parent, same pose, still listed in Connectivity::ClusterPieces() if it was there;
//   2. onClusterCreated for each new cluster, once its object "Cluster_N" exists under the
//      FractureManager, its pieces are parented under it and its dynamic compound body is built
//      (and any impulse of the shot that broke it applied).
// onBondBroke is outside that order: it comes as a bond breaks, from the collision events after
// the physics step (a loose cluster landing hard) or from the processing (the load rule, before
// the pieces part), so it may come before the other two of the same step.
// Call-backs may tag, re-material, tween, destroy objects and shoot again (damage then waits for
// the next step); they must not call Connectivity::Process. An exception thrown by a call-back is
// logged and the processing goes on.

#include <glm/glm.hpp>

#include <functional>

namespace rt {
class Transform;
}

namespace kits::fracture {

class LooseCluster;

struct FractureCallbacks {
    std::function<void(rt::Transform* piece)> onPieceBrokeLoose;
    std::function<void(LooseCluster& cluster)> onClusterCreated;
    // A bond broke by an impact or under a hanging load (not by a shot), at its middle, world
    // point (m). May come many times a step.
    std::function<void(const glm::vec3& worldPoint)> onBondBroke;

    // The slots every Connectivity uses where its own are empty.
    static FractureCallbacks& Global();
};

} // namespace kits::fracture
