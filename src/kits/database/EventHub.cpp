#include "kits/database/EventHub.h"

#include <algorithm>

namespace kits::database {

int EventHub::Subscribe(Listener listener) {
    const int token = m_nextToken++;
    m_entries.push_back({token, std::make_shared<Listener>(std::move(listener))});
    return token;
}

void EventHub::Unsubscribe(int token) {
    std::erase_if(m_entries, [token](const Entry& entry) { return entry.token == token; });
}

void EventHub::Publish(const ChangeEvent& event) {
    // Walk a copy: listeners may change the subscriptions. One removed during the walk is skipped.
    const std::vector<Entry> entries = m_entries;
    for (const Entry& entry : entries) {
        const bool stillSubscribed = std::any_of(m_entries.begin(), m_entries.end(),
                                                 [&](const Entry& current) { return current.token == entry.token; });
        if (stillSubscribed) (*entry.listener)(event);
    }
}

} // namespace kits::database
