// Structure files: what a good file builds, and one clear message for each kind of bad file.
#include "kits/fracture/StructureFile.h"

#include <gtest/gtest.h>

#include <string>

namespace kits::fracture {
namespace {

// A wall on two piers: the smallest structure with a few solids that touch.
constexpr const char* kPiers = R"({
  "title": "Piers",
  "pieces": 12,
  "seed": 7,
  "pieceHealth": 30,
  "solids": [
    {"name": "left pier", "material": "stone", "box": [[-1.5, 0, -0.3], [-0.5, 1, 0.3]]},
    {"name": "right pier", "material": "stone", "box": [[0.5, 0, -0.3], [1.5, 1, 0.3]]},
    {"name": "beam", "material": "wood", "density": 650, "color": "#102030", "box": [[-1.5, 1, -0.3], [1.5, 1.5, 0.3]]}
  ]
}
)";

TEST(StructureFileTest, ReadsSolidsMaterialsAndLines) {
    StructurePlan plan;
    std::string fault;
    ASSERT_TRUE(ParseStructure(kPiers, "piers.json", plan, fault)) << fault;
    EXPECT_EQ(plan.title, "Piers");
    EXPECT_EQ(plan.pieces, 12);
    EXPECT_EQ(plan.seed, 7u);
    EXPECT_DOUBLE_EQ(plan.pieceHealth, 30.0);
    ASSERT_EQ(plan.structure.Solids().size(), 3u);
    const Solid& beam = plan.structure.Solids()[2];
    EXPECT_EQ(beam.name, "beam");
    // The beam names wood but gives its own density and colour, and these win over the material's
    // values. The piers give neither and keep the colour of stone.
    EXPECT_DOUBLE_EQ(beam.material.density, 650.0);
    // Colours are packed as RRGGBBAA. Six digits leave out the alpha, which then is FF, fully
    // opaque.
    EXPECT_EQ(beam.material.color, 0x102030FFu);
    EXPECT_EQ(plan.structure.Solids()[0].material.color, FindMaterial("stone")->color);
    EXPECT_EQ(plan.solidLines, (std::vector<int>{7, 8, 9}));
}

TEST(StructureFileTest, EveryShapeKindBuildsASolidOfItsVolume) {
    struct Case {
        const char* solid;
        size_t solids;
        // A value that is not positive means that no exact figure is expected and the sum only has
        // to be above zero; the arch uses this.
        double volume; // m³, all solids together
    };
    // The right triangle with legs of 2 has an area of 2, so its prisms hold 2 and, three metres
    // long, 6. The hull is the corner tetrahedron of a unit cube, and its fifth point lies inside
    // and adds nothing. A cylinder of four sides is a square with a diagonal of 2, area 2 rather
    // than pi. The arch becomes one solid for each of its six blocks. Every shape reaches down to
    // y = 0, as a structure with nothing on the ground is refused.
    const Case cases[] = {
        {R"({"box": [[0, 0, 0], [1, 2, 3]]})", 1, 6.0},
        {R"({"prism": {"axis": "z", "outline": [[0, 0], [2, 0], [0, 2]], "from": 0, "to": 1}})", 1, 2.0},
        {R"({"prism": {"axis": "x", "outline": [[0, 0], [2, 0], [0, 2]], "from": 0, "to": 3}})", 1, 6.0},
        {R"({"prism": {"axis": "y", "outline": [[0, 0], [1, 0], [1, 1], [0, 1]], "from": 0, "to": 2}})", 1, 2.0},
        {R"({"hull": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [0.1, 0.1, 0.1]]})", 1, 1.0 / 6.0},
        {R"({"cylinder": {"x": 0, "z": 0, "radius": 1, "y0": 0, "y1": 1, "sides": 4}})", 1, 2.0},
        {R"({"arch": {"x": 0, "y": 0, "inner": 1, "outer": 2, "count": 6, "from": 0, "to": 1}})", 6, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solid);
        const std::string text = std::string(R"({"pieces": 8, "solids": [)") + c.solid + "]}";
        StructurePlan plan;
        std::string fault;
        ASSERT_TRUE(ParseStructure(text, "shape.json", plan, fault)) << fault;
        ASSERT_EQ(plan.structure.Solids().size(), c.solids);
        double volume = 0.0;
        // Summing over the solids lets one check serve both the single shapes and the arch.
        for (const Solid& solid : plan.structure.Solids()) volume += solid.shape.ComputeMass().volume;
        if (c.volume > 0.0) {
            EXPECT_NEAR(volume, c.volume, 1e-9);
        } else {
            EXPECT_GT(volume, 0.0);
        }
    }
}

TEST(StructureFileTest, PieceCountsComeFromTheFileAndTheSolids) {
    struct Case {
        const char* text;
        // The structure's count is shared among the solids that give none of their own; a solid's
        // own count comes on top of it.
        int pieces; // the model's piece count
    };
    // The first case shares 40 between two boxes. In the second one box brings its own 5 and the
    // other takes all 40, which makes 45. In the third the density gives 10 * 2 m³ = 20 pieces and
    // the other box 3, which makes 23.
    const Case cases[] = {
        {R"({"pieces": 40, "solids": [{"box": [[0, 0, 0], [1, 1, 1]]}, {"box": [[0, 1, 0], [1, 2, 1]]}]})", 40},
        {R"({"pieces": 40, "solids": [{"box": [[0, 0, 0], [1, 1, 1]], "pieces": 5}, {"box": [[0, 1, 0], [1, 2, 1]]}]})", 45},
        {R"({"solids": [{"box": [[0, 0, 0], [2, 1, 1]], "seedDensity": 10}, {"box": [[0, 1, 0], [1, 2, 1]], "pieces": 3}]})", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StructurePlan plan;
        std::string fault;
        ASSERT_TRUE(ParseStructure(c.text, "count.json", plan, fault)) << fault;
        // Parsing only plans the counts. The solids are cut here, so this is where the real number
        // of pieces can be checked.
        const auto asset = BuildStructureAsset(plan, "count.json", fault);
        ASSERT_TRUE(asset) << fault;
        EXPECT_EQ(static_cast<int>(asset->pieces.size()), c.pieces);
    }
}

TEST(StructureFileTest, ASolidJoinedToNothingIsNamed) {
    const char* text = "{\"pieces\": 6, \"solids\": [\n"
                       "  {\"box\": [[0, 0, 0], [1, 1, 1]]},\n"
                       "  {\"name\": \"lamp\", \"box\": [[0, 2, 0], [1, 3, 1]]}\n"
                       "]}";
    StructurePlan plan;
    std::string fault;
    // Parsing accepts this file, since one solid does stand on the ground. Whether the others are
    // joined to it comes out only when the asset is built.
    ASSERT_TRUE(ParseStructure(text, "float.json", plan, fault)) << fault;
    EXPECT_EQ(BuildStructureAsset(plan, "float.json", fault), nullptr);
    EXPECT_EQ(fault, "float.json:3: solid 1 (lamp) is not joined to the ground through the solids it touches (its piece 3)");
}

TEST(StructureFileTest, BadFilesGetOneMessageNamingTheFileThePlaceAndTheFault) {
    struct Case {
        const char* what;
        std::string text;
        std::string message; // the whole message, or its start when it ends in "..."
    };
    const std::string head = R"({"pieces": 10, "solids": [)";
    const std::string ground = R"({"box": [[-1, 0, -1], [1, 1, 1]]})";
    // Some expected figures can be worked out. The intruder shares a block of 1 x 0.5 x 1 with the
    // ground box, 0.5 m³. The density case has 100 * 10 * 10 = 10000 m³ at 100 pieces each, a
    // million. Columns count from 1: in the syntax error, column 24 is the second "[" that follows
    // a missing comma, and column 48 is the N of NaN.
    const Case cases[] = {
        {"syntax error", "{\n  \"pieces\": 10,\n  \"solids\": [\n    {\"box\": [[0, 0, 0] [1, 1, 1]]}\n  ]\n}\n",
         "bad.json:4:24: syntax error while parsing array - unexpected '['; expected ']'"},
        {"not an object", "[1, 2]", "bad.json: the file must hold one JSON object"},
        {"unknown field", R"({"pieces": 10, "colour": 1, "solids": [)" + ground + "]}",
         "bad.json: the structure has an unknown field \"colour\""},
        {"no solids", R"({"pieces": 10, "solids": []})", "bad.json: \"solids\" must be a list of at least one solid"},
        {"overlapping solids",
         "{\"pieces\": 10, \"solids\": [\n" + ground + ",\n{\"name\": \"intruder\", \"box\": [[0, 0.5, 0], [2, 2, 2]]}]}",
         "bad.json:3: solid 0 and solid 1 (intruder) overlap by 0.500000 m³"},
        {"outline of two points", head + R"({"prism": {"axis": "z", "outline": [[0, 0], [1, 0]], "from": 0, "to": 1}}]})",
         "bad.json:1: solid 0 prism outline has 2 points, fewer than three"},
        {"outline not convex",
         head + R"({"prism": {"axis": "z", "outline": [[0, 0], [2, 0], [1, 0.2], [1, 2]], "from": 0, "to": 1}}]})",
         "bad.json:1: solid 0 prism outline is not convex..."},
        {"flat hull", head + R"({"hull": [[0, 0, 0], [1, 0, 0], [0, 0, 1], [1, 0, 1]]}]})",
         "bad.json:1: solid 0 hull: the hull's points lie in one plane"},
        {"hull of three points", head + R"({"hull": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]}]})",
         "bad.json:1: solid 0 hull: a hull needs at least four points, it has 3"},
        {"huge coordinate", head + R"({"name": "far", "box": [[0, 0, 0], [1e9, 1, 1]]}]})",
         "bad.json:1: solid 0 (far) box is 1e+09, further than 1000 m"},
        {"overflowing number", head + R"({"box": [[0, 0, 0], [1e999, 1, 1]]}]})",
         "bad.json:1: the number 1e999 is too large"},
        {"NaN as text", head + R"({"box": [[0, 0, 0], [NaN, 1, 1]]}]})", "bad.json:1:48: syntax error while parsing value - invalid literal..."},
        {"floating above the ground", head + R"({"box": [[0, 0.5, 0], [1, 1, 1]]}]})",
         "bad.json: no solid stands on the ground (y = 0); the lowest starts at y = 0.5"},
        {"below the ground", head + ground + R"(, {"box": [[2, -1, 0], [3, 1, 1]]}]})",
         "bad.json:1: solid 1 reaches below the ground, to y = -1"},
        {"zero pieces", R"({"pieces": 0, "solids": [)" + ground + "]}",
         "bad.json: \"pieces\" is 0: a model needs at least one piece"},
        {"a million pieces", R"({"pieces": 1000000, "solids": [)" + ground + "]}",
         "bad.json: \"pieces\" is 1000000, more than the 5000 a model may have"},
        {"a million pieces by density", R"({"solids": [{"box": [[0, 0, 0], [100, 10, 10]], "seedDensity": 100}]})",
         "bad.json: the solids make 1000000 pieces, more than the 5000 a model may have"},
        {"no count anywhere", R"({"solids": [)" + ground + "]}",
         "bad.json:1: solid 0 has no \"pieces\" or \"seedDensity\" and the structure has no \"pieces\" to share"},
        {"unknown material", head + R"({"material": "cheese", "box": [[0, 0, 0], [1, 1, 1]]}]})",
         "bad.json:1: solid 0 has an unknown material \"cheese\""},
        {"two shapes", head + R"({"box": [[0, 0, 0], [1, 1, 1]], "hull": []}]})",
         "bad.json:1: solid 0 needs exactly one of \"box\", \"cylinder\", \"prism\", \"arch\" or \"hull\""},
        {"inside-out box", head + R"({"box": [[0, 0, 0], [1, 1, -1]]}]})",
         "bad.json:1: solid 0 box has a max corner not above its min corner on every axis"},
        {"bad colour", head + R"({"color": "red", "box": [[0, 0, 0], [1, 1, 1]]}]})",
         "bad.json:1: solid 0 \"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StructurePlan plan;
        // A marker that a failed parse must leave alone: the caller's plan may change only when
        // the whole file is good.
        plan.title = "untouched";
        std::string fault;
        EXPECT_FALSE(ParseStructure(c.text, "bad.json", plan, fault));
        // The length check keeps a bare "..." from counting as a prefix, as an empty prefix would
        // match any fault.
        if (c.message.size() > 3 && c.message.ends_with("...")) {
            // Both sides are cut to the length of the expected text without its dots. A fault
            // shorter than that is compared whole, so it fails the check instead of throwing.
            EXPECT_EQ(fault.substr(0, c.message.size() - 3), c.message.substr(0, c.message.size() - 3)) << fault;
        } else {
            EXPECT_EQ(fault, c.message);
        }
        // This looks at the whole fault, so it also covers the tail that a prefix comparison
        // leaves out.
        EXPECT_EQ(fault.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(plan.title, "untouched") << "nothing half-read";
    }
}

} // namespace
} // namespace kits::fracture
