#pragma once
// MCoroutineAsync: waits until an asynchronous operation of the runtime (a scene load) is done.
// A missing operation counts as done.

#include "M/Routine/MCoroutine.h"
#include "M/Routine/MEnumerator.h"

namespace M {

class MCoroutineAsync : public MCoroutine {
public:
    explicit MCoroutineAsync(MAsyncOperation asyncOperation) : _asyncOperation(std::move(asyncOperation)) {}

    bool MoveNext() override;
    void Dispose() override;
    std::string ToString() const override { return "[MCoroutineAsync]"; }

private:
    MAsyncOperation _asyncOperation;
};

} // namespace M
