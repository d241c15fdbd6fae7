#pragma once
// Named layers (0..31) and layer masks. Built in: 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI", 8 "StoreUI". More can be named at start-up.

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Layers {
public:
    // The layer's index, or -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // The layer's name, or empty for an unnamed layer.
    static std::string LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    // A mask with the bits of every named layer given ("Default", "UI").
    template <class... Names>
    static uint32_t GetMask(Names... names) {
        uint32_t mask = 0;
        ((mask |= Bit(NameToLayer(names))), ...);
        return mask;
    }
    static constexpr uint32_t Everything = 0xFFFFFFFFu;
    // Everything but "Ignore Raycast": what ray casts hit by default.
    static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);

private:
    static uint32_t Bit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
};

} // namespace rt
