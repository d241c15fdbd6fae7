#pragma once
// A list of callbacks for one event (a button's clicks, an input field's submit, a gesture's
// moves). Listeners run in the order they were added; Add returns a token for Remove.
//
// Re-entrancy: a listener may add or remove any listener (itself included) while the event is
// being invoked. A listener removed during an Invoke is not called for the rest of it; a listener
// added during an Invoke is first called by the next one.
// Lifetime: the list lives as long as the object that owns it; callers that may outlive that
// object keep an rt::Ref to it and remove their listener only while it resolves. Main thread only.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

// Identifies one listener in its list: positive, never reused by the same list; 0 is never issued.
using ListenerId = int;

template <class... Args>
class Listeners {
public:
    using Callback = std::function<void(Args...)>;

    ListenerId Add(Callback callback) {
        const ListenerId id = m_nextId++;
        m_entries.push_back({id, std::make_shared<const Callback>(std::move(callback)), false});
        return id;
    }

    // False when `id` is not (or no longer) in the list.
    bool Remove(ListenerId id) {
        for (Entry& e : m_entries) {
            if (e.id == id && !e.removed) {
                e.removed = true;
                if (m_invokeDepth == 0) Compact();
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (Entry& e : m_entries) e.removed = true;
        if (m_invokeDepth == 0) Compact();
    }

    size_t size() const {
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.removed; }));
    }
    bool empty() const { return size() == 0; }

    void Invoke(Args... args) {
        ++m_invokeDepth;
        const size_t count = m_entries.size(); // later listeners wait for the next invoke
        for (size_t i = 0; i < count; ++i) {
            if (m_entries[i].removed) continue;
            // Held by value: the list may grow (and move) while the listener runs.
            const std::shared_ptr<const Callback> callback = m_entries[i].callback;
            (*callback)(args...);
        }
        if (--m_invokeDepth == 0) Compact();
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Callback> callback;
        bool removed;
    };

    void Compact() {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.removed; }),
                        m_entries.end());
    }

    std::vector<Entry> m_entries;
    ListenerId m_nextId = 1;
    int m_invokeDepth = 0;
};

} // namespace rt
