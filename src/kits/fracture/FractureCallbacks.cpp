#include "kits/fracture/FractureCallbacks.h"

namespace kits::fracture {

FractureCallbacks& FractureCallbacks::Global() {
    static auto* callbacks = new FractureCallbacks(); // lives for the process: the game installs it once
    return *callbacks;
}

} // namespace kits::fracture
