#pragma once
// The device's vibration: one short buzz of the platform's default length per call. Every call
// is counted for the run (the state line's "vibrations"); a device without a vibration motor
// (the desktop, headless runs) only counts. Main thread only.

namespace rt {

class Vibration {
public:
    static void Vibrate();
    // Calls since the start of the run.
    static int Count();
    // Tests only: forgets the count.
    static void ResetForTests();
};

} // namespace rt
