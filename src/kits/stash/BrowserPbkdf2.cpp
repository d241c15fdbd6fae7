/*
 * Runs a key derivation as a job in the web page and turns the page's integer answers into a
 * Status. The constructor starts the job, the owner calls Poll until the status leaves Running,
 * and the destructor drops a job that has not ended.
 */
#include "kits/stash/BrowserPbkdf2.h"

#if defined(__EMSCRIPTEN__)
// web/platform.js
extern "C" int wreckoning_web_pbkdf2_start(const char* password, int passwordLength, const std::uint8_t* salt, int saltLength,
                                           int iterations, int length);
extern "C" int wreckoning_web_pbkdf2_poll(int job, std::uint8_t* out, int length);
extern "C" void wreckoning_web_pbkdf2_drop(int job);
#endif

namespace kits::stash {

#if defined(__EMSCRIPTEN__)
BrowserPbkdf2::BrowserPbkdf2(std::string_view password, std::span<const std::uint8_t> salt, int iterations, size_t length)
    : m_length(length) {
    m_job = wreckoning_web_pbkdf2_start(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                                        iterations, static_cast<int>(length));
    m_status = m_job != 0 ? Status::Running : Status::Unavailable;
}

BrowserPbkdf2::~BrowserPbkdf2() {
    if (m_job != 0) wreckoning_web_pbkdf2_drop(m_job);
}

BrowserPbkdf2::Status BrowserPbkdf2::Poll(std::span<std::uint8_t> out) {
    // Once Done or Failed the page is not asked again; later calls repeat the status and leave
    // `out` alone.
    if (m_status != Status::Running) return m_status;
    // The job number is kept here, so the destructor still drops the job.
    if (out.size() != m_length) return m_status = Status::Failed;
    const int answer = wreckoning_web_pbkdf2_poll(m_job, out.data(), static_cast<int>(out.size()));
    if (answer == 0) return m_status;
    m_job = 0; // the page has let go of it
    return m_status = answer > 0 ? Status::Done : Status::Failed;
}
#else
BrowserPbkdf2::BrowserPbkdf2(std::string_view, std::span<const std::uint8_t>, int, size_t length) : m_length(length) {}
BrowserPbkdf2::~BrowserPbkdf2() = default;
BrowserPbkdf2::Status BrowserPbkdf2::Poll(std::span<std::uint8_t>) { return m_status; }
#endif

} // namespace kits::stash
