/*
 * Checks the built-in shapes and the ways of building a mesh from arrays of positions and indices.
 * The shapes run through one table of expected counts and bounds, and the same parameterised tests
 * also hold them to the winding and normal rules. The ground's uneven grid gets its own test,
 * measured along one edge. The array tests cover smooth and flat normals, default colours, indices
 * that name no vertex, and the version number that rises when a mesh's data is set again.
 */
#include "rt/core/Log.h"
#include "rt/render/MeshPrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// What one shape must measure. A closed shape leaves `facing` at zero, since its outward direction
// is worked out for each triangle and vertex instead.
struct PrimitiveCase {
    const char* name;
    size_t vertices;
    size_t triangles;
    glm::vec3 boundsMin;
    glm::vec3 boundsMax;
    bool closed; // a closed solid around its centre; open ones face `facing`
    glm::vec3 facing;
};

// The counts follow from the grids. The cube has 6 faces × 4 corners = 24 vertices. The sphere has
// 32 × 16 cells and so 33 × 17 vertices, and loses one triangle per cell in the two pole rows:
// 1024 - 64 = 960. The plane's 10 × 10 cells give 11 × 11 = 121 vertices and 200 triangles.
const PrimitiveCase kPrimitives[] = {
    {"cube", 24, 12, glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
    {"sphere", 33 * 17, 32 * 16 * 2 - 2 * 32, glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
    {"cylinder", 33 * 2 + 2 * 34, 32 * 2 + 32 * 2, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true, {}},
    {"quad", 4, 2, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false, {0.0f, 0.0f, -1.0f}},
    {"plane", 121, 200, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, false, {0.0f, 1.0f, 0.0f}},
    {"ground", 33 * 33, 32 * 32 * 2, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false, {0.0f, 1.0f, 0.0f}},
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheExpectedSizeAndCounts) {
    const PrimitiveCase& c = GetParam();
    auto mesh = rt::Primitives::Find(c.name);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(mesh->bounds().min()[a], c.boundsMin[a], 1e-5f);
        EXPECT_NEAR(mesh->bounds().max()[a], c.boundsMax[a], 1e-5f);
    }
}

TEST_P(PrimitiveTest, TrianglesAndNormalsFaceOutward) {
    const PrimitiveCase& c = GetParam();
    auto mesh = rt::Primitives::Find(c.name);
    ASSERT_TRUE(mesh);
    const auto& p = mesh->positions();
    const auto& idx = mesh->indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
        const glm::vec3 a = p[idx[t]], b = p[idx[t + 1]], d = p[idx[t + 2]];
        const glm::vec3 face = glm::cross(b - a, d - a); // the winding rule: outward
        // The closed shapes are convex and centred on the origin, so the triangle's middle, seen
        // from there, points outward. A shape that is off centre or hollowed would need another
        // rule.
        const glm::vec3 outward = c.closed ? (a + b + d) / 3.0f : c.facing;
        // Strictly above zero, so a triangle without area fails as well as one wound the wrong
        // way.
        ASSERT_GT(glm::dot(face, outward), 0.0f) << c.name << " triangle " << t / 3;
    }
    for (size_t i = 0; i < p.size(); ++i) {
        const glm::vec3 n = mesh->normals()[i];
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name << " vertex " << i;
        // The vertex's own position serves as the outward direction. On the cube, corner (0.5,
        // 0.5, -0.5) with normal (0, 0, -1) gives 0.5.
        const glm::vec3 outward = c.closed ? p[i] : c.facing;
        ASSERT_GT(glm::dot(n, outward), 0.0f) << c.name << " vertex " << i;
    }
}

// The shape's name becomes part of the test's name, so table names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest, ::testing::ValuesIn(kPrimitives),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Primitives, FindIgnoresCaseAndSharesOneMesh) {
    // These compare pointers, so both ways of asking must hand back the very same mesh and not two
    // equal ones.
    EXPECT_EQ(rt::Primitives::Find("Cube"), rt::Primitives::Get(rt::PrimitiveType::Cube));
    EXPECT_EQ(rt::Primitives::Find("SPHERE"), rt::Primitives::Find("sphere"));
    EXPECT_EQ(rt::Primitives::Find("teapot"), nullptr);
}

TEST(Primitives, TheGroundsCellsAreEvenInTheMiddleAndWidenTowardsTheEdges) {
    auto ground = rt::Primitives::Get(rt::PrimitiveType::Ground);
    std::vector<float> lines;
    for (size_t i = 0; i < ground->vertexCount(); ++i) {
        const glm::vec3 p = ground->positions()[i];
        ASSERT_EQ(ground->uvs()[i], glm::vec2(p.x + 0.5f, p.z + 0.5f)) << "vertex " << i; // as the cube's top face
        // Collects the x of the grid lines from a single edge of the ground, which has 33 vertices
        // for 32 cells.
        if (p.z == -0.5f) lines.push_back(p.x);
    }
    ASSERT_EQ(lines.size(), 33u);
    std::sort(lines.begin(), lines.end());
    float previous = 0.0f;
    for (size_t i = 16; i + 1 < lines.size(); ++i) { // from the centre out; the other half mirrors it
        EXPECT_FLOAT_EQ(lines[i], -lines[32 - i]);
        const float step = lines[i + 1] - lines[i];
        // Ten cells of 1/80 reach x = 0.125. Then each is 1.5 times the one before: 0.01875,
        // 0.028125 and so on, five of them, up to about 0.3723. The next would be about 0.1424
        // wide and pass the edge, so it is cut to about 0.1277, ending at 0.5.
        if (lines[i + 1] <= 0.125f + 1e-6f) {
            EXPECT_NEAR(step, 1.0f / 80.0f, 1e-6f) << "cell " << i;
        } else if (lines[i + 1] < 0.5f) {
            EXPECT_NEAR(step, previous * 1.5f, 1e-5f) << "cell " << i;
        } else {
            EXPECT_GT(step, 0.0f); // the last one, cut at the edge
            EXPECT_LE(step, previous * 1.5f + 1e-5f);
        }
        // Kept for the next cell, whose width is judged against this one. The first cells are even
        // and don't read it.
        previous = step;
    }
}

TEST(MeshFromArrays, ComputesSmoothNormalsAndDefaults) {
    // A tetrahedron wound outward.
    const std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<uint32_t> idx{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    auto mesh = rt::Mesh::FromArrays(p, idx);
    ASSERT_EQ(mesh->triangleCount(), 4u);
    // The mean of the four corners, a point inside the solid, so a smooth normal that points out
    // must lean away from it.
    const glm::vec3 centre(0.25f);
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_GT(glm::dot(mesh->normals()[i], p[i] - centre), 0.0f);
        EXPECT_EQ(mesh->colors()[i], glm::vec4(1.0f));
        EXPECT_EQ(mesh->uvs()[i], glm::vec2(0.0f));
    }
}

TEST(MeshFromArrays, DropsTrianglesNamingMissingVerticesAndSaysSo) {
    rt::LogCapture log;
    const std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Seven indices over three vertices: a good triangle, one that names vertex 7, and a lone
    // index too few for a triangle. Only the first is kept, and a single error is logged for the
    // whole call.
    const std::vector<uint32_t> idx{0, 2, 1, 0, 2, 7, 1};
    auto mesh = rt::Mesh::FromArrays(p, idx);
    EXPECT_EQ(mesh->triangleCount(), 1u);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Mesh]"), 1);
}

TEST(MeshFromArrays, FlatMeshGivesEveryTriangleItsFaceNormal) {
    const std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<uint32_t> idx{0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    auto mesh = rt::Mesh::FromTrianglesFlat(p, idx, {1.0f, 0.0f, 0.0f, 1.0f});
    // 4 triangles × 3 corners, none shared.
    ASSERT_EQ(mesh->vertexCount(), 12u);
    for (size_t t = 0; t < 12; t += 3) {
        const auto& q = mesh->positions();
        const glm::vec3 face = glm::normalize(glm::cross(q[t + 1] - q[t], q[t + 2] - q[t]));
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(glm::distance(mesh->normals()[t + k], face), 0.0f, 1e-5f);
            EXPECT_EQ(mesh->colors()[t + k], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
        }
    }
}

TEST(MeshFromArrays, FlatMeshColoursEachTriangleAsGivenAndSkipsTheColourOfADroppedOne) {
    const std::vector<glm::vec3> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The second triangle names a missing vertex: the third keeps its own colour.
    const std::vector<uint32_t> idx{0, 2, 1, 0, 1, 9, 0, 3, 2};
    // One colour per triangle of the input, counted before any is dropped.
    const std::vector<glm::vec4> colors{{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.5f}};
    rt::LogCapture log;
    auto mesh = rt::Mesh::FromTrianglesFlat(p, idx, std::span<const glm::vec4>(colors));
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Mesh]"), 1);
    ASSERT_EQ(mesh->vertexCount(), 6u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(mesh->colors()[k], colors[0]) << k;
        // Vertices 3 to 5 come from the third input triangle, so they must take colour 2. Counting
        // only the kept triangles would give them colour 1, which belongs to the dropped one.
        EXPECT_EQ(mesh->colors()[3 + k], colors[2]) << k;
    }
    // Vertex 4 is the second corner of the kept triangle 0, 3, 2, hence position 3.
    EXPECT_EQ(mesh->positions()[4], p[3]);
}

TEST(MeshFromArrays, SetDataRaisesTheVersion) {
    auto mesh = rt::Primitives::MakeQuad();
    const uint32_t before = mesh->Version();
    // Hands the mesh its own arrays back, so the version must rise even when the contents stay the
    // same.
    mesh->SetData(mesh->positions(), mesh->indices());
    EXPECT_GT(mesh->Version(), before);
    // Each quad made has an id of its own, unlike the shared meshes that Find returns.
    EXPECT_NE(rt::Primitives::MakeQuad()->Id(), mesh->Id());
}

} // namespace
