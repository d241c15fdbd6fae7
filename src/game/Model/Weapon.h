#pragma once
// A weapon on its template: the ammunition state, the shot cooldown and the ammunition tests.
// The magazine holds BulletCount() bullets, at most the record's bulletCount (the capacity); the
// reserve holds BulletMaxCount(). A level starts with a full magazine and the record's reserve.
// Gun is the only kind; the player rig holds one, taken from the object pool.

#include "game/Control/TabulaControl.h"
#include "rt/anim/Animator.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/core/Routine.h"
#include "rt/core/Transform.h"

#include <memory>

namespace Quarr::Model {

class Weapon : public rt::Behaviour {
public:
    using WeaponRecord = Control::TabulaControl::WeaponRecord;

    // Takes the record and fills magazine and reserve.
    virtual void Init(std::shared_ptr<WeaponRecord> data) = 0;
    // One shot, when ready and not reloading.
    virtual void Fire() = 0;
    // Starts the reload sequence on the weapon itself.
    virtual void Reload() = 0;
    // The reload sequence, for a caller that runs it across frames (co_yield it).
    virtual rt::Routine IReload() = 0;
    virtual void SetTarget(rt::Transform* target) { (void)target; }
    virtual void Init() {}
    // Back to the object pool.
    virtual void Release();

    bool CheckAutoReload() const { return m_bulletCount <= 0; }
    bool CheckMagazine() const { return m_bulletMaxCount > 0; }
    // A reload would add bullets: the magazine is not full and there is reserve (the HUD's reload button).
    bool CheckReload() const { return m_data && m_bulletCount < m_data->bulletCount && m_bulletMaxCount > 0; }
    // The retry's one magazine of reserve.
    void SetRetryAddBullet() { m_bulletMaxCount = m_data ? m_data->bulletCount : 0; }

    const std::shared_ptr<WeaponRecord>& Data() const { return m_data; }
    bool IsReady() const { return m_isReady; }
    bool IsReload() const { return m_isReload; }
    float FireDuration() const { return fireDuration; }
    int BulletCount() const { return m_bulletCount; }
    int BulletMaxCount() const { return m_bulletMaxCount; }

    // The cooldown: ready again once more than fireDuration has passed since the shot.
    void OnEnable() override;
    void Update() override;
    void Reflect(rt::FieldVisitor& v) override;

    // What a reload moves: `add` bullets into the magazine, `rest` left in reserve.
    struct ReloadAmounts {
        int add = 0;
        int rest = 0;
    };
    static ReloadAmounts ComputeReload(int capacity, int inMagazine, int reserve);

protected:
    rt::Ref<rt::Animator> m_anim;
    std::shared_ptr<WeaponRecord> m_data;
    bool m_isReady = true;
    float fireDuration = 0.2f;
    float m_delay = 0.0f;
    bool m_isReload = false;
    int m_bulletMaxCount = 0;
    int m_bulletCount = 0;
};

} // namespace Quarr::Model
