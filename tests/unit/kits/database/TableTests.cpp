// Table queries, typed rows through factories, lazy handles and loud lookups.
#include "DatabaseFixture.h"

#include "kits/database/Handles.h"
#include "kits/database/LookupError.h"
#include "kits/database/TypedTable.h"
#include "rt/core/Log.h"

namespace {

using namespace database_test;
using kits::database::Entity;
using kits::database::LookupError;

// Keeps no data of its own: the weight is read from the table's column at the row's index, so it
// follows writes to that column.
class FruitRow : public Entity {
public:
    int Weight() const { return GetTable().GetField(kWeight, true)->GetInt(Index()); }
};

// Create() is given neither table nor index. A row type can therefore not use them in its
// constructor, only in methods called later.
class FruitFactory : public kits::database::EntityFactory {
public:
    std::unique_ptr<Entity> Create() const override { return std::make_unique<FruitRow>(); }
};

using TypedFruit = kits::database::TypedTable<FruitRow>;

// Keeps the order of the rows, so a comparison with the result also checks sorting. The pointers
// must not be null.
std::vector<std::string> Names(const std::vector<Entity*>& rows) {
    std::vector<std::string> names;
    for (const Entity* row : rows) names.push_back(row->Name());
    return names;
}

TEST_F(DatabaseTest, FindsRowsByIndexIdNameAndFilter) {
    kits::database::Table& fruit = Fruit();
    EXPECT_EQ(fruit.GetEntity(2).Name(), "Cherry");
    EXPECT_EQ(fruit.GetEntity(2).Index(), 2);
    EXPECT_EQ(fruit.GetEntity(kits::database::Id128(0xaaaaaaaaaaaaaaaaull, 4))->Name(), "Date");
    // A missing id or name gives null, whereas a row index out of range is an error.
    EXPECT_EQ(fruit.GetEntity(kits::database::Id128(1, 1)), nullptr);
    EXPECT_EQ(fruit.GetEntity("Banana")->Index(), 1);
    // Names are compared with upper and lower case kept apart.
    EXPECT_EQ(fruit.GetEntity("banana"), nullptr);

    const auto color = fruit.GetField(kColor);
    const auto red = [&](const Entity& row) { return color->GetText(row.Index()) == "red"; };
    // Without a filter the first row in table order is returned.
    EXPECT_EQ(fruit.FindEntity()->Name(), "Apple");
    EXPECT_EQ(fruit.FindEntity([&](const Entity& row) { return color->GetText(row.Index()) == "brown"; })->Name(), "Date");
    EXPECT_EQ(fruit.FindEntity([](const Entity&) { return false; }), nullptr);

    std::vector<Entity*> found;
    fruit.FindEntities(found, red);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Apple", "Cherry"}));

    // Sorting by colour keeps table order among equal colours.
    std::vector<Entity*> sorted = {&fruit.GetEntity(3)}; // results are appended
    // The empty filter lets all rows through. The first Date in the result is the entry that was
    // already there. Of the four rows added, brown sorts before red, and Apple and Cherry, both
    // red, stay in table order.
    fruit.FindEntities(sorted, {}, [&](const Entity& a, const Entity& b) {
        return color->GetText(a.Index()) < color->GetText(b.Index());
    });
    EXPECT_EQ(Names(sorted), (std::vector<std::string>{"Date", "Date", "Apple", "Cherry", "Banana"}));

    std::vector<std::string> visited;
    fruit.ForEachEntity([&](Entity& row) { visited.push_back(row.Name()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"Apple", "Banana", "Cherry", "Date"}));
}

TEST_F(DatabaseTest, MissingIdsAndWrongReadsFailLoudly) {
    kits::database::Table& fruit = Fruit();
    // Runs a lookup that must throw. The message has to hold the fragment and must have been
    // logged as one error, no more. The capture is new for each call, so earlier errors are not
    // counted.
    const auto fails = [](const std::function<void()>& lookup, const std::string& fragment) {
        rt::LogCapture log;
        try {
            lookup();
            // Reached only when the lookup returned instead of throwing.
            ADD_FAILURE() << "no error for " << fragment;
        } catch (const LookupError& error) {
            EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
            EXPECT_EQ(log.Count(rt::LogLevel::Error, "[Database] "), 1) << fragment;
            EXPECT_EQ(log.Count(rt::LogLevel::Error, fragment), 1) << fragment;
        }
    };
    fails([&] { repository.GetMeta(kits::database::Id128(9, 9), true); },
          "the database " + FruitFile().string() + " has no table 00000000000000090000000000000009");
    fails([&] { fruit.GetField(kits::database::Id128(9, 9), true); },
          "table Fruit (000000000000000a00000000000000f1) has no column 00000000000000090000000000000009");
    // Four rows have the indexes 0 to 3, so 4 is the first one past the end.
    fails([&] { fruit.GetEntity(4); }, "table Fruit (000000000000000a00000000000000f1) has no row at index 4 (4 rows)");
    fails([&] { fruit.GetEntity(-1); }, "has no row at index -1");
    fails([&] { fruit.GetField(kWeight)->GetInt(7); },
          "row 7 is out of range for column weight (0000000000000003000000000000000a) of table Fruit");
    // Reading a column as another kind is an error. The value is not converted.
    fails([&] { fruit.GetField(kColor)->GetInt(0); }, "column color (0000000000000002000000000000000a) of table Fruit "
                                                      "(000000000000000a00000000000000f1) holds text values, not int32");
    fails([&] { fruit.GetField(kWeight)->GetText(0); }, "holds int32 values, not text");
    // Without the second argument the same missing ids give null and no exception, so callers can
    // test for existence.
    EXPECT_EQ(repository.GetMeta(kits::database::Id128(9, 9)), nullptr);
    EXPECT_EQ(fruit.GetField(kits::database::Id128(9, 9)), nullptr);
}

TEST_F(DatabaseTest, WritesStayTypedAndNamesStayUnique) {
    kits::database::Table& fruit = Fruit();
    std::vector<kits::database::ChangeEvent> events;
    // Copies each event, so that the whole sequence can be looked at after the writes.
    repository.Events().Subscribe([&](const kits::database::ChangeEvent& event) { events.push_back(event); });

    fruit.GetField(kWeight)->SetInt(1, 99);
    EXPECT_EQ(fruit.GetField(kWeight)->GetInt(1), 99);
    // One write gives one event, and the event names the column and the row it touched.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kits::database::ChangeEvent::Kind::ValueChanged);
    EXPECT_EQ(events[0].column, kWeight);
    EXPECT_EQ(events[0].row, 1);

    kits::database::Column& names = fruit.NameField();
    // The name of another row and an empty name are refused by returning false, not by throwing.
    EXPECT_FALSE(names.SetText(1, "Apple"));
    EXPECT_FALSE(names.SetText(1, ""));
    EXPECT_TRUE(names.SetText(1, "Plantain"));
    // The lookup by name has to follow the change: the new name finds the row and the old one no
    // longer does.
    EXPECT_EQ(fruit.GetEntity("Plantain")->Index(), 1);
    EXPECT_EQ(fruit.GetEntity("Banana"), nullptr);
    EXPECT_TRUE(names.SetText(1, "Plantain")); // its own name is no clash

    // New rows go to the end, so with four rows before it this one gets index 4. It starts with a
    // name and an id of its own and with 0, false or empty text in the other columns.
    Entity& added = fruit.NewEntity();
    EXPECT_EQ(added.Index(), 4);
    EXPECT_EQ(fruit.CountEntities(), 5);
    EXPECT_FALSE(added.Name().empty());
    EXPECT_EQ(fruit.GetEntity(added.Id()), &added);
    EXPECT_EQ(fruit.GetField(kWeight)->GetInt(4), 0);
    EXPECT_FALSE(fruit.GetField(kRipe)->GetBool(4));
    EXPECT_EQ(fruit.GetField(kModel)->GetText(4), "");
    EXPECT_NE(fruit.NewEntity().Id(), added.Id());
    EXPECT_EQ(events.back().kind, kits::database::ChangeEvent::Kind::EntityAdded);
}

TEST_F(DatabaseTest, FactoriesMakeTypedRowsNowAndOnEveryLoad) {
    // The rows are still plain Entity objects, so the typed search passes over them and finds
    // nothing.
    EXPECT_EQ(TypedFruit::FindEntity(Fruit(), {}), nullptr) << "plain rows before the factory";
    // Registering also replaces the rows already loaded. The next line reads a typed row without
    // any reload.
    repository.RegisterFactory(kFruit, std::make_shared<FruitFactory>());
    EXPECT_EQ(TypedFruit::GetEntity(Fruit(), 0).Weight(), 180);

    // The factory stays registered through a load, so the new rows are typed too.
    ASSERT_TRUE(repository.LoadFile(FruitFile()));
    // Cherry is lighter still, but the search returns the first match in table order and Banana
    // comes before it.
    const FruitRow* light = TypedFruit::FindEntity(Fruit(), [](const FruitRow& row) { return row.Weight() < 150; });
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Name(), "Banana");

    std::vector<Entity*> scratch;
    std::vector<FruitRow*> heaviestFirst;
    // The scratch vector is working space for the untyped rows and is handed back empty, so one
    // vector can serve many queries.
    TypedFruit::FindEntities(Fruit(), scratch, {}, heaviestFirst,
                             [](const FruitRow& a, const FruitRow& b) { return a.Weight() > b.Weight(); });
    ASSERT_EQ(heaviestFirst.size(), 4u);
    // Date holds the largest 32-bit value and Cherry the smallest. Comparing with > is safe there,
    // while subtracting the weights would overflow.
    EXPECT_EQ(heaviestFirst.front()->Name(), "Date");
    EXPECT_EQ(heaviestFirst.back()->Name(), "Cherry");
    EXPECT_TRUE(scratch.empty());
    EXPECT_EQ(TypedFruit::GetEntity(Fruit(), "Cherry")->Weight(), -2147483647 - 1);
}

TEST_F(DatabaseTest, HandlesResolveAgainAfterAReload) {
    kits::database::TableHandle table(kFruit);
    kits::database::ColumnHandle weight(kWeight);
    kits::database::Table* first = &table.Resolve(repository);
    // Resolving twice without a change in between gives the same table.
    EXPECT_EQ(&table.Resolve(repository), first);
    // Changes the loaded value from 180 to 1, so the check after the reload can tell new content
    // from old.
    weight.Resolve(*first).SetInt(0, 1);

    int reloads = 0;
    repository.Events().Subscribe([&](const kits::database::ChangeEvent& event) {
        reloads += event.kind == kits::database::ChangeEvent::Kind::Reloaded;
    });
    ASSERT_TRUE(repository.LoadFile(FruitFile()));
    EXPECT_EQ(reloads, 1);
    // The pointer from before the reload is not used again. The handle is asked once more and must
    // give the table that is loaded now.
    kits::database::Table& second = table.Resolve(repository);
    EXPECT_EQ(second.GetField(kWeight).get(), &weight.Resolve(second));
    EXPECT_EQ(weight.Resolve(second).GetInt(0), 180) << "the reload brought the file's value back";

    // With the content gone the handle must not return the table it found before. It fails like
    // any other lookup of a missing table.
    repository.Clear();
    EXPECT_THROW(table.Resolve(repository), LookupError);
}

} // namespace
