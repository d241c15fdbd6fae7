// Crumbling: a loose cluster that lands hard breaks along its own bonds nearest the contact, and
// a part of a model hanging from above comes loose when its bonds cannot hold it; both tell the
// game where bonds gave way.
#include "FractureSceneFixture.h"

#include "kits/fracture/LatticeAsset.h"

#include "rt/core/Log.h"
#include "rt/core/Template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kits::fracture::testing {
namespace {

using CrumbleTest = FractureSceneTest;

// A column of six 0.5 m boxes (bond length 0.5 m, 62.5 kg each) cut above its foot: cluster 1
// holds pieces 1..5, centroids at heights 0.75 .. 2.75 m; bond k joins pieces k and k + 1.
TEST_F(CrumbleTest, AnImpactBreaksTheBondsNearestItsPointTheMoreTheHarder) {
    struct Case {
        const char* name;
        ClusterId cluster;
        float height; // m, the contact point's height on the column's axis
        float impulse; // N·s, against a threshold of 100
        uint32_t broken;
    };
    const Case cases[] = {
        {"under the threshold nothing breaks", 1, 2.75f, 50.0f, 0},
        {"at the threshold nothing breaks", 1, 2.75f, 100.0f, 0},
        {"just over it the bond at the contact breaks", 1, 2.75f, 120.0f, 1},
        {"one more threshold's worth reaches one bond length further", 1, 2.75f, 250.0f, 2},
        {"the reach stops at three bond lengths", 1, 2.75f, 10000.0f, 3},
        {"a contact in the middle breaks the bonds on both sides", 1, 1.75f, 120.0f, 2},
        {"a contact far from every bond breaks the nearest one", 1, 12.0f, 120.0f, 1},
        {"the model standing on the ground does not crumble", kMainCluster, 0.25f, 10000.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connectivity* model = MakeModel(MakeLatticeAsset({1, 6, 1}));
        model->SetImpactBreakImpulse(100.0f);
        std::vector<glm::vec3> told;
        FractureCallbacks callbacks;
        callbacks.onBondBroke = [&told](const glm::vec3& point) { told.push_back(point); };
        model->SetCallbacks(callbacks);
        for (const BondLink& link : model->Graph()->Bonds().Links(0)) model->Graph()->BreakBond(link.bond);
        model->Process();
        ASSERT_TRUE(model->FindCluster(1));
        model->FindCluster(1)->Freeze(); // holds it where it was cut
        const uint32_t bondsBefore = model->Graph()->LiveBondCount();

        EXPECT_EQ(model->BreakOnImpact(c.cluster, {0.0f, c.height, 0.0f}, c.impulse), c.broken);
        EXPECT_EQ(model->Graph()->LiveBondCount(), bondsBefore - c.broken);
        EXPECT_EQ(model->ImpactBreakCount(), c.broken);
        ASSERT_EQ(told.size(), c.broken) << "the game hears of every bond that gave way";
        for (const glm::vec3& point : told) {
            // Bond middles lie at 1.0, 1.5, 2.0, 2.5 m; the nearest to the contact go first.
            EXPECT_LE(std::abs(point.y - std::min(c.height, 2.5f)), 0.25f + 0.5f * static_cast<float>(c.broken - 1) + 1e-4f);
        }
        model->Process();
        EXPECT_EQ(model->LooseClusters().size(), 1u + c.broken) << "each broken bond of a column splits off a part";
        rt::Destroy(model->gameObject());
        FractureManager::Instance().DestroyFragments();
        Frames(1);
    }
}

// The same column held 2 m over the ground, its lowest box shot away (and taken away): the rest
// drops and lands.
TEST_F(CrumbleTest, AClusterLandingHarderThanItsThresholdBreaksUpOnTheGround) {
    struct Case {
        const char* name;
        float threshold; // N·s
        bool crumbles;
    };
    const Case cases[] = {
        {"with the threshold of a piece landing at 6 m/s it crumbles", 6.0f * 62.5f, true},
        {"unbreakable it lands whole", Connectivity::kUnbreakable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeGround();
        Connectivity* model = MakeModel(MakeLatticeAsset({1, 6, 1}), {0.0f, 2.0f, 0.0f});
        model->SetImpactBreakImpulse(c.threshold);
        size_t told = 0;
        FractureCallbacks callbacks;
        callbacks.onBondBroke = [&told](const glm::vec3&) { ++told; };
        model->SetCallbacks(callbacks);
        model->Graph()->BreakPiece(0);
        Frames(1);
        ASSERT_EQ(model->LooseClusters().size(), 2u) << "the shot box and the column above it";
        rt::Destroy(model->FindCluster(1)->gameObject()); // the shot box is out of the way
        Frames(120);
        EXPECT_EQ(model->ImpactBreakCount() > 0, c.crumbles);
        EXPECT_EQ(told, model->ImpactBreakCount());
        EXPECT_EQ(model->LooseClusters().size() > 1u, c.crumbles) << model->LooseClusters().size() << " clusters";
        EXPECT_LT(model->PieceTransform(1)->position().y, 1.0f) << "the column's foot fell from 2.75 m to the ground";
        rt::Destroy(model->gameObject());
        FractureManager::Instance().DestroyFragments();
        Frames(1);
    }
}

// A portal of three columns of four 0.5 m boxes under a five-box lintel; the middle column's foot
// is shot away. Its top box stands on the lintel within the drop tolerance (one bond length); the
// two below it (2 × 62.5 kg) hang from one bond.
TEST_F(CrumbleTest, AColumnHangingFromTheLintelComesLooseWhenItsBondCannotHoldIt) {
    struct Case {
        const char* name;
        float strength; // N per bond
        bool comesLoose;
    };
    const Case cases[] = {
        {"a bond weaker than the column's weight gives way", 1200.0f, true},
        {"a bond stronger than it holds the column", 1250.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connectivity* model = MakeModel(MakeLatticeAsset({5, 5, 1}));
        model->SetBondStrength(c.strength);
        size_t told = 0;
        FractureCallbacks callbacks;
        callbacks.onBondBroke = [&told](const glm::vec3&) { ++told; };
        model->SetCallbacks(callbacks);
        for (uint32_t x : {1u, 3u}) {
            for (uint32_t y = 0; y < 4; ++y) model->Graph()->BreakPiece(x + 5 * y);
        }
        model->Process();
        EXPECT_EQ(model->LoadBreakCount(), 0u) << "the portal stands";
        const float integrity = model->Integrity();

        model->Graph()->BreakPiece(2); // the middle column's foot
        model->Process();
        EXPECT_EQ(model->LoadBreakCount(), c.comesLoose ? 1u : 0u);
        EXPECT_EQ(told, model->LoadBreakCount());
        const ClusterId middle = model->Graph()->ClusterOf(2 + 5 * 1);
        EXPECT_EQ(middle != kMainCluster, c.comesLoose);
        EXPECT_EQ(model->Graph()->ClusterOf(2 + 5 * 2), middle) << "the column comes loose as one";
        EXPECT_EQ(model->Graph()->ClusterOf(2 + 5 * 3), kMainCluster) << "the top box stays on the lintel";
        EXPECT_FLOAT_EQ(model->Integrity(), integrity - (c.comesLoose ? 3.0f : 1.0f) * 100.0f / 25.0f);
        EXPECT_EQ(model->FindCluster(middle) != nullptr, c.comesLoose) << "built in the same pass";
        rt::Destroy(model->gameObject());
        FractureManager::Instance().DestroyFragments();
        Frames(1);
    }
}

} // namespace
} // namespace kits::fracture::testing

namespace kits::fracture::testing {
namespace {

// A model template whose crumbling fields are missing, negative or not numbers is refused with one
// error naming the template and the field.
TEST_F(CrumbleTest, TemplatesMustGiveBothCrumblingFieldsAsNumbersNotBelowZero) {
    struct Case {
        const char* name;
        const char* fields; // beside "asset"
        const char* fault;  // in the error, after the field's path
    };
    const Case cases[] = {
        {"threshold missing", R"("bondStrength": 500)", "impactBreakImpulse: the field 'impactBreakImpulse' is missing"},
        {"strength missing", R"("impactBreakImpulse": 900)", "bondStrength: the field 'bondStrength' is missing"},
        {"threshold negative", R"("impactBreakImpulse": -1, "bondStrength": 500)", "impactBreakImpulse: expected a value from 0"},
        {"strength negative", R"("impactBreakImpulse": 900, "bondStrength": -0.5)", "bondStrength: expected a value from 0"},
        {"threshold a string", R"("impactBreakImpulse": "hard", "bondStrength": 500)", "impactBreakImpulse: expected a number"},
        {"strength a list", R"("impactBreakImpulse": 900, "bondStrength": [500])", "bondStrength: expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(R"({"name": "Model01", "components": [
            {"type": "kits.fracture.RigidRoot", "fields": {"asset": "Models/Model01"}},
            {"type": "kits.fracture.Connectivity", "fields": {"asset": "Models/Model01", )") + c.fields + "}}]}";
        rt::LogCapture log;
        EXPECT_FALSE(rt::LoadTemplate(text, "Prefabs/Model/Crumbly"));
        ASSERT_EQ(log.Count(rt::LogLevel::Error), 1);
        const std::string& error = log.Entries()[0].text;
        EXPECT_NE(error.find("Prefabs/Model/Crumbly"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("/components/1/fields/") + c.fault), std::string::npos) << error;
    }
    rt::LogCapture log;
    const auto good = rt::LoadTemplate(R"({"name": "Model01", "components": [
        {"type": "kits.fracture.RigidRoot", "fields": {"asset": "Models/Model01"}},
        {"type": "kits.fracture.Connectivity", "fields": {"asset": "Models/Model01", "impactBreakImpulse": 0, "bondStrength": 500}}]})",
                                       "Prefabs/Model/Crumbly");
    ASSERT_TRUE(good);
    EXPECT_EQ(log.Count(rt::LogLevel::Error), 0);
    const auto* connectivity = good->root()->GetComponent<Connectivity>();
    EXPECT_EQ(connectivity->impactBreakImpulse(), 0.0f);
    EXPECT_EQ(connectivity->bondStrength(), 500.0f);
}

} // namespace
} // namespace kits::fracture::testing
