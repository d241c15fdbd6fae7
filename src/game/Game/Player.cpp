/*
 * Runs the player's rig through a level: it frames the model, turns the camera with the finger,
 * aims and fires the held weapon, and goes back to the pool. Init subscribes the gesture handlers
 * and the per-frame Step; the handlers only change the yaw, pitch and hold state, while Step casts
 * the aim ray, moves the shared target and calls Fire. Fire leads to a shot, a reload or the end
 * of the game, and m_reload blocks it while a reload runs. Release undoes the subscriptions and
 * clears the state that Init leaves alone, so each Init needs a Release before the rig is reused.
 */
#include "game/Game/Player.h"

#include "M/Pool/MObjectPool.h"
#include "game/Control/ModelControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/Framing.h"
#include "game/Game/HeldWeaponView.h"
#include "game/Manager/GameManager.h"
#include "game/Model/Weapon.h"
#include "game/Tools/AimFilter.h"
#include "game/Tools/AnimatorWait.h"
#include "game/Tools/QuarrTools.h"
#include "game/View/PlayArea.h"
#include "kits/rx/FrameSources.h"
#include "kits/tween/ValueTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Layers.h"
#include "rt/core/Log.h"
#include "rt/core/MathUtil.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Queries.h"
#include "rt/render/Screen.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/core/RectTransform.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include <cmath>

RT_REGISTER_COMPONENT(Player, "Player");

using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;

namespace {

// Gates Step and the press, start and move handlers. The lift and completion handlers do not ask,
// so a hold is dropped even when play has stopped.
bool Playing() { return GameManager::instance()->Status() == GameStatus::PLAYING; }

constexpr float kRestFieldOfView = 60.0f;
constexpr float kMissedAimDistance = 10.0f; // the aim point's distance ahead of the camera when the ray hits nothing
constexpr float kIdleWaitMargin = 1.0f;     // seconds the end of a reload waits for "Idle" beyond the arms' current clip
constexpr size_t kFramingTries = 12;        // look points tried for an opening view on the model
constexpr int kAimRingDirections = 8;       // rays on each ring of the crosshair's aim assist

} // namespace

Quarr::Model::Weapon* Player::Weapon() const { return m_myWeapon.Get(); }

// The value is reduced to one turn first, then limited to both sides of zero: with a limit of 45,
// 370 becomes 10 and -50 becomes -45. The limit is taken modulo 180, so it should stay below 180.
float Player::ClampAngle(float value, float angle) {
    const float v = std::fmod(value, 360.0f);
    const float a = std::abs(std::fmod(angle, 180.0f));
    return std::clamp(v, -a, a);
}

void Player::Init() {
    hit.reset();
    m_framed = false;
    m_framedArea.reset();
    if (m_camera) m_camera->SetLensShift(glm::vec2(0.0f)); // a pooled rig forgets the last level's view
    // Comes after the lens shift is cleared, because the crosshair is placed from the camera's
    // current view centre.
    PlaceCrosshair();
    if (m_camera) m_camera->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    // Init can run on a rig that is still subscribed; removing the old handlers first keeps each
    // event from being handled twice.
    Unsubscribe();
    if (auto* gesture = m_oneFingerMoveGestrue.Get()) {
        m_startedId = gesture->started.Add([this](const auto& e) { TransformStartedHandler(e); });
        m_movedId = gesture->transformed.Add([this](const auto& e) { TransformedHandler(e); });
        m_completedId = gesture->completed.Add([this](const auto& e) { TransformCompletedHandler(e); });
        m_pressedId = gesture->pressed.Add([this](const auto& e) { PressedHandler(e); });
        m_liftedId = gesture->lifted.Add([this](const auto& e) { LiftedHandler(e); });
    }
    // The guide starts visible only while GetFirstGuide reports false; the first shot hides it.
    if (m_fireGuideGO) m_fireGuideGO->SetActive(!Quarr::Control::UserControl::GetFirstGuide());
    ObservableUpdate();
    SetAimColor(0.3f);
}

// Disposing the earlier subscription keeps a repeated Init from running Step twice a frame. The
// callback captures this, so Release and OnDestroy must dispose it too.
void Player::ObservableUpdate() {
    if (m_rx) m_rx->Dispose();
    m_rx = std::make_unique<kits::rx::CompositeDisposable>();
    kits::rx::EveryUpdate().Where([] { return Playing(); }).Subscribe([this] { Step(); }).AddTo(*m_rx);
}

std::optional<rt::physics::RaycastHit> Player::AimRay(const glm::vec3& origin, const glm::vec3& direction) {
    // Pieces that came loose never block the aim: the ray passes through them to what is behind.
    return rt::physics::Raycast(origin, direction, kViewRayLength, rt::Layers::DefaultRaycastLayers, &Quarr::Tools::StopsAim);
}

std::optional<rt::physics::RaycastHit> Player::ViewRay(const rt::Transform& view) { return AimRay(view.position(), view.forward()); }

namespace {

// An empty hit, or one whose object no longer exists, counts as off the model.
bool OnModel(const std::optional<rt::physics::RaycastHit>& h) {
    const rt::GameObject* object = h ? h->gameObject.Get() : nullptr;
    return object && object->CompareTag(GameManager::Tag_DemolitionModel);
}

} // namespace

std::optional<rt::physics::RaycastHit> Player::AssistedViewRay(const rt::Transform& view, float assistAngle) {
    // One ray is enough when it meets the model; otherwise up to 16 more follow, eight on each of
    // two rings. If none of them meets the model the centre's own hit is returned, so the target
    // still lands on whatever lies straight ahead.
    std::optional<rt::physics::RaycastHit> centre = ViewRay(view);
    if (OnModel(centre) || !(assistAngle > 0.0f)) return centre;
    // The crosshair covers a small circle, not a point: a shot that opened a hole under its centre
    // keeps finding the model around the hole's edge. Inner ring first, then the outer one.
    const glm::vec3 forward = view.forward(), right = view.right(), up = view.up();
    for (const float ring : {0.5f * assistAngle, assistAngle}) {
        // Adding tan(angle) times a unit sideways vector tilts the ray by exactly that angle: an
        // assist angle of 2 degrees gives rings at 1 and 2 degrees. The first ray of a ring points
        // right, the third up.
        const float spread = std::tan(glm::radians(ring));
        for (int i = 0; i < kAimRingDirections; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(kAimRingDirections);
            const glm::vec3 direction = glm::normalize(forward + spread * (std::cos(a) * right + std::sin(a) * up));
            std::optional<rt::physics::RaycastHit> around = AimRay(view.position(), direction);
            if (OnModel(around)) return around;
        }
    }
    return centre;
}

bool Player::AimOnModel() const { return OnModel(hit); }

void Player::Step() {
    if (!m_camera) return;
    // Tried again each playing frame until it succeeds, since the model may not exist yet. It runs
    // before the aim ray so that the ray starts from the framed view.
    if (!m_framed) m_framed = FrameView();
    const rt::Transform* view = m_camera->transform();
    hit = AssistedViewRay(*view, _aimAssistAngle);
    if (hit) {
        // Moved before Fire because the weapon was given this same target when it was equipped.
        if (m_target) m_target->SetPosition(hit->point);
        if (AimOnModel() && IsFireReady()) Fire();
    } else if (m_target) {
        // Straight ahead of the camera, wherever the camera looks.
        m_target->SetPosition(view->position() + view->forward() * kMissedAimDistance);
    }
    // The count stops once it reaches the interval and may pass it by part of a frame: with an
    // interval of 0.5 and frames of 0.2 it ends at 0.6.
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

// Returns false when there is nothing to frame yet, which makes Step call again, and true when the
// matter is settled, even if the view was left as it was. Only a completed framing sets
// m_framedArea.
bool Player::FrameView() {
    const DemolitionModel* model = Quarr::Control::ModelControl::GetModel();
    rt::Camera* camera = m_camera.Get();
    if (!model || !camera) return false;
    std::vector<glm::vec3> outline, centres;
    Quarr::Game::CollectOutline(*model->gameObject(), outline, &centres);
    if (outline.empty()) return false;
    glm::vec3 lo = outline.front(), hi = outline.front();
    for (const glm::vec3& p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The middle of the box around all pieces, not their average, so many small pieces on one side
    // do not pull it over.
    const glm::vec3 centre = (lo + hi) * 0.5f;

    const std::optional<rt::Rect> hudArea = Quarr::View::GameHudPlayArea();
    if (!hudArea) return true; // reported; the rig keeps the view it was placed with
    const glm::vec2 screen(rt::Screen::size());
    // The rig's canvas scale turns its layout units into pixels.
    const rt::ui::CanvasScaler* scaler = m_aim ? m_aim->gameObject()->GetComponentInParent<rt::ui::CanvasScaler>() : nullptr;
    const float scale = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
    // The margin is given in layout units: 20 at a scale of 1.5 is 30 pixels.
    const float margin = std::max(m_playAreaMargin, 0.0f) * scale;
    float bottom = hudArea->yMin();
    // A fire hint in the lower half of the play area keeps the model above it.
    if (const std::optional<rt::Rect> hint = FireGuideScreenRect(); hint && hint->center().y < hudArea->center().y) {
        bottom = std::max(bottom, hint->yMax());
    }
    // The margin comes off every side. With the play area from y 100 to 1100, a hint ending at 300
    // and a margin of 30, the area starts at 330 and is 740 high, ending at 1070.
    rt::Rect area{hudArea->xMin() + margin, bottom + margin, hudArea->width - 2.0f * margin, hudArea->yMax() - bottom - 2.0f * margin};
    // When the hint and margins leave no room, the whole play area is used, hint or not.
    if (area.width <= 0.0f || area.height <= 0.0f) area = *hudArea;

    // Looking level at the centre from the side the rig was placed on.
    rt::Transform* rig = transform();
    rt::Transform* view = camera->transform();
    glm::vec3 forward = centre - view->position();
    forward.y = 0.0f;
    // A camera straight above or below the centre gives no level direction, so the rig's own is
    // used, and world +Z if that is vertical as well.
    if (glm::dot(forward, forward) < 1e-8f) forward = rig->forward();
    forward.y = 0.0f;
    forward = glm::dot(forward, forward) > 1e-8f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
    Quarr::Game::FramingLens lens;
    lens.fieldOfView = kRestFieldOfView;
    lens.screen = screen;
    lens.area = area;
    // Twice the near plane keeps the closest corner clear of being cut off.
    lens.nearPlane = camera->nearClipPlane() * 2.0f;
    const glm::quat facing = glm::quatLookAtLH(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    rig->SetRotation(facing);
    // Yaw and pitch are measured from the rig's facing, so they restart with it; old values would
    // make the view jump at the first drag. Rotation and field of view are settled before any
    // candidate is placed, because the rays below look through this camera.
    _yaw = _pitch = 0.0f;
    view->SetLocalRotation(glm::quat(1, 0, 0, 0));
    camera->SetFieldOfView(kRestFieldOfView);
    // Moves the rig, not the camera, so the camera's turned local offset is subtracted; this
    // relies on the camera being a direct child of an unscaled rig. For a look point at the
    // origin, facing +Z at distance 5 with the camera 1.6 up, the rig goes to (0, -1.6, -5) and
    // the camera to (0, 0, -5).
    const auto place = [&](const glm::vec3& lookAt) {
        const Quarr::Game::Framing framing = Quarr::Game::FrameFromBehind(outline, lookAt, forward, lens);
        rig->SetPosition(lookAt - forward * framing.distance - facing * view->localPosition());
        camera->SetLensShift(framing.lensShift);
        return framing.distance;
    };
    // The centre itself, or where the model is solid near it (the crosshair opens on the model),
    // whichever of those shows the model largest; the centre when none is on the model.
    std::vector<glm::vec3> lookPoints = Quarr::Game::LookPoints(centres, centre, forward, kFramingTries);
    // The centre goes first, so it wins a tie against a later point at the same distance.
    lookPoints.insert(lookPoints.begin(), centre);
    glm::vec3 best = centre;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const glm::vec3& lookAt : lookPoints) {
        const float distance = place(lookAt);
        // A smaller distance means a larger model, so a candidate that is no nearer needs no ray.
        // If distances 6, 5 and 5.5 come in turn and the first two see the model, the second wins
        // and the third is never cast. The plain ray is used, without aim assist, so the exact
        // view centre must be on the model.
        if (!(distance < bestDistance)) continue;
        const std::optional<rt::physics::RaycastHit> seen = ViewRay(*view);
        const rt::GameObject* object = seen ? seen->gameObject.Get() : nullptr;
        if (object && object->CompareTag(GameManager::Tag_DemolitionModel)) {
            best = lookAt;
            bestDistance = distance;
        }
    }
    // The loop leaves the rig at the last candidate tried, so the winner has to be placed again;
    // the crosshair follows, once the lens shift is final.
    place(best);
    PlaceCrosshair();
    m_framedArea = area;
    return true;
}

// None when there is no hint or when it or its parent has no rect. Whether the hint is active is
// not asked, so a hidden one still keeps its space in the framing.
std::optional<rt::Rect> Player::FireGuideScreenRect() const {
    const rt::GameObject* hint = m_fireGuideGO.Get();
    const rt::RectTransform* r = hint ? hint->rectTransform() : nullptr;
    const rt::Transform* parent = hint ? hint->transform()->parent() : nullptr;
    if (!r || !parent || !parent->gameObject()->rectTransform()) return std::nullopt;
    const glm::vec2 screen(rt::Screen::size());
    const rt::ui::CanvasScaler* scaler = hint->GetComponentInParent<rt::ui::CanvasScaler>();
    const float scale = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
    // The hint's parent is the rig's full-screen canvas.
    const rt::Rect rect = Quarr::View::RectInParent(*r, rt::Rect{0.0f, 0.0f, screen.x / scale, screen.y / scale});
    // Back from layout units to pixels: at a scale of 1.5 a 1080 pixel wide screen was laid out as
    // 720 units, and an x of 100 units becomes 150 pixels.
    return rt::Rect{rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

// Reads the camera's lens shift and field of view at the moment of the call, so it must be called
// again after either is set for good. The short kick of a shot does not call it, and the ring
// keeps its size meanwhile.
void Player::PlaceCrosshair() {
    const rt::Camera* camera = m_camera.Get();
    if (!camera) return;
    const glm::vec2 screen(rt::Screen::size());
    // The crosshair's ring is the aim circle: what of the model shows inside it can be shot.
    const float ringPixels = _aimAssistAngle > 0.0f ? 2.0f * std::tan(glm::radians(_aimAssistAngle)) /
                                                          std::tan(glm::radians(camera->fieldOfView() * 0.5f)) *
                                                          (screen.y * 0.5f)
                                                    : 0.0f;
    for (rt::ui::Image* image : {m_aim.Get(), m_aimOn.Get()}) {
        rt::RectTransform* r = image ? image->gameObject()->rectTransform() : nullptr;
        if (!r) continue;
        const rt::ui::CanvasScaler* scaler = image->gameObject()->GetComponentInParent<rt::ui::CanvasScaler>();
        const float scale = scaler ? scaler->ScaleFactorFor(screen) : 1.0f;
        // Anchored at the canvas's middle: offset to the view's centre in layout units.
        r->SetAnchoredPosition((camera->ViewCentre() - screen * 0.5f) / scale);
        // An assist angle of 2 degrees with a 60 degree view on a 1280 pixel high screen gives
        // about 77 pixels across, or 52 units at a scale of 1.5. Without aim assist the image
        // keeps its own size.
        if (ringPixels > 0.0f) r->SetSizeDelta(glm::vec2(ringPixels / scale));
    }
}

std::optional<rt::Rect> Player::WeaponScreenRect() const {
    const Quarr::Model::Weapon* weapon = m_myWeapon.Get();
    const rt::Camera* camera = m_weaponCamera.Get();
    if (!weapon || !camera || !camera->isActiveAndEnabled()) return std::nullopt;
    return Quarr::Game::DrawnScreenRect(*weapon->gameObject(), *camera);
}

// Compares directions alone, so unlike WeaponScreenRect it also answers while the weapon camera is
// disabled.
std::optional<float> Player::WeaponBarrelAngle() const {
    const Quarr::Model::Weapon* weapon = m_myWeapon.Get();
    const rt::Camera* camera = m_weaponCamera.Get();
    if (!weapon || !camera) return std::nullopt;
    return Quarr::Game::BarrelAngleFromView(*weapon->transform(), *camera);
}

// The result holds the smallest x and y, then the largest x and y, in screen pixels; it is not
// clipped to the screen.
std::optional<glm::vec4> Player::ModelScreenBounds() const {
    const DemolitionModel* model = Quarr::Control::ModelControl::GetModel();
    const rt::Camera* camera = m_camera.Get();
    if (!model || !camera) return std::nullopt;
    std::vector<glm::vec3> outline;
    Quarr::Game::CollectOutline(*model->gameObject(), outline);
    if (outline.empty()) return std::nullopt;
    glm::vec4 box(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    for (const glm::vec3& p : outline) {
        const glm::vec3 s = camera->WorldToScreenPoint(p);
        // A corner beside or behind the camera has no usable screen position, and leaving it out
        // would give too small a box, so there is no result at all.
        if (s.z <= 0.0f) return std::nullopt;
        box = {std::min(box.x, s.x), std::min(box.y, s.y), std::max(box.z, s.x), std::max(box.w, s.y)};
    }
    return box;
}

void Player::TransformStartedHandler(const kits::gesture::TransformEventArgs& e) {
    if (!Playing()) return;
    // The first move is measured from here; without this it would be measured from where the
    // previous drag ended and the view would jump.
    _currentPointerPosition = e.position;
    if (!m_isDragOn) {
        // Pressed while play was paused: the hold starts with the drag instead.
        m_isDragOn = true;
        m_touchLateTime = 0.0f;
    }
}

void Player::TransformedHandler(const kits::gesture::TransformEventArgs& e) {
    if (!Playing()) return;
    _previousPointerPosition = _currentPointerPosition;
    _currentPointerPosition = e.position;
    // At a speed of 0.1, a move of 100 to the right adds 10 degrees of yaw; a growing y lowers the
    // pitch.
    _yaw += (_currentPointerPosition.x - _previousPointerPosition.x) * _rotationSpeed;
    _pitch -= (_currentPointerPosition.y - _previousPointerPosition.y) * _rotationSpeed;
    // The stored angles themselves are limited, so dragging back from a limit turns the view at
    // once instead of first using up the excess.
    _yaw = ClampAngle(_yaw, _limitAngle.x);
    _pitch = ClampAngle(_pitch, _limitAngle.y);
    if (m_camera) m_camera->transform()->SetLocalEulerAngles({_pitch, _yaw, 0.0f});
}

void Player::TransformCompletedHandler(const kits::gesture::TransformEventArgs&) {
    // The hold ends when the finger lifts (LiftedHandler), right after this.
    SetAimColor(0.3f);
    m_isDragOn = false;
}

// Changes the alpha alone and keeps the image's tint. The second image, m_aimOn, appears only at
// full alpha, so the resting value 0.3 hides it.
void Player::SetAimColor(float value) {
    if (rt::ui::Image* aim = m_aim.Get()) {
        glm::vec4 c = aim->color();
        c.a = value;
        aim->SetColor(c);
    }
    if (m_aimOn) m_aimOn->gameObject()->SetActive(value >= 1.0f);
}

float Player::AimAlpha() const { return m_aim ? m_aim->color().a : 0.0f; }

// The old weapon is released before anything else, so a missing record or prefab leaves the hand
// empty.
void Player::EquipWeapon(std::shared_ptr<WeaponRecord> weaponData) {
    if (m_myWeapon) m_myWeapon->Release();
    m_myWeapon.Reset();
    if (!weaponData || !weaponData->prefab) return;
    auto* weapon = MObjectPool::Spawn(weaponData->prefab.Get(), m_handTrans.Get());
    // All of it, muzzle flash included, is drawn by the weapon camera (and passed by the aim rays).
    Quarr::Game::SetLayerRecursively(*weapon->transform(), rt::Layers::NameToLayer(Quarr::Game::HeldWeaponLayer));
    // Set after spawning under the hand, so that the weapon sits exactly on it whatever its local
    // placement was.
    weapon->transform()->SetLocalPosition({0, 0, 0});
    weapon->transform()->SetLocalScale({1, 1, 1});
    weapon->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    m_myWeapon = weapon;
    weapon->SetTarget(m_target.Get());
    // Comes last because the record is moved away here; weaponData must not be read afterwards.
    weapon->Init(std::move(weaponData));
}

// False with no weapon, or when CheckAutoReload is true while CheckMagazine is false: the state in
// which Fire ends the game.
bool Player::ConfirmWeaponFire() const {
    const Quarr::Model::Weapon* w = m_myWeapon.Get();
    return w && (!w->CheckAutoReload() || w->CheckMagazine());
}

void Player::Fire() {
    Quarr::Model::Weapon* weapon = m_myWeapon.Get();
    if (!weapon) return;
    // Does nothing while the weapon is not ready or a reload runs, so Step may call it in every
    // frame the aim is on the model.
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
            // The view runs to a random angle between 58 and 62 degrees in 0.1 seconds, then
            // returns to 60 in a single step.
            const float kick = rt::Random::Range(58.0f, 62.0f);
            kits::tween::FloatTo(camera, [camera] { return camera->fieldOfView(); },
                                 [camera](const float& fov) { camera->SetFieldOfView(fov); }, kick, 0.1f)
                .OnComplete([ref = rt::Ref<rt::Camera>(camera)] {
                    if (rt::Camera* c = ref.Get()) c->SetFieldOfView(kRestFieldOfView);
                });
        }
        // Asked again because the shot may have changed the answer. A needed reload then starts
        // straight away, and a weapon that cannot reload falls through to the end of the game
        // without waiting for another call.
        if (ConfirmWeaponFire()) {
            if (weapon->CheckAutoReload() && weapon->CheckMagazine()) Reload();
            return;
        }
    }
    GameManager::instance()->GameOver();
}

// Needs a weapon in hand and no reload under way; otherwise the call is ignored, which keeps two
// reload routines from overlapping.
void Player::Reload() {
    if (m_myWeapon && !m_reload) rt::Routines::Start(this, IReload());
}

// m_reload stays set from here until the arms are back, not just until the weapon's own routine
// has finished. The animator's flag is cleared between those two waits. If the routine is stopped
// halfway its last line never runs, so whoever stops it has to clear m_reload.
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
            // With a current clip of 0.8 seconds the wait gives up after 1.8 seconds. The limit is
            // computed once, before waiting, so a later change of clip does not extend it.
            const float limit = Quarr::Tools::AnimatorStateSeconds(*arms, arms->GetCurrentStateName()) + kIdleWaitMargin;
            Quarr::Tools::AnimatorStateWait wait(m_anim, "Idle", limit);
            while (!wait.Done()) co_yield rt::WaitForNextFrame{};
            if (wait.timedOut()) WarnArmsOnce("the arms' animator did not return to \"Idle\" in time");
        }
    }
    m_reload = false;
}

// Neither Init nor Release resets the flag, so a pooled rig warns once in its lifetime, for
// whichever of the two faults comes first.
void Player::WarnArmsOnce(const std::string& fault) {
    if (m_warnedArms) return;
    m_warnedArms = true;
    rt::Log::Warning("[Player] '" + gameObject()->name() + "': " + fault + "; its reloads end without waiting for the arms");
}

void Player::UnEquipWeapon() {
    if (m_myWeapon) m_myWeapon->Release();
    m_myWeapon.Reset();
}

// Called from Init, Release and OnDestroy, so it can run several times in a row; the ids go back
// to 0 even when the gesture is already gone.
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
    // Stopped first, so no further Step can fire or start a reload while the rest is taken down.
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
    // Handed back last, when everything is cleared: Init does not reset the reload, the hold, the
    // yaw or the pitch, so values left here would reach the next level.
    MObjectPool::Recycle(gameObject());
}

// The update and gesture callbacks capture this, so they must not outlive the component.
void Player::OnDestroy() {
    if (m_rx) m_rx->Dispose();
    Unsubscribe();
}

// The names are the keys of the template's fields, so they have to match it letter for letter,
// m_oneFingerMoveGestrue included.
void Player::Reflect(rt::FieldVisitor& v) {
    v("m_oneFingerMoveGestrue", m_oneFingerMoveGestrue);
    v("m_camera", m_camera);
    v("m_weaponCamera", m_weaponCamera);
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
    v("m_playAreaMargin", m_playAreaMargin);
    v("_aimAssistAngle", _aimAssistAngle);
}
