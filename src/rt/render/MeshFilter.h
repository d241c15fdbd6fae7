#pragma once
// MeshFilter: the mesh its object's MeshRenderer draws. Either a mesh set in code (Mesh::FromArrays,
// shared; it wins when both are set) or a primitive by name. Template fields: "primitive" ("cube",
// "sphere", "cylinder", "quad", "plane") and "mesh" (the resource path of a mesh file,
// rt/render/MeshFile.h; a mesh set in code travels through cloning).

#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/render/Mesh.h"

#include <memory>
#include <string>

namespace rt {

class MeshFilter : public Component {
public:
    // The mesh drawn, or nullptr when neither a mesh nor a known primitive is set.
    std::shared_ptr<Mesh> mesh() const;
    // The raw pointer of mesh(), cheaper per frame; valid while this filter keeps the mesh.
    const Mesh* meshPtr() const;
    void SetMesh(std::shared_ptr<Mesh> mesh) { m_mesh = AssetRef<Mesh>(std::move(mesh)); }
    const std::string& primitive() const { return m_primitive; }
    void SetPrimitive(std::string name);

    void Reflect(FieldVisitor& v) override;

private:
    AssetRef<Mesh> m_mesh;
    std::string m_primitive;
    mutable std::shared_ptr<Mesh> m_primitiveMesh; // resolved from m_primitive on first use
    mutable std::string m_resolvedPrimitive;
};

} // namespace rt
