/*
 * Holds the one registry, built on the first call to Registry().
 */
#include "rt/render/RenderRegistry.h"

namespace rt::render::detail {

RenderRegistry& Registry() {
    static RenderRegistry registry;
    return registry;
}

} // namespace rt::render::detail
