/*
 * Cuts convex solids into Voronoi cells, finds where the cells touch each other and the ground,
 * and packs the result into an asset. BuildFractureAsset drives the steps: FractureSolids makes
 * the cells, then FindBonds and FindAnchors work on that same list. A cell's position in the list
 * is its identity throughout: face tags, bond ends, anchors and piece indices all refer to it, so
 * cells must not be dropped or reordered between steps.
 */
#include "kits/fracture/VoronoiFracture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

namespace kits::fracture {
namespace {

// cos of the largest angle between two faces that still count as facing each other.
constexpr double kFacingCosine = 1.0 - 1e-6;

struct Box3 {
    glm::dvec3 min{0.0};
    glm::dvec3 max{0.0};
};

// Boxes are apart as soon as one axis shows a gap wider than the tolerance. This cheap test spares
// the face-by-face comparison for distant cells.
bool Touch(const Box3& a, const Box3& b, double tolerance) {
    for (int k = 0; k < 3; ++k) {
        if (a.min[k] > b.max[k] + tolerance || b.min[k] > a.max[k] + tolerance) return false;
    }
    return true;
}

// Running total of the contacts between one pair of cells. `weighted` sums area times centroid and
// is divided by the total area at the end; `normal` belongs to the largest single contact, whose
// area is `largest`.
struct BondSum {
    double area = 0.0;
    glm::dvec3 weighted{0.0};
    glm::dvec3 normal{0.0};
    double largest = 0.0;
};

void AddContact(std::map<std::pair<uint32_t, uint32_t>, BondSum>& sums, uint32_t a, uint32_t b, double area,
                const glm::dvec3& centroid, glm::dvec3 normal) {
    // One key serves both orders of a pair. Swapping the cells also turns the normal, which must
    // point from the lower index to the higher.
    if (a > b) {
        std::swap(a, b);
        normal = -normal;
    }
    BondSum& sum = sums[{a, b}];
    sum.area += area;
    sum.weighted += area * centroid;
    if (area > sum.largest) {
        sum.largest = area;
        sum.normal = normal;
    }
}

} // namespace

std::vector<ConvexPolyhedron> VoronoiCells(const ConvexPolyhedron& solid, std::span<const glm::dvec3> seeds,
                                           int32_t firstTag) {
    std::vector<ConvexPolyhedron> cells;
    cells.reserve(seeds.size());
    std::vector<uint32_t> order(seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) {
        const glm::dvec3 seed = seeds[i];
        std::iota(order.begin(), order.end(), 0u);
        std::vector<double> dist(seeds.size());
        for (size_t j = 0; j < seeds.size(); ++j) dist[j] = glm::length(seeds[j] - seed);
        // Nearest first lets the loop below stop at the first seed that is too far, since the rest
        // are at least as far. Ties go by index to keep the result repeatable.
        std::sort(order.begin(), order.end(), [&dist](uint32_t x, uint32_t y) {
            return dist[x] != dist[y] ? dist[x] < dist[y] : x < y;
        });
        ConvexPolyhedron cell = solid;
        double radius = cell.Radius(seed);
        for (uint32_t j : order) {
            if (j == i) continue;
            // Seeds farther than twice the cell's reach cannot cut it any more.
            if (dist[j] * 0.5 > radius) break;
            const glm::dvec3 n = seeds[j] - seed;
            // Two equal seeds have no bisector. The empty cell left here makes BuildFractureAsset
            // fail with a fault.
            if (glm::length(n) == 0.0) {
                cell = ConvexPolyhedron();
                break;
            }
            // The plane passes through the midpoint of the two seeds. For seeds at x = 0 and x =
            // 2, n is (2, 0, 0) and the offset 2 * 1 = 2, which is the plane x = 1.
            cell.Clip(n, glm::dot(n, (seeds[j] + seed) * 0.5), firstTag + static_cast<int32_t>(j));
            if (cell.IsEmpty()) break;
            radius = cell.Radius(seed);
        }
        // Empty cells are stored as well, so that cell i still matches seed i and the tags of its
        // neighbours stay right.
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<FractureCell> FractureSolids(std::span<const FractureSolid> solids) {
    std::vector<FractureCell> cells;
    for (size_t s = 0; s < solids.size(); ++s) {
        // Tags start at the number of cells already made, which turns a seed number into an index
        // in the whole list. After a first solid with 3 seeds, seed 1 of the second has tag 3 + 1
        // = 4, its cell's index.
        const int32_t firstTag = static_cast<int32_t>(cells.size());
        std::vector<ConvexPolyhedron> shapes = VoronoiCells(solids[s].shape, solids[s].seeds, firstTag);
        for (ConvexPolyhedron& shape : shapes) cells.push_back(FractureCell{std::move(shape), static_cast<uint32_t>(s)});
    }
    return cells;
}

std::vector<CellBond> FindBonds(std::span<const FractureCell> cells, const FractureBuildSettings& settings) {
    // The ordered map merges several contacts of a pair into one bond and yields the bonds sorted
    // by (a, b).
    std::map<std::pair<uint32_t, uint32_t>, BondSum> sums;
    std::vector<Box3> bounds(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) cells[i].shape.Bounds(bounds[i].min, bounds[i].max);

    for (uint32_t a = 0; a < cells.size(); ++a) {
        // Voronoi neighbours inside one solid: the faces cut by each other's bisector.
        for (const ConvexFace& fa : cells[a].shape.Faces()) {
            // Negative tags are outer faces, and tags up to `a` were handled from the lower cell's
            // side, so a shared face is not added twice.
            if (fa.tag < 0 || static_cast<uint32_t>(fa.tag) <= a || static_cast<size_t>(fa.tag) >= cells.size()) continue;
            const uint32_t b = static_cast<uint32_t>(fa.tag);
            for (const ConvexFace& fb : cells[b].shape.Faces()) {
                if (fb.tag != static_cast<int32_t>(a)) continue;
                glm::dvec3 centroid{0.0};
                const double area = CoplanarOverlap(fa, fb, &centroid);
                if (area > 0.0) AddContact(sums, a, b, area, centroid, fa.normal);
            }
        }
        // Touching solids: outer faces in one plane, facing each other.
        for (uint32_t b = a + 1; b < cells.size(); ++b) {
            if (cells[a].solid == cells[b].solid || !Touch(bounds[a], bounds[b], settings.planeTolerance)) continue;
            for (const ConvexFace& fa : cells[a].shape.Faces()) {
                if (fa.tag >= 0) continue;
                for (const ConvexFace& fb : cells[b].shape.Faces()) {
                    // Only outer faces with nearly opposite normals can touch; the cosine allows
                    // roughly 0.08 degrees of error.
                    if (fb.tag >= 0 || glm::dot(fa.normal, fb.normal) > -kFacingCosine) continue;
                    // Opposite normals give the same plane offsets of opposite sign. Two boxes
                    // meeting at x = 2 have offsets 2 and -2, which sum to 0.
                    if (std::abs(fa.offset + fb.offset) > settings.planeTolerance) continue;
                    glm::dvec3 centroid{0.0};
                    const double area = CoplanarOverlap(fa, fb, &centroid);
                    if (area > 0.0) AddContact(sums, a, b, area, centroid, fa.normal);
                }
            }
        }
    }

    std::vector<CellBond> bonds;
    for (const auto& [pair, sum] : sums) {
        if (sum.area <= settings.minBondArea) continue;
        // The bond's centre is the area-weighted mean: contacts of 1 m² at x = 0 and 3 m² at x = 4
        // put it at 12 / 4 = 3.
        bonds.push_back(CellBond{pair.first, pair.second, sum.area, sum.weighted / sum.area, glm::normalize(sum.normal)});
    }
    return bonds;
}

std::vector<uint32_t> FindAnchors(std::span<const FractureCell> cells, const FractureBuildSettings& settings) {
    std::vector<uint32_t> anchors;
    for (uint32_t i = 0; i < cells.size(); ++i) {
        double groundArea = 0.0;
        for (const ConvexFace& face : cells[i].shape.Faces()) {
            // A face on the ground points straight down: normal (0, -1, 0), plane -y == -groundY.
            if (face.normal.y > -kFacingCosine) continue;
            if (std::abs(face.offset + settings.groundY) > settings.planeTolerance) continue;
            // Areas add up over the cell's ground faces, so several small ones can anchor it
            // together.
            groundArea += PolygonArea(face.loop, face.normal);
        }
        if (groundArea > settings.minAnchorArea) anchors.push_back(i);
    }
    return anchors;
}

namespace {

// Moves a piece's vertices onto the grid the model file stores them on, unless that would turn a
// triangle of `mesh` round or flatten it (a sliver thinner than the grid step): such a piece keeps
// its exact corners and is stored as floats.
void SnapPieceVertices(std::span<glm::vec3> local, const ConvexMesh& mesh) {
    // Works on a copy, so an early return leaves the piece's exact corners untouched. Snapping
    // applies to the whole piece or not at all.
    std::vector<glm::vec3> snapped(local.begin(), local.end());
    if (!SnapToVertexGrid(snapped)) return;
    for (const auto& t : mesh.triangles) {
        const glm::vec3 before = glm::cross(local[t[1]] - local[t[0]], local[t[2]] - local[t[0]]);
        const glm::vec3 after = glm::cross(snapped[t[1]] - snapped[t[0]], snapped[t[2]] - snapped[t[0]]);
        const float lb = glm::length(before);
        const float la = glm::length(after);
        // Each triangle must keep more than half its area and turn by no more than about 8
        // degrees. The negated comparison also rejects a triangle left with no area, or a NaN.
        if (!(la > 0.5f * lb) || glm::dot(before, after) < 0.99f * lb * la) return;
    }
    std::copy(snapped.begin(), snapped.end(), local.begin());
}

} // namespace

std::shared_ptr<FractureAsset> BuildFractureAsset(std::string name, std::span<const FractureSolid> solids,
                                                  const FractureBuildSettings& settings, std::string& fault) {
    fault.clear();
    const std::vector<FractureCell> cells = FractureSolids(solids);
    auto asset = std::make_shared<FractureAsset>();
    asset->name = std::move(name);
    for (size_t i = 0; i < cells.size(); ++i) {
        const FractureCell& cell = cells[i];
        const MassProperties mass = cell.shape.ComputeMass();
        // Written as a negation so that a NaN volume fails as well.
        if (cell.shape.IsEmpty() || !(mass.volume > 0.0)) {
            fault = "cell " + std::to_string(i) + " of solid " + std::to_string(cell.solid) + " is empty";
            return nullptr;
        }
        const ConvexMesh mesh = cell.shape.ToMesh();
        // Triangle corners are stored as 16-bit indices, so this check must come before the
        // narrowing casts below.
        if (mesh.vertices.size() > 65535) {
            fault = "cell " + std::to_string(i) + " has too many corners";
            return nullptr;
        }
        const double density = solids[cell.solid].density;
        FracturePiece piece;
        piece.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
        piece.triangleCount = static_cast<uint32_t>(mesh.triangles.size());
        piece.centroid = glm::vec3(mass.centroid);
        piece.volume = static_cast<float>(mass.volume);
        // The mass properties are computed for unit density, and mass and inertia both scale
        // linearly with it: 0.5 m³ at 1000 kg/m³ weighs 500 kg.
        piece.mass = static_cast<float>(mass.volume * density);
        piece.inertia = glm::mat3(mass.inertia * density);
        piece.color = solids[cell.solid].color;
        asset->pieces.push_back(piece);
        const size_t first = asset->vertices.size();
        // Corners are stored relative to the piece's centroid. Subtracting in double before
        // narrowing to float keeps precision for pieces far from the origin.
        for (const glm::dvec3& v : mesh.vertices) asset->vertices.emplace_back(v - mass.centroid);
        SnapPieceVertices(std::span(asset->vertices).subspan(first), mesh);
        for (const auto& t : mesh.triangles) {
            // Indices count from the piece's own first vertex, not from the start of the shared
            // vertex array.
            asset->triangles.push_back(
                {static_cast<uint16_t>(t[0]), static_cast<uint16_t>(t[1]), static_cast<uint16_t>(t[2])});
        }
        // Bisector faces carry the neighbouring cell's index, faces of the solid negative tags.
        for (int32_t tag : mesh.triangleTags) asset->innerTriangles.push_back(tag >= 0 ? 1 : 0);
    }
    // Cell indices serve directly as piece indices here, because the loop above added one piece
    // per cell or returned.
    for (const CellBond& bond : FindBonds(cells, settings)) {
        asset->bonds.push_back(FractureBond{bond.a, bond.b, static_cast<float>(bond.area), glm::vec3(bond.centroid),
                                            glm::vec3(bond.normal)});
        SnapBondToGrid(asset->bonds.back());
    }
    asset->anchors = FindAnchors(cells, settings);
    // Runs last, once pieces, bonds and anchors are all in place. An empty string means success;
    // otherwise the text reaches the caller through `fault`.
    fault = asset->Finalize();
    if (!fault.empty()) return nullptr;
    return asset;
}

} // namespace kits::fracture
