// The committed level models (written by tools/prefracture): each loads, fits the stage in front
// of the player, grows in piece count with the level, and hangs together from the ground.
#include "kits/fracture/AnchorReach.h"
#include "kits/fracture/BondGraph.h"
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/HangingLoad.h"

#include "rt/core/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace kits::fracture {
namespace {

// Each test below loops from 1 to this number, and the budget test also expects no model file for
// the number after it, so a new level needs this raised along with its model and template.
constexpr int kLevels = 60;
constexpr int kHandMade = 12;          // levels 1-12; 13 on come from tools/levels/make_levels.py
constexpr size_t kModelBudget = 12'000'000; // bytes of all the level models together (12 MB)

// Pads to two digits, so 1 gives "Model01" and 60 gives "Model60". Model files, templates and the
// "name" inside a template must all use this spelling.
std::string ModelName(int level) {
    char name[16];
    std::snprintf(name, sizeof name, "Model%02d", level);
    return name;
}

TEST(LevelModels, EveryLevelLoadsAndStandsOnTheGround) {
    // Starting at zero lets level 1 pass the comparison with the level before it.
    size_t previousPieces = 0;
    for (int level = 1; level <= kLevels; ++level) {
        const std::string name = ModelName(level);
        const auto asset = rt::Resources::Load<FractureAsset>("Models/" + name);
        // A failed load ends the whole test, because the lines below dereference the asset; the
        // EXPECT checks let the loop go on and report further levels.
        ASSERT_TRUE(asset) << name;
        const size_t pieces = asset->pieces.size();
        EXPECT_GE(pieces, 60u) << name;
        EXPECT_LE(pieces, 1500u) << name;
        // Piece counts rise through the hand-made levels and again through the generated ones.
        if (level != kHandMade + 1) {
            // Level 13 is skipped, so it may have fewer pieces than level 12. Its count is still
            // stored below, so level 14 must exceed level 13.
            EXPECT_GT(pieces, previousPieces) << name << " has more pieces than the level before";
        }
        previousPieces = pieces;
        if (level == kLevels) {
            EXPECT_GE(pieces, 1400u) << name << ": the last level is the biggest, about 1,500 pieces";
        }

        const glm::vec3 lo = asset->BoundsMin();
        const glm::vec3 hi = asset->BoundsMax();
        EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << name;
        EXPECT_GE(hi.y, 3.0f) << name;
        EXPECT_LE(hi.y, 8.0f) << name;
        EXPECT_GE(hi.x - lo.x, 3.0f) << name;
        EXPECT_LE(hi.x - lo.x, 8.05f) << name;
        // The sum of the two edges is twice the centre, so this tolerance lets the centre lie at
        // most 0.025 off zero.
        EXPECT_NEAR(lo.x + hi.x, 0.0f, 0.05f) << name << " is centred on x = 0";
        EXPECT_LT(lo.z, 0.0f) << name;
        EXPECT_GT(hi.z, 0.0f) << name;

        EXPECT_FALSE(asset->anchors.empty()) << name;
        for (uint32_t a : asset->anchors) {
            // Piece bounds are relative to the centroid, so the sum is the piece's lowest point in
            // the model: a centroid at 0.25 with a minimum of -0.25 touches the ground at 0.
            EXPECT_NEAR(asset->pieces[a].centroid.y + asset->pieces[a].boundsMin.y, 0.0f, 1e-4f) << name;
        }
        EXPECT_EQ(AnchorReach().Walk(*asset), pieces) << name << ": every piece is joined to the ground";
        // The cuts between pieces show darker once pieces break loose: the file marks them.
        const auto inner = std::count(asset->innerTriangles.begin(), asset->innerTriangles.end(), 1);
        EXPECT_GT(inner, 0) << name << " marks its inner faces";
        EXPECT_LT(static_cast<size_t>(inner), asset->triangles.size()) << name;
        rt::Resources::Unload("Models/" + name);
    }
}

TEST(LevelModels, AllModelsTogetherFitTheBudget) {
    size_t bytes = 0;
    for (int level = 1; level <= kLevels; ++level) {
        const std::filesystem::path file = rt::Resources::FindFile(typeid(FractureAsset), "Models/" + ModelName(level));
        // Checked before the size is read, since file_size throws for a path that does not exist.
        ASSERT_FALSE(file.empty()) << ModelName(level);
        bytes += std::filesystem::file_size(file);
    }
    // Only the total is limited: 60 models may average 200,000 bytes, and a large one can be
    // offset by smaller ones.
    EXPECT_LE(bytes, kModelBudget);
    EXPECT_TRUE(rt::Resources::FindFile(typeid(FractureAsset), "Models/" + ModelName(kLevels + 1)).empty())
        << "a level beyond the " << kLevels << " counted here";
}

TEST(LevelModels, TemplatesNameTheirAsset) {
    for (int level = 1; level <= kLevels; ++level) {
        const std::string name = ModelName(level);
        const auto text = rt::Resources::Load<rt::TextAsset>("Prefabs/Model/" + name);
        ASSERT_TRUE(text) << name;
        // The last argument turns parse exceptions off; malformed text yields a discarded value,
        // which the next line reports with the level's name.
        const nlohmann::json root = nlohmann::json::parse(text->Text(), nullptr, false);
        ASSERT_FALSE(root.is_discarded()) << name;
        EXPECT_EQ(root["name"], name);
        // Must stop the test on a mismatch, because the fixed indices 0 to 3 below are not
        // range-checked on a const array.
        ASSERT_EQ(root["components"].size(), 4u) << name;
        EXPECT_EQ(root["components"][0]["type"], "DemolitionModel");
        EXPECT_EQ(root["components"][1]["type"], "DemolitionFeedback");
        EXPECT_EQ(root["components"][2]["type"], "kits.fracture.RigidRoot");
        EXPECT_EQ(root["components"][3]["type"], "kits.fracture.Connectivity");
        EXPECT_EQ(root["components"][1]["fields"]["m_crumbleClip"], "Sounds/World/break_crumble");
        // The root and the connectivity each carry their own asset path, and both must name this
        // level's model.
        EXPECT_EQ(root["components"][2]["fields"]["asset"], "Models/" + name);
        EXPECT_EQ(root["components"][3]["fields"]["asset"], "Models/" + name);
        EXPECT_GT(root["components"][3]["fields"]["pieceHealth"].get<double>(), 0.0) << name;
        rt::Resources::Unload("Prefabs/Model/" + name);
    }
}

// Nothing of an intact model comes loose at its first hit: its template's bond strength holds what
// it already hangs from above (a robot's arms), and its landings have a threshold to pass.
TEST(LevelModels, TemplatesHoldWhatTheIntactModelHangs) {
    for (int level = 1; level <= kLevels; ++level) {
        const std::string name = ModelName(level);
        const auto text = rt::Resources::Load<rt::TextAsset>("Prefabs/Model/" + name);
        const auto asset = rt::Resources::Load<FractureAsset>("Models/" + name);
        ASSERT_TRUE(text && asset) << name;
        // Copies the fields out, because the parsed document is a temporary that is gone after
        // this statement.
        const nlohmann::json fields = nlohmann::json::parse(text->Text())["components"][3]["fields"];
        const float strength = fields["bondStrength"].get<float>();
        EXPECT_GT(fields["impactBreakImpulse"].get<double>(), 0.0) << name;
        const auto bonds = BondGraph::FromAsset(*asset);
        const ConnectivityGraph graph(bonds);
        std::vector<float> masses;
        // Pushed in piece order, so a mass has the same index as its piece in the graph.
        for (const FracturePiece& piece : asset->pieces) masses.push_back(piece.mass);
        HangingLoad load;
        const auto giving = load.FindOverloaded(graph, masses, {strength, 9.81f, HangingLoad::SuggestedDropTolerance(*bonds)});
        EXPECT_TRUE(giving.empty()) << name << ": " << giving.size() << " bonds give way before any hit";
        // Stricter than the check above: a load exactly equal to the strength does not give way,
        // so 20 N on a 20 N bond would pass there but fail here.
        EXPECT_LT(load.HeaviestLoadPerBond(), strength) << name;
        rt::Resources::Unload("Prefabs/Model/" + name);
        rt::Resources::Unload("Models/" + name);
    }
}

} // namespace
} // namespace kits::fracture
