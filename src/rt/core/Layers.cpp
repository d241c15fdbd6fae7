/*
 * Keeps one table of 32 layer names, shared by lookups in both directions and by renaming.
 */
#include "rt/core/Layers.h"

#include "rt/core/Assert.h"

#include <array>

namespace rt {
namespace {

std::array<std::string, 32>& Names() {
    // Allocated once and never freed, so it stays usable while other statics are destroyed.
    static auto* names = new std::array<std::string, 32>{
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "StoreUI"};
    return *names;
}

} // namespace

int Layers::NameToLayer(std::string_view name) {
    const auto& names = Names();
    for (int i = 0; i < 32; ++i) {
        // Unnamed slots are skipped, so an empty name gives -1; among equal names the lowest index
        // wins.
        if (!names[static_cast<size_t>(i)].empty() && names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<size_t>(layer)];
}

void Layers::SetLayerName(int layer, std::string name) {
    WRK_ASSERT(layer >= 0 && layer < 32, "Layers are numbered 0 to 31.");
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

} // namespace rt
