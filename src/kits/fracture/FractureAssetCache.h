#pragma once
// What every instance of one fractured model shares: one render mesh per piece and the bond graph.
// Built on the first request for an asset and kept while the asset lives, so the twelve level
// models (and every retry of a level) build their meshes once. Main thread only.

#include "kits/fracture/BondGraph.h"
#include "kits/fracture/FractureAsset.h"

#include "rt/render/Mesh.h"

#include <memory>
#include <span>
#include <vector>

namespace kits::fracture {

class FractureAssetCache {
public:
    // The vertex colour of a piece's inner triangles (its fracture cuts): the renderer multiplies
    // it with the piece's colour, so freshly broken faces read darker than the surface.
    static constexpr float kInnerShade = 0.65f;

    // One flat-shaded mesh per piece, in the piece frame (index i is piece i): white on the
    // solid's surface, kInnerShade grey on inner triangles; texture coordinates are the model
    // frame's metres across each face (box projection on the axis nearest its normal; y is v on
    // upright faces). The asset must be finalized.
    static std::span<const std::shared_ptr<rt::Mesh>> Meshes(const std::shared_ptr<const FractureAsset>& asset);
    // The asset's bond graph, shared by every ConnectivityGraph of the model.
    static std::shared_ptr<const BondGraph> Bonds(const std::shared_ptr<const FractureAsset>& asset);
    // Entries held (assets still alive that were asked about); for tests.
    static size_t EntryCount();
    // Forgets everything (holders keep what they took).
    static void Clear();
};

} // namespace kits::fracture
