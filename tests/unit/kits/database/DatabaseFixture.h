/*
 * Gives each database test a fresh repository with the fruit file loaded, plus the ids to look its
 * content up by.
 */
#pragma once
// A repository loaded with tests/data/database/Fruit.json: table Fruit (4 rows, one column of each
// kind) and table Empty (no rows).

#include "kits/database/Id128.h"
#include "kits/database/Repository.h"

#include <gtest/gtest.h>

namespace database_test {

// The first number is the first half of the printed id, so this one reads
// 000000000000000a00000000000000f1.
inline constexpr kits::database::Id128 kFruit{0xa, 0xf1};
inline constexpr kits::database::Id128 kEmpty{0xb, 0xf2};
inline constexpr kits::database::Id128 kName{1, 0xa};
inline constexpr kits::database::Id128 kColor{2, 0xa};
inline constexpr kits::database::Id128 kWeight{3, 0xa};
inline constexpr kits::database::Id128 kRipe{4, 0xa};
inline constexpr kits::database::Id128 kModel{5, 0xa};
inline constexpr kits::database::Id128 kPicture{6, 0xa};
inline constexpr kits::database::Id128 kSound{7, 0xa};

inline std::filesystem::path FruitFile() { return std::filesystem::path(WRECKONING_TEST_DATA) / "database" / "Fruit.json"; }

class DatabaseTest : public ::testing::Test {
protected:
    // A failed load ends the test here, before its body can use an empty repository.
    void SetUp() override { ASSERT_TRUE(repository.LoadFile(FruitFile())) << "fixture failed to load"; }

    // Looks the table up on each call, so it is also right after a reload. A reference kept from
    // before may not be.
    kits::database::Table& Fruit() { return *repository.GetMeta(kFruit, true); }

    kits::database::Repository repository;
};

} // namespace database_test
