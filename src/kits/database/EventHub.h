#pragma once
// Change notifications of a repository: a value written, a row added, the content replaced.
// Listeners are called synchronously on the main thread, in subscription order; a listener may
// subscribe or unsubscribe (itself included) while being called.

#include "kits/database/Id128.h"

#include <functional>
#include <memory>
#include <vector>

namespace kits::database {

struct ChangeEvent {
    enum class Kind {
        ValueChanged, // `table`, `column`, `row` say which value
        EntityAdded,  // `table` and the new `row`
        Reloaded,     // the whole content was replaced or cleared; handles must be resolved again
    };
    Kind kind = Kind::ValueChanged;
    Id128 table;
    Id128 column;
    int row = -1;
};

class EventHub {
public:
    using Listener = std::function<void(const ChangeEvent&)>;

    // Returns a token for Unsubscribe; tokens are never reused.
    int Subscribe(Listener listener);
    void Unsubscribe(int token);
    void Publish(const ChangeEvent& event);

private:
    struct Entry {
        int token = 0;
        std::shared_ptr<Listener> listener;
    };
    std::vector<Entry> m_entries;
    int m_nextToken = 1;
};

} // namespace kits::database
