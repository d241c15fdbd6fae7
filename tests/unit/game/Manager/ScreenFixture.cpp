#include "ScreenFixture.h"

#include "M/Core/MXMLProperty.h"
#include "rt/core/App.h"
#include "rt/core/TypeRegistry.h"
#include "game/Manager/GameManager.h"

#include <fstream>
#include <sstream>

RT_REGISTER_COMPONENT(testing_game::TestMainUI, "ScreenTests.TestMainUI");
RT_REGISTER_COMPONENT(testing_game::TestGameUI, "ScreenTests.TestGameUI");
RT_REGISTER_COMPONENT(testing_game::TestPopupUI, "ScreenTests.TestPopupUI");
RT_REGISTER_COMPONENT(testing_game::TestResultUI, "ScreenTests.TestResultUI");
RT_REGISTER_COMPONENT(testing_game::TestRetryUI, "ScreenTests.TestRetryUI");
RT_REGISTER_COMPONENT(testing_game::TestWeaponTryUI, "ScreenTests.TestWeaponTryUI");
RT_REGISTER_COMPONENT(testing_game::TestPauseUI, "ScreenTests.TestPauseUI");

namespace testing_game {
namespace {

using UITYPE = Quarr::Manager::UIManager::UITYPE;

// The stand-in class of each screen type.
const char* StandIn(UITYPE ui) {
    switch (ui) {
    case UITYPE::MainUI: return "TestMainUI";
    case UITYPE::GameUI: return "TestGameUI";
    case UITYPE::GameResultUI: return "TestResultUI";
    case UITYPE::GameRetryUI: return "TestRetryUI";
    case UITYPE::WeaponTryUI: return "TestWeaponTryUI";
    case UITYPE::PauseUI: return "TestPauseUI";
    default: return "TestPopupUI";
    }
}

kits::task::Task<> FinalSequence(rt::Ref<M::MUIItem> self) {
    kits::task::Task<> slow = Quarr::Manager::GameManager::instance()->TimeSlowAction();
    co_await slow;
    if (M::MUIItem* item = self.Get()) {
        item->Release();
        Quarr::Manager::UIManager::instance()->CloseUI(item, false);
    }
    Quarr::Manager::UIManager::instance()->ShowUI(UITYPE::GameResultUI, true);
}

} // namespace

void TestGameUI::FinalAction() {
    OnInteractionGorup(false);
    m_final = FinalSequence(rt::Ref<M::MUIItem>(this));
}

void TestGameUI::GameOverAction() {
    Release();
    Quarr::Manager::UIManager::instance()->CloseUI(this, false);
    Quarr::Manager::UIManager::instance()->ShowUI(UITYPE::GameRetryUI, true);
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
    ResourceCache::ResetForTests();
    M::MXMLProperty::ResetForTests();
    Quarr::Manager::UIManager::ResetInstanceForTests();
    for (int i = 0; i < Quarr::Manager::UIManager::UITYPECount; ++i) {
        const auto ui = static_cast<UITYPE>(i);
        Quarr::Manager::UIManager::SetClassNameForTests(ui, StandIn(ui));
    }
    ScreenHooks().clear();
}

void ScreenTest::TearDown() {
    Quarr::Manager::UIManager::ResetInstanceForTests();
    Quarr::Manager::UIManager::ResetClassNamesForTests();
    GameTest::TearDown();
    rt::App::SetPlaying(false);
    ResourceCache::ResetForTests();
    M::MXMLProperty::ResetForTests();
}

void ScreenTest::WriteScreen(UITYPE ui, const std::string& type, const std::string& fields, const std::string& children) {
    const std::string name = Quarr::Manager::UIManager::ClassName(ui);
    WriteResource(Quarr::Manager::UIManager::TemplatePath(ui) + ".json",
                  R"({"name": ")" + name + R"(", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                      "components": [{"type": ")" + type + R"(", "fields": {)" + fields + R"(}}],
                      "children": [)" + children + "]}");
    ResourceCache::ResetForTests();
}

void ScreenTest::WriteScreenTemplates() {
    for (int i = 0; i < Quarr::Manager::UIManager::UITYPECount; ++i) {
        const auto ui = static_cast<UITYPE>(i);
        if (ui == UITYPE::GameUI) {
            WriteScreen(ui, "ScreenTests.TestGameUI", R"("m_pause": "#pause")",
                        R"({"name": "Pause", "rectTransform": {}, "components": [{"type": "rt.Image"}, {"type": "rt.Button", "id": "pause"}]})");
        } else {
            WriteScreen(ui, std::string("ScreenTests.") + StandIn(ui));
        }
    }
}

} // namespace testing_game
