// The shipped content, assets/Resources/Database/GameDatabase.json: it loads, and its levels and
// weapons form the progression the game is built around.
#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"
#include "game/Data/GameDatabase.h"
#include "game/Data/ItemGrade.h"
#include "rt/core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Returns what follows the last slash: "Prefabs/Gun/SPAS12" gives "SPAS12". Without a slash, rfind
// gives npos, adding 1 wraps to 0, and the whole text is returned.
std::string LastSegment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Loads the content into the default repository, which the typed tables read from. That repository
// is shared by the whole process, so it is cleared after each test.
class GameDatabaseContent : public ::testing::Test {
protected:
    void SetUp() override {
        const kits::database::LoadResult result = GameDatabase::Load();
        ASSERT_TRUE(result) << result.error;
    }
    void TearDown() override { kits::database::Repository::Default().Clear(); }
};

TEST_F(GameDatabaseContent, LevelsGrowInReward) {
    ASSERT_GE(D_ModelData::CountEntities(), 12);
    // Starting at 0 means that the first reward must already be positive. Each later one must be
    // strictly higher, so two equal rewards in a row fail.
    int previousReward = 0;
    std::set<std::string> ids;
    D_ModelData::ForEachEntity([&](D_ModelData& model) {
        SCOPED_TRACE(model.f_name());
        // Indexes start at 0 and template numbers at 1, padded to two digits: index 0 expects
        // Model01 and index 9 expects Model10. Moving a row without renaming its template
        // therefore fails.
        const int level = model.Index() + 1;
        EXPECT_EQ(model.f_prefab(), "Prefabs/Model/Model" + std::string(level < 10 ? "0" : "") + std::to_string(level));
        EXPECT_EQ(model.f_icon(), "Icons/DemolitionModel/" + LastSegment(model.f_prefab()) + "_icon");
        EXPECT_TRUE(std::filesystem::is_regular_file(rt::Paths::ResourcesDir() / (model.f_prefab() + ".json")))
            << "the level's template exists";
        EXPECT_GT(model.f_rewardCoin(), previousReward);
        previousReward = model.f_rewardCoin();
        // The second part of the insert result is false when the id was already in the set.
        EXPECT_TRUE(ids.insert(model.f_id()).second) << "model ids are unique";
    });
}

TEST_F(GameDatabaseContent, WeaponsFormAStoreProgression) {
    ASSERT_GE(D_WeaponData::CountEntities(), 8);
    // The pointer is kept because the price check below recognises the starting weapon by its
    // address.
    const D_WeaponData* starter = D_WeaponData::FindEntity([](const D_WeaponData& w) { return w.f_id() == "GUN0001"; });
    ASSERT_NE(starter, nullptr);
    EXPECT_EQ(starter->f_grade(), "C");
    EXPECT_FALSE(starter->f_onlyReward());
    EXPECT_EQ(starter->f_bulletCount(), 7);
    EXPECT_EQ(starter->f_bulletMaxCount(), 21);

    std::set<std::string> grades, templates, ids;
    std::set<int> prices;
    int rewardOnly = 0;
    D_WeaponData::ForEachEntity([&](D_WeaponData& weapon) {
        SCOPED_TRACE(weapon.f_id());
        const std::optional<ItemGrade> grade = ParseItemGrade(weapon.f_grade());
        // Inside the lambda this leaves only the current row, and the loop goes on with the next.
        // It also guards the dereference of the grade on the next line.
        ASSERT_TRUE(grade);
        EXPECT_STRNE(ItemGradeName(*grade), "?");
        grades.insert(weapon.f_grade());
        const std::string name = LastSegment(weapon.f_prefab());
        EXPECT_EQ(weapon.f_prefab(), "Prefabs/Gun/" + name);
        EXPECT_EQ(weapon.f_icon(), "Icons/Gun/" + name);
        // Template names must be unique too, so two weapons cannot share a model or, through the
        // same name, an icon.
        EXPECT_TRUE(templates.insert(name).second);
        EXPECT_TRUE(ids.insert(weapon.f_id()).second);
        EXPECT_GT(weapon.f_bulletCount(), 0);
        EXPECT_GE(weapon.f_bulletMaxCount(), weapon.f_bulletCount());
        EXPECT_FALSE(weapon.f_AudioClip_fire().empty());
        EXPECT_FALSE(weapon.f_AudioClip_reload().empty());
        // Prices are checked only for weapons sold in the store. Reward-only weapons are counted
        // instead, and the starting weapon may cost nothing.
        if (weapon.f_onlyReward()) {
            ++rewardOnly;
        } else if (&weapon != starter) {
            EXPECT_GT(weapon.f_price(), 0);
            EXPECT_TRUE(prices.insert(weapon.f_price()).second) << "store prices are distinct";
        }
    });
    // The comparison is exact: each of the three grades needs at least one weapon, and a further
    // grade would fail here.
    EXPECT_EQ(grades, (std::set<std::string>{"C", "R", "S"}));
    EXPECT_GE(rewardOnly, 2);
    // These names must keep matching the templates letter for letter, including the space in
    // "sawed gun".
    for (const char* shellByShell : {"SPAS12", "Bennelli_M4", "sawed gun"}) EXPECT_TRUE(templates.contains(shellByShell)) << shellByShell;
}

} // namespace
