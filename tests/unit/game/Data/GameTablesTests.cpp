// The typed model and weapon tables over tests/data/database/GameTables.json (2 models, 3 weapons).
#include "game/Data/D_ModelData.h"
#include "game/Data/D_WeaponData.h"
#include "game/Data/GameDatabase.h"
#include "kits/database/LookupError.h"
#include "kits/database/Repository.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using kits::database::LookupError;
using kits::database::Repository;

// The data folder is a macro set by the build, so the tests do not depend on the directory they
// are started from.
std::filesystem::path TablesFile() { return std::filesystem::path(WRECKONING_TEST_DATA) / "database" / "GameTables.json"; }

// Each test gets the tables fresh from the file in the shared default repository. Changes made to
// rows in memory are dropped by the clear at the end and do not reach the next test.
class GameTablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Repository::Default().LoadFile(TablesFile())); }
    void TearDown() override { Repository::Default().Clear(); }

    // Loads the fixture after `edit` has changed it.
    static void LoadEdited(const std::function<void(nlohmann::json&)>& edit) {
        // The file is parsed again on each call, so edits do not pile up from one call to the
        // next. The result replaces the loaded content under the name Edited.json, which the error
        // tests look for in messages.
        std::ifstream in(TablesFile());
        nlohmann::json content = nlohmann::json::parse(in);
        edit(content);
        ASSERT_TRUE(Repository::Default().LoadText(content.dump(), "Edited.json"));
    }
};

TEST_F(GameTablesTest, ModelRowsReadInLevelOrder) {
    EXPECT_EQ(D_ModelData::CountEntities(), 2);
    std::vector<std::string> seen;
    D_ModelData::ForEachEntity([&](D_ModelData& model) {
        seen.push_back(model.f_id() + " " + model.f_prefab() + " " + std::to_string(model.f_rewardCoin()));
    });
    // The second entry has two spaces because the prefab of M2 is empty: "M2", a space, nothing, a
    // space, "250".
    EXPECT_EQ(seen, (std::vector<std::string>{"M1 Prefabs/Model/Model01 100", "M2  250"}));

    const D_ModelData& first = D_ModelData::GetEntity(0);
    EXPECT_EQ(first.f_name(), "Test Shed");
    EXPECT_EQ(first.f_icon(), "Icons/DemolitionModel/Model01_icon");
    EXPECT_EQ(D_ModelData::GetEntity("Test Tower")->Index(), 1);
    // A lookup by id gives the same object as a lookup by index, so the addresses can be compared.
    EXPECT_EQ(D_ModelData::GetEntity(first.Id()), &first);
    EXPECT_EQ(D_ModelData::GetEntity("Nothing"), nullptr);
    // An index past the end throws, while an unknown name gives a null pointer as above. Callers
    // must handle the two differently.
    EXPECT_THROW(D_ModelData::GetEntity(2), LookupError);
}

TEST_F(GameTablesTest, WeaponRowsCarryEveryColumn) {
    ASSERT_EQ(D_WeaponData::CountEntities(), 3);
    // Each column is compared with a value of its own, so a getter bound to the wrong column would
    // be noticed.
    const D_WeaponData& pump = D_WeaponData::GetEntity(1);
    EXPECT_EQ(pump.f_name(), "Pump");
    EXPECT_EQ(pump.f_id(), "GUN0002");
    EXPECT_EQ(pump.f_prefab(), "Prefabs/Gun/SPAS12");
    EXPECT_EQ(pump.f_icon(), "Icons/Gun/SPAS12");
    EXPECT_EQ(pump.f_price(), 2000);
    EXPECT_EQ(pump.f_grade(), "R");
    EXPECT_EQ(pump.f_bulletMaxCount(), 32);
    EXPECT_EQ(pump.f_bulletCount(), 8);
    EXPECT_EQ(pump.f_AudioClip_reload(), "Sounds/Gun/shell_reload");
    EXPECT_EQ(pump.f_AudioClip_fire(), "Sounds/Gun/shotgun_fire");
    EXPECT_FALSE(pump.f_onlyReward());
    EXPECT_TRUE(D_WeaponData::GetEntity(2).f_onlyReward());
}

TEST_F(GameTablesTest, FindsFiltersAndSorts) {
    const D_WeaponData* rewardOnly = D_WeaponData::FindEntity([](const D_WeaponData& w) { return w.f_onlyReward(); });
    ASSERT_NE(rewardOnly, nullptr);
    EXPECT_EQ(rewardOnly->f_id(), "GUN0003");
    // Without a filter the first row in table order is returned.
    EXPECT_EQ(D_WeaponData::FindEntity()->f_id(), "GUN0001");
    EXPECT_EQ(D_WeaponData::FindEntity([](const D_WeaponData& w) { return w.f_price() > 1'000'000; }), nullptr);

    const auto byPrice = [](const D_WeaponData& a, const D_WeaponData& b) { return a.f_price() < b.f_price(); };
    std::vector<std::string> order;
    // The empty braces stand for "no filter", so only the sort applies. Ordered by price, GUN0001
    // costs 0 and GUN0002 costs 2000, with GUN0003 between them.
    D_WeaponData::ForEachEntity([&](D_WeaponData& w) { order.push_back(w.f_id()); }, {}, byPrice);
    EXPECT_EQ(order, (std::vector<std::string>{"GUN0001", "GUN0003", "GUN0002"}));

    // The list already holds the free GUN0001, which the filter would reject. It is still there
    // afterwards, because the search adds to the caller's list and returns a reference to that
    // same list.
    std::vector<D_WeaponData*> paid = {&D_WeaponData::GetEntity(0)};
    std::vector<D_WeaponData*>& result =
        D_WeaponData::FindEntities([](const D_WeaponData& w) { return w.f_price() > 0; }, paid, byPrice);
    EXPECT_EQ(&result, &paid);
    ASSERT_EQ(paid.size(), 3u); // appended after what was there
    EXPECT_EQ(paid[1]->f_id(), "GUN0003");
    EXPECT_EQ(paid[2]->f_id(), "GUN0002");
    EXPECT_EQ(D_ModelData::FindEntities().size(), 2u);
}

TEST_F(GameTablesTest, AFilterThatThrowsLeavesNoRowsForTheNextSearch) {
    // A type local to this test, so no exception from the library can be mistaken for it.
    struct FilterFault {};
    // Rows 0 and 1 are accepted before row 2 throws, so the search is abandoned with two matches
    // already collected.
    const auto throwsAtTheLastRow = [](const D_WeaponData& w) {
        if (w.Index() == 2) throw FilterFault{};
        return true;
    };
    // Index is never negative here, so the first comparison throws. All three rows have passed by
    // then, which leaves a full set of matches behind.
    const auto throwsInTheSort = [](const D_WeaponData& a, const D_WeaponData&) -> bool {
        if (a.Index() >= 0) throw FilterFault{};
        return false;
    };
    // The second round repeats the failures after a successful search, in case that search leaves
    // a different state behind.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(D_WeaponData::FindEntities(throwsAtTheLastRow), FilterFault);
        EXPECT_THROW(D_WeaponData::FindEntities({}, throwsInTheSort), FilterFault);
        const std::vector<D_WeaponData*> free = D_WeaponData::FindEntities([](const D_WeaponData& w) { return w.f_price() == 0; });
        // Only GUN0001 has a price of 0. Matches kept from a failed search would make the list
        // longer than one.
        ASSERT_EQ(free.size(), 1u) << "round " << round << ": rows of the failed search came back";
        EXPECT_EQ(free[0]->f_id(), "GUN0001");
    }
}

TEST_F(GameTablesTest, WritableColumnsChangeInMemory) {
    D_WeaponData& starter = D_WeaponData::GetEntity(0);
    starter.f_price(10);
    starter.f_onlyReward(true);
    starter.f_grade("S");
    EXPECT_EQ(starter.f_price(), 10);
    EXPECT_TRUE(starter.f_onlyReward());
    EXPECT_EQ(starter.f_grade(), "S");
    // Another row is already called Pump, so the setter returns false. A free name is accepted,
    // and the row can then be found under it at the same address.
    EXPECT_FALSE(starter.f_name("Pump")) << "entity names stay unique";
    EXPECT_TRUE(starter.f_name("Sidearm"));
    EXPECT_EQ(D_WeaponData::GetEntity("Sidearm"), &starter);

    D_ModelData& added = D_ModelData::NewEntity();
    // The new row goes after the two existing ones, and its number column starts at 0.
    EXPECT_EQ(added.Index(), 2);
    EXPECT_EQ(added.f_rewardCoin(), 0);
    EXPECT_EQ(D_ModelData::CountEntities(), 3);
}

TEST_F(GameTablesTest, HandlesFollowAReload) {
    // Reading before the reload matters: anything the typed table remembers about its content is
    // set up here and has to be renewed afterwards.
    EXPECT_EQ(D_ModelData::GetEntity(1).f_rewardCoin(), 250);
    LoadEdited([](nlohmann::json& content) { content["tables"][0]["rows"][1]["values"]["rewardCoin"] = 900; });
    // The typed table must point at the metadata object the repository holds now, not at the one
    // from before the reload.
    EXPECT_EQ(&D_ModelData::MetaDefault(), Repository::Default().GetMeta(D_ModelData::TableId).get());
    EXPECT_EQ(D_ModelData::GetEntity(1).f_rewardCoin(), 900);
}

// One column to remove and a getter that needs it. The table number is a position in the file: 0
// for models, 1 for weapons.
struct MissingColumn {
    int table;
    const char* column;
    std::function<void()> read;
};

TEST_F(GameTablesTest, AMissingColumnIsReportedWithTheFileAndTheColumnName) {
    const MissingColumn cases[] = {
        {0, "rewardCoin", [] { (void)D_ModelData::GetEntity(0).f_rewardCoin(); }},
        {0, "prefab", [] { (void)D_ModelData::GetEntity(0).f_prefab(); }},
        {1, "grade", [] { (void)D_WeaponData::GetEntity(0).f_grade(); }},
        {1, "onlyReward", [] { (void)D_WeaponData::GetEntity(0).f_onlyReward(); }},
    };
    for (const MissingColumn& c : cases) {
        // The column is taken out of the column list and out of the values of each row, so the
        // edited content still agrees with itself and loads. The error then appears only when the
        // getter asks for the column.
        LoadEdited([&](nlohmann::json& content) {
            nlohmann::json& table = content["tables"][c.table];
            nlohmann::json& columns = table["columns"];
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i]["name"] == c.column) columns.erase(i);
            }
            for (nlohmann::json& row : table["rows"]) row["values"].erase(c.column);
        });
        try {
            c.read();
            // Reached only when the getter did not throw. It records a failure and lets the loop
            // go on to the remaining columns.
            ADD_FAILURE() << "no error for the missing column " << c.column;
        } catch (const LookupError& error) {
            const std::string text = error.what();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the file name.
            EXPECT_EQ(text.rfind("Edited.json: ", 0), 0u) << text;
            EXPECT_NE(text.find(std::string(" (") + c.column + ")"), std::string::npos) << text;
        }
    }
}

TEST_F(GameTablesTest, ContentWithoutTheSchemaIdsFailsAtFirstAccess) {
    LoadEdited([](nlohmann::json& content) {
        nlohmann::json& models = content["tables"][0];
        // Columns are removed by position, so inserting one before rewardCoin in the fixture would
        // shift this number.
        models["columns"].erase(4); // rewardCoin
        for (nlohmann::json& row : models["rows"]) row["values"].erase("rewardCoin");
    });
    const D_ModelData& model = D_ModelData::GetEntity(0);
    // The other columns still work: a missing one affects only its own getter and not the whole
    // row.
    EXPECT_EQ(model.f_id(), "M1");
    try {
        (void)model.f_rewardCoin();
        ADD_FAILURE() << "a missing column must be an error";
    } catch (const LookupError& error) {
        // The getter looks for the column by its schema id, so the message must contain that id.
        EXPECT_NE(std::string(error.what()).find("has no column 4289319972362ec9144c2819f7ea8a87"), std::string::npos)
            << error.what();
    }

    // The edit starts from the file again, so rewardCoin is back and only the weapon table at
    // position 1 is gone. Counting rows is already enough to raise the error, before any row is
    // read.
    LoadEdited([](nlohmann::json& content) { content["tables"].erase(1); });
    try {
        (void)D_WeaponData::CountEntities();
        ADD_FAILURE() << "a missing table must be an error";
    } catch (const LookupError& error) {
        EXPECT_NE(std::string(error.what()).find("has no table 498eb43597dac9ec10e48f69fba7fb87"), std::string::npos)
            << error.what();
    }
}

} // namespace
