#include "ScreenFixture.h"

#include "M/Core/MXMLProperty.h"
#include "rt/core/App.h"
#include "rt/core/TypeRegistry.h"
#include "game/Manager/GameManager.h"

#include <fstream>
#include <sstream>

// Each stand-in is registered under its screen's class name, so the screen stack takes it for that
// screen (a template's screen is the root's component whose class has the screen's name).
RT_REGISTER_COMPONENT(testing_game::TestMainUI, "ScreenTests.MainUI");
RT_REGISTER_COMPONENT(testing_game::TestGameUI, "ScreenTests.GameUI");
RT_REGISTER_COMPONENT(testing_game::TestWeaponTryUI, "ScreenTests.WeaponTryUI");
RT_REGISTER_COMPONENT(testing_game::TestResultUI, "ScreenTests.GameResultUI");
RT_REGISTER_COMPONENT(testing_game::TestRetryUI, "ScreenTests.GameRetryUI");
RT_REGISTER_COMPONENT(testing_game::TestStoreUI, "ScreenTests.StoreUI");
RT_REGISTER_COMPONENT(testing_game::TestOptionUI, "ScreenTests.OptionUI");
RT_REGISTER_COMPONENT(testing_game::TestPauseUI, "ScreenTests.PauseUI");
RT_REGISTER_COMPONENT(testing_game::TestModelSelectUI, "ScreenTests.ModelSelectUI");
RT_REGISTER_COMPONENT(testing_game::TestZoomUI, "ScreenTests.ZoomUI");

namespace testing_game {
namespace {

using UITYPE = Quarr::Manager::UIManager::UITYPE;

kits::task::Task<> FinalSequence(rt::Ref<M::MUIItem> self) {
    kits::task::Task<> slow = Quarr::Manager::GameManager::instance()->TimeSlowAction();
    co_await slow;
    // Resolved only after the slow motion has been awaited, since the screen may be gone by then;
    // the result screen is shown either way.
    if (M::MUIItem* item = self.Get()) {
        item->Release();
        Quarr::Manager::UIManager::instance()->CloseUI(item, Quarr::Manager::UIManager::Below::Leave);
    }
    Quarr::Manager::UIManager::instance()->ShowUI(UITYPE::GameResultUI, Quarr::Manager::UIManager::Current::Hide);
}

} // namespace

void TestGameUI::FinalAction() {
    OnInteractionGorup(false);
    m_final = FinalSequence(rt::Ref<M::MUIItem>(this));
}

void TestGameUI::GameOverAction() {
    Release();
    Quarr::Manager::UIManager::instance()->CloseUI(this, Quarr::Manager::UIManager::Below::Leave);
    Quarr::Manager::UIManager::instance()->ShowUI(UITYPE::GameRetryUI, Quarr::Manager::UIManager::Current::Hide);
}

std::vector<std::string>& ScreenHooks() {
    static std::vector<std::string> hooks;
    return hooks;
}

void ScreenTest::SetUp() {
    GameTest::SetUp();
    rt::Screen::SetSize(720, 1280);
    rt::App::SetPlaying(true);
    std::ifstream settings(std::string(WRECKONING_ASSET_DIR) + "/Resources/MXMLProperty/MUIManager.xml", std::ios::binary);
    std::stringstream text;
    text << settings.rdbuf();
    WriteResource("MXMLProperty/MUIManager.xml", text.str());
    // Cleared after the settings are written, so that later reads take the scratch copy and not an
    // earlier cached one.
    ResourceCache::ResetForTests();
    M::MXMLProperty::ResetForTests();
    Quarr::Manager::UIManager::ResetInstanceForTests();
    ScreenHooks().clear();
}

void ScreenTest::TearDown() {
    Quarr::Manager::UIManager::ResetInstanceForTests();
    GameTest::TearDown();
    rt::App::SetPlaying(false);
    ResourceCache::ResetForTests();
    M::MXMLProperty::ResetForTests();
}

// `fields` and `children` are pasted unescaped into the JSON, so they must be valid member and
// element lists; left empty they give {} and []. `type` is independent of `ui`, which lets a test
// write a template with the wrong class.
void ScreenTest::WriteScreen(UITYPE ui, const std::string& type, const std::string& fields, const std::string& children) {
    const std::string name = Quarr::Manager::UIManager::ClassName(ui);
    WriteResource(Quarr::Manager::UIManager::TemplatePath(ui) + ".json",
                  R"({"name": ")" + name + R"(", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                      "components": [{"type": ")" + type + R"(", "fields": {)" + fields + R"(}}],
                      "children": [)" + children + "]}");
    ResourceCache::ResetForTests();
}

void ScreenTest::WriteScreenTemplates() {
    // Relies on the screen types running from 0 to UITYPECount - 1 without gaps.
    for (int i = 0; i < Quarr::Manager::UIManager::UITYPECount; ++i) {
        const auto ui = static_cast<UITYPE>(i);
        if (ui == UITYPE::GameUI) {
            // "#pause" matches the id of the button component on the Pause child.
            WriteScreen(ui, "ScreenTests.GameUI", R"("m_pause": "#pause")",
                        R"({"name": "Pause", "rectTransform": {}, "components": [{"type": "rt.Image"}, {"type": "rt.Button", "id": "pause"}]})");
        } else {
            WriteScreen(ui, "ScreenTests." + Quarr::Manager::UIManager::ClassName(ui));
        }
    }
}

} // namespace testing_game
