#pragma once
// Browser: opens a web address in the system's browser (or the store application that handles it).
//
// Only absolute http and https addresses are opened; anything else (empty, another scheme,
// spaces or control characters) is refused with a "[Browser]" warning naming it, and nothing is
// opened or recorded. Every address opened is recorded in order (the state line's "opened", since
// the start of the run). Headless that is all that happens; once UseSystem() has been called (the
// window does), the address is also handed to SDL_OpenURL, whose failure is logged as a warning
// (the address stays recorded: the game asked for it). Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Browser {
public:
    // True when the address was accepted (and, with the system in use, handed on).
    static bool OpenURL(std::string_view address);
    // Addresses opened since the start of the run (reset by App::Shutdown).
    static const std::vector<std::string>& opened();
    static void UseSystem();
    // Whether `address` is one OpenURL accepts.
    static bool IsOpenable(std::string_view address);
};

} // namespace rt
