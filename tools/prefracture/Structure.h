#pragma once
// Structures of convex solids that a level model is cut from, and the helpers that place them.
// Units are metres in the model frame: left-handed, +X right, +Y up, +Z forward (away from the
// player, who stands at about z = -12 looking along +Z), ground at y = 0.

#include "kits/fracture/ConvexClip.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace prefracture {

struct Material {
    double density = 1000.0;      // kg/m³
    uint32_t color = 0xFFFFFFFFu; // 0xRRGGBBAA
};

// The palette every level draws from.
namespace materials {
inline constexpr Material kStone{1600.0, 0xA8A39AFFu};
inline constexpr Material kDarkStone{1700.0, 0x76716AFFu};
inline constexpr Material kSandstone{1500.0, 0xD9B97AFFu};
inline constexpr Material kBrick{1400.0, 0xB5533CFFu};
inline constexpr Material kPlaster{1200.0, 0xE8DFC8FFu};
inline constexpr Material kRoof{1100.0, 0x7A2E2EFFu};
inline constexpr Material kWood{700.0, 0x8B5A2BFFu};
inline constexpr Material kSnow{500.0, 0xF2F4F7FFu};
inline constexpr Material kCoal{900.0, 0x2B2B2BFFu};
inline constexpr Material kCarrot{600.0, 0xF08A24FFu};
inline constexpr Material kSteel{1800.0, 0x8FA3B8FFu};
inline constexpr Material kBrass{1800.0, 0xE0B030FFu};
inline constexpr Material kConcrete{1500.0, 0xBFC3C7FFu};
inline constexpr Material kGlass{1300.0, 0x6FA8D6FFu};
inline constexpr Material kMarble{1600.0, 0xF0EDE6FFu};
} // namespace materials

struct Solid {
    kits::fracture::ConvexPolyhedron shape; // faces tagged negative
    Material material;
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
    // A round arch in the front view: `count` voussoirs between `innerRadius` and `outerRadius`
    // around (x, y), from angle 0 (the +X springing) to 180 degrees, extruded from z0 to z1.
    Structure& Arch(double x, double y, double innerRadius, double outerRadius, int count, double z0, double z1,
                    const Material& material);

    const std::vector<Solid>& Solids() const { return m_solids; }

private:
    std::vector<Solid> m_solids;
};

// Empty when the solids are sound (non-empty, pairwise without overlapping volume); otherwise a
// sentence naming the first fault.
std::string CheckSolids(const std::vector<Solid>& solids);

} // namespace prefracture
