#pragma once
// The game's weapon: fires through the fracture kit's gun, plays its animation, sound and muzzle
// flash, ejects a shell, and reloads magazine-wise or shell by shell ("SPAS12", "Bennelli_M4",
// "sawed gun").

#include "game/Model/Weapon.h"
#include "kits/fracture/Gun.h"
#include "rt/core/GameObject.h"
#include "rt/render/ParticleSystem.h"

namespace Quarr::Model {

class Gun : public Weapon {
public:
    void Init(std::shared_ptr<WeaponRecord> data) override;
    void Fire() override;
    void Reload() override;
    rt::Routine IReload() override;
    void SetTarget(rt::Transform* target) override;

    void Reflect(rt::FieldVisitor& v) override;

    // The muzzle flash, or nullptr when the template has none.
    rt::render::ParticleSystem* muzleParticle() const { return m_muzleParticle.Get(); }

    // Template names of the guns that load one shell at a time.
    static bool IsShellByShell(const std::string& templateName);
    // Seconds between two shells of a shell-by-shell reload.
    static constexpr float ShellInterval = 0.3f;
    // Seconds a magazine reload waits for each animator state beyond the length of the reload
    // clip before it gives up on the animation and ends.
    static constexpr float ReloadWaitMargin = 1.0f;

private:
    // One warning per gun object about an animator the reload cannot wait for.
    void WarnAnimatorOnce(const std::string& templateName, const std::string& fault);

    bool m_warnedAnimator = false;
    rt::Ref<rt::Transform> m_cartridgePivot;
    rt::Ref<rt::GameObject> cartridge;
    rt::Ref<rt::Transform> m_fireTrans;
    rt::Ref<kits::fracture::Gun> m_fracturegun; // performs the shot and its effect on the model
    rt::Ref<rt::render::ParticleSystem> m_muzleParticle; // muzzle flash played by every shot; optional
    rt::Ref<rt::Transform> m_target; // the aim point the shots go toward
};

} // namespace Quarr::Model
