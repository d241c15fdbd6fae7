#include "game/Control/StashHelperControl.h"

#include "game/Control/KeyBundle.h"
#include "kits/stash/Container.h"
#include "kits/task/Awaiters.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/device/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace Quarr::Control {
namespace {

// Open containers by name; the game uses only the default one.
std::map<std::string, std::unique_ptr<kits::stash::Container>>& Containers() {
    static auto* containers = new std::map<std::string, std::unique_ptr<kits::stash::Container>>();
    return *containers;
}

int g_iterations = kits::stash::DefaultIterations;
bool g_writesStored = true;
int g_commitDepth = 0;          // Commit scopes open now
std::vector<kits::stash::Container*> g_commitPending; // saved inside them, written at the outermost end
size_t g_writes = 0;
// The salt the default container takes when it is new, drawn when its key was derived ahead.
std::optional<std::array<std::uint8_t, kits::stash::SaltSize>> g_newSalt;
bool g_derivingKey = false;

struct Held {
    bool unsaved = false;  // the open container holds a change the storage has not taken
    bool told = false;     // the player has been told this run
    bool retrying = false; // a retry loop is waiting on the frame loop
    int generation = 0;    // raised by Close: a loop of an earlier generation ends
    std::function<void(const std::string&)> handler;
};
Held& HeldState() {
    static auto* held = new Held();
    return *held;
}

// Writes what is held every RetryFrames frames until it commits (or the container is closed).
kits::task::Task<> RetryLoop(int generation) {
    Held& held = HeldState();
    while (held.unsaved && held.generation == generation) {
        co_await kits::task::Frames(StashHelperControl::RetryFrames);
        if (held.generation != generation) co_return; // closed meanwhile
        StashHelperControl::RetryUnsaved();
    }
    if (held.generation == generation) held.retrying = false;
}

// What was read and refused can be moved aside; a failing storage or crypto library cannot be
// mended that way.
[[noreturn]] void ThrowFor(const kits::stash::Result& result) {
    switch (result.status) {
    case kits::stash::Status::StorageUnavailable:
    case kits::stash::Status::CryptoFault: throw SaveStorageFault(result.error);
    default: throw SaveUnreadable(result.error);
    }
}

std::string ContainerFor(const std::string& filePath) { return filePath.empty() ? StashHelperControl::ContainerName : filePath; }

} // namespace

kits::stash::Settings StashHelperControl::GetStashSettings() {
    kits::stash::Settings settings;
    settings.name = ContainerName;
    settings.password = KeyBundle::instance()->Key_Passward();
    settings.storage = nullptr; // the runtime's local storage
    settings.iterations = g_iterations;
    return settings;
}

kits::stash::Container& StashHelperControl::Open(const std::string& filePath) {
    const std::string name = ContainerFor(filePath);
    auto& open = Containers();
    auto it = open.find(name);
    if (it == open.end()) {
        kits::stash::Settings settings = GetStashSettings();
        settings.name = name;
        if (settings.password.empty()) {
            // A fault of the build, not of the save: nothing may move the save aside for it.
            throw SaveFault("the save " + name + " cannot be opened: the build settings hold no save password");
        }
        if (name == ContainerName) settings.newSalt = std::exchange(g_newSalt, std::nullopt);
        auto container = std::make_unique<kits::stash::Container>(std::move(settings));
        const kits::stash::Result loaded = container->Load();
        if (!loaded.Usable()) {
            // Keep nothing open: the next use reports the same fault again instead of writing.
            ThrowFor(loaded);
        }
        it = open.emplace(name, std::move(container)).first;
    }
    return *it->second;
}

kits::task::Task<> StashHelperControl::DeriveKeyAhead() {
    if (Containers().count(ContainerName) > 0) co_return;
    const kits::stash::Settings settings = GetStashSettings();
    if (settings.password.empty()) co_return; // the open reports it
    const std::optional<kits::stash::KeyPlan> plan = kits::stash::PlanKey(settings);
    if (!plan) co_return;
    if (!plan->stored) g_newSalt = plan->salt;
    // A failed derivation is derived, and reported, again by the open.
    kits::stash::SlicedKeyDerivation derivation(settings.password, plan->salt, settings.iterations);
    g_derivingKey = true;
    try {
        while (!derivation.Advance(KeyRoundsPerFrame)) co_await kits::task::NextFrame();
    } catch (...) {
        g_derivingKey = false;
        throw;
    }
    g_derivingKey = false;
}

bool StashHelperControl::DerivingKey() { return g_derivingKey; }

void StashHelperControl::Write(kits::stash::Container& container) {
    if (!g_writesStored) return;
    if (g_commitDepth > 0) {
        if (std::find(g_commitPending.begin(), g_commitPending.end(), &container) == g_commitPending.end()) {
            g_commitPending.push_back(&container);
        }
        return;
    }
    Held& held = HeldState();
    const kits::stash::Result saved = container.Save();
    if (saved.Ok()) {
        ++g_writes;
        if (held.unsaved) rt::Log::Warning(std::string("[Save] the held progress is saved in ") + container.Name());
        held.unsaved = false;
        return;
    }
    if (saved.status != kits::stash::Status::StorageUnavailable) ThrowFor(saved);
    // Kept in the container: the next attempt writes it together with anything changed since.
    held.unsaved = true;
    if (!held.told) {
        held.told = true;
        const std::string text = "Your progress could not be saved yet (" + saved.error +
                                 "). The game keeps it and tries again; close any other program using the game's data.";
        rt::Log::Warning("[Save] " + text);
        if (held.handler) held.handler(text);
    }
    if (!held.retrying) {
        held.retrying = true;
        RetryLoop(held.generation).Forget();
    }
}

void StashHelperControl::Commit(const std::function<void()>& change) {
    ++g_commitDepth;
    try {
        change();
    } catch (...) {
        // What was set before the fault is kept in the open container and written by the next
        // save, as a refused single Save would leave it.
        --g_commitDepth;
        throw;
    }
    if (--g_commitDepth > 0) return;
    const std::vector<kits::stash::Container*> pending = std::move(g_commitPending);
    g_commitPending.clear();
    for (kits::stash::Container* container : pending) Write(*container);
}

size_t StashHelperControl::WriteCount() { return g_writes; }

bool StashHelperControl::HasUnsaved() { return HeldState().unsaved; }

bool StashHelperControl::RetryUnsaved() {
    if (!HasUnsaved()) return true;
    auto& open = Containers();
    if (open.empty()) return false;
    try {
        Write(*open.begin()->second);
    } catch (const SaveFault& e) {
        rt::Log::Error(std::string("[Save] ") + e.what());
    }
    return !HasUnsaved();
}

bool StashHelperControl::SaveAtExit(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!RetryUnsaved()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void StashHelperControl::SetTroubleHandler(std::function<void(const std::string&)> handler) {
    HeldState().handler = std::move(handler);
}

std::optional<nlohmann::json> StashHelperControl::Find(const std::string& key, const std::string& filePath) {
    return Open(filePath).GetJson(key);
}

std::string StashHelperControl::PlainReason(const char* what) {
    std::string_view text = what;
    if (text.rfind("[json.exception.", 0) == 0) {
        if (const size_t end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

std::string StashHelperControl::MoveAsideAndStartNew() {
    Close();
    rt::LocalStorage& storage = rt::LocalStorage::Default();
    if (!storage.IsOpen()) throw SaveStorageFault("the local storage cannot be opened: " + storage.Error());
    std::optional<std::string> stored;
    if (!storage.Read(ContainerName, stored)) {
        throw SaveStorageFault(std::string("the save ") + ContainerName + " cannot be read from the local storage " +
                               storage.File().string());
    }
    if (!stored) return {};
    std::string backup;
    for (int n = 1;; ++n) {
        backup = std::string(ContainerName) + ".unreadable-" + std::to_string(n);
        if (!storage.Has(backup)) break;
    }
    // Copy first, then remove: a crash in between leaves both, never neither.
    if (!storage.Set(backup, *stored) || !storage.Remove(ContainerName)) {
        const std::string_view plain = rt::LocalStorage::Explain(storage.LastFault());
        throw SaveStorageFault(std::string("the save ") + ContainerName + " could not be moved aside" +
                               (plain.empty() ? std::string() : ": " + std::string(plain)));
    }
    rt::Log::Warning(std::string("[Save] moved the unreadable save ") + ContainerName + " aside as " + backup);
    return backup;
}

bool StashHelperControl::IsReadable(std::string& reason) {
    try {
        Open({});
        return true;
    } catch (const SaveUnreadable& e) {
        reason = e.what();
        return false;
    }
}

void StashHelperControl::Close() {
    WRK_ASSERT(g_commitDepth == 0, "The save is not closed inside a commit.");
    g_commitPending.clear();
    Containers().clear();
    g_newSalt.reset();
    Held& held = HeldState();
    held.unsaved = false;
    held.told = false;
    held.retrying = false;
    ++held.generation;
}

void StashHelperControl::SetWritesStored(bool stored) { g_writesStored = stored; }
bool StashHelperControl::WritesStored() { return g_writesStored; }

void StashHelperControl::SetIterationsForTests(int iterations) {
    g_iterations = iterations;
    Close();
}

} // namespace Quarr::Control
