#pragma once
// Vibration: makes the device vibrate once, the platform's default short pulse.
//
// Every call is counted for the run (the state line's "vibrations"). Headless, and on a desktop
// without a rumble device, that is all that happens. Once UseDevices() has been called (a visible
// window does), a call is also felt on the first haptic device SDL finds (a rumble of 0.4 s at
// 75 % strength) or, without one, on the first game controller that can rumble. Devices are
// looked for at the first call after UseDevices and again whenever the one in use fails.
// Main thread only.

namespace rt {

class Vibration {
public:
    static void Vibrate();
    // Calls since the start of the run (App::Shutdown starts it again).
    static int Count();
    // Tests only: forgets the count.
    static void ResetForTests();
    // Lets calls reach SDL's haptic devices and game controllers.
    static void UseDevices();
    // What the last call was felt on: "haptic", "controller" or "none".
    static const char* LastOutput();
};

} // namespace rt
