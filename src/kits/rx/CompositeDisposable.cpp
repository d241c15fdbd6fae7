/*
 * Holds subscription handles in a vector and ends them together. Clear empties the bag but leaves
 * it usable, while Dispose also marks it so that Add ends later items on arrival. The destructor
 * and move assignment both go through Clear.
 */
#include "kits/rx/CompositeDisposable.h"

#include <algorithm>

namespace kits::rx {

CompositeDisposable::~CompositeDisposable() { Clear(); }

CompositeDisposable::CompositeDisposable(CompositeDisposable&& other) noexcept
    : m_items(std::move(other.m_items)), m_disposed(other.m_disposed) {
    // The source keeps its own m_disposed flag, so a moved-from bag that was still open can be
    // filled again.
    other.m_items.clear();
}

CompositeDisposable& CompositeDisposable::operator=(CompositeDisposable&& other) noexcept {
    if (this != &other) {
        Clear();
        m_items = std::move(other.m_items);
        m_disposed = other.m_disposed;
        other.m_items.clear();
    }
    return *this;
}

void CompositeDisposable::Add(Disposable item) {
    if (m_disposed) {
        item.Dispose();
        return;
    }
    if (item.IsDisposed()) return;
    // Keep a bag that collects finished one-shots from growing without end.
    if (m_items.size() >= 16 && m_items.size() == m_items.capacity()) {
        // Runs only when the next push would reallocate: at size 16 and capacity 16, one finished
        // item removed makes room without growth.
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [](const Disposable& d) { return d.IsDisposed(); }),
                      m_items.end());
    }
    m_items.push_back(std::move(item));
}

void CompositeDisposable::Clear() {
    // Taken out first: disposing may run code that adds to or clears this bag.
    std::vector<Disposable> items = std::move(m_items);
    m_items.clear();
    for (const Disposable& item : items) item.Dispose();
}

void CompositeDisposable::Dispose() {
    // Set before Clear, so an item added by a running dispose action is ended rather than kept.
    m_disposed = true;
    Clear();
}

size_t CompositeDisposable::Count() const {
    return static_cast<size_t>(
        std::count_if(m_items.begin(), m_items.end(), [](const Disposable& d) { return !d.IsDisposed(); }));
}

} // namespace kits::rx
