#pragma once
// RigidRoot: builds the scene objects of a pre-fractured model under its own object.
//
// Initialise creates one child object per piece of the asset, "Piece_000", "Piece_001", …, in
// piece order, placed at the piece's centroid (the model frame is this object's local frame), on
// this object's layer, each with
//   - a MeshFilter with the piece's mesh (shared by every instance of the asset),
//   - a MeshRenderer with the model's material (one shared material; `material` in the template,
//     else "Materials/FracturePiece") tinted with the piece's colour and showing the surface the
//     scene's rt::SurfaceSet gives that colour (none without a set or a match),
//   - a ConvexHullCollider over the piece's vertices, and no Rigidbody: every piece of the intact
//     model is static,
//   - a FractureShard naming the piece.
// The game tags the pieces; the Connectivity of the model takes them from here.
//
// Template fields: "asset" (a fractured model, "Models/Model01"; may be left to the Connectivity
// of the model), "material" (optional). The piece objects are made at run time and never stored in
// a template: instantiate models from their templates, not from an initialised copy.

#include "kits/fracture/FractureAsset.h"

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"
#include "rt/core/Transform.h"
#include "rt/render/Material.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kits::fracture {

class RigidRoot final : public rt::Component {
public:
    // Creates the piece objects once; later calls do nothing. True when the pieces exist; false,
    // with one logged error, when there is no usable asset.
    bool Initialise();
    bool IsInitialised() const { return m_initialised; }
    // The collision points of the pieces Initialise makes (object space, piece order, pieces
    // without points left out): what their hulls are computed from; empty without a usable asset.
    // A piece sits unrotated and unscaled under this object, so its world scale is this object's.
    std::vector<std::vector<glm::vec3>> PieceHullPoints() const;

    FractureAsset* asset() const { return m_asset.Get(); }
    std::shared_ptr<FractureAsset> sharedAsset() const { return m_asset.Shared(); }
    // Before Initialise only.
    void SetAsset(std::shared_ptr<FractureAsset> asset);
    void SetMaterial(std::shared_ptr<rt::Material> material);

    // Pieces made by Initialise (0 before).
    uint32_t PieceCount() const { return static_cast<uint32_t>(m_pieces.size()); }
    // The piece's transform, or null once it is destroyed.
    rt::Transform* Piece(uint32_t piece) const;

    void Reflect(rt::FieldVisitor& v) override;

private:
    rt::AssetRef<FractureAsset> m_asset;
    rt::AssetRef<rt::Material> m_material;
    std::vector<rt::Ref<rt::Transform>> m_pieces; // by piece index
    bool m_initialised = false;
};

} // namespace kits::fracture
