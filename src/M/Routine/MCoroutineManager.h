#pragma once
// MCoroutineManager: steps every registered routine once per frame.
//
// A scene singleton (object "[M.MCoroutineManager]", created by the first registered Start or the
// first MCoroutineYieldInstruction, kept across scene loads). Its lists are class-wide:
//   _readyCoroutinerList   routines registered since the last pass
//   _coroutinerList        routines the pass steps (TotalCount)
//   _removeCoroutinerList  routines to drop at the end of a pass
// When the component wakes it starts its pass loop on the runtime's routine scheduler
// (rt::Routines, on its own object), so the pass runs once per frame in the frame's routine phase:
// after Update and the task kit's awaiters, before tweens and animators. One pass:
//   1. the ready routines are appended to _coroutinerList, in order;
//   2. each routine of _coroutinerList, in order, is stepped (MoveNext) while it is running and
//      registered; any other is queued for removal;
//   3. the queued removals are taken out of _coroutinerList.
// An exception from a step is written to the error log ("[MCoroutineManager] " and its text) and
// ends that pass (later routines wait for the next frame, the removals too); the failing routine
// stays registered. Routines that start or stop routines inside a step only touch the ready and
// remove lists, so _coroutinerList never changes while it is walked; a routine registered during a
// pass gets its first managed step in the next pass (its first step already ran inside Start).
// A routine appears at most once in _coroutinerList: registering one that is still listed (a
// completion callback that restarts its routine, a Stop and Start in one frame) keeps the entry.
// Main thread only.

#include "M/Core/MSingletonWithMono.h"
#include "M/Routine/IMCoroutine.h"
#include "rt/core/Routine.h"

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

namespace M {

class MCoroutineManager : public MSingletonWithMono<MCoroutineManager> {
public:
    // Internal to the routines (called by Start and Stop); both ignore a null routine.
    static void AddCoroutiner(std::shared_ptr<IMCoroutine> coroutine);
    static void RemoveCoroutine(std::shared_ptr<IMCoroutine> coroutine);

    // Number of routines the pass steps.
    static size_t TotalCount() { return _coroutinerList.size(); }
    // NONE until the first registration, then PROCESSING.
    static COROUTINE_STATE state() { return _state; }
    // Performs one pass without catching errors, for driving routines outside the frame loop.
    static void UpdateCoroutineEditor();
    // Forgets every routine and the manager (runtime shutdown and tests).
    static void Clear();

    void Awake() override;

private:
    static rt::Routine PassLoop();
    static void Pass();

    static inline std::vector<std::shared_ptr<IMCoroutine>> _readyCoroutinerList;
    static inline std::vector<std::shared_ptr<IMCoroutine>> _coroutinerList;
    static inline std::vector<std::shared_ptr<IMCoroutine>> _removeCoroutinerList;
    // The routines in _coroutinerList, so a routine is listed once.
    static inline std::unordered_set<const IMCoroutine*> _listed;
    static inline COROUTINE_STATE _state = COROUTINE_STATE::NONE;
    // The manager whose pass loop runs.
    static inline rt::Ref<MCoroutineManager> _running;
};

} // namespace M
