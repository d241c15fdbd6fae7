/*
 * Fills the five key texts once, in Awake, from a JSON resource and the environment, and keeps
 * them for the life of the component. Each failure to load or parse is logged and then treated as
 * an empty settings object, so the environment can still supply the texts. ReadSetting picks the
 * source for one text, and IsComplete tells whether all five ended up set.
 */
#include "game/Control/KeyBundle.h"

#include "rt/core/GameObject.h"
#include "rt/core/Scene.h"

#include "rt/core/Log.h"
#include "rt/core/Resources.h"
#include "rt/core/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

RT_REGISTER_COMPONENT(KeyBundle, "KeyBundle");

namespace {

// The environment wins over the JSON, and a variable set to nothing counts as not set. A field
// that is absent or not a string leaves `out` as it was, so a number in the JSON is not converted.
void ReadSetting(const nlohmann::json& settings, const char* field, const char* envName, std::string& out) {
    if (const char* env = std::getenv(envName); env && *env) {
        out = env;
        return;
    }
    if (auto it = settings.find(field); it != settings.end() && it->is_string()) out = it->get<std::string>();
}

} // namespace

void KeyBundle::Awake() {
    // Placed in the initial scene; the save is written from the game scene too.
    rt::SceneManager::DontDestroyOnLoad(gameObject());
    nlohmann::json settings = nlohmann::json::object();
    if (auto text = rt::Resources::Load<rt::TextAsset>(SettingsResource)) {
        try {
            settings = nlohmann::json::parse(text->Text());
        } catch (const nlohmann::json::parse_error& e) {
            // The message names the position only, never the content.
            rt::Log::Error(std::string("[KeyBundle] ") + SettingsResource + ": syntax error at byte " + std::to_string(e.byte));
            settings = nlohmann::json::object();
        } catch (const nlohmann::json::exception&) {
            // A number out of range (1e999); again the message never quotes the content.
            rt::Log::Error(std::string("[KeyBundle] ") + SettingsResource + ": not valid JSON (a number out of range)");
            settings = nlohmann::json::object();
        }
    } else {
        rt::Log::Error(std::string("[KeyBundle] no build settings at ") + SettingsResource);
    }
    // Valid JSON need not be an object: [1] parses without an error but has no named fields, so it
    // counts as no settings.
    if (!settings.is_object()) settings = nlohmann::json::object();
    ReadSetting(settings, "m_key_passward", "WRECKONING_KEY_PASSWARD", m_key_passward);
    ReadSetting(settings, "m_key_gameInfo", "WRECKONING_KEY_GAMEINFO", m_key_gameInfo);
    ReadSetting(settings, "m_key_firstFailedStage", "WRECKONING_KEY_FIRSTFAILEDSTAGE", m_key_firstFailedStage);
    ReadSetting(settings, "m_key_firestGuide", "WRECKONING_KEY_FIRESTGUIDE", m_key_firestGuide);
    ReadSetting(settings, "m_appAdress", "WRECKONING_APP_ADRESS", m_appAdress);
    // Checked after both sources were read, so texts given by the environment alone pass without
    // this error.
    if (!IsComplete()) rt::Log::Error(std::string("[KeyBundle] ") + SettingsResource + " lacks some of the five key texts");
}

bool KeyBundle::IsComplete() const {
    return !m_key_passward.empty() && !m_key_gameInfo.empty() && !m_key_firstFailedStage.empty() &&
           !m_key_firestGuide.empty() && !m_appAdress.empty();
}
