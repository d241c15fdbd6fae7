#include "GameFixture.h"

#include "game/Control/LevelTemplate.h"
#include "game/Control/ModelControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/VisualGroup.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/LatticeAsset.h"
#include "kits/fracture/RigidRoot.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/LoadManager.h"
#include "game/Tools/QuarrTools.h"
#include "rt/core/GameObject.h"
#include "rt/render/MeshRenderer.h"

using namespace testing_game;
using Quarr::Control::ModelControl;
using Quarr::Tools::QuarrTools;

namespace {

TEST(QuarrTools, PercentagesAsTheHudAndTheIntegrityUseThem) {
    // 5 of 10 on a scale of 100 is 50. The last argument is a lower bound: 0.1 of 1 comes out as
    // 0.3 in the next line.
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(5, 10, 100, 0), 50.0f);
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(0.1f, 1, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(100 + 50 + 0, 3 * 100, 100, 0), 50.0f) << "three clusters at 100, 50 and 0";
    // 0 / 0 is NaN, and each ordered comparison with NaN is false, so a test for "below 15" cannot
    // succeed on it.
    EXPECT_TRUE(std::isnan(QuarrTools::GetPercent(0, 0, 100, 0))) << "no connectivity: undefined, never ends";
    // (15 - 10) / (20 - 10) * 100 = 50.
    EXPECT_FLOAT_EQ(QuarrTools::GetPercentMinMax(15, 10, 20, 100), 50.0f);
}

class ModelControlTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteResource("Materials/LoosePieceGlow.mat", R"({"shader": "glow", "color": [1, 0.6, 0.2, 1]})");
    }
    rt::GameObject* Piece(const char* name) {
        rt::GameObject* go = rt::GameObject::Create(name);
        // A piece of the model wears its own lit material until it breaks loose.
        go->AddComponent<rt::MeshRenderer>()->SetMaterial(rt::Material::Create(rt::MaterialShader::Lit));
        go->SetTag(Quarr::Manager::GameManager::Tag_DemolitionModel);
        return go;
    }
};

TEST_F(ModelControlTest, EndingTheModelCompletesTheLevelOnce) {
    auto* gm = Quarr::Manager::GameManager::instance();
    ModelControl::EndModel();
    ModelControl::EndModel();
    EXPECT_EQ(gm->CompletedCount(), 1);
    EXPECT_EQ(gm->Status(), Quarr::Manager::GameStatus::GAMECOMPLETED);
}

TEST_F(ModelControlTest, ALoosePieceIsMarkedOnceThenShrinksAfterTwoSeconds) {
    const size_t before = ModelControl::UnShardCount();
    rt::GameObject* piece = Piece("Piece_001");
    ModelControl::AddUnSards(piece->transform());
    ModelControl::AddUnSards(piece->transform());
    EXPECT_EQ(ModelControl::UnShardCount(), before + 1) << "reported twice, marked once";
    EXPECT_EQ(piece->tag(), "UnDemolitionModel");
    const auto& glow = Quarr::Manager::LoadManager::instance()->m_glowMat;
    ASSERT_TRUE(glow.Get());
    EXPECT_EQ(glow->shader, rt::MaterialShader::Glow);
    EXPECT_EQ(piece->GetComponent<rt::MeshRenderer>()->material(), glow.Get()) << "the loose pieces' glow material";
    Frames(114); // 1.9 s
    EXPECT_NEAR(piece->transform()->localScale().x, 1.0f, 1e-4f) << "full size for 2 s";
    Frames(126); // 4.0 s in all
    EXPECT_NEAR(piece->transform()->localScale().x, 0.01f, 1e-3f);
}

// A loose piece shows the glow hot over its own colour, cools within a second, then wears its own
// material and colour again.
TEST_F(ModelControlTest, ALoosePieceGlowsHotThenCoolsBackToItsOwnLookWithinASecond) {
    rt::GameObject* piece = Piece("Piece_002");
    auto* renderer = piece->GetComponent<rt::MeshRenderer>();
    const rt::Material* own = renderer->material();
    renderer->SetColor({0.8f, 0.4f, 0.3f, 1.0f});
    const auto& glow = Quarr::Manager::LoadManager::instance()->m_glowMat;
    ModelControl::AddUnSards(piece->transform());
    ASSERT_EQ(renderer->material(), glow.Get());
    EXPECT_FLOAT_EQ(renderer->color().a, 1.0f) << "the glow's full strength when it breaks loose";
    struct Moment {
        int frames; // since the last moment, at 60 a second
        float minStrength, maxStrength;
        bool glowing;
    };
    const Moment moments[] = {
        {6, 0.75f, 0.99f, true},  // 0.1 s: still hot
        {24, 0.1f, 0.6f, true},   // 0.5 s: cooling
        {24, 0.0f, 0.15f, true},  // 0.9 s: nearly its own colour
        {12, 1.0f, 1.0f, false},  // 1.1 s: its own material, its own colour
        {60, 1.0f, 1.0f, false},  // 2.1 s: and so it stays
    };
    float last = 1.0f;
    for (const Moment& m : moments) {
        Frames(m.frames);
        const float strength = renderer->color().a;
        EXPECT_GE(strength, m.minStrength) << "after " << m.frames << " more frames";
        EXPECT_LE(strength, m.maxStrength) << "after " << m.frames << " more frames";
        EXPECT_EQ(renderer->material() == glow.Get(), m.glowing) << "after " << m.frames << " more frames";
        if (m.glowing) {
            EXPECT_LT(strength, last) << "the glow only fades";
        }
        last = strength;
        EXPECT_EQ(glm::vec3(renderer->color()), glm::vec3(0.8f, 0.4f, 0.3f)) << "the piece keeps its own tint throughout";
    }
    EXPECT_EQ(renderer->material(), own);
}

TEST_F(ModelControlTest, APieceWithoutARendererStaysTaggedAndListed) {
    rt::LogCapture log;
    // Has neither a renderer nor the model tag. The piece is still tagged and listed, so the
    // missing renderer costs only the glow and one error.
    rt::GameObject* bare = rt::GameObject::Create("Bare");
    const size_t before = ModelControl::UnShardCount();
    ModelControl::AddUnSards(bare->transform());
    EXPECT_EQ(ModelControl::UnShardCount(), before + 1);
    EXPECT_EQ(bare->tag(), "UnDemolitionModel");
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "has no mesh renderer"), 1);
}

// A column of 20 pieces, only the lowest anchored: breaking piece k leaves k pieces standing.
class ModelColumnTest : public ModelControlTest {
protected:
    void SetUp() override {
        ModelControlTest::SetUp();
        // Installed before anything can break, since the callbacks are what carries a fallen piece
        // to ModelControl.
        ModelControl::InstallFractureCallbacks();
        rt::GameObject* go = rt::GameObject::Create("Column");
        // One piece wide and 20 high, so a piece's index is its height in the column and each
        // piece is worth 5 percent of the integrity.
        go->AddComponent<kits::fracture::RigidRoot>()->SetAsset(kits::fracture::MakeLatticeAsset({1, 20, 1}, glm::vec3(0.5f)));
        connectivity = go->AddComponent<kits::fracture::Connectivity>();
        model = go->AddComponent<DemolitionModel>();
        model->Init();
        Frames(1);
    }
    void TearDown() override {
        // The callbacks are global and would otherwise stay in force for the tests that follow.
        kits::fracture::FractureCallbacks::Global() = {};
        ModelControlTest::TearDown();
    }
    void Break(uint32_t piece) {
        connectivity->Graph()->BreakPiece(piece);
        Frames(2); // the fixed step resolves it, the watch reads the integrity
    }
    kits::fracture::Connectivity* connectivity = nullptr;
    DemolitionModel* model = nullptr;
};

TEST_F(ModelColumnTest, IntegrityOfExactly15KeepsTheLevelGoingAndBelowItEndsItOnce) {
    auto* gm = Quarr::Manager::GameManager::instance();
    // Pieces 0, 1 and 2 still stand: 3 / 20 * 100 = 15, exactly the threshold.
    Break(3);
    EXPECT_FLOAT_EQ(model->HP(), 15.0f);
    EXPECT_EQ(gm->CompletedCount(), 0) << "15 is not below the threshold";
    // Two of 20 are left, which gives 10 and ends the level.
    Break(2);
    EXPECT_FLOAT_EQ(model->HP(), 10.0f);
    EXPECT_EQ(gm->CompletedCount(), 1);
    Break(1);
    EXPECT_FLOAT_EQ(model->HP(), 5.0f);
    EXPECT_EQ(gm->CompletedCount(), 1) << "a second report below the threshold completes nothing more";
}

TEST_F(ModelColumnTest, APieceReportedAloneAndAgainInsideItsClusterIsMarkedOnce) {
    const size_t before = ModelControl::UnShardCount();
    rt::Transform* piece10 = connectivity->PieceTransform(10);
    ModelControl::AddUnSards(piece10);
    ASSERT_EQ(ModelControl::UnShardCount(), before + 1);
    Break(3); // piece 3 breaks loose; 4 … 19, piece 10 among them, fall as one cluster
    // Pieces 3 to 19 are 17 in number, and piece 10 was counted before the break. Marking it again
    // with its cluster would give 18.
    EXPECT_EQ(ModelControl::UnShardCount(), before + 17);
    for (uint32_t p = 3; p < 20; ++p) EXPECT_EQ(connectivity->PieceTransform(p)->gameObject()->tag(), "UnDemolitionModel") << p;
    // The piece just below the break is still joined to the anchor and keeps its tag.
    EXPECT_EQ(connectivity->PieceTransform(2)->gameObject()->tag(), "DemolitionModel");
}

TEST_F(ModelControlTest, ALevelIndexAtOrPastTheEndCreatesTheLastModel) {
    for (const char* name : {"First", "Second", "Third"}) {
        WriteResource(std::string("Prefabs/Test/") + name + ".json",
                      std::string(R"({"name": ")") + name + R"(", "components": [{"type": "DemolitionModel"}]})");
    }
    WriteResource("Prefabs/VisualGroup.json", R"({"name": "VisualGroup", "components": [{"type": "VisualGroup", "fields": {"ModelPivot": "/ModelPivot"}}],
                                                 "children": [{"name": "ModelPivot"}]})");
    // Three model rows, so the valid indexes are 0 to 2.
    UseDatabase({{"A", "M1", "Prefabs/Test/First"}, {"B", "M2", "Prefabs/Test/Second"}, {"C", "M3", "Prefabs/Test/Third"}},
                {{"Pistol", "GUN0001", "Prefabs/Test/Gun"}});
    // The order matters: the tables and the user are loaded first, then the scene anchor is
    // created, and only then is a model placed in it.
    CacheTables();
    LoadUser();
    kits::task::Task<> anchor = Quarr::Manager::GameManager::instance()->InitializeAsync();
    Frames(3);
    ASSERT_TRUE(anchor.IsCompleted());
    rt::LogCapture log; // the fixture models have no connectivity: one warning each, expected
    // Level 1 is inside the table and gives the second row; 2 is the last row, and 3 and 7 are
    // brought down to it.
    for (int level : {1, 2, 3, 7}) {
        kits::task::Task<> init = ModelControl::Init(level);
        Frames(5);
        ASSERT_TRUE(init.IsCompleted() && !init.IsFaulted()) << level << ": " << init.FailureText();
        ASSERT_TRUE(ModelControl::GetModel());
        EXPECT_EQ(ModelControl::GetModel()->gameObject()->name(), level == 1 ? "Second" : "Third") << level;
        EXPECT_EQ(ModelControl::CurrentModelLevel(), std::min(level, 2));
    }
    // Held in a variable and given two frames, so that the release can run before the test is torn
    // down.
    kits::task::Task<> release = ModelControl::Release();
    Frames(2);
}

// Levels whose templates name a model file of their own: a column of pieces, written the way the
// cutting tool writes model files.
class LevelModelLoadTest : public ModelControlTest {
protected:
    void SetUp() override {
        ModelControlTest::SetUp();
        const std::vector<std::byte> bytes = kits::fracture::MakeLatticeAsset({1, 4, 1}, glm::vec3(0.5f))->Serialize();
        WriteResource("Models/Column.frac.bytes", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // The same file cut short: a model file damaged on disk.
        WriteResource("Models/Damaged.frac.bytes", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() / 2));
        for (const char* name : {"Column", "Damaged", "Nowhere"}) {
            WriteResource(std::string("Prefabs/Test/") + name + ".json",
                          std::string(R"({"name": ")") + name + R"(", "components": [{"type": "DemolitionModel"},
                              {"type": "kits.fracture.RigidRoot", "fields": {"asset": "Models/)" + name + R"("}},
                              {"type": "kits.fracture.Connectivity", "fields": {"asset": "Models/)" + name +
                              R"(", "pieceHealth": 20, "impactBreakImpulse": 1000, "bondStrength": 500}}]})");
        }
        WriteResource("Prefabs/VisualGroup.json", R"({"name": "VisualGroup", "components": [{"type": "VisualGroup", "fields": {"ModelPivot": "/ModelPivot"}}],
                                                     "children": [{"name": "ModelPivot"}]})");
    }
    // Reads the tables with these models and places the scene anchor.
    void WithModels(const std::vector<ModelRow>& models) {
        UseDatabase(models, {{"Pistol", "GUN0001", "Prefabs/Test/Gun"}});
        CacheTables();
        LoadUser();
        kits::task::Task<> anchor = Quarr::Manager::GameManager::instance()->InitializeAsync();
        Frames(3);
        ASSERT_TRUE(anchor.IsCompleted() && !anchor.IsFaulted()) << anchor.FailureText();
    }
    // The model file the placed model's pieces were made from.
    std::weak_ptr<kits::fracture::FractureAsset> PlacedAsset() {
        DemolitionModel* model = ModelControl::GetModel();
        auto* root = model ? model->gameObject()->GetComponent<kits::fracture::RigidRoot>() : nullptr;
        return root ? root->sharedAsset() : nullptr;
    }
};

// Start-up reads no level's model; a level's template and model file are loaded when it is
// prepared, kept while it is played, and gone once it is left, however many levels are played.
TEST_F(LevelModelLoadTest, OnlyTheLevelBeingPlayedHasItsModelLoaded) {
    using Quarr::Control::LevelTemplate;
    WithModels({{"A", "M1", "Prefabs/Test/Column"}, {"B", "M2", "Prefabs/Test/Column"}});
    EXPECT_EQ(LevelTemplate::LiveCount(), 0u) << "the tables loaded a model";
    ModelControl::PrepareShapes(0, glm::vec3(1.0f));
    EXPECT_EQ(LevelTemplate::LiveCount(), 1u);
    kits::task::Task<> first = ModelControl::Init(0);
    Frames(5);
    ASSERT_TRUE(first.IsCompleted() && !first.IsFaulted()) << first.FailureText();
    const std::weak_ptr<kits::fracture::FractureAsset> firstAsset = PlacedAsset();
    ASSERT_FALSE(firstAsset.expired());
    EXPECT_EQ(LevelTemplate::LiveCount(), 1u);
    // The next level replaces the model: the first one's model file goes with it.
    kits::task::Task<> second = ModelControl::Init(1);
    Frames(5);
    ASSERT_TRUE(second.IsCompleted() && !second.IsFaulted()) << second.FailureText();
    EXPECT_TRUE(firstAsset.expired()) << "the first level's model file is still held";
    const std::weak_ptr<kits::fracture::FractureAsset> secondAsset = PlacedAsset();
    ASSERT_FALSE(secondAsset.expired());
    EXPECT_EQ(LevelTemplate::LiveCount(), 1u);
    kits::task::Task<> release = ModelControl::Release();
    Frames(2);
    ASSERT_TRUE(release.IsCompleted());
    EXPECT_EQ(LevelTemplate::LiveCount(), 0u);
    EXPECT_TRUE(secondAsset.expired()) << "a level left keeps its model file";
}

struct BadModel {
    const char* templatePath;
    const char* expected; // in the start's failure, after the row
};

class LevelModelFaults : public LevelModelLoadTest, public ::testing::WithParamInterface<BadModel> {};

// A bad template or model file passes start-up and fails the level's start with one error naming
// the row and the file; the model is loaded once for the hull warm-up and the start together.
TEST_P(LevelModelFaults, FailTheLevelStartNamingTheFile) {
    WithModels({{"Shed", "M1", GetParam().templatePath}});
    rt::LogCapture log;
    ModelControl::PrepareShapes(0, glm::vec3(1.0f));
    kits::task::Task<> init = ModelControl::Init(0);
    Frames(3);
    ASSERT_TRUE(init.IsFaulted());
    EXPECT_NE(init.FailureText().find(std::string("model table row 'Shed' column f_prefab: ") + GetParam().expected), std::string::npos)
        << init.FailureText();
    EXPECT_FALSE(ModelControl::GetModel());
    EXPECT_LE(log.Count(rt::LogLevel::Error, "[FractureAsset]"), 1) << "the model file was read twice";
    EXPECT_EQ(Quarr::Control::LevelTemplate::LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelModelFaults,
    ::testing::Values(BadModel{"Prefabs/Test/Empty", "template 'Prefabs/Test/Empty' has no DemolitionModel component"},
                      BadModel{"Prefabs/Test/NoHealth", "template 'Prefabs/Test/NoHealth' gives its pieces a health of 0"},
                      BadModel{"Prefabs/Test/Damaged", "the template 'Prefabs/Test/Damaged' cannot be loaded: [FractureAsset] "},
                      BadModel{"Prefabs/Test/Nowhere", "the template 'Prefabs/Test/Nowhere' cannot be loaded: "}));

// The file named by the damaged model's error is the model file itself.
TEST_F(LevelModelLoadTest, ADamagedModelFileIsNamedWithItsFault) {
    WithModels({{"Shed", "M1", "Prefabs/Test/Damaged"}});
    kits::task::Task<> init = ModelControl::Init(0);
    Frames(3);
    ASSERT_TRUE(init.IsFaulted());
    EXPECT_NE(init.FailureText().find("Damaged.frac.bytes: truncated"), std::string::npos) << init.FailureText();
}

// The content check loads every level in turn and names each bad one; the good ones pass.
TEST_F(LevelModelLoadTest, TheContentCheckNamesEveryBadLevel) {
    WithModels({{"A", "M1", "Prefabs/Test/Column"}, {"B", "M2", "Prefabs/Test/Damaged"}, {"C", "M3", "Prefabs/Test/Column"},
                {"D", "M4", "Prefabs/Test/Empty"}});
    rt::LogCapture log;
    size_t faults = 0;
    auto checkAll = [](size_t& out) -> kits::task::Task<> {
        kits::task::Task<size_t> check = ModelControl::CheckEveryModel();
        out = co_await check;
    };
    kits::task::Task<> check = checkAll(faults);
    Frames(6);
    ASSERT_TRUE(check.IsCompleted() && !check.IsFaulted()) << check.FailureText();
    EXPECT_EQ(faults, 2u);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[ModelControl] level 1: model table row 'B'"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[ModelControl] level 3: model table row 'D'"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "[ModelControl] level "), 2);
    EXPECT_EQ(Quarr::Control::LevelTemplate::LiveCount(), 0u) << "the check keeps a model";
}

} // namespace
