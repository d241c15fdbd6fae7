#pragma once
// MCoroutineTime: waits `delayTime` seconds of scaled game time (rt::Time::time), so a time scale
// of 0 holds it. Armed by every Start from the clock of that moment; a delay of 0 (or less)
// finishes inside Start. Auto-starting: yielding an unstarted timer starts it.
//
//   M::MCoroutineTime::StartCoroutine(2.0f, [](M::IMCoroutine*) { ... });   // registered
//   co_yield std::make_shared<M::MCoroutineTime>(0.5f);                     // inside an enumerator

#include "M/Routine/MCoroutine.h"

#include <memory>
#include <string>

namespace M {

class MCoroutineTime : public MCoroutine {
public:
    explicit MCoroutineTime(float time) : delayTime(time) {}

    // A new timer of `delay` seconds, started with Start(isRegist).
    static std::shared_ptr<MCoroutine> StartCoroutine(float delay, MCoroutineDoneHandler completeHandler = nullptr,
                                                      bool isRegist = true);

    bool IsAutoStart() const override { return true; }
    bool MoveNext() override;
    std::string ToString() const override;

    float delayTime = 0.0f; // seconds
    double targetTime = 0.0; // seconds of game time at which it finishes (set by Start)

protected:
    void StartAdditional() override;
};

} // namespace M
