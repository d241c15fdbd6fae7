/*
 * Keeps the layer names in one shared list where a name's index is its order. Layers are only
 * appended, so an order already handed out stays valid; the first Add of a new name returns 2.
 */
#include "rt/ui/SortingLayers.h"

#include <vector>

namespace rt::ui {
namespace {

std::vector<std::string>& Names() {
    static std::vector<std::string> names{"Default", "UI"};
    return names;
}

} // namespace

int SortingLayers::Order(std::string_view name) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int SortingLayers::Add(std::string name) {
    if (const int existing = Order(name); existing >= 0) return existing;
    Names().push_back(std::move(name));
    return static_cast<int>(Names().size()) - 1;
}

int SortingLayers::Count() { return static_cast<int>(Names().size()); }

} // namespace rt::ui
