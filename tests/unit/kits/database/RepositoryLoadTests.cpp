// Loading the database file: sound content arrives with every value typed; a bad file is reported
// with the file name and the fault and leaves the earlier content in place.
#include "DatabaseFixture.h"

#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace database_test;
using kits::database::ColumnKind;
using nlohmann::json;

// Reads each kind of column through its own getter, since a column refuses a getter of another
// kind.
TEST_F(DatabaseTest, LoadsTablesColumnsAndTypedValues) {
    ASSERT_EQ(repository.Tables().size(), 2u);
    EXPECT_EQ(repository.Source(), FruitFile().string());
    kits::database::Table& fruit = Fruit();
    EXPECT_EQ(fruit.Name(), "Fruit");
    // Both lookups must lead to the same table object, not to two equal copies.
    EXPECT_EQ(repository.GetMeta("Empty").get(), repository.GetMeta(kEmpty).get());
    EXPECT_EQ(repository.GetMeta(kEmpty)->CountEntities(), 0);
    ASSERT_EQ(fruit.CountEntities(), 4);

    const std::pair<kits::database::Id128, ColumnKind> kinds[] = {
        {kName, ColumnKind::EntityName}, {kColor, ColumnKind::Text}, {kWeight, ColumnKind::Int32},
        {kRipe, ColumnKind::Bool}, {kModel, ColumnKind::TemplateObject}, {kPicture, ColumnKind::Sprite},
        {kSound, ColumnKind::AudioClip},
    };
    for (const auto& [id, kind] : kinds) EXPECT_EQ(fruit.GetField(id, true)->Kind(), kind) << id.ToString();

    const kits::database::Entity& apple = fruit.GetEntity(0);
    EXPECT_EQ(apple.Name(), "Apple");
    EXPECT_EQ(apple.Id(), kits::database::Id128(0xaaaaaaaaaaaaaaaaull, 1)); // ids parse in either case
    EXPECT_EQ(fruit.GetField(kColor)->GetText(0), "red");
    EXPECT_EQ(fruit.GetField(kWeight)->GetInt(0), 180);
    EXPECT_TRUE(fruit.GetField(kRipe)->GetBool(0));
    EXPECT_EQ(fruit.GetField(kModel)->GetText(0), "Prefabs/Fruit/Apple");
    // An empty reference is a valid value and loads as empty text. Only the row name has to be
    // non-empty.
    EXPECT_EQ(fruit.GetField(kPicture)->GetText(1), "");
    EXPECT_EQ(fruit.GetField(kSound)->GetText(0), "Sounds/crunch");
    // Rows 2 and 3 hold the two ends of the 32-bit range. The smallest value is written as a
    // subtraction because 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(fruit.GetField(kWeight)->GetInt(2), -2147483647 - 1);
    EXPECT_EQ(fruit.GetField(kWeight)->GetInt(3), 2147483647);
}

// The fixture's content as JSON, to be broken one way per case.
json FruitJson() {
    // Parses the file anew on each call, so the caller may change the result freely.
    std::ifstream in(FruitFile());
    return json::parse(in);
}

// Each case makes one change to sound content and names a part of the message that must point at
// it. The cases go from the whole file down through tables and columns to rows.
TEST_F(DatabaseTest, BadContentIsReportedByTableRowAndColumn) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* fault;
    };
    // The json& return type matters: without it the lambda would return a copy and the change
    // would be lost.
    const auto rows = [](json& j) -> json& { return j["tables"][0]["rows"]; };
    const auto columns = [](json& j) -> json& { return j["tables"][0]["columns"]; };
    // A message gives a row by its number and adds the name once that is known, as in "row #2
    // (Cherry)". Where an id or name is used twice, the later table, column or row is the one
    // reported. The number cases sit one step outside the 32-bit range, for example 2147483648
    // where 2147483647 is still allowed.
    const std::vector<Case> cases = {
        {"no version", [](json& j) { j.erase("version"); }, "\"version\" must be 1"},
        {"newer version", [](json& j) { j["version"] = 2; }, "\"version\" must be 1"},
        {"no tables", [](json& j) { j.erase("tables"); }, "\"tables\" must be an array"},
        {"short table id", [](json& j) { j["tables"][0]["id"] = "abc"; }, "table #0: \"id\" \"abc\" is not 32 hex digits"},
        {"same table id twice", [](json& j) { j["tables"][1]["id"] = j["tables"][0]["id"]; },
         "table Empty (000000000000000a00000000000000f1): another table has the same id"},
        {"unknown kind", [&](json& j) { columns(j)[2]["kind"] = "float"; },
         "column weight (0000000000000003000000000000000a): kind \"float\" is not one of"},
        {"no name column", [&](json& j) { columns(j)[0]["kind"] = "text"; }, "the table has no entityName column"},
        {"two name columns", [&](json& j) { columns(j)[1]["kind"] = "entityName"; }, "a table has one entityName column"},
        {"same column id twice", [&](json& j) { columns(j)[3]["id"] = columns(j)[2]["id"]; }, "the id is used by column weight too"},
        {"same column name twice", [&](json& j) { columns(j)[3]["name"] = "weight"; }, "another column has the same name"},
        {"value missing", [&](json& j) { rows(j)[1]["values"].erase("ripe"); },
         "row #1: no value for column ripe (0000000000000004000000000000000a)"},
        {"value for no column", [&](json& j) { rows(j)[1]["values"]["colour"] = "red"; }, "row #1: there is no column \"colour\""},
        {"int as text", [&](json& j) { rows(j)[2]["values"]["weight"] = "heavy"; },
         "row #2 (Cherry), column weight (0000000000000003000000000000000a): \"heavy\" is not an integer"},
        {"int as fraction", [&](json& j) { rows(j)[2]["values"]["weight"] = 1.5; }, "1.5 is not an integer"},
        {"int too large", [&](json& j) { rows(j)[2]["values"]["weight"] = 2147483648ll; }, "2147483648 is outside the 32-bit range"},
        {"int too small", [&](json& j) { rows(j)[2]["values"]["weight"] = -2147483649ll; }, "outside the 32-bit range"},
        {"bool as number", [&](json& j) { rows(j)[0]["values"]["ripe"] = 1; }, "row #0 (Apple), column ripe"},
        {"reference as number", [&](json& j) { rows(j)[0]["values"]["model"] = 7; }, "column model (0000000000000005000000000000000a): 7 is not a string"},
        {"empty row name", [&](json& j) { rows(j)[3]["values"]["name"] = ""; }, "row #3, column name: the row name must be a non-empty string"},
        {"same row name twice", [&](json& j) { rows(j)[3]["values"]["name"] = "Apple"; }, "row #3 (Apple): the name is used by row #0 too"},
        {"same row id twice", [&](json& j) { rows(j)[3]["id"] = rows(j)[1]["id"]; }, "the id aaaaaaaaaaaaaaaa0000000000000002 is used by row #1 too"},
        {"row without values", [&](json& j) { rows(j)[0].erase("values"); }, "row #0: \"values\" must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from sound content each time, so the faults of earlier cases do not add up.
        json broken = FruitJson();
        c.breakIt(broken);
        rt::LogCapture log;
        // The second argument is only the name used in messages. The content comes from the text,
        // and no such file is read.
        const kits::database::LoadResult result = repository.LoadText(broken.dump(2), "Broken.json");
        EXPECT_FALSE(result);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the file name.
        EXPECT_EQ(result.error.rfind("Broken.json: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.fault), std::string::npos) << result.error;
        // A fault must be logged once, not again by each level it passes through on the way out.
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Database] Broken.json: "), 1);
        // The earlier content stays.
        EXPECT_EQ(repository.Source(), FruitFile().string());
        // The same repository serves all cases, so this also shows that no failed load emptied or
        // half replaced the table.
        EXPECT_EQ(Fruit().CountEntities(), 4);
    }
}

TEST_F(DatabaseTest, SyntaxErrorsGiveTheirPosition) {
    const std::string text = "{\n  \"version\": 1,\n  \"tables\": [ }\n";
    const kits::database::LoadResult result = repository.LoadText(text, "Typo.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Typo.json: JSON syntax error at line 3, column 15"), std::string::npos) << result.error;
}

TEST_F(DatabaseTest, ANumberBeyondADoubleIsAnErrorNamingTheFile) {
    // 1e999 is correct JSON grammar but too large for a double. The JSON library reports this with
    // a different exception than a syntax error, so it needs handling of its own and gives no line
    // and column.
    const kits::database::LoadResult result = repository.LoadText(R"({"version": 1, "tables": [], "x": 1e999})", "Huge.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("Huge.json: not valid JSON: number overflow"), std::string::npos) << result.error;
}

TEST_F(DatabaseTest, MissingFilesAndResourcesAreReported) {
    // A missing file comes back as a failed result with the path in it, not as an exception.
    const kits::database::LoadResult file = repository.LoadFile("/nonexistent/Database.json");
    EXPECT_FALSE(file);
    EXPECT_NE(file.error.find("/nonexistent/Database.json"), std::string::npos);
    const kits::database::LoadResult resource = repository.LoadResource("Database/NoSuchDatabase");
    EXPECT_FALSE(resource);
    EXPECT_NE(resource.error.find("Database/NoSuchDatabase"), std::string::npos);
    // Neither failed load may touch the fruit content from SetUp.
    EXPECT_EQ(Fruit().CountEntities(), 4);
}

} // namespace
