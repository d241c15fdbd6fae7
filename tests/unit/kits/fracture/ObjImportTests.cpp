// OBJ files as structures: parts become hulls, scaled and stood on the ground; bad files get one
// message naming the file, the line or part, and the fault.
#include "kits/fracture/MeshModel.h"
#include "kits/fracture/ObjImport.h"

#include "rt/core/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kits::fracture {
namespace {

// A unit cube as OBJ text, its corners moved by (x, y, z); indices count from `first`.
std::string Cube(const std::string& name, double x, double y, double z, int first) {
    std::string text = "o " + name + "\n";
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 4 adds one to x, 2 to y and 1 to z, so corner 5 lies at
        // (x + 1, y, z + 1).
        text += "v " + std::to_string(x + (i & 4 ? 1 : 0)) + " " + std::to_string(y + (i & 2 ? 1 : 0)) + " " +
                std::to_string(z + (i & 1 ? 1 : 0)) + "\n";
    }
    // Each row holds the four corners that share one bit, listed in order around the face and
    // counter-clockwise seen from outside. The first row is the x = 0 side.
    const int f[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& face : f) {
        text += "f";
        // OBJ indices start at 1 and run on through the whole file, not per part, so a second cube
        // must pass first = 9.
        for (int c : face) text += " " + std::to_string(first + c);
        text += "\n";
    }
    return text;
}

TEST(ObjImportTest, TheGatewayFixtureStandsOnTheGroundScaledToSize) {
    std::string text;
    ASSERT_TRUE(rt::ReadFileText(WRECKONING_TEST_DATA "/meshes/gateway.obj", text));
    ObjImportSettings settings;
    // Only the size is set, so everything else in this test, the piece count included, comes from
    // the default settings.
    settings.size = 6.0;
    ObjStructure structure;
    std::string fault;
    ASSERT_TRUE(ImportObj(text, "gateway.obj", settings, structure, fault)) << fault;
    EXPECT_TRUE(structure.warnings.empty());
    const std::vector<Solid>& solids = structure.plan.structure.Solids();
    ASSERT_EQ(solids.size(), 4u);
    EXPECT_EQ(solids[0].name, "left pier");
    EXPECT_EQ(solids[3].name, "gable");
    EXPECT_EQ(solids[3].material.color, FindMaterial("brick")->color);
    EXPECT_EQ(solids[2].material.color, FindMaterial("sandstone")->color);
    // The bounds start inside out, so the first solid replaces both of them whatever its
    // coordinates.
    glm::dvec3 lo(1e9);
    glm::dvec3 hi(-1e9);
    for (const Solid& solid : solids) {
        glm::dvec3 a;
        glm::dvec3 b;
        solid.shape.Bounds(a, b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    EXPECT_NEAR(lo.y, 0.0, 1e-9);
    EXPECT_NEAR(hi.x - lo.x, 6.0, 1e-6); // the widest extent, 4 units in the file
    // The scale is 6 / 4 = 1.5 and applies to every axis alike: a height of 3.6 units in the file
    // becomes 5.4.
    EXPECT_NEAR(hi.y, 6.0 * 3.6 / 4.0, 1e-6);
    // Bounds that add up to zero are centred on the origin. This holds for x and z only, as y is
    // set by the ground.
    EXPECT_NEAR(lo.x + hi.x, 0.0, 1e-9);
    EXPECT_NEAR(lo.z + hi.z, 0.0, 1e-9);
    // The line of the file on which each part starts, in the order of the solids; later faults
    // name their place with it.
    EXPECT_EQ(structure.plan.solidLines, (std::vector<int>{5, 21, 37, 53}));
    const auto asset = BuildStructureAsset(structure.plan, "gateway.obj", fault);
    ASSERT_TRUE(asset) << fault;
    EXPECT_EQ(asset->pieces.size(), 200u);
}

TEST(ObjImportTest, APartThatIsNotConvexIsItsHullWithAWarning) {
    // An L of three cubes in one group: its hull fills the corner.
    std::string text = Cube("ell", 0, 0, 0, 1) + Cube("b", 1, 0, 0, 9) + Cube("c", 0, 1, 0, 17);
    // Dropping the "o" lines, newline included, leaves all 24 vertices and their indices as they
    // were, so the three cubes become one part.
    text.replace(text.find("o b\n"), 4, "");
    text.replace(text.find("o c\n"), 4, "");
    ObjStructure structure;
    std::string fault;
    ASSERT_TRUE(ImportObj(text, "ell.obj", ObjImportSettings{}, structure, fault)) << fault;
    ASSERT_EQ(structure.warnings.size(), 1u);
    EXPECT_EQ(structure.warnings[0], "ell.obj:1: part 'ell' is not convex; it is taken as its convex hull");
    ASSERT_EQ(structure.plan.structure.Solids().size(), 1u);
    // The hull of the L is a prism of half the 2 x 2 x 1 box's corner cut away: 3.5 of 4 cubes.
    const double scale = 5.0 / 2.0;
    // The default size of 5 stretches the 2-unit extent by 2.5, so the expected volume is 3.5 *
    // 15.625 = 54.6875.
    EXPECT_NEAR(structure.plan.structure.Solids()[0].shape.ComputeMass().volume, 3.5 * scale * scale * scale, 1e-6);
}

TEST(ObjImportTest, BadFilesGetOneMessageNamingTheFileTheLineAndTheFault) {
    struct Case {
        // Also the key by which the loop finds the one case that needs other settings.
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string cube = Cube("cube", 0, 0, 0, 1);
    // Overlap is measured after scaling. The two cubes span 1.5 units, so the scale is 5 / 1.5,
    // and their shared 0.5 x 0.5 x 1 block of 0.25 grows about 37 times to roughly 9.26 m³. The
    // flat sheet's face starts at vertex 9 because the cube before it has used up 1 to 8.
    const Case cases[] = {
        {"unknown statement", cube + "vx 1 2 3\n", "bad.obj:16: 'vx' is not a statement this reader knows"},
        {"vertex of two numbers", "v 1 2\n", "bad.obj:1: a vertex needs three numbers"},
        {"vertex not a number", "v 1 two 3\n", "bad.obj:1: 'two' is not a number"},
        {"NaN vertex", "v 1 nan 3\n", "bad.obj:1: a vertex coordinate is nan, not a finite number"},
        {"huge vertex", "v 1 1e30 3\n", "bad.obj:1: a vertex coordinate is 1e+30, further than 1e+06 from the origin"},
        {"face of two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least three corners, this one has 2"},
        {"face naming a missing vertex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
         "bad.obj:4: face corner 3 names vertex 9, but 3 are defined before it"},
        {"face corner not a number", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x/1\n", "bad.obj:4: face corner 'x/1' does not name a vertex"},
        {"no faces", "v 0 0 0\nv 1 0 0\n", "bad.obj: there are no faces"},
        {"flat part", cube + "o sheet\nv 3 0 0\nv 4 0 0\nv 4 0 1\nv 3 0 1\nf 9 10 11 12\n",
         "bad.obj:16: part 'sheet': the hull's points lie in one plane"},
        {"overlapping parts", cube + Cube("intruder", 0.5, 0.5, 0, 9),
         "bad.obj:16: solid 0 (cube) and solid 1 (intruder) overlap by 9.259254 m³"},
        {"a million pieces", cube, "bad.obj: \"pieces\" is 1000000, more than the 5000 a model may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjImportSettings settings;
        // The text of this case is a good cube and only the setting is at fault. The comparison
        // goes through std::string because == on two char pointers would compare addresses.
        if (std::string(c.what) == "a million pieces") settings.pieces = 1000000;
        ObjStructure structure;
        std::string fault;
        EXPECT_FALSE(ImportObj(c.text, "bad.obj", settings, structure, fault));
        EXPECT_EQ(fault, c.message);
    }
}

TEST(ObjImportTest, ASecondLoadFindsTheCutModelInTheCache) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "wreckoning-mesh-cache-test";
    // A failed ASSERT leaves the test before the removal at its end, so a folder from such a run
    // may still be here and would turn the first load into a hit.
    std::filesystem::remove_all(dir);
    ObjImportSettings settings;
    settings.pieces = 20;
    MeshModel first;
    std::string fault;
    ASSERT_TRUE(LoadMeshModel(WRECKONING_TEST_DATA "/meshes/gateway.obj", dir, settings, first, fault)) << fault;
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(std::filesystem::is_regular_file(first.cacheFile));
    MeshModel second;
    ASSERT_TRUE(LoadMeshModel(WRECKONING_TEST_DATA "/meshes/gateway.obj", dir, settings, second, fault)) << fault;
    EXPECT_TRUE(second.fromCache);
    // Comparing the serialised forms checks the whole model that came back from the cache, not
    // just its piece count.
    EXPECT_EQ(second.asset->Serialize(), first.asset->Serialize());
    // Other settings are another model.
    settings.pieces = 21;
    MeshModel third;
    // The file and the folder are the same as before, so the miss can only come from the piece
    // count: the settings are part of what identifies a cached model.
    ASSERT_TRUE(LoadMeshModel(WRECKONING_TEST_DATA "/meshes/gateway.obj", dir, settings, third, fault)) << fault;
    EXPECT_FALSE(third.fromCache);
    EXPECT_EQ(third.asset->pieces.size(), 21u);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kits::fracture
