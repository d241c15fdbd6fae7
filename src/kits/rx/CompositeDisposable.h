#pragma once
// A bag of subscriptions that end together. Destroying the bag disposes what it holds, so a bag kept
// as a member ends its owner's subscriptions with it; assigning a new bag over an old one disposes
// the old contents first. Safe to use from inside an emission of a subscription it holds.

#include "kits/rx/Disposable.h"

#include <cstddef>
#include <vector>

namespace kits::rx {

class CompositeDisposable {
public:
    CompositeDisposable() = default;
    ~CompositeDisposable();
    CompositeDisposable(CompositeDisposable&& other) noexcept;
    CompositeDisposable& operator=(CompositeDisposable&& other) noexcept;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;

    // Keeps `item`; once the bag is disposed, items added are disposed at once.
    void Add(Disposable item);
    // Disposes every item; the bag stays usable.
    void Clear();
    // Disposes every item and every later one.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }
    // Items held that are not yet disposed.
    size_t Count() const;

private:
    std::vector<Disposable> m_items;
    bool m_disposed = false;
};

} // namespace kits::rx
