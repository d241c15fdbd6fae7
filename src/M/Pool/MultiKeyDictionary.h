#pragma once
// A two-level dictionary: T1 -> (T2 -> T3). Indexing the outer level creates an empty inner
// dictionary for a new key, as std::map does. Main thread only.

#include <map>

namespace M {

template <class T1, class T2, class T3>
class MultiKeyDictionary : public std::map<T1, std::map<T2, T3>> {
public:
    using std::map<T1, std::map<T2, T3>>::map;

    // Whether key1 has an inner dictionary that holds key2. Creates nothing.
    bool ContainsKey(const T1& key1, const T2& key2) const {
        const auto outer = this->find(key1);
        return outer != this->end() && outer->second.contains(key2);
    }
};

} // namespace M
