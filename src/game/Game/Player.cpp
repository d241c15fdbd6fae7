#include "game/Game/Player.h"

#include "M/Pool/MObjectPool.h"
#include "game/Control/UserControl.h"
#include "game/Manager/GameManager.h"
#include "game/Model/Weapon.h"
#include "game/Tools/AimFilter.h"
#include "game/Tools/AnimatorWait.h"
#include "game/Tools/QuarrTools.h"
#include "kits/rx/FrameSources.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Queries.h"

#include <cmath>

RT_REGISTER_COMPONENT(Player, "Player");

using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;

namespace {

bool Playing() { return GameManager::instance()->Status() == GameStatus::PLAYING; }

constexpr float kRestFieldOfView = 60.0f;
constexpr float kViewRayLength = 100.0f;
constexpr float kMissedAimDistance = 10.0f; // the aim point's distance ahead of the camera when the ray hits nothing
constexpr float kIdleWaitMargin = 1.0f;     // seconds the end of a reload waits for "Idle" beyond the arms' current clip

} // namespace

Quarr::Model::Weapon* Player::Weapon() const { return m_myWeapon.Get(); }

float Player::ClampAngle(float value, float angle) {
    const float v = std::fmod(value, 360.0f);
    const float a = std::abs(std::fmod(angle, 180.0f));
    return std::clamp(v, -a, a);
}

void Player::Init() {
    hit.reset();
    if (m_camera) m_camera->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    Unsubscribe();
    if (auto* gesture = m_oneFingerMoveGestrue.Get()) {
        m_startedId = gesture->started.Add([this](const auto& e) { TransformStartedHandler(e); });
        m_movedId = gesture->transformed.Add([this](const auto& e) { TransformedHandler(e); });
        m_completedId = gesture->completed.Add([this](const auto& e) { TransformCompletedHandler(e); });
        m_pressedId = gesture->pressed.Add([this](const auto& e) { PressedHandler(e); });
        m_liftedId = gesture->lifted.Add([this](const auto& e) { LiftedHandler(e); });
    }
    if (m_fireGuideGO) m_fireGuideGO->SetActive(!Quarr::Control::UserControl::GetFirstGuide());
    ObservableUpdate();
    SetAimColor(0.3f);
}

void Player::ObservableUpdate() {
    if (m_rx) m_rx->Dispose();
    m_rx = std::make_unique<kits::rx::CompositeDisposable>();
    kits::rx::EveryUpdate().Where([] { return Playing(); }).Subscribe([this] { Step(); }).AddTo(*m_rx);
}

std::optional<rt::physics::RaycastHit> Player::ViewRay(const rt::Transform& view) {
    // Pieces that came loose never block the aim: the ray passes through them to what is behind.
    return rt::physics::Raycast(view.position(), view.forward(), kViewRayLength, rt::Layers::DefaultRaycastLayers,
                                &Quarr::Tools::StopsAim);
}

bool Player::AimOnModel() const {
    const rt::GameObject* object = hit ? hit->gameObject.Get() : nullptr;
    return object && object->CompareTag(GameManager::Tag_DemolitionModel);
}

void Player::Step() {
    if (!m_camera) return;
    const rt::Transform* view = m_camera->transform();
    hit = ViewRay(*view);
    if (hit) {
        if (m_target) m_target->SetPosition(hit->point);
        if (AimOnModel() && IsFireReady()) Fire();
    } else if (m_target) {
        // Straight ahead of the camera, wherever the camera looks.
        m_target->SetPosition(view->position() + view->forward() * kMissedAimDistance);
    }
    if (m_isDragOn && m_touchLateTime < m_intervalTime) {
        m_touchLateTime += rt::Time::deltaTime();
        SetAimColor(Quarr::Tools::QuarrTools::GetPercent(m_touchLateTime, m_intervalTime, 1, 0.3f));
    }
}

void Player::PressedHandler(const kits::gesture::TransformEventArgs&) {
    if (!Playing()) return;
    // The hold starts with the press: a finger kept still on the model fires as a drag does.
    m_isDragOn = true;
    m_touchLateTime = 0.0f;
}

void Player::LiftedHandler(const kits::gesture::TransformEventArgs&) {
    SetAimColor(0.3f);
    m_isDragOn = false;
}

void Player::TransformStartedHandler(const kits::gesture::TransformEventArgs& e) {
    if (!Playing()) return;
    _currentPointerPosition = e.position;
}

void Player::TransformedHandler(const kits::gesture::TransformEventArgs& e) {
    if (!Playing()) return;
    _previousPointerPosition = _currentPointerPosition;
    _currentPointerPosition = e.position;
    _yaw += (_currentPointerPosition.x - _previousPointerPosition.x) * _rotationSpeed;
    _pitch -= (_currentPointerPosition.y - _previousPointerPosition.y) * _rotationSpeed;
    _yaw = ClampAngle(_yaw, _limitAngle.x);
    _pitch = ClampAngle(_pitch, _limitAngle.y);
    if (m_camera) m_camera->transform()->SetLocalEulerAngles({_pitch, _yaw, 0.0f});
}

void Player::TransformCompletedHandler(const kits::gesture::TransformEventArgs&) {
    // The hold ends when the finger lifts (LiftedHandler), right after this.
    SetAimColor(0.3f);
    m_isDragOn = false;
}

void Player::SetAimColor(float value) {
    if (rt::ui::Image* aim = m_aim.Get()) {
        glm::vec4 c = aim->color();
        c.a = value;
        aim->SetColor(c);
    }
    if (m_aimOn) m_aimOn->gameObject()->SetActive(value >= 1.0f);
}

float Player::AimAlpha() const { return m_aim ? m_aim->color().a : 0.0f; }

void Player::EquipWeapon(std::shared_ptr<WeaponRecord> weaponData) {
    if (m_myWeapon) m_myWeapon->Release();
    m_myWeapon.Reset();
    if (!weaponData || !weaponData->prefab) return;
    auto* weapon = MObjectPool::Spawn(weaponData->prefab.Get(), m_handTrans.Get());
    weapon->transform()->SetLocalPosition({0, 0, 0});
    weapon->transform()->SetLocalScale({1, 1, 1});
    weapon->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    m_myWeapon = weapon;
    weapon->SetTarget(m_target.Get());
    weapon->Init(std::move(weaponData));
}

bool Player::ConfirmWeaponFire() const {
    const Quarr::Model::Weapon* w = m_myWeapon.Get();
    return w && (!w->CheckAutoReload() || w->CheckMagazine());
}

void Player::Fire() {
    Quarr::Model::Weapon* weapon = m_myWeapon.Get();
    if (!weapon) return;
    if (!weapon->IsReady() || m_reload) return;
    if (weapon->CheckAutoReload()) {
        if (weapon->CheckMagazine()) {
            Reload();
            return;
        }
    } else {
        if (m_fireGuideGO && m_fireGuideGO->activeSelf()) m_fireGuideGO->SetActive(false);
        if (m_anim) m_anim->SetTrigger("fire");
        weapon->Fire();
        if (rt::Camera* camera = m_camera.Get()) {
            const float kick = rt::Random::Range(58.0f, 62.0f);
            kits::tween::FloatTo(camera, [camera] { return camera->fieldOfView(); },
                                 [camera](const float& fov) { camera->SetFieldOfView(fov); }, kick, 0.1f)
                .OnComplete([ref = rt::Ref<rt::Camera>(camera)] {
                    if (rt::Camera* c = ref.Get()) c->SetFieldOfView(kRestFieldOfView);
                });
        }
        if (ConfirmWeaponFire()) {
            if (weapon->CheckAutoReload() && weapon->CheckMagazine()) Reload();
            return;
        }
    }
    GameManager::instance()->GameOver();
}

void Player::Reload() {
    if (m_myWeapon && !m_reload) rt::Routines::Start(this, IReload());
}

rt::Routine Player::IReload() {
    m_reload = true;
    if (m_anim) m_anim->SetBool("reload", true);
    if (Quarr::Model::Weapon* weapon = m_myWeapon.Get()) co_yield weapon->IReload();
    if (m_anim) m_anim->SetBool("reload", false);
    if (const rt::Animator* arms = m_anim.Get()) {
        // The reload always ends: without an "Idle" state it is not waited for, and the wait lasts
        // at most the arms' current clip and a margin.
        if (!Quarr::Tools::HasAnimatorState(*arms, "Idle")) {
            WarnArmsOnce("the arms' animator has no \"Idle\" state");
        } else {
            const float limit = Quarr::Tools::AnimatorStateSeconds(*arms, arms->GetCurrentStateName()) + kIdleWaitMargin;
            Quarr::Tools::AnimatorStateWait wait(m_anim, "Idle", limit);
            while (!wait.Done()) co_yield rt::WaitForNextFrame{};
            if (wait.timedOut()) WarnArmsOnce("the arms' animator did not return to \"Idle\" in time");
        }
    }
    m_reload = false;
}

void Player::WarnArmsOnce(const std::string& fault) {
    if (m_warnedArms) return;
    m_warnedArms = true;
    rt::Log::Warning("[Player] '" + gameObject()->name() + "': " + fault + "; its reloads end without waiting for the arms");
}

void Player::UnEquipWeapon() {
    if (m_myWeapon) m_myWeapon->Release();
    m_myWeapon.Reset();
}

void Player::Unsubscribe() {
    if (auto* gesture = m_oneFingerMoveGestrue.Get()) {
        gesture->started.Remove(m_startedId);
        gesture->transformed.Remove(m_movedId);
        gesture->completed.Remove(m_completedId);
        gesture->pressed.Remove(m_pressedId);
        gesture->lifted.Remove(m_liftedId);
    }
    m_startedId = m_movedId = m_completedId = m_pressedId = m_liftedId = 0;
}

void Player::Release() {
    if (m_rx) m_rx->Dispose();
    m_rx.reset();
    // A level can end mid-reload or mid-drag; the pooled rig must come back able to fire.
    rt::Routines::StopAll(this);
    m_reload = false;
    m_isDragOn = false;
    m_touchLateTime = 0.0f;
    UnEquipWeapon();
    Unsubscribe();
    _currentPointerPosition = _previousPointerPosition = {0, 0};
    _yaw = _pitch = 0.0f;
    MObjectPool::Recycle(gameObject());
}

void Player::OnDestroy() {
    if (m_rx) m_rx->Dispose();
    Unsubscribe();
}

void Player::Reflect(rt::FieldVisitor& v) {
    v("m_oneFingerMoveGestrue", m_oneFingerMoveGestrue);
    v("m_camera", m_camera);
    v("m_aim", m_aim);
    v("m_aimOn", m_aimOn);
    v("m_fireGuideGO", m_fireGuideGO);
    v("m_fullscreenlayer", m_fullscreenlayer);
    v("_limitAngle", _limitAngle);
    v("_rotationSpeed", _rotationSpeed);
    v("m_handTrans", m_handTrans);
    v("m_target", m_target);
    v("m_anim", m_anim);
    v("m_intervalTime", m_intervalTime);
}
