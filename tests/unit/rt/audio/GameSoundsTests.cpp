// The committed sound effects (written by tools/soundgen) load as clips, and every clip the weapon
// table names is among them.
#include "RuntimeFixture.h"

#include "rt/audio/AudioClip.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace testing_rt;

namespace {

// Reads the bundled assets, whatever folder another test left set.
class GameSoundsTest : public RuntimeTest {
protected:
    // The assets folder is one setting shared by all tests, so the value found here is kept and
    // put back in TearDown; otherwise later tests would go on reading the bundled assets.
    void SetUp() override {
        RuntimeTest::SetUp();
        m_saved = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
    }
    // The base class tears down first, while the bundled folder is still set, and only then does
    // the earlier folder return.
    void TearDown() override {
        RuntimeTest::TearDown();
        rt::Paths::SetAssetsDir(m_saved);
    }

private:
    std::filesystem::path m_saved;
};

// Every value of every "audioClip" column in the game database.
std::set<std::string> ClipsNamedByTheDatabase() {
    const auto text = rt::Resources::Load<rt::TextAsset>("Database/GameDatabase");
    EXPECT_TRUE(text) << "Database/GameDatabase is missing";
    std::set<std::string> clips;
    // A missing database is recorded as a failure and gives an empty set, so the caller's check of
    // the expected names fails too instead of crashing.
    if (!text) return clips;
    const auto db = nlohmann::json::parse(text->Text());
    for (const auto& table : db.at("tables")) {
        for (const auto& column : table.at("columns")) {
            if (column.at("kind") != "audioClip") continue;
            const std::string name = column.at("name");
            for (const auto& row : table.at("rows")) {
                const auto& values = row.at("values");
                // A row may leave the column out or hold something other than a string, such as
                // null; both are skipped. The set folds duplicates, so a clip shared by several
                // rows is checked once.
                if (values.contains(name) && values.at(name).is_string()) clips.insert(values.at(name).get<std::string>());
            }
        }
    }
    return clips;
}

// An ASSERT returns from this helper only, so one clip that does not load does not keep the
// callers' loops from checking the rest.
void ExpectGameClip(const std::string& path) {
    const auto clip = rt::Resources::Load<rt::AudioClip>(path);
    ASSERT_TRUE(clip) << path << " does not load";
    EXPECT_EQ(clip->frequency(), 44100) << path;
    EXPECT_EQ(clip->channels(), 1) << path;
    EXPECT_GE(clip->length(), 0.1f) << path;
    EXPECT_LE(clip->length(), 0.8f) << path;
    int peak = 0;
    // The peak is the largest distance from zero, so a lone -3500 passes as well as 3500. In int,
    // -32768 becomes 32768, which 16 bits could not hold.
    for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << path << " is (nearly) silent";
    // Every game sound has its row in the mixing table: nothing plays at the defaults by accident.
    const auto table = rt::Resources::Load<rt::TextAsset>(rt::AudioClip::kMixingTable);
    ASSERT_TRUE(table) << "the mixing table is missing";
    // A path without a row gives a null value here, so the next check fails with a message where
    // at(path) would throw.
    const auto row = nlohmann::json::parse(table->Text()).at("clips").value(path, nlohmann::json());
    ASSERT_TRUE(row.is_object()) << path << " has no row in the mixing table";
    EXPECT_FLOAT_EQ(clip->mix().volume, row.at("volume").get<float>()) << path;
    EXPECT_EQ(clip->mix().voices, row.at("voices").get<int>()) << path;
    EXPECT_GT(clip->mix().volume, 0.0f) << path << " mixes silently";
}

TEST_F(GameSoundsTest, EveryClipTheWeaponTableNamesLoads) {
    const std::set<std::string> clips = ClipsNamedByTheDatabase();
    // These names guard the gathering itself: if the walk found no clips, the loop below would
    // pass without checking anything.
    for (const char* expected : {"Sounds/Gun/pistol_fire", "Sounds/Gun/smg_fire", "Sounds/Gun/rifle_fire",
                                 "Sounds/Gun/shotgun_fire", "Sounds/Gun/magnum_fire", "Sounds/Gun/sniper_fire",
                                 "Sounds/Gun/magazine_reload", "Sounds/Gun/shell_reload"}) {
        EXPECT_TRUE(clips.count(expected)) << expected << " is not named by the weapon table";
    }
    for (const std::string& path : clips) ExpectGameClip(path);
}

TEST_F(GameSoundsTest, TheOtherEffectsLoad) {
    for (const char* path : {"Sounds/Gun/shell_drop", "Sounds/UI/button_click", "Sounds/UI/button_back",
                             "Sounds/UI/button_buy", "Sounds/World/break_crumble"}) {
        ExpectGameClip(path);
    }
}

} // namespace
