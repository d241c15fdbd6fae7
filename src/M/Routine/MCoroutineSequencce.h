#pragma once
// MCoroutineSequencce: runs its routines one after another.
//
//   auto seq = std::make_shared<M::MCoroutineSequencce>();
//   seq->AddCoroutine(std::make_shared<M::MCoroutineTime>(0.5f))->AddCoroutine(fade);
//   seq->OnComplete(onDone);
//   seq->Start();
//
// Every Start walks `sequencceList` from its first entry: each entry becomes `currentCoroutine`;
// an entry in NONE is started unregistered, a finished (DONE or STOP) auto-starting entry (a
// timer, a flag, a web request) is started again, any other is left as it is; then the sequence
// waits on it as an MCoroutiner waits on a yielded routine. So on a rerun finished timers run
// again, while a finished entry that does not auto-start is passed over in one step. After the
// last entry the sequence is DONE and its completion callback runs. Entries that are not
// MCoroutines are skipped. Stopping the sequence disposes the entry it waits on (as any
// MCoroutiner disposes its child) and stops the current entry.
// Edits (AddCoroutine, RemoveCoroutine…) return the sequence and are ignored while it runs.

#include "M/Routine/MCoroutiner.h"

#include <memory>
#include <string>
#include <vector>

namespace M {

class MCoroutineSequencce : public MCoroutiner {
public:
    MCoroutineSequencce() = default;

    std::shared_ptr<MCoroutineSequencce> AddCoroutine(std::shared_ptr<IMCoroutine> coroutine);
    std::shared_ptr<MCoroutineSequencce> AddCoroutine(const std::vector<std::shared_ptr<IMCoroutine>>& array);
    // Removes the first occurrence.
    std::shared_ptr<MCoroutineSequencce> RemoveCoroutine(const std::shared_ptr<IMCoroutine>& coroutine);
    // Removes the entry at `index` (an index outside the list changes nothing).
    std::shared_ptr<MCoroutineSequencce> RemoveCoroutineAt(int index);
    // Removes every occurrence.
    std::shared_ptr<MCoroutineSequencce> RemoveCoroutineAll(const std::shared_ptr<IMCoroutine>& coroutine);

    // The entry now running, or null.
    const std::shared_ptr<IMCoroutine>& currentCoroutine() const { return _currentCoroutine; }

    void Dispose() override;
    std::string ToString() const override { return "[MCoroutineSequencce]"; }

    std::vector<std::shared_ptr<IMCoroutine>> sequencceList;

protected:
    void StartAdditional() override;
    void StopAdditional() override;

private:
    static MEnumerator Walk(MCoroutineSequencce* self, std::vector<std::shared_ptr<IMCoroutine>> list);
    std::shared_ptr<MCoroutineSequencce> SelfSequence();

    std::shared_ptr<IMCoroutine> _currentCoroutine;
};

} // namespace M
