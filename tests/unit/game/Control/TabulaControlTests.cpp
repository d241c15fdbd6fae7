/*
 * Checks how the database's rows become model and weapon records, how faulty content is reported,
 * and which weapons a random offer can give. Each test writes a small database, caches it through
 * TabulaControl and reads the records back. Offers also depend on what the player owns, so the
 * tests about them load a user after the tables. They draw many times from a seeded generator and
 * collect the ids in a set, which lets them state what can and cannot come out.
 */
#include "GameFixture.h"

#include "game/Control/ModelControl.h"
#include "game/Manager/GameManager.h"
#include "game/Game/DemolitionModel.h"
#include "game/Model/Weapon.h"
#include "rt/core/Random.h"
#include "rt/render/Image.h"

#include <set>

using namespace testing_game;
using Quarr::Control::TabulaControl;
using Quarr::Control::UserControl;

namespace {

class TabulaControlTest : public GameTest {
protected:
    // Caches these weapons (and one model) and loads a new player record.
    void WithWeapons(const std::vector<WeaponRow>& weapons) {
        // One valid model row is always included, because a model table without rows is refused
        // and the weapons would never be cached.
        UseDatabase({{"Shed", "M1", "Prefabs/Test/Model"}}, weapons);
        CacheTables();
        LoadUser();
    }
    // The ids offered over many draws.
    std::set<std::string> Offers(int draws = 400) {
        // A draw without an offer is kept as "none", so the set shows that outcome too. 400 draws
        // are plenty for the rare branch: missing a 6 % chance every time has a probability of
        // 0.94^400, about 2 in 100 billion.
        std::set<std::string> ids;
        for (int i = 0; i < draws; ++i) {
            auto w = TabulaControl::GetRandomWeaponDataNoInUserData();
            ids.insert(w ? w->id : "none");
        }
        return ids;
    }
};

TEST_F(TabulaControlTest, RecordsFollowTheTablesInOrder) {
    UseDefaultContent();
    CacheTables();
    ASSERT_EQ(TabulaControl::ModelDataList().size(), 3u);
    EXPECT_EQ(TabulaControl::ModelDataList()[1]->id, "M2");
    EXPECT_EQ(TabulaControl::ModelDataList()[2]->rewardCoin, 300);
    EXPECT_EQ(TabulaControl::ModelDataList()[0]->templatePath, "Prefabs/Test/Model");
    // The name differs from the last part of the path ("Model"), which shows that it does not come
    // from the path. Icon files are looked up by this name.
    EXPECT_EQ(TabulaControl::ModelDataList()[0]->templateName, "TestModel") << "read from the template's file";
    ASSERT_EQ(TabulaControl::WeaponDataList().size(), 4u);
    auto cannon = TabulaControl::GetWeaponData("S1");
    ASSERT_TRUE(cannon);
    EXPECT_EQ(cannon->grade, ItemGrade::S);
    EXPECT_TRUE(cannon->onlyReward);
    EXPECT_EQ(cannon->bulletCount, 2);
    EXPECT_EQ(cannon->bulletMaxCount, 10);
    EXPECT_TRUE(cannon->prefab);
    EXPECT_FALSE(TabulaControl::GetWeaponData("s1")) << "ids are case-sensitive";
}

// Each model row loads a template and its pieces: a long model table is read over several loading
// frames, a few rows a frame, and ends whole and in order.
TEST_F(TabulaControlTest, ALongModelTableIsReadAFewRowsALoadingFrame) {
    std::vector<ModelRow> models;
    // The reward grows with the row, 100 times its number, so the 2000 checked at the end can only
    // belong to the twentieth row.
    for (int i = 1; i <= 20; ++i) models.push_back({"Level" + std::to_string(i), "M" + std::to_string(i), "Prefabs/Test/Model", 100 * i});
    UseDatabase(models, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0}});
    // The call runs up to its first wait before it returns, so the list already holds the first
    // frame's rows here although the task is not finished.
    kits::task::Task<> cached = TabulaControl::LoadCached();
    const size_t firstFrame = TabulaControl::ModelDataList().size();
    EXPECT_GT(firstFrame, 0u);
    EXPECT_LT(firstFrame, models.size()) << "every row was read in the first frame";
    Frames(6);
    ASSERT_TRUE(cached.IsCompleted());
    ASSERT_FALSE(cached.IsFaulted()) << cached.FailureText();
    ASSERT_EQ(TabulaControl::ModelDataList().size(), models.size());
    EXPECT_EQ(TabulaControl::ModelDataList()[19]->id, "M20");
    EXPECT_EQ(TabulaControl::ModelDataList()[19]->rewardCoin, 2000);
}

TEST_F(TabulaControlTest, IconsComeFromTheResourcesNamedAfterTheTemplatesAndAMissingOneIsNamedOnce) {
    // A 1 × 1 picture for the gun; the model's icon is missing.
    WriteResource("Icons/Gun/TestGun.png", "");
    rt::Image pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {255, 0, 0, 255};
    std::string fault;
    ASSERT_TRUE(rt::WritePng(m_root / "assets/Resources/Icons/Gun/TestGun.png", pixel, fault)) << fault;
    rt::LogCapture log;
    // Both weapons use the same template and therefore the same icon file, which lets the test see
    // whether they share one picture.
    WithWeapons({{"Pistol", "GUN0001", "Prefabs/Test/Gun"}, {"Pistol copy", "GUN0002", "Prefabs/Test/Gun"}});
    ASSERT_TRUE(TabulaControl::GetWeaponData("GUN0001")->icon);
    std::shared_ptr<rt::Texture> shown = TabulaControl::GetWeaponData("GUN0001")->icon.Get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 1);
    // Comparing pointers shows that the second weapon got the very texture that `shown` keeps
    // alive, not a second copy of its pixels.
    EXPECT_EQ(TabulaControl::GetWeaponData("GUN0002")->icon.Get(), shown) << "one picture while it is shown";
    EXPECT_FALSE(TabulaControl::ModelDataList().at(0)->icon);
    EXPECT_FALSE(TabulaControl::ModelDataList().at(0)->icon.Get());
    // Nobody shows it any more: its pixels are gone, and the next screen reads the file again.
    const std::weak_ptr<rt::Texture> let = shown;
    // The weak pointer does not keep the texture alive. If it expires when `shown` lets go,
    // neither the weapon records nor a cache were holding the pixels.
    shown.reset();
    EXPECT_TRUE(let.expired()) << "the picture is kept after the last holder let it go";
    ASSERT_TRUE(TabulaControl::GetWeaponData("GUN0001")->icon.Get());
    EXPECT_EQ(TabulaControl::GetWeaponData("GUN0001")->icon.Get()->width(), 1);
    // The path is built from the template's name: the model TestModel is looked up as
    // TestModel_icon.png, while the weapon TestGun uses plain TestGun.png.
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[TabulaControl] model table row 'Shed': no icon at 'Icons/DemolitionModel/TestModel_icon.png'"), 1);
    EXPECT_EQ(log.Count(rt::LogLevel::Warning, "no icon"), 1) << "only the missing one";
}

TEST_F(TabulaControlTest, ACurrentModelPastTheEndIsTheLastOne) {
    UseDefaultContent();
    CacheTables();
    Quarr::Manager::LevelRun& run = Quarr::Manager::GameManager::instance()->Run();
    // Three models have the indices 0 to 2, so 3 is one past the end and gives the last row, M3.
    // Index 1 below is in range and gives M2.
    run.SetModel(nullptr, 3);
    EXPECT_EQ(TabulaControl::GetCurrentModelData()->id, "M3");
    run.SetModel(nullptr, 1);
    EXPECT_EQ(TabulaControl::GetCurrentModelData()->id, "M2");
}

// RB has the same grade as RA and is not owned either, yet it never comes up: the choice within a
// grade is the first candidate in table order, and only the grade is random.
TEST_F(TabulaControlTest, OfTwoCandidatesOnlyTheFirstIsEverOffered) {
    rt::Random::Seed(7);
    WithWeapons({{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}, {"A", "RA", "Prefabs/Test/Gun", "R"}, {"B", "RB", "Prefabs/Test/Gun", "R"}});
    // "none" is the 6 % draw of grade S, which has no weapons here and no fallback.
    EXPECT_EQ(Offers(), (std::set<std::string>{"RA", "none"}));
}

// With no grade R row in the table, the R draw turns to grade S. Both draws then end at S1, which
// is why "none" never appears.
TEST_F(TabulaControlTest, WithoutGradeRTheOfferFallsBackToGradeS) {
    rt::Random::Seed(7);
    WithWeapons({{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}, {"Solo", "S1", "Prefabs/Test/Gun", "S"}});
    EXPECT_EQ(Offers(), (std::set<std::string>{"S1"}));
}

// Grade C is never drawn, so C2 stays out even though the player does not own it.
TEST_F(TabulaControlTest, WithoutGradesRAndSThereIsNeverAnOffer) {
    rt::Random::Seed(7);
    WithWeapons({{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}, {"Other", "C2", "Prefabs/Test/Gun", "C"}});
    EXPECT_EQ(Offers(), (std::set<std::string>{"none"}));
}

// The fallback to grade S depends on the table having no R rows, not on the player owning them
// all. Here R1 exists but is owned, so the R draw gives nothing instead of S1.
TEST_F(TabulaControlTest, OwnedCandidatesAreNotOfferedAndGradeSIsNotAFallbackForOwnedR) {
    rt::Random::Seed(11);
    WithWeapons({{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}, {"One", "R1", "Prefabs/Test/Gun", "R"}, {"Big", "S1", "Prefabs/Test/Gun", "S"}});
    EXPECT_TRUE(UserControl::AddWeapon("R1"));
    const std::set<std::string> offers = Offers();
    EXPECT_TRUE(offers.count("none")) << "every R is owned: the 94 % branch offers nothing";
    EXPECT_FALSE(offers.count("R1"));
}

struct BadContent {
    std::vector<ModelRow> models;
    std::vector<WeaponRow> weapons;
    // A part of the failure text. It is searched for, not compared whole, so a case can leave out
    // what varies, such as a file's full path.
    const char* expected;
};

class TabulaControlContentErrors : public GameTest, public ::testing::WithParamInterface<BadContent> {};

TEST_P(TabulaControlContentErrors, FailTheCacheNamingTableRowAndColumn) {
    UseDatabase(GetParam().models, GetParam().weapons);
    // A content fault does not throw out of this call: it is kept in the task, and FailureText
    // gives its message once the frames have run.
    kits::task::Task<> cached = TabulaControl::LoadCached();
    Frames(3);
    ASSERT_TRUE(cached.IsFaulted());
    EXPECT_NE(cached.FailureText().find(GetParam().expected), std::string::npos) << cached.FailureText();
}

// After the grade, a weapon row gives price, reserve and magazine size: "C", 0, 21, -7 is a free
// weapon with 21 rounds in reserve and a magazine of -7. The first three cases have no weapons at
// all and still expect a message about the model row, so models must be checked before weapons.
// For a repeated id the message names the later row and also the one that had the id first.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabulaControlContentErrors,
    ::testing::Values(
        BadContent{{{"Shed", "M1", ""}}, {}, "model table row 'Shed' column f_prefab: no template object"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Nowhere"}}, {}, "model table row 'Shed' column f_prefab: no template at 'Prefabs/Test/Nowhere'"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Nameless"}}, {}, "model table row 'Shed' column f_prefab: the template file "},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Odd", "X1", "Prefabs/Test/Gun", "Q"}},
                   "weapon table row 'Odd' column f_grade: 'Q' names no grade"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Ghost", "X2", "Prefabs/Test/Nowhere", "C"}},
                   "weapon table row 'Ghost' column f_prefab: no template at 'Prefabs/Test/Nowhere'"},
        BadContent{{}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}}, "GameDatabase.json: the model table holds no rows"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Toy", "GUN0001", "Prefabs/Test/Harmless", "C"}},
                   "weapon table row 'Toy' column f_prefab: template 'Prefabs/Test/Harmless' does no damage"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Rifle", "R1", "Prefabs/Test/Gun", "R"}},
                   "GameDatabase.json: the weapon table has no row with the starting weapon id \"GUN0001\""},
        // Numbers checked against what they mean: sizes, counts, prices and rewards.
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0, 21, 0}},
                   "GameDatabase.json: weapon table row 'Pistol' column f_bulletCount: 0 is not a magazine size (1 to 1000000)"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0, 21, -7}},
                   "weapon table row 'Pistol' column f_bulletCount: -7 is not a magazine size"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", 0, -1, 7}},
                   "weapon table row 'Pistol' column f_bulletMaxCount: -1 is not a reserve of rounds"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C", -50}},
                   "weapon table row 'Pistol' column f_price: -50 is not a price in coins"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model", -100}}, {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}},
                   "GameDatabase.json: model table row 'Shed' column f_rewardCoin: -100 is not a coin reward"},
        BadContent{{{"Shed", "M1", "Prefabs/Test/Model"}},
                   {{"Pistol", "GUN0001", "Prefabs/Test/Gun", "C"}, {"Copy", "GUN0001", "Prefabs/Test/Gun", "R"}},
                   "GameDatabase.json: weapon table row 'Copy' column f_id: the id \"GUN0001\" is already the id of row 'Pistol'"}));

// No tables are cached here, so the list is empty and there is no last row to fall back on. It has
// to be an exception, as an assert would be gone in builds that define NDEBUG.
TEST_F(TabulaControlTest, TheCurrentModelOfAnEmptyModelListIsAnErrorInEveryBuild) {
    EXPECT_THROW(TabulaControl::GetCurrentModelData(), Quarr::Control::ContentError);
}

} // namespace
