#pragma once
// MCoroutineRealtime: waits `_delayTime` seconds of the local wall clock, whatever the time scale
// (and also while the frame loop is held). Armed by every Start; auto-starting.

#include "M/Routine/MCoroutine.h"

#include <cstdint>

namespace M {

class MCoroutineRealtime : public MCoroutine {
public:
    explicit MCoroutineRealtime(float time) : _delayTime(time) {}

    bool IsAutoStart() const override { return true; }
    bool MoveNext() override;

    // The local wall clock in ticks of 100 ns.
    static int64_t NowTicks();

protected:
    void StartAdditional() override;

private:
    float _delayTime = 0.0f; // seconds
    int64_t _targetTime = 0; // wall-clock ticks of 100 ns
};

} // namespace M
