#pragma once
// PBKDF2-HMAC-SHA256 by the browser's Web Crypto (crypto.subtle.deriveBits): the same bytes as
// Pbkdf2HmacSha256, derived in the browser's own code off the page's thread while frames go on.
// In the desktop build, and in a browser without Web Crypto (a page not served securely), the
// derivation is Unavailable from the start and the caller derives the key itself.
//
// Main thread only. The job is dropped with the object; its bytes are wiped once copied out.

#include <cstdint>
#include <span>
#include <string_view>

namespace kits::stash {

class BrowserPbkdf2 {
public:
    enum class Status { Unavailable, Running, Done, Failed };

    // Starts deriving `length` bytes.
    BrowserPbkdf2(std::string_view password, std::span<const std::uint8_t> salt, int iterations, size_t length);
    ~BrowserPbkdf2();
    BrowserPbkdf2(const BrowserPbkdf2&) = delete;
    BrowserPbkdf2& operator=(const BrowserPbkdf2&) = delete;

    // False when the browser cannot derive it (and in the desktop build).
    bool available() const { return m_status != Status::Unavailable; }
    // Where the derivation stands; Done copies the bytes into `out` (the length asked for) once.
    // The answer changes only between frames (when the page has run its own work).
    Status Poll(std::span<std::uint8_t> out);

private:
    // Read only in the browser build.
    [[maybe_unused]] int m_job = 0; // the page's job number; 0 when none runs
    [[maybe_unused]] size_t m_length = 0;
    Status m_status = Status::Unavailable;
};

} // namespace kits::stash
