#pragma once
// MCoroutine: the base of every routine (see IMCoroutine for the contract).
//
// State machine: NONE -> PROCESSING on Start; PROCESSING -> DONE when the routine's condition holds
// or its enumerator ends (the completion callback runs right after, inside that step);
// PROCESSING -> STOP on Stop or Dispose; NONE or DONE -> STOP on Stop without other effect;
// DONE or STOP -> PROCESSING on a new Start (timers re-arm, sequences and method routines rebuild
// their enumerator).
//
// Start(isRegist): returns a running routine unchanged; otherwise PROCESSING, registers with
// MCoroutineManager when asked, runs StartAdditional and then the first step (MoveNext).
// Stop: a running routine is unregistered and runs StopAdditional; the state becomes STOP in every
// case. ReStart: Stop, then Start(true). Dispose: Stop, then the completion callback is dropped.
//
// Subclasses override MoveNext (the base throws std::logic_error: not implemented) and, where they
// arm or release something, StartAdditional and StopAdditional. A simple wait's MoveNext is
//   if (_state != COROUTINE_STATE::PROCESSING) return _state != COROUTINE_STATE::DONE;
//   if (!finished) return true;
//   return Complete();
// Main thread only.

#include "M/Routine/IMCoroutine.h"

#include <memory>
#include <string>

namespace M {

class MCoroutine : public IMCoroutine, public std::enable_shared_from_this<MCoroutine> {
public:
    ~MCoroutine() override = default;
    MCoroutine(const MCoroutine&) = delete;
    MCoroutine& operator=(const MCoroutine&) = delete;

    bool IsAutoStart() const override { return false; }
    bool IsRegisted() const final { return _isRegisted; }
    COROUTINE_STATE state() const final { return _state; }
    const MCoroutineDoneHandler& DoneHandler() const final { return _doneHandler; }
    void SetDoneHandler(MCoroutineDoneHandler handler) final { _doneHandler = std::move(handler); }
    std::shared_ptr<IMCoroutine> OnComplete(MCoroutineDoneHandler handler) final;
    std::shared_ptr<IMCoroutine> Start(bool isRegist = true) final;
    std::shared_ptr<IMCoroutine> ReStart() override;
    void Stop() override;
    void Dispose() override;

    bool MoveNext() override;
    IMCoroutine* Current() final { return this; }
    void Reset() final {}

    // The routine as text, for logs ("[MCoroutineTime: delayTime=0.5]").
    virtual std::string ToString() const;

    // This routine as a shared pointer (null for one that no shared_ptr owns).
    std::shared_ptr<MCoroutine> Self() { return weak_from_this().lock(); }

protected:
    MCoroutine() = default;
    // Run by Start before the first step.
    virtual void StartAdditional() {}
    // Run by Stop when the routine was running.
    virtual void StopAdditional() {}
    // The end of a simple wait: DONE, then the completion callback. Returns whether the routine goes
    // on (a callback that restarted it keeps it going).
    bool Complete();
    // Runs the completion callback (if any) with this routine; the routine stays alive meanwhile.
    void InvokeDoneHandler();

    bool _isRegisted = false;
    COROUTINE_STATE _state = COROUTINE_STATE::NONE;
    MCoroutineDoneHandler _doneHandler;

private:
    friend class MCoroutineManager;
};

} // namespace M
