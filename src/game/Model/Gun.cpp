/*
 * Carries out a gun's shots and reloads on the ammunition state inherited from Weapon. Init loads
 * the counts from the record, Fire takes one bullet and starts the cooldown, and IReload plays the
 * reload over several frames before it moves any bullets. m_isReload ties these together: Fire
 * refuses while it is set.
 */
#include "game/Model/Gun.h"

#include "M/Pool/MObjectPool.h"
#include "game/Manager/SoundManager.h"
#include "game/Tools/AimFilter.h"
#include "game/Tools/AnimatorWait.h"
#include "rt/core/Log.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Model::Gun, "Quarr.Model.Gun");

namespace Quarr::Model {

bool Gun::IsShellByShell(const std::string& name) { return name == "SPAS12" || name == "Bennelli_M4" || name == "sawed gun"; }

// `data` must not be null: it is moved into m_data and read from there. The record's bulletCount
// is both the capacity and the first magazine; its bulletMaxCount is the starting reserve.
void Gun::Init(std::shared_ptr<WeaponRecord> data) {
    // A pooled gun may have been put away in the middle of a reload: start clean.
    rt::Routines::StopAll(this);
    m_isReload = false;
    m_data = std::move(data);
    m_bulletMaxCount = m_data->bulletMaxCount;
    m_bulletCount = m_data->bulletCount;
}

void Gun::SetTarget(rt::Transform* target) {
    m_target = target;
    if (kits::fracture::Gun* kit = m_fracturegun.Get()) {
        kit->SetTarget(target);
        kit->SetRayFilter(&Tools::StopsAim); // shots pass loose pieces on the way to the aim point
    }
}

void Gun::Fire() {
    if (!m_isReady || m_isReload) return;
    m_isReady = false;
    // Kit, animator, flash and shell are each optional: a missing one skips its own effect, and
    // the bullet is still taken.
    if (kits::fracture::Gun* kit = m_fracturegun.Get()) kit->Shoot(1);
    if (rt::Animator* anim = m_anim.Get()) {
        anim->SetTrigger("fire");
        if (m_data) Manager::SoundManager::instance()->PlaySound(m_data->m_audioClipFire);
    }
    if (rt::render::ParticleSystem* flash = m_muzleParticle.Get()) flash->Play();
    if (rt::GameObject* shell = cartridge.Get(); shell && m_cartridgePivot) {
        rt::GameObject* copy = MObjectPool::Spawn(shell, m_cartridgePivot.Get());
        copy->transform()->SetPosition(m_cartridgePivot->position());
    }
    --m_bulletCount;
}

void Gun::Reload() { rt::Routines::Start(this, IReload()); }

void Gun::WarnAnimatorOnce(const std::string& templateName, const std::string& fault) {
    // Init does not reset the flag, so a pooled gun stays quiet when it is used again.
    if (m_warnedAnimator) return;
    m_warnedAnimator = true;
    rt::Log::Warning("[Gun] '" + templateName + "': " + fault + "; its reloads end without waiting for the animation");
}

rt::Routine Gun::IReload() {
    m_isReload = true;
    // Fixed before the first wait and applied after the last; Fire is refused in between, so no
    // shot can make the amounts stale.
    const ReloadAmounts amounts = ComputeReload(m_data ? m_data->bulletCount : 0, m_bulletCount, m_bulletMaxCount);
    const std::string templateName = m_data && m_data->prefab ? m_data->prefab->gameObject()->name() : gameObject()->name();
    Manager::SoundManager* sound = Manager::SoundManager::instance();
    if (IsShellByShell(templateName)) {
        if (m_anim) m_anim->SetBool("reload", true);
        // Five shells take about 5 × 0.3 + 0.05 = 1.55 s.
        for (int i = 0; i < amounts.add; ++i) {
            sound->PlaySound(0);
            co_yield rt::WaitForSeconds{ShellInterval};
        }
        if (m_data) sound->PlaySound(m_data->m_audioClipReload);
        if (m_anim) m_anim->SetBool("reload", false);
        co_yield rt::WaitForSeconds{0.05f};
    } else {
        if (m_anim) m_anim->SetTrigger("reload");
        if (m_data) sound->PlaySound(m_data->m_audioClipReload);
        if (const rt::Animator* anim = m_anim.Get()) {
            // The reload always ends: a missing state is not waited for, and each wait lasts at
            // most the reload clip and a margin.
            const char* missing = !Tools::HasAnimatorState(*anim, "reload") ? "reload"
                                  : !Tools::HasAnimatorState(*anim, "idle") ? "idle"
                                                                            : nullptr;
            if (missing) {
                WarnAnimatorOnce(templateName, std::string("the animator has no \"") + missing + "\" state");
            } else {
                // A 2 s clip gives 3 s for each state, so about 6 s at most for both.
                const float limit = Tools::AnimatorStateSeconds(*anim, "reload") + ReloadWaitMargin;
                static constexpr const char* kStates[] = {"reload", "idle"};
                // "reload" has to be reached first: just after the trigger the animator may still
                // be in "idle", and waiting for that alone could end at once.
                for (const char* state : kStates) {
                    Tools::AnimatorStateWait wait(m_anim, state, limit);
                    while (!wait.Done()) co_yield rt::WaitForNextFrame{};
                    if (wait.timedOut()) {
                        WarnAnimatorOnce(templateName, std::string("the animator did not reach its \"") + state + "\" state in time");
                        break;
                    }
                }
            }
        }
    }
    // The bullets arrive only here, also shell by shell, so a reload stopped midway moves none.
    m_bulletCount += amounts.add;
    m_isReload = false;
    m_bulletMaxCount = amounts.rest;
    co_yield rt::WaitForNextFrame{};
}

// m_target is not bound here; SetTarget supplies it at run time.
void Gun::Reflect(rt::FieldVisitor& v) {
    Weapon::Reflect(v);
    v("m_cartridgePivot", m_cartridgePivot);
    v("cartridge", cartridge);
    v("m_fireTrans", m_fireTrans);
    v("m_fracturegun", m_fracturegun);
    v("m_muzleParticle", m_muzleParticle);
}

} // namespace Quarr::Model
