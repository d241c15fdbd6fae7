// Half-space clipping, mass properties and the Voronoi fracture built on them.
#include "kits/fracture/ConvexClip.h"
#include "kits/fracture/VoronoiFracture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace kits::fracture {
namespace {

// Checks convex solids cut by half-spaces, and the fracture assets built from such cuts, against
// volumes, areas and counts that can be worked out by hand. The clipping tests start from boxes
// and prisms, cut them with tagged planes and read back faces, mass properties and meshes. Face
// tags carry the link between the two halves of the suite: a solid's own faces have negative tags,
// while a cut face has the tag passed to the clip, which in a fracture is the index of the
// neighbouring cell. The fracture tests rely on that to pair up faces, bonds and inner triangles.
// Solids and seeds are built afresh in each test, so no state is shared and the order of the tests
// is free.
ConvexPolyhedron UnitCube() { return ConvexPolyhedron::Box(glm::dvec3(0.0), glm::dvec3(1.0)); }

// Seeds spread through [min, max] on a jittered grid (distinct, strictly inside).
std::vector<glm::dvec3> GridSeeds(glm::dvec3 min, glm::dvec3 max, int n, uint32_t seed) {
    // The output sequence of mt19937 is fixed by the standard, so a given seed yields the same
    // points on each platform and a failure can be reproduced.
    std::mt19937 rng(seed);
    std::vector<glm::dvec3> seeds;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            for (int z = 0; z < n; ++z) {
                glm::dvec3 jitter{};
                // Dividing by 2^32 gives a value in [0, 1), so the jitter stays in [0.2, 0.8) of a
                // grid step. With n = 4 over x from -1 to 1, the first column of seeds falls in
                // [-0.9, -0.6). Seeds in neighbouring grid steps therefore stay at least 0.4 of a
                // step apart.
                for (int k = 0; k < 3; ++k) jitter[k] = 0.2 + 0.6 * (rng() / 4294967296.0);
                seeds.push_back(min + (max - min) * ((glm::dvec3(x, y, z) + jitter) / double(n)));
            }
        }
    }
    return seeds;
}

// Needs a solid that is not empty, since it measures from the centroid, which for a convex solid
// lies strictly inside. The ASSERT leaves only this helper: the calling test goes on after it.
void ExpectOutward(const ConvexPolyhedron& poly) {
    const glm::dvec3 c = poly.ComputeMass().centroid;
    for (const ConvexFace& f : poly.Faces()) {
        ASSERT_GE(f.loop.size(), 3u);
        EXPECT_NEAR(glm::length(f.normal), 1.0, 1e-12);
        EXPECT_GT(PolygonArea(f.loop, f.normal), 0.0) << "face loops wind outward";
        EXPECT_GT(f.offset - glm::dot(f.normal, c), 0.0) << "the centroid lies inside every face";
        // A face's plane is the set of points with dot(normal, p) == offset, so this catches
        // corners that drifted off their plane during clipping.
        for (const glm::dvec3& p : f.loop) EXPECT_NEAR(glm::dot(f.normal, p), f.offset, 1e-9);
    }
}

TEST(ConvexClip, UnitCubeMassProperties) {
    const MassProperties m = UnitCube().ComputeMass();
    EXPECT_NEAR(m.volume, 1.0, 1e-12);
    EXPECT_NEAR(glm::length(m.centroid - glm::dvec3(0.5)), 0.0, 1e-12);
    // A unit cube of unit density has (1 + 1) / 12 = 1/6 about its centroid. Taken about the
    // corner at the origin, the diagonal would be 2/3, so this also pins the reference point.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.inertia[c][r], r == c ? 1.0 / 6.0 : 0.0, 1e-12);
    }
    ExpectOutward(UnitCube());
}

TEST(ConvexClip, PlaneThroughCentreGivesTwoHalves) {
    // Several normals are deliberately not of unit length; ExpectOutward demands unit normals, so
    // the clip has to normalise the plane of the face it adds.
    const struct {
        glm::dvec3 normal;
    } cases[] = {{{1, 0, 0}}, {{0, -1, 0}}, {{1, 1, 0}}, {{1, 2, 3}}, {{-1, 1, -1}}};
    for (const auto& c : cases) {
        // The offset is on the scale of the unnormalised normal: {1, 2, 3} gives 0.5 + 1 + 1.5 =
        // 3. A plane through the centre halves the cube whatever its direction, because the cube
        // is symmetric about that point.
        const double offset = glm::dot(c.normal, glm::dvec3(0.5));
        ConvexPolyhedron below = UnitCube();
        ConvexPolyhedron above = UnitCube();
        // Clip keeps the side where dot(normal, p) <= offset. Negating both normal and offset
        // describes the same plane but keeps the other side, so the two results are complementary.
        below.Clip(c.normal, offset, 7);
        above.Clip(-c.normal, -offset, 8);
        EXPECT_NEAR(below.ComputeMass().volume, 0.5, 1e-12);
        EXPECT_NEAR(above.ComputeMass().volume, 0.5, 1e-12);
        ExpectOutward(below);
        ExpectOutward(above);
        int caps = 0;
        // The box's own tags are negative, so only the face made by the cut can match 7.
        for (const ConvexFace& f : below.Faces()) caps += f.tag == 7;
        EXPECT_EQ(caps, 1);
    }
}

TEST(ConvexClip, ClipsThatKeepAllOrNothing) {
    ConvexPolyhedron cube = UnitCube();
    cube.Clip({0, 1, 0}, 1.0, 3); // touches the top face only
    EXPECT_EQ(cube.Faces().size(), 6u);
    cube.Clip({0, 1, 0}, 0.0, 3); // keeps only the bottom face: nothing solid remains
    EXPECT_TRUE(cube.IsEmpty());
    // Compared exactly, not within a tolerance: an emptied solid has to report zero volume rather
    // than a rounding remainder.
    EXPECT_EQ(cube.ComputeMass().volume, 0.0);
}

TEST(ConvexClip, PrismOfOctagonMatchesPolygonArea) {
    std::vector<glm::dvec2> octagon;
    for (int i = 0; i < 8; ++i) {
        const double a = i * 2.0 * M_PI / 8.0;
        octagon.emplace_back(std::cos(a), std::sin(a));
    }
    const ConvexPolyhedron prism = ConvexPolyhedron::Prism(octagon, 1, 0.0, 2.0);
    EXPECT_EQ(prism.Faces().size(), 10u);
    // The octagon has circumradius 1, so its area is 8 · ½ · sin 45° = 2√2, times the height of 2.
    // The ten faces above are eight sides and two ends.
    EXPECT_NEAR(prism.ComputeMass().volume, 2.0 * 2.0 * std::sqrt(2.0), 1e-12);
    for (const ConvexFace& f : prism.Faces()) EXPECT_LT(f.tag, 0);
    ExpectOutward(prism);
}

TEST(ConvexClip, MeshIsWeldedAndOutward) {
    ConvexPolyhedron cube = UnitCube();
    cube.Clip({1, 1, 1}, 2.5, 0); // cuts off one corner: 7 faces, 10 corners
    const ConvexMesh mesh = cube.ToMesh();
    // Only the corner (1, 1, 1), with coordinate sum 3, lies beyond 2.5. It gives way to three
    // points such as (1, 1, 0.5), hence 8 - 1 + 3 = 10. Without sharing corners between faces the
    // count would be 30.
    EXPECT_EQ(mesh.vertices.size(), 10u);
    const glm::dvec3 c = cube.ComputeMass().centroid;
    for (const auto& t : mesh.triangles) {
        // The cross product points outward only if the triangle is wound counter-clockwise seen
        // from outside. Its dot product with the direction from the centroid is then positive,
        // since the centroid lies behind the plane.
        const glm::dvec3 n = glm::cross(mesh.vertices[t[1]] - mesh.vertices[t[0]], mesh.vertices[t[2]] - mesh.vertices[t[0]]);
        EXPECT_GT(glm::dot(n, mesh.vertices[t[0]] - c), 0.0);
    }
}

TEST(ConvexClip, MeshTrianglesKeepTheTagOfTheirFace) {
    ConvexPolyhedron cube = UnitCube();
    cube.Clip({1, 1, 1}, 2.5, 42); // the cut face is a triangle; the three faces it cuts stay quads
    const ConvexMesh mesh = cube.ToMesh();
    ASSERT_EQ(mesh.triangleTags.size(), mesh.triangles.size());
    std::map<int32_t, int> perTag;
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        ++perTag[mesh.triangleTags[t]];
        // Every triangle lies in the plane of the face whose tag it carries.
        const auto face = std::find_if(cube.Faces().begin(), cube.Faces().end(),
                                       [&](const ConvexFace& f) { return f.tag == mesh.triangleTags[t]; });
        ASSERT_NE(face, cube.Faces().end()) << t;
        for (uint32_t v : mesh.triangles[t]) EXPECT_NEAR(glm::dot(face->normal, mesh.vertices[v]), face->offset, 1e-9) << t;
    }
    // Tags -2, -4 and -6 are the faces at the maximum of x, y and z. Each loses one corner and
    // gains two, so its five corners make three triangles; the uncut faces make two and the cut
    // itself one. The sum of 16 matches a closed mesh of 10 corners, 2 · 10 - 4.
    const std::map<int32_t, int> expected = {{-6, 3}, {-5, 2}, {-4, 3}, {-3, 2}, {-2, 3}, {-1, 2}, {42, 1}};
    EXPECT_EQ(perTag, expected);
}

TEST(ConvexClip, CoplanarOverlapOfOffsetSquares) {
    const ConvexPolyhedron a = ConvexPolyhedron::Box({0, 0, 0}, {1, 1, 1});
    const ConvexPolyhedron b = ConvexPolyhedron::Box({0.5, 1, 0.25}, {2, 2, 0.75});
    // The pointers refer to faces held by a and b, which must stay alive and unclipped while they
    // are used. Tag -4 is a box's face at maximum y, -3 the one at minimum y.
    const ConvexFace* top = nullptr;
    const ConvexFace* bottom = nullptr;
    for (const ConvexFace& f : a.Faces()) top = f.tag == -4 ? &f : top;
    for (const ConvexFace& f : b.Faces()) bottom = f.tag == -3 ? &f : bottom;
    ASSERT_TRUE(top && bottom);
    glm::dvec3 centre{0.0};
    // Both faces lie at y = 1. They share x from 0.5 to 1 and z from 0.25 to 0.75, so the area is
    // 0.5 · 0.5 and the centre is (0.75, 1, 0.5).
    EXPECT_NEAR(CoplanarOverlap(*top, *bottom, &centre), 0.25, 1e-12);
    EXPECT_NEAR(glm::length(centre - glm::dvec3(0.75, 1.0, 0.5)), 0.0, 1e-12);
}

TEST(ConvexClip, DiagonalizeRecoversRotatedMoments) {
    const double angle = 0.7;
    const glm::dmat3 rot(std::cos(angle), 0, -std::sin(angle), 0, 1, 0, std::sin(angle), 0, std::cos(angle));
    const glm::dmat3 diag(glm::dvec3(1, 0, 0) * 2.0, glm::dvec3(0, 1, 0) * 3.0, glm::dvec3(0, 0, 1) * 5.0);
    const PrincipalAxes p = Diagonalize(rot * diag * glm::transpose(rot));
    // Principal axes may come back in another order or with flipped signs, so the matrix is
    // rebuilt from them and compared instead of the axes themselves.
    const glm::dmat3 back = p.axes * glm::dmat3(glm::dvec3(p.moments.x, 0, 0), glm::dvec3(0, p.moments.y, 0),
                                                glm::dvec3(0, 0, p.moments.z)) * glm::transpose(p.axes);
    const glm::dmat3 original = rot * diag * glm::transpose(rot);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(back[c][r], original[c][r], 1e-10);
    }
    // A determinant of +1 means the axes form a rotation and not a mirror image. The moments must
    // add up to the trace, 2 + 3 + 5 = 10, in whatever order they come.
    EXPECT_NEAR(glm::determinant(p.axes), 1.0, 1e-10);
    EXPECT_NEAR(p.moments.x + p.moments.y + p.moments.z, 10.0, 1e-10);
}

TEST(VoronoiFracture, CellsPartitionTheBox) {
    const glm::dvec3 min(-1.0, 0.0, -0.5);
    const glm::dvec3 max(1.0, 3.0, 0.5);
    const ConvexPolyhedron box = ConvexPolyhedron::Box(min, max);
    const std::vector<glm::dvec3> seeds = GridSeeds(min, max, 4, 11);
    const std::vector<ConvexPolyhedron> cells = VoronoiCells(box, seeds, 0);
    ASSERT_EQ(cells.size(), seeds.size());
    double total = 0.0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const MassProperties m = cells[i].ComputeMass();
        EXPECT_GT(m.volume, 0.0);
        // A cell lies on its own seed's side of each bisector, so its seed is strictly inside it.
        // This also proves that cell i belongs to seed i.
        EXPECT_GT(cells[i].InsideDistance(seeds[i]), 0.0) << "each cell holds its own seed";
        total += m.volume;
    }
    // The box measures 2 · 3 · 1 = 6. Overlapping cells would raise the sum and gaps would lower
    // it.
    EXPECT_NEAR(total, 6.0, 1e-4);
}

TEST(VoronoiFracture, BondsAreSymmetricWithArea) {
    const glm::dvec3 min(0.0);
    const glm::dvec3 max(2.0, 1.0, 1.0);
    const ConvexPolyhedron box = ConvexPolyhedron::Box(min, max);
    const std::vector<FractureSolid> solids = {
        FractureSolid{box, GridSeeds(min, max, 3, 5)},
    };
    const std::vector<FractureCell> cells = FractureSolids(solids);
    const std::vector<CellBond> bonds = FindBonds(cells, FractureBuildSettings{});
    ASSERT_FALSE(bonds.empty());
    for (const CellBond& bond : bonds) {
        // Ordering a below b gives a pair one form, and it fixes which way the normal checked
        // below has to point.
        ASSERT_LT(bond.a, bond.b);
        EXPECT_GT(bond.area, 0.0);
        // The face a has towards b and the one b has towards a are the same polygon.
        double areaAB = 0.0;
        double areaBA = 0.0;
        for (const ConvexFace& f : cells[bond.a].shape.Faces()) areaAB += f.tag == int32_t(bond.b) ? PolygonArea(f.loop, f.normal) : 0.0;
        for (const ConvexFace& f : cells[bond.b].shape.Faces()) areaBA += f.tag == int32_t(bond.a) ? PolygonArea(f.loop, f.normal) : 0.0;
        EXPECT_NEAR(areaAB, areaBA, 1e-9);
        EXPECT_NEAR(bond.area, areaAB, 1e-9);
        const glm::dvec3 ab = cells[bond.b].shape.ComputeMass().centroid - cells[bond.a].shape.ComputeMass().centroid;
        EXPECT_GT(glm::dot(bond.normal, ab), 0.0) << "normals point from a to b";
    }
}

TEST(VoronoiFracture, TouchingSolidsBondAndGroundAnchors) {
    // A 2×1×1 slab on the ground with a 1×1×1 block on top of its left half.
    std::vector<FractureSolid> solids(2);
    solids[0].shape = ConvexPolyhedron::Box({-1, 0, 0}, {1, 1, 1});
    solids[0].seeds = {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}};
    solids[1].shape = ConvexPolyhedron::Box({-1, 1, 0}, {0, 2, 1});
    solids[1].seeds = {{-0.5, 1.5, 0.5}};
    std::string fault;
    const auto asset = BuildFractureAsset("Stack", solids, FractureBuildSettings{}, fault);
    ASSERT_TRUE(asset) << fault;
    ASSERT_EQ(asset->pieces.size(), 3u);
    ASSERT_EQ(asset->bonds.size(), 2u);
    EXPECT_EQ(asset->bonds[0].a, 0u);
    EXPECT_EQ(asset->bonds[0].b, 1u); // Voronoi face x = 0, 1 m²
    EXPECT_NEAR(asset->bonds[0].area, 1.0f, 1e-5f);
    EXPECT_EQ(asset->bonds[1].a, 0u);
    EXPECT_EQ(asset->bonds[1].b, 2u); // across the solids at y = 1
    EXPECT_NEAR(asset->bonds[1].area, 1.0f, 1e-5f);
    EXPECT_NEAR(asset->bonds[1].normal.y, 1.0f, 1e-6f);
    // Pieces 0 and 1 have their undersides at y = 0, while piece 2 starts at y = 1 and is held
    // only through its bond. Pieces 1 and 2 meet along a mere edge, with no area, so they have no
    // bond.
    EXPECT_EQ(asset->anchors, (std::vector<uint32_t>{0, 1}));
    // One cubic metre weighs 1000 kg at the default settings.
    EXPECT_NEAR(asset->pieces[2].mass, 1000.0f, 1e-2f);
    EXPECT_NEAR(asset->TotalMass(), 3000.0f, 1e-1f);
}

// Inner triangles lie on the cuts between cells of one solid, strictly inside it; the others lie
// on the solid's own faces, including the faces where two solids touch.
TEST(VoronoiFracture, TrianglesOfBisectorFacesAreInnerAndTheSolidsOwnAreNot) {
    struct Case {
        const char* label;
        std::vector<FractureSolid> solids;
        // Equal bounds demand an exact count. The gable gets a range because its count depends on
        // how the cuts are shaped; a cut is counted from both of its sides.
        size_t minInner, maxInner; // inner triangles in the whole model
    };
    const ConvexPolyhedron slab = ConvexPolyhedron::Box({-1, 0, 0}, {1, 1, 1});
    const ConvexPolyhedron block = ConvexPolyhedron::Box({-1, 1, 0}, {0, 2, 1});
    const std::vector<glm::dvec2> triangle = {{0, 0}, {2, 0}, {1, 1.5}};
    const ConvexPolyhedron gable = ConvexPolyhedron::Prism(triangle, 2, 0.0, 0.5);
    const Case cases[] = {
        // The cut x = 0 is a square: two triangles on each side.
        {"box cut in two", {FractureSolid{slab, {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}}}, 4, 4},
        {"one cell, no cut", {FractureSolid{slab, {{0.1, 0.5, 0.5}}}}, 0, 0},
        // The block rests on the slab: the faces they share are the solids' own.
        {"two solids touching", {FractureSolid{slab, {{0.0, 0.5, 0.5}}}, FractureSolid{block, {{-0.5, 1.5, 0.5}}}}, 0, 0},
        {"slab cut, block whole",
         {FractureSolid{slab, {{-0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}}, FractureSolid{block, {{-0.5, 1.5, 0.5}}}},
         4, 4},
        {"gable in three", {FractureSolid{gable, {{0.5, 0.3, 0.25}, {1.5, 0.3, 0.25}, {1.0, 1.0, 0.25}}}}, 4, 100},
    };
    for (const Case& c : cases) {
        std::string fault;
        const auto asset = BuildFractureAsset(c.label, c.solids, FractureBuildSettings{}, fault);
        ASSERT_TRUE(asset) << c.label << ": " << fault;
        ASSERT_EQ(asset->innerTriangles.size(), asset->triangles.size()) << c.label;
        size_t inner = 0;
        // Runs on across the solids, relying on pieces being numbered solid by solid and, within
        // one, in the order of its seeds.
        uint32_t piece = 0;
        for (size_t s = 0; s < c.solids.size(); ++s) {
            const ConvexPolyhedron& solid = c.solids[s].shape;
            for (size_t k = 0; k < c.solids[s].seeds.size(); ++k, ++piece) {
                const auto vertices = asset->PieceVertices(piece);
                const auto triangles = asset->PieceTriangles(piece);
                const auto flags = asset->PieceInnerTriangles(piece);
                // The corners sit on the model file's vertex grid: each moved at most half a step
                // along each axis from where the cut put it.
                float maxAbs = 0.0f;
                for (const glm::vec3& v : vertices) maxAbs = std::max({maxAbs, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
                // Half a grid step along three axes moves a corner by at most √3 / 2 steps. An
                // exponent of -10, for example, would allow about 0.00085. The 1e-6 leaves room
                // for float rounding.
                const double onSurface = 1e-6 + std::sqrt(3.0) * 0.5 * std::ldexp(1.0, VertexGridExponent(maxAbs));
                for (size_t t = 0; t < triangles.size(); ++t) {
                    glm::dvec3 middle{0.0};
                    // Vertices are stored relative to the piece's centroid, so it is added back
                    // before measuring against the solid. The middle is tested because the corners
                    // of an inner triangle can lie on the solid's surface: (0, 0, 0), (0, 1, 0),
                    // (0, 1, 1) on the cut x = 0 have depth 0, their middle 1/3.
                    for (uint16_t v : triangles[t]) middle += glm::dvec3(vertices[v] + asset->pieces[piece].centroid);
                    const double depth = solid.InsideDistance(middle / 3.0);
                    if (flags[t] != 0) {
                        ++inner;
                        EXPECT_GT(depth, 1e-3) << c.label << ": inner triangle " << t << " of piece " << piece;
                    } else {
                        EXPECT_NEAR(depth, 0.0, onSurface) << c.label << ": surface triangle " << t << " of piece " << piece;
                    }
                }
            }
        }
        EXPECT_GE(inner, c.minInner) << c.label;
        EXPECT_LE(inner, c.maxInner) << c.label;
    }
}

} // namespace
} // namespace kits::fracture
