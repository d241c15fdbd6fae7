#pragma once
// A list of listeners for one gesture event. Listeners run in the order they subscribed.
//
// Re-entrancy: a listener may subscribe or unsubscribe any listener (itself included) while the
// event is being emitted. A listener unsubscribed during an emit is not called for the rest of
// it; a listener subscribed during an emit is first called by the next emit.
// Lifetime: the signal lives as long as the component that owns it; callers that may outlive the
// component keep an rt::Ref to it and unsubscribe only while it resolves. Main thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kits::gesture {

// Identifies one subscription; 0 is never issued.
using ListenerId = uint64_t;

template <class Args>
class Signal {
public:
    using Listener = std::function<void(const Args&)>;

    ListenerId Subscribe(Listener listener) {
        const ListenerId id = m_nextId++;
        m_entries.push_back({id, std::make_shared<const Listener>(std::move(listener)), false});
        return id;
    }

    // False when `id` is not (or no longer) subscribed here.
    bool Unsubscribe(ListenerId id) {
        for (Entry& e : m_entries) {
            if (e.id == id && !e.removed) {
                e.removed = true;
                if (m_emitDepth == 0) Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (Entry& e : m_entries) e.removed = true;
        if (m_emitDepth == 0) Compact();
    }

    size_t Count() const {
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.removed; }));
    }

    void Emit(const Args& args) {
        ++m_emitDepth;
        const size_t count = m_entries.size(); // later subscribers wait for the next emit
        for (size_t i = 0; i < count; ++i) {
            if (m_entries[i].removed) continue;
            // Held by value: the entry list may grow (and move) while the listener runs.
            const std::shared_ptr<const Listener> listener = m_entries[i].listener;
            (*listener)(args);
        }
        if (--m_emitDepth == 0) Compact();
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> listener;
        bool removed;
    };

    void Compact() {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                        m_entries.end());
    }

    std::vector<Entry> m_entries;
    ListenerId m_nextId = 1;
    int m_emitDepth = 0;
};

} // namespace kits::gesture
