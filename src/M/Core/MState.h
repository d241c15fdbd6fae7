#pragma once
// MState<T, E>: the current value of an enumeration E owned by a T, with change listeners.
//
//   M::MState<MUIItem, MUIItem::STATE> _state{this, MUIItem::STATE::NONE};
//   auto id = _state.addStateChangeHandler([](auto& s) { ... s.prev() ... s.current() ... });
//   _state.setState(MUIItem::STATE::OPEN);
//
// A change to a different value (compared as a signed 64-bit integer) sets prev to the old value
// and current to the new one, then calls every listener synchronously with the holder. Writing
// the present value does nothing. A listener may change the state again (a nested change runs at
// once, inside the outer one) and may add or remove listeners: each change calls the listeners
// attached when it began, in the order they were added. No locks; main thread use.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace M {

template <class T, class E>
class MState {
    static_assert(std::is_enum_v<E>, "MState holds an enumeration.");

public:
    using Handler = std::function<void(MState&)>;
    // Names one attached listener; 0 is never handed out.
    using HandlerId = std::uint64_t;

    // `setTarget` is the owner (not owned; it must outlive the holder or never be read after).
    MState(T* setTarget, E initState)
        : _target(setTarget), _currentValue(ToValue(initState)), _current(initState), _prev(initState) {}

    T* target() const { return _target; }
    E current() const { return _current; }
    E prev() const { return _prev; }

    // Writes the state (the `current` setter).
    void current(E state) { setState(state); }
    void setState(E state) {
        const std::int64_t value = ToValue(state);
        if (value == _currentValue) return;
        _currentValue = value;
        _prev = _current;
        _current = state;
        if (_StateChangeHandler.empty()) return;
        // Walk a snapshot: listeners may add, remove or change the state again.
        const std::vector<Entry> listeners = _StateChangeHandler;
        for (const Entry& entry : listeners) entry.handler(*this);
    }

    // Attaches a listener; the id removes it again.
    HandlerId addStateChangeHandler(Handler handler) {
        const HandlerId id = _nextHandlerId++;
        _StateChangeHandler.push_back({id, std::move(handler)});
        return id;
    }
    // False when no listener has that id (already removed, or never attached).
    bool removeStateChangeHandler(HandlerId id) {
        for (auto it = _StateChangeHandler.begin(); it != _StateChangeHandler.end(); ++it) {
            if (it->id == id) {
                _StateChangeHandler.erase(it);
                return true;
            }
        }
        return false;
    }
    void clearStateChangeHandler() { _StateChangeHandler.clear(); }

private:
    struct Entry {
        HandlerId id;
        Handler handler;
    };

    static std::int64_t ToValue(E state) {
        return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(state));
    }

    T* _target;
    std::int64_t _currentValue;
    E _current;
    E _prev;
    std::vector<Entry> _StateChangeHandler;
    HandlerId _nextHandlerId = 1;
};

} // namespace M
