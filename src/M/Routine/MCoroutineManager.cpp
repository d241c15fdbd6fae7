/*
 * Drives the registered routines from one endless loop on the runtime's scheduler. The first
 * registration creates the manager, whose Awake starts PassLoop, and that loop calls Pass after
 * each frame wait. Start and Stop reach this code through queues that Pass merges before and after
 * its walk. _listed mirrors _coroutinerList, so the two must change together.
 */
#include "M/Routine/MCoroutineManager.h"

#include "M/Routine/MCoroutine.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

#include <algorithm>
#include <exception>
#include <string>

RT_REGISTER_COMPONENT(M::MCoroutineManager, "M.MCoroutineManager");

namespace M {

namespace {

// Whether the routine wants the manager's steps.
bool WantsSteps(const IMCoroutine& c) { return c.state() == COROUTINE_STATE::PROCESSING && c.IsRegisted(); }

void HookShutdownOnce() {
    // Clear does not reset this flag, so registrations after a Clear do not add the shutdown call
    // again.
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    rt::App::AddShutdownCall([] { MCoroutineManager::Clear(); });
}

} // namespace

void MCoroutineManager::AddCoroutiner(std::shared_ptr<IMCoroutine> coroutine) {
    // A manager found in a scene goes with its scene: the next registration makes a new one.
    if (_state == COROUTINE_STATE::NONE || !_running.Get()) {
        HookShutdownOnce();
        if (MCoroutineManager* manager = instance()) manager->Init();
        _state = COROUTINE_STATE::PROCESSING;
    }
    // Queued even when instance() gave no manager; UpdateCoroutineEditor can still step it.
    if (coroutine) _readyCoroutinerList.push_back(std::move(coroutine));
}

void MCoroutineManager::RemoveCoroutine(std::shared_ptr<IMCoroutine> coroutine) {
    if (coroutine) _removeCoroutinerList.push_back(std::move(coroutine));
}

void MCoroutineManager::Awake() {
    _running = this;
    rt::Routines::Start(this, PassLoop());
}

rt::Routine MCoroutineManager::PassLoop() {
    for (;;) {
        co_yield rt::WaitForNextFrame{};
        // The try sits inside the loop, so a throwing step costs one pass and the loop goes on
        // with the next frame.
        try {
            Pass();
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("[MCoroutineManager] ") + e.what());
        } catch (...) {
            rt::Log::Error("[MCoroutineManager] a routine's step failed with an unknown error");
        }
    }
}

void MCoroutineManager::UpdateCoroutineEditor() { Pass(); }

void MCoroutineManager::Pass() {
    // 1. take in the routines registered since the last pass
    if (!_readyCoroutinerList.empty()) {
        std::vector<std::shared_ptr<IMCoroutine>> ready;
        ready.swap(_readyCoroutinerList);
        for (auto& c : ready) {
            // insert reports false for a routine already listed; the old entry keeps its place and
            // the extra pointer is released with the local vector.
            if (_listed.insert(c.get()).second) _coroutinerList.push_back(std::move(c));
        }
    }

    // 2. step; starts and stops made meanwhile only reach the ready and remove lists
    const size_t count = _coroutinerList.size();
    for (size_t i = 0; i < count; ++i) {
        IMCoroutine& c = *_coroutinerList[i];
        if (WantsSteps(c)) {
            // The result is ignored: a routine that ends as DONE here stays listed, and counted by
            // TotalCount, until the next pass finds it no longer wants steps.
            c.MoveNext();
        } else {
            _removeCoroutinerList.push_back(_coroutinerList[i]);
        }
    }

    // 3. drop what was queued, unless it was registered again meanwhile
    if (!_removeCoroutinerList.empty()) {
        std::vector<std::shared_ptr<IMCoroutine>> removals;
        removals.swap(_removeCoroutinerList);
        std::unordered_set<const IMCoroutine*> drop;
        for (const auto& c : removals) {
            // A routine both started and stopped during the walk is still in the ready list and
            // not yet in _listed, so it is passed over here; the next pass takes it in, queues it
            // and drops it. The set also absorbs a routine queued twice.
            if (!WantsSteps(*c) && _listed.count(c.get())) drop.insert(c.get());
        }
        if (!drop.empty()) {
            // The raw pointers in drop stay valid throughout, because removals owns each of those
            // routines until this block ends.
            std::erase_if(_coroutinerList, [&](const std::shared_ptr<IMCoroutine>& c) {
                if (!drop.count(c.get())) return false;
                _listed.erase(c.get());
                // A routine that ended by itself still carries the flag, since Complete does not
                // clear it.
                if (auto* routine = dynamic_cast<MCoroutine*>(c.get())) routine->_isRegisted = false;
                return true;
            });
        }
    }
}

// The routines are released, not stopped: their own state and flag stay as they were. NONE sends
// the next registration through the setup branch again.
void MCoroutineManager::Clear() {
    _readyCoroutinerList.clear();
    _coroutinerList.clear();
    _removeCoroutinerList.clear();
    _listed.clear();
    _state = COROUTINE_STATE::NONE;
}

} // namespace M
