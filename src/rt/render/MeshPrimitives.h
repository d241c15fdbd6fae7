#pragma once
// Generated meshes of the basic shapes, sized like the usual engine primitives:
//   cube      1 × 1 × 1, centred, 24 vertices (flat faces)
//   sphere    diameter 1, centred, smooth
//   cylinder  diameter 1, height 2 (y from -1 to 1), smooth side, flat caps
//   quad      1 × 1 in the XY plane, centred, facing -Z (seen by a camera looking along +Z)
//   plane     10 × 10 in the XZ plane, centred, facing +Y, 10 × 10 cells
//   ground    1 × 1 in the XZ plane, centred, facing +Y, texture 0..1 across like the cube's top:
//             cells of 1/80 within the middle quarter, each further one half again as wide as the
//             one before it (32 × 32 cells), for a floor lit per vertex whose far part fades
// Make* return a new mesh; Get returns one shared instance per shape, which nobody may change.

#include "rt/core/EnumValues.h"
#include "rt/render/Mesh.h"

#include <memory>
#include <string_view>

namespace rt {

enum class PrimitiveType : int32_t { Cube = 0, Sphere = 1, Cylinder = 2, Quad = 3, Plane = 4, Ground = 5 };

class Primitives {
public:
    static std::shared_ptr<Mesh> MakeCube();
    // `segments` around (at least 3), `rings` from pole to pole (at least 2).
    static std::shared_ptr<Mesh> MakeSphere(int segments = 32, int rings = 16);
    static std::shared_ptr<Mesh> MakeCylinder(int segments = 32);
    static std::shared_ptr<Mesh> MakeQuad();
    // `cells` along each side (at least 1).
    static std::shared_ptr<Mesh> MakePlane(int cells = 10);
    static std::shared_ptr<Mesh> MakeGround();

    static std::shared_ptr<Mesh> Get(PrimitiveType type);
    // By name, case-insensitive ("cube", "Sphere", ...); nullptr for an unknown name.
    static std::shared_ptr<Mesh> Find(std::string_view name);
};

} // namespace rt

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::PrimitiveType> = 6;
