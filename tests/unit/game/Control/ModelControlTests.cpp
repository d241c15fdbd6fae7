#include "GameFixture.h"

#include "game/Control/ModelControl.h"
#include "game/Manager/GameManager.h"
#include "game/Tools/QuarrTools.h"
#include "rt/core/GameObject.h"
#include "rt/render/MeshRenderer.h"

using namespace testing_game;
using Quarr::Control::ModelControl;
using Quarr::Tools::QuarrTools;

namespace {

TEST(QuarrTools, PercentagesAsTheHudAndTheIntegrityUseThem) {
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(5, 10, 100, 0), 50.0f);
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(0.1f, 1, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(QuarrTools::GetPercent(100 + 50 + 0, 3 * 100, 100, 0), 50.0f) << "three clusters at 100, 50 and 0";
    EXPECT_TRUE(std::isnan(QuarrTools::GetPercent(0, 0, 100, 0))) << "no connectivity: undefined, never ends";
    EXPECT_FLOAT_EQ(QuarrTools::GetPercentMinMax(15, 10, 20, 100), 50.0f);
}

class ModelControlTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteResource("Materials/LoosePieceGlow.mat", R"({"shader": "glow", "color": [1, 0.6, 0.2, 1]})");
        ModelControl::m_isModelEnd = false;
    }
    rt::GameObject* Piece(const char* name) {
        rt::GameObject* go = rt::GameObject::Create(name);
        go->AddComponent<rt::MeshRenderer>();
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
    EXPECT_TRUE(piece->GetComponent<rt::MeshRenderer>()->material()) << "the glow material";
    Frames(114); // 1.9 s
    EXPECT_NEAR(piece->transform()->localScale().x, 1.0f, 1e-4f) << "full size for 2 s";
    Frames(126); // 4.0 s in all
    EXPECT_NEAR(piece->transform()->localScale().x, 0.01f, 1e-3f);
}

TEST_F(ModelControlTest, APieceWithoutARendererStaysTaggedAndListed) {
    rt::LogCapture log;
    rt::GameObject* bare = rt::GameObject::Create("Bare");
    const size_t before = ModelControl::UnShardCount();
    ModelControl::AddUnSards(bare->transform());
    EXPECT_EQ(ModelControl::UnShardCount(), before + 1);
    EXPECT_EQ(bare->tag(), "UnDemolitionModel");
    EXPECT_EQ(log.Count(rt::LogLevel::Error, "has no mesh renderer"), 1);
}

} // namespace
