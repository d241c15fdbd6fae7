#pragma once
// IMCoroutine: the interface of every frame-stepped routine.
//
// A routine is an enumerator (MoveNext advances it one step and says whether it goes on; Current
// is the routine itself; Reset does nothing) and a disposable (Dispose stops it and drops its
// references). It has a state, one completion callback, and is stepped either by the routine
// manager's per-frame pass (started registered) or by a parent routine waiting on it (started
// unregistered).
//
// Ownership: routines live in std::shared_ptr (make them with std::make_shared or the classes'
// StartCoroutine factories); the calls that return the routine return null for one that no
// shared_ptr owns, and such a routine cannot be registered. Whoever starts a routine keeps it to stop or dispose it; while it is
// registered the manager's lists hold it too; a parent holds its current child.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace M {

enum class COROUTINE_STATE : int32_t {
    NONE = 0,       // created, never started
    PROCESSING = 1, // running
    DONE = 2,       // finished by itself
    STOP = 3,       // stopped from outside
};

class IMCoroutine;

// The completion callback; it receives the routine that finished. It runs synchronously inside the
// step that finishes the routine, and may start, stop or dispose routines, the finished one too.
using MCoroutineDoneHandler = std::function<void(IMCoroutine*)>;

class IMCoroutine {
public:
    virtual ~IMCoroutine() = default;

    // Enumerator: one step; true while the routine goes on.
    virtual bool MoveNext() = 0;
    // Enumerator: the current value, which for a routine is the routine itself.
    virtual IMCoroutine* Current() = 0;
    // Enumerator: does nothing for routines.
    virtual void Reset() = 0;
    // Disposable: stops the routine, clears its completion callback and drops what it refers to.
    virtual void Dispose() = 0;

    // Whether a parent that receives this routine as a yielded value starts it by itself.
    virtual bool IsAutoStart() const = 0;
    // Whether the manager currently steps it.
    virtual bool IsRegisted() const = 0;
    virtual COROUTINE_STATE state() const = 0;
    virtual const MCoroutineDoneHandler& DoneHandler() const = 0;
    virtual void SetDoneHandler(MCoroutineDoneHandler handler) = 0;
    // Replaces the completion callback; returns the routine for chaining.
    virtual std::shared_ptr<IMCoroutine> OnComplete(MCoroutineDoneHandler handler) = 0;
    // NONE, DONE or STOP -> PROCESSING; the first step runs inside Start. A running routine is
    // returned unchanged. With isRegist the manager steps it once per frame from the next pass on.
    virtual std::shared_ptr<IMCoroutine> Start(bool isRegist = true) = 0;
    virtual std::shared_ptr<IMCoroutine> ReStart() = 0;
    // -> STOP (from any state); a running routine is unregistered first.
    virtual void Stop() = 0;
};

} // namespace M
