/*
 * Links a piece object back to the model tracking it, and exposes the piece index and that link to
 * reflection.
 */
#include "kits/fracture/FractureShard.h"

#include "kits/fracture/Connectivity.h"

#include "rt/core/Reflect.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(kits::fracture::FractureShard, "kits.fracture.FractureShard");

namespace kits::fracture {

Connectivity* FractureShard::owner() const { return m_owner.Get(); }

void FractureShard::Reflect(rt::FieldVisitor& v) {
    v("piece", m_piece);
    v("owner", m_owner);
}

} // namespace kits::fracture
