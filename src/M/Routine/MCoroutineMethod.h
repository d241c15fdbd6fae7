#pragma once
// MCoroutineMethod: a routine that calls a method for a fresh enumerator on every Start, so it can
// run again after it ended (unlike a plain MCoroutiner).
//
//   M::MEnumerator Pulse(int times);                                  // a coroutine function
//   M::MCoroutineMethod<int>::StartCoroutine(&Pulse, 3);               // always registered
//   M::MCoroutineMethod<>::StartCoroutine(&Intro);                     // no arguments
//
// The template arguments are the method's parameter types (none, one or two in the game's use);
// the arguments are kept by value and passed on every start. Stop drops the enumerator and the
// child. A routine without a method stops in its first step.

#include "M/Routine/MCoroutiner.h"

#include <functional>
#include <memory>
#include <tuple>

namespace M {

template <class... Args>
class MCoroutineMethod : public MCoroutiner {
public:
    using CoroutineMethod = std::function<MEnumerator(Args...)>;

    explicit MCoroutineMethod(CoroutineMethod method, Args... args)
        : _coroutineMethod(std::move(method)), _args(std::move(args)...) {}

    static std::shared_ptr<MCoroutineMethod> StartCoroutine(CoroutineMethod method, Args... args) {
        auto routine = std::make_shared<MCoroutineMethod>(std::move(method), std::move(args)...);
        routine->Start(true);
        return routine;
    }

protected:
    void StartAdditional() override {
        if (_coroutineMethod) {
            SetEnumerator(std::apply(_coroutineMethod, _args));
        } else {
            ClearEnumerator();
        }
    }
    void StopAdditional() override {
        ClearEnumerator();
        ClearChild();
    }

private:
    CoroutineMethod _coroutineMethod;
    std::tuple<Args...> _args;
};

} // namespace M
