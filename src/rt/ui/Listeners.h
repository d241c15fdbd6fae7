#pragma once
// A list of callbacks for a UI event (a button's clicks, an input field's submit). Add returns a
// token for Remove. Invoke calls a snapshot of the list, so a listener may add or remove listeners
// (itself included) while it runs; a listener removed during an Invoke is not called afterwards in it.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace rt::ui {

template <class... Args>
class Listeners {
public:
    using Callback = std::function<void(Args...)>;

    // Tokens are positive and never reused by the same list.
    int Add(Callback callback) {
        const int token = m_next++;
        m_entries.push_back({token, std::move(callback)});
        return token;
    }
    void Remove(int token) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == token; }),
                        m_entries.end());
    }
    void Clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = m_entries;
        for (const Entry& e : snapshot) {
            if (!Contains(e.token)) continue;
            e.callback(args...);
        }
    }

private:
    struct Entry {
        int token;
        Callback callback;
    };
    bool Contains(int token) const {
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.token == token; });
    }
    std::vector<Entry> m_entries;
    int m_next = 1;
};

} // namespace rt::ui
