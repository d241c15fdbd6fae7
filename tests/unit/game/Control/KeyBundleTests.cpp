/*
 * Feeds the key holder a settings file that JSON cannot represent and checks that the one error
 * names the file without quoting its content.
 */
#include "GameFixture.h"

#include "game/Control/KeyBundle.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"

using namespace testing_game;

namespace {

class KeyBundleTest : public GameTest {};

TEST_F(KeyBundleTest, ANumberBeyondADoubleIsReportedNamingTheFile) {
    // The named fields are all present, so the number in "n" is the only fault.
    WriteResource("Settings/KeyBundle.json",
                  R"({"m_key_passward": "test-password", "m_key_gameInfo": "GameInfo", "m_key_firstFailedStage": "F",
                      "m_key_firestGuide": "G", "m_appAdress": "https://example.invalid/", "n": 1e999})");
    rt::LogCapture log;
    rt::GameObject::Create("Keys")->AddComponent<KeyBundle>();
    EXPECT_EQ(log.Count(rt::LogLevel::Error, std::string("[KeyBundle] ") + KeyBundle::SettingsResource + ": not valid JSON"), 1)
        << (log.Entries().empty() ? "" : log.Entries().front().text);
    EXPECT_FALSE(log.Contains("test-password")) << "the content never reaches the log";
}

} // namespace
