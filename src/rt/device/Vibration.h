#pragma once
// Vibration: makes the device vibrate once, the platform's default short pulse.
//
// Every request is counted (the state line's "vibrations", since the start of the run). Headless
// that is all that happens. Once UseDevices() has been called (the window does), a request is also
// felt on the first haptic device SDL finds (a rumble of 0.4 s at 75 % strength) or, without one,
// on the first game controller that can rumble; with neither it is only counted. Devices are
// looked for at the first request after UseDevices and again whenever the one in use fails.
// Main thread only.

#include <cstdint>

namespace rt {

class Vibration {
public:
    static void Vibrate();
    // Requests since the start of the run (reset by App::Shutdown).
    static uint64_t count();
    // Lets requests reach SDL's haptic devices and game controllers.
    static void UseDevices();
    // What the last request was felt on: "haptic", "controller" or "none".
    static const char* lastOutput();
};

} // namespace rt
