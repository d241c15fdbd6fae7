/*
 * Accepts or refuses web addresses, keeps a list of the accepted ones and, once UseSystem has been
 * called, also passes them to SDL. OpenURL filters through IsOpenable, then appends to one
 * process-wide state, which opened() and the "opened" state report read; the shutdown call empties
 * the list but leaves the system switch as it was.
 */
#include "rt/device/Browser.h"

#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace rt {
namespace {

struct BrowserState {
    std::vector<std::string> opened;
    bool useSystem = false;
};

// Built on first use and never deleted, so it outlasts static destruction.
BrowserState& State() {
    static auto* state = new BrowserState();
    return *state;
}

// `prefix` must be lower case, since only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Printable, for the log: control bytes shown as '?', long addresses cut.
std::string Shown(std::string_view address) {
    std::string out(address.substr(0, 200));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return address.size() > 200 ? out + "..." : out;
}

const bool s_registered = [] {
    StateReport::Register("opened", [] { return nlohmann::ordered_json(State().opened); });
    App::AddShutdownCall([] { State().opened.clear(); });
    return true;
}();

} // namespace

bool Browser::IsOpenable(std::string_view address) {
    std::string_view rest;
    if (StartsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (StartsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false; // no host
    return std::none_of(address.begin(), address.end(), [](char c) {
        // Unsigned, so bytes above 0x7F pass instead of comparing as negative.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool Browser::OpenURL(std::string_view address) {
    if (!IsOpenable(address)) {
        Log::Warning(address.empty() ? std::string("[Browser] refused to open an empty address")
                                     : "[Browser] refused to open \"" + Shown(address) + "\": only http and https addresses are opened");
        return false;
    }
    BrowserState& s = State();
    s.opened.emplace_back(address);
    // The stored copy supplies the terminating null that a string_view may lack. A failure here is
    // only logged: the address stays listed and the result is still true.
    if (s.useSystem && SDL_OpenURL(s.opened.back().c_str()) != 0) {
        Log::Warning("[Browser] the system could not open \"" + Shown(address) + "\": " + SDL_GetError());
    }
    return true;
}

// Refers to the live list, so a later OpenURL may invalidate iterators and element references.
const std::vector<std::string>& Browser::opened() { return State().opened; }

void Browser::UseSystem() { State().useSystem = true; }

} // namespace rt
