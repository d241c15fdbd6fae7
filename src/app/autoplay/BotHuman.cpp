// Bot, the human style: a newcomer's thumb on the model it sees (see Bot.h).
#include "app/autoplay/Bot.h"

#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/Player.h"
#include "game/Manager/GameManager.h"
#include "game/Model/Weapon.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/physics/Queries.h"
#include "rt/render/Camera.h"
#include "rt/render/Screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

using Quarr::Manager::GameManager;


// The environment is read on the first call alone; any value, even an empty one, turns tracing on
// for the rest of the run.
bool Trace() {
    static const bool on = std::getenv("WRECKONING_BOT_TRACE") != nullptr;
    return on;
}

// The first thing the ray meets is a piece of the model still standing.
bool MeetsModel(const glm::vec3& origin, const glm::vec3& direction) {
    // Something else nearer on the ray gives false even when a model piece stands behind it, which
    // is how HumanFrame notices that its aim no longer rests on the model.
    const auto hit = rt::physics::Raycast(origin, direction, Player::kViewRayLength);
    return hit && hit->gameObject && hit->gameObject->CompareTag(GameManager::Tag_DemolitionModel);
}

} // namespace

// The camera is used without a test, so the caller must have checked it, as HumanFrame does.
std::optional<glm::vec3> Bot::SeenModelPoint(const Player& player) const {
    const rt::Camera* camera = player.ViewCamera();
    const float w = static_cast<float>(rt::Screen::width()), h = static_cast<float>(rt::Screen::height());
    const float margin = m_settings.screenMargin;
    for (int i = 0; i < m_settings.samplePoints; ++i) {
        // The points are spread evenly over the play area, so a large visible part of the model is
        // picked more often than a small one. With the defaults on a screen 1000 px high, y runs
        // from 120 to 850.
        const glm::vec2 p(rt::Random::Range(margin, w - margin), rt::Random::Range(h * m_settings.playAreaTop, h * m_settings.playAreaBottom));
        const rt::ViewRay ray = camera->ScreenPointToRay(p);
        const auto hit = rt::physics::Raycast(ray.origin, ray.direction, Player::kViewRayLength);
        if (hit && hit->gameObject && hit->gameObject->CompareTag(GameManager::Tag_DemolitionModel)) return hit->point;
    }
    return std::nullopt;
}

void Bot::HumanMoveOn(double now) {
    // The finger goes up first, so nothing is held during the rest. With the default delays,
    // moving on at 10.0 s leaves the hand resting until some moment from 10.2 to 10.5 s.
    ReleaseFinger();
    m_human.step = HumanHand::Step::Resting;
    m_human.nextAt = now + rt::Random::Range(m_settings.reactionMin, m_settings.reactionMax);
}

void Bot::HumanFrame() {
    Player* player = Quarr::Control::PlayerControl::GetPlyare();
    const Quarr::Model::Weapon* weapon = player ? player->Weapon() : nullptr;
    if (!player || !player->ViewCamera() || !weapon) return;
    const double now = rt::Time::time();
    // Magazine and reserve are summed, so a reload that moves rounds from one to the other leaves
    // the total alone and is not taken for a shot.
    const int left = weapon->BulletCount() + weapon->BulletMaxCount();
    // One frame counts as one shot however far the total fell. With m_lastRoundsLeft at its
    // initial -1 no total can be lower, so the first frame reports none.
    const bool shot = left < m_lastRoundsLeft;
    m_lastRoundsLeft = left;

    // An empty magazine with rounds in reserve and no reload running: the reload key, once.
    const bool empty = weapon->BulletCount() == 0 && weapon->BulletMaxCount() > 0;
    // The flag stops the key from being queued again in the frames before the reload shows as
    // running.
    if (empty && !player->IsReload() && !weapon->IsReload() && !m_human.reloadPressed) {
        rt::Input::QueueKeyDown(rt::Key::R);
        m_human.reloadPressed = true;
    }
    if (!empty) m_human.reloadPressed = false;

    HumanHand& hand = m_human;
    switch (hand.step) {
    case HumanHand::Step::Resting: {
        if (now < hand.nextAt) return;
        const std::optional<glm::vec3> point = SeenModelPoint(*player);
        const DemolitionModel* model = Quarr::Control::ModelControl::GetModel();
        // With nothing to aim at the hand stays in Resting with its delay already over, so the
        // search is repeated next frame.
        if (!point && !model) return;
        hand.looking = !point;
        hand.point = point ? *point : model->transform()->position();
        // A miss of up to aimNoisePixels on the screen, as degrees of the view.
        const float degreesPerPixel = player->ViewCamera()->fieldOfView() / std::max(1.0f, static_cast<float>(rt::Screen::height()));
        // The square root spreads the misses evenly over the disc instead of crowding them at its
        // centre: a draw of 0.25 gives half the radius, 1.5 px of the default 3, and that inner
        // disc holds a quarter of the area.
        const float radius = m_settings.aimNoisePixels * std::sqrt(rt::Random::value());
        const float angle = rt::Random::Range(0.0f, 6.2831853f);
        // Drawn once per point and kept, so the aim is off by a steady amount and does not
        // tremble. A 60 degree view on 1200 px has 0.05 degrees to a pixel, so a 3 px miss is 0.15
        // degrees.
        hand.miss = glm::vec2(std::cos(angle), std::sin(angle)) * radius * degreesPerPixel;
        hand.shots = 0;
        hand.wanted = rt::Random::Range(m_settings.shotsPerPointMin, m_settings.shotsPerPointMax + 1);
        hand.blocked = 0.0;
        hand.lastShotAt = now;
        hand.step = HumanHand::Step::Aiming;
        if (Trace()) {
            std::fprintf(stderr, "bot trace: t=%.2f human point (%.2f %.2f %.2f)%s shots %d rounds %d\n", now, hand.point.x, hand.point.y,
                         hand.point.z, hand.looking ? " looking for the model" : "", hand.wanted, left);
        }
        // The drag begins in the frame that picked the point.
        [[fallthrough]];
    }
    case HumanHand::Step::Aiming: {
        const bool on = DragToward(*player, AnglesTo(*player, hand.point) + hand.miss, m_settings.humanPixelsPerFrame);
        if (!on) return;
        // The model's middle is a direction to look in, not a point to fire at: after another
        // reaction delay, points are sampled again from the new view.
        if (hand.looking) return HumanMoveOn(now);
        hand.step = HumanHand::Step::Holding;
        // The clock for a missing shot starts here, so a long drag does not use up
        // maxSecondsWithoutShot.
        hand.lastShotAt = now;
        return;
    }
    case HumanHand::Step::Holding: {
        // Still: the finger stays where it is (a drag that has not begun yet gets its small move).
        DragToward(*player, AnglesTo(*player, hand.point) + hand.miss, m_settings.humanPixelsPerFrame);
        if (shot) {
            ++hand.shots;
            hand.lastShotAt = now;
            hand.blocked = 0.0;
        }
        // Only under these conditions does a missing shot say something about the aim; during a
        // reload or an unfinished hold it says nothing.
        const bool couldFire = player->AimAlpha() >= 1.0f && !player->IsReload() && !weapon->IsReload() && weapon->IsReady() &&
                               weapon->BulletCount() > 0;
        if (couldFire && !shot) {
            const rt::Transform* view = player->ViewCamera()->transform();
            // One frame back on the model clears the count, while frames in which the rig could
            // not fire leave it as it is. At 60 frames a second the default 0.4 s is passed after
            // about 25 frames off the model.
            hand.blocked = MeetsModel(view->position(), view->forward()) ? 0.0 : hand.blocked + rt::Time::deltaTime();
        }
        if (player->IsReload() || weapon->IsReload()) hand.lastShotAt = now; // the wait for a shot starts after the reload
        // Whichever comes first ends the point: enough shots, a view that stayed off the model, or
        // too long a silence.
        if (hand.shots >= hand.wanted || hand.blocked > m_settings.maxBlockedSeconds ||
            (now - hand.lastShotAt > m_settings.maxSecondsWithoutShot)) {
            HumanMoveOn(now);
        }
        return;
    }
    }
}

} // namespace app
