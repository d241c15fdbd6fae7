#pragma once
// A stream fed by hand: every OnNext is pushed to the subscribers of that moment, in the order they
// subscribed. Button clicks are Subject<Unit> (OnNext() without a value). Completing it completes
// every subscriber, and later subscribers complete at once. The subscribers live in a shared state
// that its observables also hold, so a stream handed out may outlive the subject (it then never
// emits); destroying the subject during its own OnNext is safe. Main thread only.

#include "kits/rx/Observable.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kits::rx {

template <class T = Unit>
class Subject {
public:
    Subject() : m_state(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    void OnNext(const T& value) const { State::Emit(m_state, value); }
    void OnNext() const
        requires std::is_same_v<T, Unit>
    {
        State::Emit(m_state, Unit{});
    }
    void OnCompleted() const { State::Complete(m_state); }
    bool IsCompleted() const { return m_state->completed; }
    // True while some subscription that has not ended listens.
    bool HasObservers() const {
        return std::any_of(m_state->sinks.begin(), m_state->sinks.end(),
                           [](const auto& s) { return !s->lifetime->IsDisposed(); });
    }

    Observable<T> AsObservable() const {
        std::shared_ptr<State> state = m_state;
        return Observable<T>([state](const Sink<T>& sink) { State::Add(state, sink); });
    }
    template <class OnNext>
    Disposable Subscribe(OnNext onNext) const {
        return AsObservable().Subscribe(std::move(onNext));
    }
    template <class OnNext, class OnCompleted>
    Disposable Subscribe(OnNext onNext, OnCompleted onCompleted) const {
        return AsObservable().Subscribe(std::move(onNext), std::move(onCompleted));
    }

private:
    struct State {
        std::vector<std::shared_ptr<Sink<T>>> sinks;
        int emitting = 0;
        bool completed = false;

        // Drops ended subscriptions; never during a walk.
        void Sweep() {
            if (emitting > 0) return;
            sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                                       [](const auto& s) { return s->lifetime->IsDisposed(); }),
                        sinks.end());
        }

        static void Add(const std::shared_ptr<State>& state, const Sink<T>& sink) {
            if (state->completed) {
                sink.OnCompleted();
                return;
            }
            state->Sweep();
            state->sinks.push_back(std::make_shared<Sink<T>>(sink));
            std::weak_ptr<State> weak = state;
            sink.lifetime->OnDispose([weak] {
                if (auto s = weak.lock()) s->Sweep();
            });
        }

        // Walks the subscribers present when the emission began; `state` is held for the walk.
        static void Emit(std::shared_ptr<State> state, const T& value) {
            if (state->completed) return;
            ++state->emitting;
            const size_t count = state->sinks.size();
            for (size_t i = 0; i < count; ++i) {
                std::shared_ptr<Sink<T>> sink = state->sinks[i];
                sink->OnNext(value);
            }
            --state->emitting;
            state->Sweep();
        }

        static void Complete(std::shared_ptr<State> state) {
            if (state->completed) return;
            state->completed = true;
            ++state->emitting;
            const size_t count = state->sinks.size();
            for (size_t i = 0; i < count; ++i) {
                std::shared_ptr<Sink<T>> sink = state->sinks[i];
                sink->OnCompleted();
            }
            --state->emitting;
            state->Sweep();
        }
    };

    std::shared_ptr<State> m_state;
};

} // namespace kits::rx
