#pragma once
// A fresh runtime and an empty routine manager for every routine test, plus small routines that
// record what happens to them.
#include "RuntimeFixture.h"

#include "M/Routine/MCoroutine.h"
#include "M/Routine/MCoroutineManager.h"
#include "M/Routine/MEnumerator.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_m {

class RoutineTest : public testing_rt::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        M::MCoroutineManager::Clear();
    }
    void TearDown() override {
        M::MCoroutineManager::Clear();
        RuntimeTest::TearDown();
    }
};

// Counts its steps; finishes (DONE, then its completion callback) in every `finishAt`-th step
// (never with 0). With `failSteps`, its first that many steps throw.
class Stepper : public M::MCoroutine {
public:
    explicit Stepper(int finishEvery = 0, int failFirst = 0) : finishAt(finishEvery), failSteps(failFirst) {}
    bool MoveNext() override {
        if (_state != M::COROUTINE_STATE::PROCESSING) return _state != M::COROUTINE_STATE::DONE;
        ++steps;
        if (failSteps > 0) {
            --failSteps;
            throw std::runtime_error("stepper broke at step " + std::to_string(steps));
        }
        if (finishAt == 0 || steps % finishAt != 0) return true;
        return Complete();
    }
    int steps = 0;
    int finishAt = 0;
    int failSteps = 0;
};

} // namespace testing_m
