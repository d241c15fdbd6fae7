/*
 * Holds what weapons share: the shot cooldown, the reload arithmetic and the return to the object
 * pool.
 */
#include "game/Model/Weapon.h"

#include "M/Pool/MObjectPool.h"
#include "rt/core/GameObject.h"
#include "rt/core/Time.h"

#include <algorithm>

namespace Quarr::Model {

void Weapon::Release() { MObjectPool::Recycle(gameObject()); }

void Weapon::OnEnable() {
    // A weapon put away in the middle of its cooldown comes back ready.
    m_delay = 0.0f;
    m_isReady = true;
}

void Weapon::Update() {
    if (m_isReady) return;
    m_delay += rt::Time::deltaTime();
    if (m_delay > fireDuration) {
        m_isReady = true;
        m_delay = 0.0f;
    }
}

// Capacity 30 with 10 loaded needs 20: a reserve of 90 gives add 20 and rest 70, a reserve of 15
// gives add 15 and rest 0.
Weapon::ReloadAmounts Weapon::ComputeReload(int capacity, int inMagazine, int reserve) {
    ReloadAmounts r{capacity - inMagazine, reserve};
    if (r.rest > r.add) {
        r.rest = std::clamp(r.rest - r.add, 0, reserve);
    } else {
        r.add = r.rest;
        r.rest = 0;
    }
    return r;
}

void Weapon::Reflect(rt::FieldVisitor& v) {
    v("m_anim", m_anim);
    v("fireDuration", fireDuration);
}

} // namespace Quarr::Model
