#pragma once
// MCoroutineYieldInstruction: waits on one of the runtime's wait objects (next frame, end of
// frame, scaled or real-time seconds).
//
// The wait begins at construction, independent of Start: the constructor hands a runtime routine
// that yields the wait object once to the runtime's scheduler (rt::Routines) on the routine
// manager's object (creating the manager on first use); when the runtime resumes it, it sets the
// done flag, which the routine's steps poll. So a wait for the end of the frame is over in the
// first step after that frame's end, and a wait for the next frame, made during a pass, in the
// pass two frames later. Disposing the routine does not cancel the runtime's wait; a manager that
// is destroyed ends it, and the routine then never finishes.

#include "M/Routine/MCoroutine.h"
#include "M/Routine/MEnumerator.h"
#include "rt/core/Routine.h"

#include <memory>
#include <optional>

namespace M {

class MCoroutineYieldInstruction : public MCoroutine {
public:
    explicit MCoroutineYieldInstruction(MWaitObject instruction);

    bool MoveNext() override;
    void Dispose() override;
    std::string ToString() const override { return "[MCoroutineYieldInstruction]"; }

    // The runtime routine that waits (0 once it has finished or was dropped).
    rt::RoutineId internalEnumerator() const { return _internalEnumerator; }
    bool isDone() const { return _isDone && *_isDone; }

private:
    static rt::Routine Wait(MWaitObject wait, std::shared_ptr<bool> isDone);

    std::optional<MWaitObject> _coroutine;
    rt::RoutineId _internalEnumerator = 0;
    // Shared with the runtime routine, which may outlive this one.
    std::shared_ptr<bool> _isDone;
};

} // namespace M
