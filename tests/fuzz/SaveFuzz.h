#pragma once
// The save container as the game reads it at start-up: what is stored under
// "Quarrs/SaveFile.stash" in the local storage is loaded by UserControl::Load and the two flags
// beside the record are read; a record that loads is then changed once (which writes it).
//
// Sealed form (kits/stash/Container.h): "WSTS" | version 1 | salt 16 | nonce 12 | ciphertext |
// tag 16, the 33 header bytes authenticated, then Base64.

#include "FuzzSupport.h"

#include "game/Control/KeyBundle.h"
#include "game/Control/StashHelperControl.h"
#include "game/Control/UserControl.h"
#include "kits/stash/Aead.h"
#include "kits/stash/Base64.h"
#include "kits/stash/KeyCache.h"
#include "rt/core/App.h"
#include "rt/device/LocalStorage.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

// The plain records the seeds are made from: a new player, one further on, and the flags.
inline std::vector<std::string> SeedRecords() {
    Quarr::Control::UserData fresh;
    Quarr::Control::UserData played;
    played.coin = 12500;
    played.level = 7;
    played.equipWeapon = "GUN0004";
    played.weaponDic = {{"GUN0001", 0}, {"GUN0004", 0}, {"GUN0009", 0}};
    played.sound = false;
    played.trysignal = true;
    KeyBundle* keys = KeyBundle::instance();
    return {
        nlohmann::json{{keys->Key_GameInfo(), fresh}}.dump(),
        nlohmann::json{{keys->Key_GameInfo(), played}, {keys->Key_FirstGuide(), true}, {keys->Key_FirstFailedStage(), true}}.dump(),
        nlohmann::json{{keys->Key_FirstGuide(), false}}.dump(),
    };
}

// Seals `plain` with the game's password under a fixed salt and nonce (a fuzzer may reuse a nonce).
inline std::string Seal(std::string_view plain, int iterations) {
    std::vector<std::uint8_t> sealed = {'W', 'S', 'T', 'S', 1};
    for (int i = 0; i < 16; ++i) sealed.push_back(static_cast<std::uint8_t>(0x51 + i));
    for (int i = 0; i < 12; ++i) sealed.push_back(static_cast<std::uint8_t>(0xA0 + i));
    const std::vector<std::uint8_t> header = sealed;
    const std::optional<kits::stash::Key> key =
        kits::stash::DeriveKey(KeyBundle::instance()->Key_Passward(), std::span(header).subspan(5, 16), iterations);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(plain.data());
    if (!key || !kits::stash::Seal(*key, std::span(header).subspan(21, 12), header, std::span(bytes, plain.size()), sealed)) {
        std::abort(); // the crypto library failed: nothing to fuzz
    }
    return kits::stash::Base64Encode(sealed);
}

// Stores `stored` as the save and runs the game's reader over it.
inline void LoadStoredSave(std::string_view stored) {
    using namespace Quarr::Control;
    rt::LocalStorage& storage = rt::LocalStorage::Default();
    if (!storage.Set(StashHelperControl::ContainerName, stored)) std::abort();
    StashHelperControl::Close();
    UserControl::Reset();
    kits::task::Task<> loading = UserControl::Load();
    rt::App::Step(1.0f / 60.0f);
    if (!loading.IsCompleted()) std::abort();
    if (loading.IsFaulted()) {
        // A save that cannot be read fails the load and stays stored exactly as it was.
        (void)loading.FailureText();
        if (storage.Get(StashHelperControl::ContainerName) != std::string(stored)) std::abort();
        return;
    }
    try {
        (void)UserControl::GetFirstGuide();
        (void)UserControl::GetFirstFailedStage();
        (void)UserControl::SetCoin(1);
        UserControl::SetSound(!UserControl::MyData().sound);
        rt::App::Step(1.0f / 60.0f);
    } catch (const SaveUnreadable&) {
    }
}

} // namespace fuzz
