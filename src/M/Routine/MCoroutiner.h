#pragma once
// MCoroutiner: a routine that drives an enumerator (MEnumerator) and waits on what it yields.
//
//   M::MEnumerator Blink(rt::Ref<rt::GameObject> go) { ... co_yield ...; }
//   std::shared_ptr<M::MCoroutiner> r = M::MCoroutiner::StartCoroutine(Blink(go), [](M::IMCoroutine*) { ... });
//
// One step (MoveNext) while it runs:
//   - without a current wait (child): advance the enumerator. When it has ended the routine is
//     DONE and the completion callback runs. Otherwise the yielded value becomes the child:
//       an MCoroutine           itself (started unregistered when it is auto-starting: the timers,
//                               the flag and the web request; others must be started already)
//       another enumerator      a new MCoroutiner on it, started unregistered
//       an async operation      a new MCoroutineAsync, started unregistered
//       a runtime wait object   a new MCoroutineYieldInstruction, started unregistered
//       a tween                 a new MCoroutineTween, started unregistered
//       an animator             MCoroutineAnimator::StartCoroutine(animator, 0, none, false)
//     nullptr and values of any other kind make a wait of one step.
//   - the child rule, at once for a new child and at the start of every later step: a child that
//     is not running is dropped; a running registered child is left to the manager; a running
//     unregistered child is stepped and dropped when that step returns false.
// The enumerator is advanced only in a step that begins without a child, so after a wait ends
// the enumerator resumes one step later; a yielded routine that was never started is dropped at
// once, a wait of one step.
// Stop also disposes the child (which drops its completion callback). ReStart does nothing (an
// enumerator cannot be rewound): a plain MCoroutiner whose enumerator ended has none, so starting
// it again stops it in its first step. The enumerator may stop or dispose its own routine.
//
// An enumerator that is a member function of a component must not run on after the component is
// gone: give the routine that component as its owner (StartCoroutine(owner, ...) or SetOwner).
// The first step that finds its owner destroyed, or its destruction requested, stops the routine
// (STOP, no completion) instead of advancing the enumerator.

#include "M/Routine/MCoroutine.h"
#include "M/Routine/MEnumerator.h"

#include <any>
#include <memory>
#include <optional>

namespace M {

class MCoroutiner : public MCoroutine {
public:
    MCoroutiner() = default;
    explicit MCoroutiner(MEnumerator enumerator, MCoroutineDoneHandler completeHandler = nullptr);

    // A new routine in NONE with that enumerator and completion callback; not started.
    static std::shared_ptr<MCoroutiner> CreateCoroutine(MEnumerator enumerator, MCoroutineDoneHandler completeHandler = nullptr);
    // A new routine on `enumerator`, started with Start(isRegist).
    static std::shared_ptr<MCoroutiner> StartCoroutine(MEnumerator enumerator, MCoroutineDoneHandler completeHandler = nullptr,
                                                       bool isRegist = true);
    // The same, owned by `owner` (see above).
    static std::shared_ptr<MCoroutiner> StartCoroutine(const rt::Object* owner, MEnumerator enumerator,
                                                       MCoroutineDoneHandler completeHandler = nullptr, bool isRegist = true);
    // A new routine whose enumerator yields `asyncOperation` once and then ends, started.
    static std::shared_ptr<MCoroutiner> StartCoroutine(MAsyncOperation asyncOperation,
                                                       MCoroutineDoneHandler completeHandler = nullptr, bool isRegist = true);

    bool MoveNext() override;
    std::shared_ptr<IMCoroutine> ReStart() override;
    void Stop() override;
    void Dispose() override;
    std::string ToString() const override { return "[MCoroutiner]"; }

    // The wait in progress, or null.
    const std::shared_ptr<MCoroutine>& childCoroutine() const { return _childCoroutine; }
    bool hasEnumerator() const { return _enumerator.has_value(); }
    // Ties the routine to `owner` (null: to nothing); returns the routine.
    std::shared_ptr<MCoroutiner> SetOwner(const rt::Object* owner);

protected:
    // Installs a new enumerator (sequence and method routines, on every start).
    void SetEnumerator(MEnumerator enumerator);
    // Drops the enumerator; safe while the enumerator itself is running (it is freed after it
    // suspends).
    void ClearEnumerator();
    void ClearChild() { _childCoroutine.reset(); }

    std::any _internalEnumerator;
    std::optional<MEnumerator> _enumerator;
    std::shared_ptr<MCoroutine> _childCoroutine;

private:
    static MEnumerator internalEnumerator(MAsyncOperation operation);
    // Advances the enumerator; false when it has ended.
    bool Advance();
    // Makes the child for the value just yielded; false when the value makes no wait.
    bool TakeChild(MYield& yielded);
    void ApplyChildRule();

    bool _advancing = false;
    std::optional<MEnumerator> _retiredEnumerator;
    rt::ObjectId _owner{};
};

} // namespace M
