/*
 * Registers the component type under the string name "rt.ImagePass".
 */
#include "rt/render/ImagePass.h"

#include "rt/core/TypeRegistry.h"

namespace rt {

RT_REGISTER_COMPONENT(rt::ImagePass, "rt.ImagePass");

} // namespace rt
