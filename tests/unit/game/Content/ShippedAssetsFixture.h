#pragma once
// Tests of the game's shipped content: the runtime reads the real assets folder for the test's
// duration.

#include "RuntimeFixture.h"

#include "rt/core/Paths.h"
#include "rt/core/Resources.h"

#include <filesystem>

namespace testing_game {

class ShippedAssetsTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        m_savedAssets = rt::Paths::AssetsDir();
        rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR);
        rt::Resources::UnloadAll();
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        rt::Paths::SetAssetsDir(m_savedAssets);
    }

private:
    std::filesystem::path m_savedAssets;
};

} // namespace testing_game
