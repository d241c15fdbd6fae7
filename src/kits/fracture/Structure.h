#pragma once
// Structures of convex solids that a model is cut from, and the helpers that place them.
// Units are metres in the model frame: left-handed, +X right, +Y up, +Z forward (away from the
// player, who stands at about z = -12 looking along +Z), ground at y = 0.
//
// Index: Material (and the named palette), Solid, Structure (builders), CheckSolids.

#include "kits/fracture/ConvexClip.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kits::fracture {

struct Material {
    double density = 1000.0;      // kg/m³
    uint32_t color = 0xFFFFFFFFu; // 0xRRGGBBAA
};

// The named materials structure files draw from ("stone", "brick", ...), in a fixed order.
struct NamedMaterial {
    std::string_view name;
    Material material;
};
std::span<const NamedMaterial> MaterialPalette();
// The palette entry called `name`; empty when there is none.
std::optional<Material> FindMaterial(std::string_view name);

struct Solid {
    ConvexPolyhedron shape; // faces tagged negative
    Material material;
    std::string name;       // shown in faults; may be empty
    int pieces = 0;         // > 0: exactly this many pieces; 0: a share of the structure's count
    double seedDensity = 0; // > 0 (and pieces 0): this many pieces per m³, at least one
};

// Distance from the centre of a regular N-gon of circumradius `radius` to the middle of a side.
double Apothem(double radius, int sides);

// An ordered list of solids; they may touch but must not overlap (CheckSolids tells).
class Structure {
public:
    // The axis-aligned box [min, max].
    Structure& Box(const glm::dvec3& min, const glm::dvec3& max, const Material& material);
    // An upright regular N-gon prism (column, drum) around the vertical line through (x, z),
    // circumradius `radius`, from y0 to y1. With N a multiple of 4 it has one side facing each of
    // -Z (the player), +Z, -X and +X, each at Apothem(radius, sides) from the axis.
    Structure& Cylinder(double x, double z, double radius, double y0, double y1, int sides, const Material& material);
    // A convex outline in the front view (points (x, y)) extruded from z0 to z1.
    Structure& FrontPrism(const std::vector<glm::dvec2>& outlineXY, double z0, double z1, const Material& material);
    // A convex outline in the side view (points (z, y)) extruded from x0 to x1.
    Structure& SidePrism(const std::vector<glm::dvec2>& outlineZY, double x0, double x1, const Material& material);
    // A convex outline in the plan view (points (x, z)) extruded from y0 to y1.
    Structure& PlanPrism(const std::vector<glm::dvec2>& outlineXZ, double y0, double y1, const Material& material);
    // A round arch in the front view: `count` voussoirs between `innerRadius` and `outerRadius`
    // around (x, y), from angle 0 (the +X springing) to 180 degrees, extruded from z0 to z1.
    Structure& Arch(double x, double y, double innerRadius, double outerRadius, int count, double z0, double z1,
                    const Material& material);
    // Any convex solid, already built (a hull of points, say).
    Structure& Add(Solid solid);

    // Solid `index`, to name it or give it its own piece count.
    Solid& At(size_t index) { return m_solids[index]; }
    const std::vector<Solid>& Solids() const { return m_solids; }

private:
    std::vector<Solid> m_solids;
};

// How a fault names solid `index`: "solid 3" or "solid 3 (left pier)".
std::string SolidLabel(const std::vector<Solid>& solids, size_t index);

// Empty when the solids are sound (non-empty, pairwise without overlapping volume); otherwise a
// sentence naming the first fault. `index`, when given, receives the solid the fault is in (the
// later of an overlapping pair).
std::string CheckSolids(const std::vector<Solid>& solids, size_t* index = nullptr);

} // namespace kits::fracture
