/*
 * Checks how the JSON text of a mesh becomes a drawable mesh, first straight from strings and then
 * from a file found by its resource path. One good square serves both the parsing test and the
 * loading test, while a table of broken texts pairs each with the error it must raise. The loading
 * test points the shared assets folder at a scratch one, so it has to empty the resource cache and
 * put the old folder back before it ends.
 */
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/render/MeshFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A unit square in the z = 0 plane facing -z (towards a camera in front of it), two triangles
// over four shared corners.
constexpr const char* kSquare =
    R"({"format": "mesh", "version": 1, "positions": [0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0], "indices": [0, 1, 2, 0, 2, 3]})";

TEST(MeshFile, TrianglesAreDrawnFlatWithTheirOwnFaceNormal) {
    const auto mesh = rt::MeshFromJson(kSquare, "Square.mesh");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), 2u);
    // The four shared corners are split up: 2 triangles × 3 corners = 6 vertices, so that no
    // corner has to hold the normals of two faces.
    EXPECT_EQ(mesh->vertexCount(), 6u) << "each triangle its own corners";
    // For the first triangle, corners 0, 1, 2, the cross product (0, 1, 0) × (1, 1, 0) is (0, 0,
    // -1).
    for (const glm::vec3& n : mesh->normals()) EXPECT_EQ(n, glm::vec3(0, 0, -1));
    for (const glm::vec4& c : mesh->colors()) EXPECT_EQ(c, glm::vec4(1.0f)) << "white: the material colours it";
    EXPECT_EQ(mesh->bounds().size(), glm::vec3(1, 1, 0));
}

// Every fault is one error naming the file and the fault, and no mesh.
TEST(MeshFile, BadFilesAreRefusedWithTheFileAndTheFault) {
    struct Case {
        const char* text;
        // The text expected straight after the file's name in the error.
        const char* fault;
    };
    const Case cases[] = {
        {"{", "not JSON"},
        {"[]", "expected an object"},
        {R"({"format": "obj", "version": 1, "positions": [0, 0, 0], "indices": [0, 0, 0]})", "\"format\" is not \"mesh\""},
        {R"({"format": "mesh", "version": 2, "positions": [0, 0, 0], "indices": [0, 0, 0]})", "\"version\" is not 1"},
        {R"({"format": "mesh", "version": 1, "indices": [0, 0, 0]})", "\"positions\" is missing"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, 0]})", "\"indices\" is missing"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0], "indices": [0, 0, 0]})", "\"positions\" must hold x, y, z for one vertex or more"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, "a"], "indices": [0, 0, 0]})", "\"positions\"[2] is not a finite number"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, 0], "indices": [0, 0]})", "\"indices\" must hold three per triangle"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, 0], "indices": [0, 0, 1]})", "\"indices\"[2] names no vertex (there are 1)"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, 0], "indices": [0, -1, 0]})", "\"indices\"[1] names no vertex"},
        {R"({"format": "mesh", "version": 1, "positions": [0, 0, 0], "indices": [0, 0.5, 0]})", "\"indices\"[1] names no vertex"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the counts below start from zero.
        rt::LogCapture log;
        EXPECT_FALSE(rt::MeshFromJson(c.text, "Models/Bad.mesh")) << c.text;
        // The first count takes in errors of whatever text and the second only the expected one,
        // so together they rule out a further error beside it.
        EXPECT_EQ(log.Count(rt::LogLevel::Error), 1) << c.text;
        EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("[Mesh] Models/Bad.mesh: ") + c.fault), 1) << c.text;
    }
}

TEST(MeshFile, LoadsThroughResourcesByPathWithoutItsExtension) {
    const std::filesystem::path saved = rt::Paths::AssetsDir();
    const std::filesystem::path root = rt::Paths::DataDir() / "mesh-file-assets";
    std::filesystem::create_directories(root / "Resources/Models");
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the load below.
    std::ofstream(root / "Resources/Models/Square.mesh", std::ios::binary) << kSquare;
    rt::Paths::SetAssetsDir(root);
    rt::Resources::UnloadAll();
    const auto mesh = rt::Resources::Load<rt::Mesh>("Models/Square");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), 2u);
    EXPECT_EQ(mesh->ResourcePath(), "Models/Square");
    // Compares pointers: an equal copy read from the file a second time would fail here.
    EXPECT_EQ(rt::Resources::Load<rt::Mesh>("Models/Square"), mesh) << "loaded once, shared";
    // Drops the cached square before the folder it came from is swapped back and deleted, so later
    // tests can't be handed it.
    rt::Resources::UnloadAll();
    rt::Paths::SetAssetsDir(saved);
    std::filesystem::remove_all(root);
}

} // namespace
