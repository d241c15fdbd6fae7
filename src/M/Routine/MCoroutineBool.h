#pragma once
// MCoroutineBool: waits until someone sets `value` to true. Auto-starting.
//
//   auto ready = std::make_shared<M::MCoroutineBool>();
//   co_yield ready;                 // in an enumerator: resumes after ready->value = true

#include "M/Routine/MCoroutine.h"

#include <string>

namespace M {

class MCoroutineBool : public MCoroutine {
public:
    MCoroutineBool() = default;

    bool IsAutoStart() const override { return true; }
    bool MoveNext() override;
    std::string ToString() const override { return "[MCoroutineBool]"; }

    bool value = false;
};

} // namespace M
