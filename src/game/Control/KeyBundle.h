#pragma once
// The key holder of the save data: the save container's password, the keys its values are stored
// under, and the address of the game's store page. The five texts are build settings read once,
// when the component wakes, from the resource "Settings/KeyBundle" (JSON with the field names
// below as keys); each can be overridden by an environment variable:
//   m_key_passward          WRECKONING_KEY_PASSWARD
//   m_key_gameInfo          WRECKONING_KEY_GAMEINFO
//   m_key_firstFailedStage  WRECKONING_KEY_FIRSTFAILEDSTAGE
//   m_key_firestGuide       WRECKONING_KEY_FIRESTGUIDE
//   m_appAdress             WRECKONING_APP_ADRESS
// Once a build is released the texts must stay the same, or existing saves can no longer be found
// or decrypted. None of them is ever logged, and none is a reflected field (scripts cannot print
// them).

#include "M/Core/MSingletonWithMono.h"

#include <string>

class KeyBundle : public M::MSingletonWithMono<KeyBundle> {
public:
    void Awake() override;

    const std::string& Key_Passward() const { return m_key_passward; }
    const std::string& Key_GameInfo() const { return m_key_gameInfo; }
    const std::string& Key_FirstFailedStage() const { return m_key_firstFailedStage; }
    const std::string& Key_FirstGuide() const { return m_key_firestGuide; }
    const std::string& AppAdress() const { return m_appAdress; }

    // True when every text is set (a missing or broken settings resource leaves them empty).
    bool IsComplete() const;

    static constexpr const char* SettingsResource = "Settings/KeyBundle";

private:
    std::string m_key_passward;
    std::string m_key_gameInfo;
    std::string m_key_firstFailedStage;
    std::string m_key_firestGuide;
    std::string m_appAdress;
};
