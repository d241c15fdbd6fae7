#pragma once
// The level-loop screens over the shipped screen templates, sprites and UI settings, with the
// small fixture database and a new player's record (GameFixture): the UI root is made on first
// use, as in the game.

#include "GameFixture.h"

#include "M/Core/MXMLProperty.h"
#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIManager.h"
#include "game/Manager/UIManager.h"
#include "rt/core/App.h"
#include "rt/render/Screen.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_game {

// The screen of `ui` as the screen stack creates it (placed and showing, neither stacked nor
// initialised), as its class; null when its template is refused.
template <class T>
T* CreateScreen(Quarr::Manager::UIManager::UITYPE ui) {
    return dynamic_cast<T*>(Quarr::Manager::UIManager::Create(ui));
}

class LevelScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        const std::filesystem::path shipped = std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources";
        for (const char* folder : {"Prefabs/UI", "UI", "MXMLProperty", "M"}) {
            std::filesystem::create_directories(m_root / "assets/Resources" / folder);
            std::filesystem::copy(shipped / folder, m_root / "assets/Resources" / folder,
                                  std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }
        ForgetResources();
        rt::Screen::SetSize(720, 1280);
        rt::App::SetPlaying(true);
    }
    void TearDown() override {
        rt::App::SetPlaying(false);
        GameTest::TearDown();
        ForgetResources();
    }
    static void ForgetResources() {
        rt::Resources::UnloadAll();
        ResourceCache::ResetForTests();
        M::MXMLProperty::ResetForTests();
    }
    // A shipped screen template as JSON, to be changed and written back with WriteResource.
    nlohmann::json ShippedTemplate(const std::string& name) {
        std::ifstream in(std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources/Prefabs/UI" / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

} // namespace testing_game
