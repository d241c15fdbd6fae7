/*
 * Runs a list of routines through one enumerator, Walk, which starts an entry where needed and
 * yields it to the MCoroutiner base to be waited on. StartAdditional builds a new Walk for each
 * run and StopAdditional takes it down. The edit methods return the sequence so that calls can be
 * chained.
 */
#include "M/Routine/MCoroutineSequencce.h"

#include <algorithm>

namespace M {

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::SelfSequence() {
    // Null when no shared_ptr owns the sequence, so chained edits need one made with
    // std::make_shared.
    return std::static_pointer_cast<MCoroutineSequencce>(Self());
}

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::AddCoroutine(std::shared_ptr<IMCoroutine> coroutine) {
    if (_state != COROUTINE_STATE::PROCESSING) sequencceList.push_back(std::move(coroutine));
    return SelfSequence();
}

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::AddCoroutine(const std::vector<std::shared_ptr<IMCoroutine>>& array) {
    if (_state != COROUTINE_STATE::PROCESSING) sequencceList.insert(sequencceList.end(), array.begin(), array.end());
    return SelfSequence();
}

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::RemoveCoroutine(const std::shared_ptr<IMCoroutine>& coroutine) {
    if (_state != COROUTINE_STATE::PROCESSING) {
        if (auto it = std::find(sequencceList.begin(), sequencceList.end(), coroutine); it != sequencceList.end()) {
            sequencceList.erase(it);
        }
    }
    return SelfSequence();
}

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::RemoveCoroutineAt(int index) {
    if (_state != COROUTINE_STATE::PROCESSING && index >= 0 && static_cast<size_t>(index) < sequencceList.size()) {
        sequencceList.erase(sequencceList.begin() + index);
    }
    return SelfSequence();
}

std::shared_ptr<MCoroutineSequencce> MCoroutineSequencce::RemoveCoroutineAll(const std::shared_ptr<IMCoroutine>& coroutine) {
    if (_state != COROUTINE_STATE::PROCESSING) std::erase(sequencceList, coroutine);
    return SelfSequence();
}

void MCoroutineSequencce::StartAdditional() { SetEnumerator(Walk(this, sequencceList)); }

void MCoroutineSequencce::StopAdditional() {
    // The member is emptied before Stop runs, so code called from there sees no current entry,
    // while the local pointer keeps the entry alive.
    if (std::shared_ptr<IMCoroutine> current = std::move(_currentCoroutine)) current->Stop();
    _currentCoroutine.reset();
    ClearEnumerator();
}

// The list is taken by value: the walk iterates its own copy, so a change to the public
// sequencceList during a run cannot invalidate the loop. self is a plain pointer, so the
// enumerator must not be resumed after the sequence is gone.
MEnumerator MCoroutineSequencce::Walk(MCoroutineSequencce* self, std::vector<std::shared_ptr<IMCoroutine>> list) {
    for (const std::shared_ptr<IMCoroutine>& entry : list) {
        std::shared_ptr<MCoroutine> routine = std::dynamic_pointer_cast<MCoroutine>(entry);
        // A null entry ends up here too, as the cast of a null pointer is null.
        if (!routine) continue;
        self->_currentCoroutine = entry;
        const COROUTINE_STATE state = routine->state();
        if (state == COROUTINE_STATE::NONE ||
            ((state == COROUTINE_STATE::DONE || state == COROUTINE_STATE::STOP) && routine->IsAutoStart())) {
            // Unregistered, because the sequence steps the entry and the manager would step it a
            // second time. An entry that is already PROCESSING is not started, only waited on; a
            // timer of 0 finishes inside this call and is yielded as DONE.
            routine->Start(false);
        }
        co_yield routine;
    }
}

void MCoroutineSequencce::Dispose() {
    MCoroutiner::Dispose();
    // After this a new Start walks an empty list until entries are added again.
    sequencceList.clear();
}

} // namespace M
