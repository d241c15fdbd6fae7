#pragma once
// What a container load or save came to, with a message for the log and the player.

#include <string>

namespace kits::stash {

enum class Status {
    Ok,
    NotFound,           // Load: nothing stored under the container's name; it starts empty
    WrongPassword,      // Load: authentication failed: wrong password or the data was changed
    Corrupt,            // Load: truncated, not Base64, not a container, or an unknown version
    BadRecord,          // Load: decrypted, but the record is not a JSON object of values;
                        // Save: a value cannot be written (text that is not UTF-8)
    StorageUnavailable, // the local storage failed to open, read or write
    CryptoFault,        // the crypto library or the random source failed
    NotLoaded,          // Save refused: the container holds no successfully loaded values
};

// Every load and save reports through one: the caller looks at it.
struct [[nodiscard]] Result {
    Status status = Status::Ok;
    // Names the container and the cause; empty for Ok and NotFound. Never holds a secret.
    std::string error;

    bool Ok() const { return status == Status::Ok; }
    // The container's values are trustworthy: loaded, or a new container with nothing stored.
    bool Usable() const { return status == Status::Ok || status == Status::NotFound; }
};

const char* StatusName(Status status);

} // namespace kits::stash
