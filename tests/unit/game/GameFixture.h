#pragma once
// A small game world for tests: a scratch assets folder with fixture templates, build settings
// and a database made from rows given in the test; a scratch data folder for the save.

#include "RuntimeFixture.h"

#include "game/Control/StashHelperControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "kits/database/Repository.h"
#include "kits/stash/KeyCache.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/device/LocalStorage.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_game {

struct ModelRow {
    std::string name, id, prefab;
    int rewardCoin = 100;
};

struct WeaponRow {
    std::string name, id, prefab, grade = "C";
    int price = 0, bulletMaxCount = 21, bulletCount = 7;
    bool onlyReward = false;
};

class GameTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the scratch Resources folder.
    void WriteResource(const std::string& relativePath, const std::string& text);
    // Loads a database of these rows into the game's repository.
    void UseDatabase(const std::vector<ModelRow>& models, const std::vector<WeaponRow>& weapons);
    // The default fixture content: 3 models, weapons GUN0001 (C), R1, R2 (R) and S1 (S).
    void UseDefaultContent();
    // Runs the cache and the user load the way start-up does, as far as the frames allow.
    void CacheTables();
    void LoadUser();
    // The default content, cached, and a new player's record: where start-up leaves a first run.
    void UseGame();
    // What a restart of the process sees: no open container, no cached key, no record in memory.
    void Restart();
    std::optional<std::string> StoredSave();

    std::filesystem::path m_root;
    std::filesystem::path m_savedAssets, m_savedData;
};

} // namespace testing_game
