/*
 * Builds lists of convex solids from simple shapes and checks that a list can be cut into pieces.
 * The builders reduce their shape to a box or to an outline extruded along one axis (0 = X, 1 = Y,
 * 2 = Z), append it and return the structure so that calls can be chained. They check nothing
 * themselves: the solids have to go through CheckSolids before their volumes or bounds are relied
 * on. Solid indices are positions in the list, so the order of building decides which solid a
 * fault names.
 */
#include "kits/fracture/Structure.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace kits::fracture {

namespace {

// The palette every level draws from: density kg/m³, colour 0xRRGGBBAA.
constexpr NamedMaterial kPalette[] = {
    {"stone", {1600.0, 0xA8A39AFFu}},    {"darkStone", {1700.0, 0x76716AFFu}}, {"sandstone", {1500.0, 0xD9B97AFFu}},
    {"brick", {1400.0, 0xB5533CFFu}},    {"plaster", {1200.0, 0xE8DFC8FFu}},   {"roof", {1100.0, 0x7A2E2EFFu}},
    {"wood", {700.0, 0x8B5A2BFFu}},      {"snow", {500.0, 0xF2F4F7FFu}},       {"coal", {900.0, 0x2B2B2BFFu}},
    {"carrot", {600.0, 0xF08A24FFu}},    {"steel", {1800.0, 0x8FA3B8FFu}},     {"brass", {1800.0, 0xE0B030FFu}},
    {"concrete", {1500.0, 0xBFC3C7FFu}}, {"glass", {1300.0, 0x6FA8D6FFu}},     {"marble", {1600.0, 0xF0EDE6FFu}},
};

} // namespace

std::span<const NamedMaterial> MaterialPalette() { return kPalette; }

// The match is exact and case-sensitive; an unknown name comes back empty so that the caller can
// word its own fault.
std::optional<Material> FindMaterial(std::string_view name) {
    for (const NamedMaterial& entry : kPalette) {
        if (entry.name == name) return entry.material;
    }
    return std::nullopt;
}

// Half a side spans the angle pi/N at the centre, hence the cosine: radius 1 with 4 sides gives
// cos 45° = 0.707.
double Apothem(double radius, int sides) { return radius * std::cos(std::numbers::pi / sides); }

Structure& Structure::Box(const glm::dvec3& min, const glm::dvec3& max, const Material& material) {
    m_solids.push_back(Solid{ConvexPolyhedron::Box(min, max), material});
    return *this;
}

Structure& Structure::Cylinder(double x, double z, double radius, double y0, double y1, int sides,
                               const Material& material) {
    // Corners at -90° - 180°/N + k·360°/N put a side's middle at -90°, straight towards -Z.
    std::vector<glm::dvec2> outline;
    const double step = 2.0 * std::numbers::pi / sides;
    // For 4 sides the step is 90° and the start is -135°, so the corners lie at -135°, -45°, 45°
    // and 135°. The first two share z = -0.707 · radius, which is the side facing -Z.
    const double start = -0.5 * std::numbers::pi - 0.5 * step;
    for (int k = 0; k < sides; ++k) {
        const double a = start + step * k;
        outline.emplace_back(x + radius * std::cos(a), z + radius * std::sin(a));
    }
    m_solids.push_back(Solid{ConvexPolyhedron::Prism(outline, 1, y0, y1), material});
    return *this;
}

Structure& Structure::FrontPrism(const std::vector<glm::dvec2>& outlineXY, double z0, double z1,
                                 const Material& material) {
    m_solids.push_back(Solid{ConvexPolyhedron::Prism(outlineXY, 2, z0, z1), material});
    return *this;
}

Structure& Structure::SidePrism(const std::vector<glm::dvec2>& outlineZY, double x0, double x1,
                                const Material& material) {
    // Prism along X takes its outline as (y, z).
    std::vector<glm::dvec2> yz;
    yz.reserve(outlineZY.size());
    for (const glm::dvec2& p : outlineZY) yz.emplace_back(p.y, p.x);
    m_solids.push_back(Solid{ConvexPolyhedron::Prism(yz, 0, x0, x1), material});
    return *this;
}

Structure& Structure::PlanPrism(const std::vector<glm::dvec2>& outlineXZ, double y0, double y1,
                                const Material& material) {
    m_solids.push_back(Solid{ConvexPolyhedron::Prism(outlineXZ, 1, y0, y1), material});
    return *this;
}

Structure& Structure::Add(Solid solid) {
    m_solids.push_back(std::move(solid));
    return *this;
}

// Computes count + 1 rays and builds each voussoir between two neighbouring ones. Neighbours reuse
// the same corner points, so their joints meet exactly, without a gap or an overlap.
Structure& Structure::Arch(double x, double y, double innerRadius, double outerRadius, int count, double z0,
                           double z1, const Material& material) {
    std::vector<glm::dvec2> inner;
    std::vector<glm::dvec2> outer;
    for (int k = 0; k <= count; ++k) {
        // The springings lie exactly on the line y = const so they sit flat on their piers.
        const double a = std::numbers::pi * k / count;
        const double c = k == 0 ? 1.0 : (k == count ? -1.0 : std::cos(a));
        // sin(pi) in floating point is about 1.2e-16 rather than 0, so the two ends are set by
        // hand instead of being computed.
        const double s = (k == 0 || k == count) ? 0.0 : std::sin(a);
        inner.emplace_back(x + innerRadius * c, y + innerRadius * s);
        outer.emplace_back(x + outerRadius * c, y + outerRadius * s);
    }
    for (int k = 0; k < count; ++k) FrontPrism({inner[k], outer[k], outer[k + 1], inner[k + 1]}, z0, z1, material);
    return *this;
}

// An index past the end still gives a usable label, the bare number.
std::string SolidLabel(const std::vector<Solid>& solids, size_t index) {
    std::string label = "solid " + std::to_string(index);
    if (index < solids.size() && !solids[index].name.empty()) label += " (" + solids[index].name + ")";
    return label;
}

// Runs in two passes, because the overlap test needs every solid to have a volume and bounds. It
// stops at the first fault, and `index` is left untouched when there is none.
std::string CheckSolids(const std::vector<Solid>& solids, size_t* index) {
    if (solids.empty()) return "there are no solids";
    for (size_t i = 0; i < solids.size(); ++i) {
        if (solids[i].shape.IsEmpty() || solids[i].shape.ComputeMass().volume <= 0.0) {
            if (index) *index = i;
            return SolidLabel(solids, i) + " is empty";
        }
    }
    for (size_t i = 0; i < solids.size(); ++i) {
        glm::dvec3 minA;
        glm::dvec3 maxA;
        solids[i].shape.Bounds(minA, maxA);
        for (size_t j = i + 1; j < solids.size(); ++j) {
            glm::dvec3 minB;
            glm::dvec3 maxB;
            solids[j].shape.Bounds(minB, maxB);
            // The comparison is strict, so solids that merely touch are not skipped here; they go
            // on to the clipping below and come out with next to no volume.
            if (glm::any(glm::greaterThan(minA, maxB)) || glm::any(glm::greaterThan(minB, maxA))) continue;
            ConvexPolyhedron common = solids[i].shape;
            // Clipping one convex solid by every face plane of the other leaves their
            // intersection. Two unit boxes shifted by 0.5 along X leave 0.5 m³.
            for (const ConvexFace& face : solids[j].shape.Faces()) common.Clip(face.normal, face.offset, 0);
            const double overlap = common.ComputeMass().volume;
            // A cubic centimetre is tolerated, so that rounding between touching solids does not
            // count as an overlap.
            if (overlap > 1e-6) {
                if (index) *index = j;
                char volume[32];
                std::snprintf(volume, sizeof volume, "%.6f", overlap);
                return SolidLabel(solids, i) + " and " + SolidLabel(solids, j) + " overlap by " + volume + " m³";
            }
        }
    }
    return {};
}

} // namespace kits::fracture
