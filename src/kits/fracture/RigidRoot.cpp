/*
 * Builds a fractured model as a tree of objects: Initialise makes one child of this object for
 * each piece of the asset, with a mesh, a renderer, a hull collider and a shard that carries the
 * piece's index. That index is the common key, since m_pieces, the meshes and the asset's pieces
 * are all read by it. The asset has to be set first; an Initialise that finds none builds nothing
 * and can be called again.
 */
#include "kits/fracture/RigidRoot.h"

#include "kits/fracture/FractureAssetCache.h"
#include "kits/fracture/FractureShard.h"

#include "rt/core/Assert.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/ConvexHullCollider.h"
#include "rt/render/MeshFilter.h"
#include "rt/render/MeshRenderer.h"
#include "rt/render/SurfaceSet.h"

#include <cstdio>

RT_REGISTER_COMPONENT(kits::fracture::RigidRoot, "kits.fracture.RigidRoot");

namespace kits::fracture {
namespace {

constexpr const char* kDefaultMaterial = "Materials/FracturePiece";

// Red is the highest byte and alpha the lowest: 0xFF0000FF gives (1, 0, 0, 1), opaque red.
glm::vec4 UnpackColor(uint32_t rgba) {
    return glm::vec4(static_cast<float>((rgba >> 24) & 0xFFu), static_cast<float>((rgba >> 16) & 0xFFu),
                     static_cast<float>((rgba >> 8) & 0xFFu), static_cast<float>(rgba & 0xFFu)) /
           255.0f;
}

// The material of models whose template names none: lit white, so the pieces show their colours.
std::shared_ptr<rt::Material> DefaultMaterial() {
    // The load is tried on each call; the fallback is made once, the first time the load fails,
    // and then shared by the models that need it.
    if (auto material = rt::Resources::Load<rt::Material>(kDefaultMaterial)) return material;
    static const std::shared_ptr<rt::Material> fallback = rt::Material::Create(rt::MaterialShader::Lit);
    return fallback;
}

} // namespace

void RigidRoot::SetAsset(std::shared_ptr<FractureAsset> asset) {
    WRK_ASSERT(!m_initialised, "change a RigidRoot's asset before Initialise");
    m_asset = rt::AssetRef<FractureAsset>(std::move(asset));
}

// Only stores the material. Initialise hands it to the renderers, so pieces already built keep the
// one they have.
void RigidRoot::SetMaterial(std::shared_ptr<rt::Material> material) {
    m_material = rt::AssetRef<rt::Material>(std::move(material));
}

rt::Transform* RigidRoot::Piece(uint32_t piece) const {
    WRK_ASSERT(piece < m_pieces.size(), "ask about a piece of this model");
    return m_pieces[piece].Get();
}

// The points are as the asset gives them, with no centroid added. Pieces without points are
// skipped, so a set's position in the result can differ from its piece index.
std::vector<std::vector<glm::vec3>> RigidRoot::PieceHullPoints() const {
    std::vector<std::vector<glm::vec3>> sets;
    const std::shared_ptr<FractureAsset> asset = m_asset.Shared();
    if (!asset || !asset->IsFinalized()) return sets;
    sets.reserve(asset->pieces.size());
    for (uint32_t p = 0; p < asset->pieces.size(); ++p) {
        const std::span<const glm::vec3> points = asset->PieceVertices(p);
        if (!points.empty()) sets.emplace_back(points.begin(), points.end());
    }
    return sets;
}

bool RigidRoot::Initialise() {
    // A second call keeps the pieces already built and reports success.
    if (m_initialised) return true;
    const std::shared_ptr<FractureAsset> asset = m_asset.Shared();
    if (!asset || !asset->IsFinalized()) {
        rt::Log::Error("[RigidRoot] '" + gameObject()->name() + "' has no fractured model to build");
        return false;
    }
    const std::span<const std::shared_ptr<rt::Mesh>> meshes = FractureAssetCache::Meshes(asset);
    const std::shared_ptr<rt::Material> material = m_material ? m_material.Shared() : DefaultMaterial();
    rt::Transform* root = transform();
    // What each piece is made of (brick, stone, ...) follows from its colour in the scene's set.
    rt::SurfaceSet* surfaces = rt::SurfaceSet::Main();
    const int layer = gameObject()->layer();
    m_pieces.clear();
    m_pieces.reserve(asset->pieces.size());
    char name[24];
    for (uint32_t p = 0; p < asset->pieces.size(); ++p) {
        std::snprintf(name, sizeof name, "Piece_%03u", p);
        rt::GameObject* go = rt::GameObject::Create(name, root);
        go->SetLayer(layer);
        // The child stands at the centroid, so the mesh and hull points it gets are read relative
        // to that point.
        go->transform()->SetLocalPosition(asset->pieces[p].centroid);
        go->AddComponent<rt::MeshFilter>()->SetMesh(meshes[p]);
        auto* renderer = go->AddComponent<rt::MeshRenderer>();
        renderer->SetMaterial(material);
        const glm::vec4 color = UnpackColor(asset->pieces[p].color);
        renderer->SetColor(color);
        if (surfaces) renderer->SetSurface(surfaces->SurfaceFor(color));
        go->AddComponent<rt::physics::ConvexHullCollider>()->SetPoints(asset->PieceVertices(p));
        go->AddComponent<FractureShard>()->m_piece = static_cast<int32_t>(p);
        m_pieces.emplace_back(go->transform());
    }
    m_initialised = true;
    return true;
}

// The pieces and the initialised flag are not visited, as they come from Initialise.
void RigidRoot::Reflect(rt::FieldVisitor& v) {
    v("asset", m_asset);
    v("material", m_material);
}

} // namespace kits::fracture
