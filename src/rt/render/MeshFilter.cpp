/*
 * Resolves a filter's mesh or primitive name to the mesh to draw, looking a name up again only
 * after it has changed.
 */
#include "rt/render/MeshFilter.h"

#include "rt/core/TypeRegistry.h"
#include "rt/render/MeshPrimitives.h"

namespace rt {

RT_REGISTER_COMPONENT(rt::MeshFilter, "rt.MeshFilter");

const Mesh* MeshFilter::meshPtr() const {
    if (m_mesh) return m_mesh.Get();
    if (m_primitive.empty()) return nullptr;
    // An unknown name is remembered as well, with a null mesh, so it costs one search rather than
    // one per call.
    if (m_resolvedPrimitive != m_primitive) {
        m_resolvedPrimitive = m_primitive;
        m_primitiveMesh = Primitives::Find(m_primitive);
    }
    return m_primitiveMesh.get();
}

std::shared_ptr<Mesh> MeshFilter::mesh() const {
    if (m_mesh) return m_mesh.Shared();
    meshPtr();
    return m_primitiveMesh;
}

void MeshFilter::SetPrimitive(std::string name) { m_primitive = std::move(name); }

void MeshFilter::Reflect(FieldVisitor& v) {
    v("primitive", m_primitive);
    v("mesh", m_mesh);
}

} // namespace rt
