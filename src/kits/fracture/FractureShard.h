#pragma once
// Marks one piece object of a fractured model: which piece of the asset it shows and which
// Connectivity tracks it. RigidRoot::Initialise adds it to every piece; the owner is set when a
// Connectivity takes the model's pieces (Connectivity::Bind). The kit's gun finds what it hit
// through it.

#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <cstdint>

namespace kits::fracture {

class Connectivity;

class FractureShard final : public rt::Component {
public:
    // Index into the asset's pieces.
    uint32_t piece() const { return static_cast<uint32_t>(m_piece); }
    // The Connectivity tracking the piece; null before binding or once it is destroyed.
    Connectivity* owner() const;

    void Reflect(rt::FieldVisitor& v) override;

private:
    friend class RigidRoot;
    friend class Connectivity;
    int32_t m_piece = 0;
    rt::Ref<Connectivity> m_owner;
};

} // namespace kits::fracture
