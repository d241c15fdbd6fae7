#pragma once
// MCoroutineMethod: a routine that calls a method for a fresh enumerator on every Start, so it can
// run again after it ended (unlike a plain MCoroutiner).
//
//   M::MEnumerator Pulse(int times);                                  // a coroutine function
//   M::MCoroutineMethod<int>::StartCoroutine(&Pulse, 3);               // always registered
//   M::MCoroutineMethod<>::StartCoroutine(&Intro);                     // no arguments
//
// MCoroutineMethod<> takes a parameterless method, MCoroutineMethod<T1> one argument and
// MCoroutineMethod<T1, T2> two; the arguments are kept by value and passed on every start.
// Stop drops the enumerator and the child. A routine without a method stops in its first step.

#include "M/Routine/MCoroutiner.h"

#include <functional>
#include <memory>

namespace M {

template <class T1 = void, class T2 = void>
class MCoroutineMethod : public MCoroutiner {
public:
    using CoroutineMethod = std::function<MEnumerator(T1, T2)>;

    MCoroutineMethod(CoroutineMethod method, T1 t1, T2 t2)
        : _coroutineMethod(std::move(method)), _t1(std::move(t1)), _t2(std::move(t2)) {}

    static std::shared_ptr<MCoroutineMethod> StartCoroutine(CoroutineMethod method, T1 t1, T2 t2) {
        auto routine = std::make_shared<MCoroutineMethod>(std::move(method), std::move(t1), std::move(t2));
        routine->Start(true);
        return routine;
    }

protected:
    void StartAdditional() override {
        if (_coroutineMethod) {
            SetEnumerator(_coroutineMethod(_t1, _t2));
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
    T1 _t1;
    T2 _t2;
};

template <class T1>
class MCoroutineMethod<T1, void> : public MCoroutiner {
public:
    using CoroutineMethod = std::function<MEnumerator(T1)>;

    MCoroutineMethod(CoroutineMethod method, T1 t1) : _coroutineMethod(std::move(method)), _t1(std::move(t1)) {}

    static std::shared_ptr<MCoroutineMethod> StartCoroutine(CoroutineMethod method, T1 t1) {
        auto routine = std::make_shared<MCoroutineMethod>(std::move(method), std::move(t1));
        routine->Start(true);
        return routine;
    }

protected:
    void StartAdditional() override {
        if (_coroutineMethod) {
            SetEnumerator(_coroutineMethod(_t1));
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
    T1 _t1;
};

template <>
class MCoroutineMethod<void, void> : public MCoroutiner {
public:
    using CoroutineMethod = std::function<MEnumerator()>;

    explicit MCoroutineMethod(CoroutineMethod method) : _coroutineMethod(std::move(method)) {}

    static std::shared_ptr<MCoroutineMethod> StartCoroutine(CoroutineMethod method) {
        auto routine = std::make_shared<MCoroutineMethod>(std::move(method));
        routine->Start(true);
        return routine;
    }

protected:
    void StartAdditional() override {
        if (_coroutineMethod) {
            SetEnumerator(_coroutineMethod());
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
};

} // namespace M
