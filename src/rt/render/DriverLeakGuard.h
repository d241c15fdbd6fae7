#pragma once
// Internal to rt: under AddressSanitizer, hides from the leak checker what the system's video and
// GL drivers allocate while a guard lives on this thread. Mesa keeps a few small blocks for the
// life of the process (made when the video system starts and at the first draws) and unloads the
// code that made them, so they cannot be named in a suppression list. Guards wrap calls into SDL
// video and GL only; without the sanitizer a guard does nothing.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace rt::render::detail {

class DriverLeakGuard {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverLeakGuard() { __lsan_disable(); }
    ~DriverLeakGuard() { __lsan_enable(); }
#else
    DriverLeakGuard() {}
#endif
    DriverLeakGuard(const DriverLeakGuard&) = delete;
    DriverLeakGuard& operator=(const DriverLeakGuard&) = delete;
};

} // namespace rt::render::detail
