#pragma once
// Sorting layers: named bands that canvases are drawn in, lowest order first; within a band the
// canvases' sorting orders decide. "Default" (order 0) and "UI" (order 1) exist from the start;
// more are appended with Add. Main thread only.

#include <string>
#include <string_view>

namespace rt::ui {

class SortingLayers {
public:
    // The layer's order, or -1 when no layer has that name.
    static int Order(std::string_view name);
    // Appends a layer above every existing one and returns its order (an existing name keeps its order).
    static int Add(std::string name);
    static int Count();
};

} // namespace rt::ui
