#pragma once
// The first-person rig on the root of "Prefabs/Player/Player": turns the camera by one-finger
// drags, keeps the aim point on what the camera looks at, fires automatically while a drag is held
// on the model for more than m_intervalTime, and orchestrates the held weapon's shots and reloads.
// All per-frame work and drag handling run only while the level-run status is PLAYING (the end of
// a drag is always handled).
//
// Framing: at its first PLAYING frame of a level the rig stands back from the model and looks
// level at the model's centre, from the model's front, so that the whole model shows inside the
// play area (the screen between the HUD's top bar and its buttons, read from the HUD template,
// less m_playAreaMargin on every side and less the fire hint's place above the buttons); the
// camera's lens shift puts the view's centre, with the crosshair, in the middle of that area. The
// drag turns the view from there, within _limitAngle of it.
// Aim: the view ray passes through loose pieces; when it misses the model, rays on two rings
// around it (half and all of _aimAssistAngle) look for the model under the rest of the crosshair,
// so a held shot keeps firing at the edge of the hole it opened.
// The held weapon is drawn by the rig's weapon camera (m_weaponCamera), on its own layer.
// Template fields besides the references: _limitAngle, _rotationSpeed, m_intervalTime,
// m_playAreaMargin (HUD layout units of the rig's own canvas, default 16) and _aimAssistAngle
// (degrees from the view's centre, default 3; 0 turns the assist off); the crosshair ring is drawn that
// size.

#include "game/Control/TabulaControl.h"
#include "kits/gesture/OneFingerTransformGesture.h"
#include "kits/gesture/FullscreenInputLayer.h"
#include "kits/rx/CompositeDisposable.h"
#include "rt/anim/Animator.h"
#include "rt/core/Component.h"
#include "rt/core/Reflect.h"
#include "rt/core/Routine.h"
#include "rt/physics/RaycastHit.h"
#include "rt/render/Camera.h"
#include "rt/ui/Image.h"

#include <memory>
#include <optional>

namespace Quarr::Model {
class Weapon;
}

class Player : public rt::Behaviour {
public:
    using WeaponRecord = Quarr::Control::TabulaControl::WeaponRecord;

    void Init();
    void Release();
    void EquipWeapon(std::shared_ptr<WeaponRecord> weaponData);
    void Fire();
    void Reload();
    // The weapon can still shoot: bullets in the magazine, or reserve to reload from.
    bool ConfirmWeaponFire() const;

    bool IsReload() const { return m_reload; }
    Quarr::Model::Weapon* Weapon() const;

    // For the state line and tests.
    float Yaw() const { return _yaw; }
    float Pitch() const { return _pitch; }
    bool IsDragOn() const { return m_isDragOn; }
    float AimAlpha() const;
    float RotationSpeed() const { return _rotationSpeed; } // degrees of turn per pixel of drag
    rt::Camera* ViewCamera() const { return m_camera.Get(); }

    static float ClampAngle(float value, float angle);

    // The view ray from `view` (the rig's camera) as the rig casts it: the closest hit within
    // 100 units on the default layers, passing through pieces that came loose.
    static std::optional<rt::physics::RaycastHit> ViewRay(const rt::Transform& view);
    // The same ray from any origin along any direction (unit or not).
    static std::optional<rt::physics::RaycastHit> AimRay(const glm::vec3& origin, const glm::vec3& direction);
    static constexpr float kViewRayLength = 100.0f; // units the rig's rays reach
    // ViewRay, or, when it misses the model, the first ray within `assistAngle` degrees of the
    // view's centre that meets a model piece (ViewRay's hit when none does).
    static std::optional<rt::physics::RaycastHit> AssistedViewRay(const rt::Transform& view, float assistAngle);
    // The last per-frame view ray met a piece of the model (false before the first step).
    bool AimOnModel() const;
    // The part of the screen the opening view fits the model into (pixels), once the level's first
    // frame framed it; none before, or when the HUD's layout gave no play area.
    const std::optional<rt::Rect>& FramedArea() const { return m_framedArea; }
    // The screen box (pixels: min x, min y, max x, max y) of the model as the camera sees it now;
    // none without a model or a camera, or when part of the model is behind the camera.
    std::optional<glm::vec4> ModelScreenBounds() const;
    // Where the fire hint (m_fireGuideGO) sits on the screen, pixels, whether shown or not; none
    // when it is not laid out on the rig's canvas.
    std::optional<rt::Rect> FireGuideScreenRect() const;
    // The screen box (pixels) of the held weapon as the weapon camera (m_weaponCamera, see
    // game/Game/HeldWeaponView.h) draws it; none without a weapon or that camera, or when nothing
    // of the weapon is on the screen.
    std::optional<rt::Rect> WeaponScreenRect() const;
    // How far (degrees) the held weapon's barrel turns away from the weapon camera's view (see
    // Quarr::Game::BarrelAngleFromView); none without a weapon or that camera.
    std::optional<float> WeaponBarrelAngle() const;

    // The per-frame step: the view ray, the aim point, the hold and automatic fire. The per-frame
    // stream runs it once a frame while the status is PLAYING.
    void Step();

    void Reflect(rt::FieldVisitor& v) override;
    void OnDestroy() override;

private:
    void TransformStartedHandler(const kits::gesture::TransformEventArgs& e);
    void TransformedHandler(const kits::gesture::TransformEventArgs& e);
    void TransformCompletedHandler(const kits::gesture::TransformEventArgs& e);
    // A finger went down on the layer / came off it (or was lost): the hold's start and end,
    // whether or not the press ever moves far enough to drag.
    void PressedHandler(const kits::gesture::TransformEventArgs& e);
    void LiftedHandler(const kits::gesture::TransformEventArgs& e);
    void ObservableUpdate();
    // The hold has lasted the whole interval (a hold of exactly m_intervalTime fires).
    bool IsFireReady() const { return m_touchLateTime >= m_intervalTime && m_isDragOn; }
    void SetAimColor(float value);
    // The opening view of the level (see the top of this file); true when it found a model.
    bool FrameView();
    // Places the crosshair images on the view's centre.
    void PlaceCrosshair();
    void UnEquipWeapon();
    void Unsubscribe();
    rt::Routine IReload();
    // One warning per rig about an arms animator the reload cannot wait for.
    void WarnArmsOnce(const std::string& fault);

    rt::Ref<kits::gesture::OneFingerTransformGesture> m_oneFingerMoveGestrue;
    rt::Ref<rt::Camera> m_camera;
    rt::Ref<rt::Camera> m_weaponCamera; // draws the held weapon over the view
    rt::Ref<rt::ui::Image> m_aim;
    rt::Ref<rt::ui::Image> m_aimOn;
    rt::Ref<rt::GameObject> m_fireGuideGO;
    rt::Ref<kits::gesture::FullscreenInputLayer> m_fullscreenlayer;
    glm::vec2 _limitAngle{70.0f, 65.0f};
    float _rotationSpeed = 0.1f;
    glm::vec2 _currentPointerPosition{0.0f};
    glm::vec2 _previousPointerPosition{0.0f};
    float _yaw = 0.0f;
    float _pitch = 0.0f;
    rt::Ref<rt::Transform> m_handTrans;
    rt::Ref<rt::Transform> m_target;
    std::optional<rt::physics::RaycastHit> hit;
    rt::Ref<Quarr::Model::Weapon> m_myWeapon;
    bool m_reload = false;
    bool m_warnedArms = false;
    rt::Ref<rt::Animator> m_anim;
    bool m_isDragOn = false;
    float m_touchLateTime = 0.0f;
    float m_intervalTime = 1.0f;
    float m_playAreaMargin = 16.0f;
    float _aimAssistAngle = 3.0f; // degrees
    bool m_framed = false;
    std::optional<rt::Rect> m_framedArea;
    std::unique_ptr<kits::rx::CompositeDisposable> m_rx;
    kits::gesture::ListenerId m_startedId = 0, m_movedId = 0, m_completedId = 0, m_pressedId = 0, m_liftedId = 0;
};
