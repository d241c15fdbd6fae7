#pragma once
// The one save container of the game: "Quarrs/SaveFile.stash" in local storage, AES-256-GCM under
// KeyBundle.Key_Passward. The container is opened (read and decrypted) on first use and kept in
// memory; every Save writes the whole container at once, synchronously.
//
// A container that exists but cannot be read (wrong password, changed or truncated data, a broken
// record) is never written over: Load and Save throw SaveUnreadable naming the container and the
// cause, and the stored entry stays exactly as it was. MoveAsideAndStartNew() is the deliberate
// way out (wreckoning --reset-save). A storage that cannot be used (a read-only or full data
// folder, a database locked by another process) throws SaveStorageFault instead: the save may be
// sound, and moving it aside would not help. Main thread only.
//
// A write the storage cannot take now (another process holds the database, the disk is full or
// read-only) is not lost: the change stays in the open container, the player is told once, and
// the whole container is written again every RetryFrames frames until it commits; SaveAtExit
// makes the last attempts when the game ends. No write waits more than a few milliseconds.

#include "kits/task/Task.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kits::stash {
class Container;
struct Settings;
} // namespace kits::stash

namespace Quarr::Control {

// Any fault of the save; the message names the container or the storage file and the cause.
struct SaveFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The save was read and refused: its container or a value in it is broken.
struct SaveUnreadable : SaveFault {
    using SaveFault::SaveFault;
};

// The storage under the save failed (read-only, full, locked, or the crypto library failed); what
// is stored was not judged.
struct SaveStorageFault : SaveFault {
    using SaveFault::SaveFault;
};

class StashHelperControl {
public:
    static constexpr const char* ContainerName = "Quarrs/SaveFile.stash";

    // A new settings object each call: the container's name, its password as KeyBundle holds it now.
    static kits::stash::Settings GetStashSettings();

    // The typed reads and writes need the JSON library and the container: they are defined in
    // StashHelperControlJson.h, which the few callers include (without it a call fails to link).
    //
    // Stores `value` (any type nlohmann::json converts) under `key` and writes the container.
    template <class T>
    static void Save(const std::string& key, const T& value, const std::string& filePath = {});

    // The value under `key`, or `defalut` when the key is absent. A stored value of the wrong
    // shape throws SaveUnreadable.
    template <class T>
    static T Load(const std::string& key, T defalut, const std::string& filePath = {});

    // The value stored under `key` as it is, or nullopt when the key is absent.
    static std::optional<nlohmann::json> Find(const std::string& key, const std::string& filePath = {});

    // Derives the save's key a slice of rounds each frame while frames go on (600,000 rounds take
    // far longer than a frame), so that opening the save afterwards is quick: the stored save's key
    // from its salt, or a new save's key from the salt it will take. Ends at once when the save is
    // already open or its key known, and leaves any fault of the storage or the save to the open
    // that follows. On the desktop the frames it takes depend on the rounds only, so scripted runs
    // repeat; in the browser its Web Crypto derives the key and the frames follow the clock.
    static kits::task::Task<> DeriveKeyAhead();
    // Rounds a frame: about 3 ms on a desktop core, well under the 4 ms a loading frame may spend.
    static constexpr long long KeyRoundsPerFrame = 32'768;
    // A DeriveKeyAhead is under way.
    static bool DerivingKey();

    // Whether the container opens (a missing one counts as readable: it is a new save). When it
    // does not, `reason` names the container and the cause. A storage fault is not an answer:
    // it throws SaveStorageFault.
    static bool IsReadable(std::string& reason);

    // An exception text without the JSON library's "[json.exception.type_error.302] " prefix.
    static std::string PlainReason(const char* what);

    // Moves an unreadable container's stored entry aside under "<name>.unreadable-<n>" in the same
    // storage (never deleting it) and starts a new, empty container. Returns the backup key, or
    // empty when there was nothing to move. Throws SaveStorageFault when the move itself fails.
    static std::string MoveAsideAndStartNew();

    // Runs `change` (any number of Save calls) and writes the container once at the end, so a
    // change of several values (a payment: level, coins and a flag) is one commit: a crash
    // leaves all of it or none. Scopes nest; the outermost one writes, and only when something
    // was saved inside it. A fault of the write throws as Save would.
    static void Commit(const std::function<void()>& change);
    // Writes the storage took since start-up (every Save outside a Commit, every Commit that saved).
    static size_t WriteCount();

    // Frames between two attempts to write a held change.
    static constexpr int RetryFrames = 30;
    // A change is held in memory that the storage has not taken yet.
    static bool HasUnsaved();
    // One attempt to write what is held; true when nothing is left unsaved.
    static bool RetryUnsaved();
    // At exit: attempts until what is held is written or `patience` has passed; true when nothing
    // is left unsaved. Not for the frame loop: it sleeps between attempts.
    static bool SaveAtExit(std::chrono::milliseconds patience);
    // Told once a run, when a change first cannot be written, with words for the player (the
    // default only logs them). The view sets it to show the message.
    static void SetTroubleHandler(std::function<void(const std::string&)> handler);

    // A run that must not touch the player's save (the sandbox) reads it as usual and keeps every
    // later change in the open container only; nothing is written to the storage until this is
    // set back to true.
    static void SetWritesStored(bool stored);
    static bool WritesStored();

    // Forgets the open container and anything held unsaved (tests, and after the storage was
    // re-pointed).
    static void Close();
    // PBKDF2 rounds of the container; lowered only by tests (saves must be read with the count
    // they were written with).
    static void SetIterationsForTests(int iterations);

private:
    static kits::stash::Container& Open(const std::string& filePath);
    static void Write(kits::stash::Container& container);
};

} // namespace Quarr::Control
