/*
 * Counts each vibration and, once devices are enabled, tries to play it as well. Vibrate raises
 * the count first and then asks Play, which has one form for the browser and one for SDL, and
 * keeps the name of the output that worked. The SDL form opens a device when first needed, holds
 * it between calls and drops it when playing fails. All of this shares one process-wide state.
 */
#include "rt/device/Vibration.h"

#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <string>

namespace rt {
namespace {

constexpr uint32_t kPulseMs = 400;
[[maybe_unused]] constexpr float kStrength = 0.75f; // rumble devices (the Vibration API has no strength)

struct VibrationState {
    int count = 0;
    bool useDevices = false;
    bool sdlReady = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    // Points to string literals only, so nothing has to be freed.
    const char* lastOutput = "none";
};

// Created on first use and never destroyed, so it stays valid for calls made while other statics
// are being torn down.
VibrationState& State() {
    static auto* state = new VibrationState();
    return *state;
}

#if defined(__EMSCRIPTEN__)
} // namespace
} // namespace rt
extern "C" int wreckoning_web_vibrate(unsigned ms); // web/platform.js: the Vibration API
namespace rt {
namespace {

// The phone's own motor through the browser's Vibration API, where the browser has one.
const char* Play(VibrationState&) { return wreckoning_web_vibrate(kPulseMs) ? "vibration-api" : "none"; }

#else
void CloseDevices(VibrationState& s) {
    if (s.haptic) SDL_HapticClose(s.haptic);
    if (s.controller) SDL_GameControllerClose(s.controller);
    s.haptic = nullptr;
    s.controller = nullptr;
}

// Opens the first device that can play a rumble; false when there is none.
bool OpenDevice(VibrationState& s) {
    // At most one of the two is open: the search stops at the first match, and CloseDevices clears
    // both.
    if (s.haptic || s.controller) return true;
    if (!s.sdlReady) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("[Vibration] no haptic support: ") + SDL_GetError() + "; vibrations are counted only");
            // Turns device output off, so later calls do not repeat the failed initialisation and
            // warning unless UseDevices is called again.
            s.useDevices = false;
            return false;
        }
        s.sdlReady = true;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL needs the rumble initialised before SDL_HapticRumblePlay can be used on a device.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            s.haptic = h;
            return true;
        }
        SDL_HapticClose(h);
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c) == SDL_TRUE) {
            s.controller = c;
            return true;
        }
        SDL_GameControllerClose(c);
    }
    return false;
}

const char* Play(VibrationState& s) {
    if (!OpenDevice(s)) return "none";
    if (s.haptic && SDL_HapticRumblePlay(s.haptic, kStrength, kPulseMs) == 0) return "haptic";
    // Scales to SDL's 16-bit range: 0.75 * 65535 = 49151.25, cut to 49151 for both motors.
    const auto strength = static_cast<Uint16>(kStrength * 0xFFFF);
    if (s.controller && SDL_GameControllerRumble(s.controller, strength, strength, kPulseMs) == 0) return "controller";
    CloseDevices(s); // unplugged: look again next time
    return "none";
}

#endif

// Runs during static initialisation. The shutdown call clears only the count and last output; an
// open device and the useDevices choice remain.
const bool s_registered = [] {
    StateReport::Register("vibrations", [] { return nlohmann::ordered_json(State().count); });
    App::AddShutdownCall([] {
        State().count = 0;
        State().lastOutput = "none";
    });
    return true;
}();

} // namespace

void Vibration::Vibrate() {
    VibrationState& s = State();
    ++s.count;
    s.lastOutput = s.useDevices ? Play(s) : "none";
    Log::Debug("[Vibration] buzz " + std::to_string(s.count) + " (" + s.lastOutput + ")");
}

int Vibration::Count() { return State().count; }

void Vibration::ResetForTests() { State().count = 0; }

void Vibration::UseDevices() { State().useDevices = true; }

const char* Vibration::LastOutput() { return State().lastOutput; }

} // namespace rt
