// Bot. Sections: placing and the level cycle, choosing a target, aiming with the finger.
#include "app/autoplay/Bot.h"

#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/Player.h"
#include "game/Manager/GameManager.h"
#include "game/Model/Weapon.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureShard.h"
#include "kits/fracture/Gun.h"
#include "rt/core/App.h"
#include "rt/app/Input.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Random.h"
#include "rt/core/Saturating.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Queries.h"
#include "rt/physics/Rigidbody.h"
#include "rt/render/Screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

RT_REGISTER_COMPONENT(app::Bot, "app.Bot");

namespace app {
namespace {

using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;

constexpr double kMaxStartSeconds = 30.0; // unscaled, for a level to reach PLAYING
constexpr int kExtraShotsPerTarget = 3;    // beyond what the piece should need

// Gives the first bound connectivity of the current model, or null while there is no model or none
// is bound. It is looked up on each call and not kept, so a model replaced between levels leaves
// no stale pointer here.
kits::fracture::Connectivity* ModelConnectivity() {
    DemolitionModel* model = Quarr::Control::ModelControl::GetModel();
    if (!model) return nullptr;
    for (const auto& c : model->Connectivitys()) {
        if (kits::fracture::Connectivity* connectivity = c.Get(); connectivity && connectivity->IsBound()) return connectivity;
    }
    return nullptr;
}

// Adds both counts of the weapon, so rounds that pass from one to the other leave the sum
// unchanged and are not taken for shots. Without a player or weapon the result is 0.
int RoundsLeft(const Player* player) {
    const Quarr::Model::Weapon* w = player ? player->Weapon() : nullptr;
    return w ? rt::SaturatingAdd(w->BulletCount(), w->BulletMaxCount()) : 0;
}

// Gives 0 when the player, weapon or gun is missing; Decide raises that to 1 before dividing by
// it.
float WeaponDamage(const Player* player) {
    const Quarr::Model::Weapon* w = player ? player->Weapon() : nullptr;
    const auto* gun = w ? w->gameObject()->GetComponentInChildren<kits::fracture::Gun>(true) : nullptr;
    return gun ? gun->damage : 0.0f;
}

} // namespace

// ----- Placing and the level cycle -----

Bot* Bot::Place(const BotSettings& settings) {
    rt::GameObject* go = rt::GameObject::Create("Bot");
    // The bot has to outlive scene loads, since it waits for the game scene and then plays several
    // levels in a row.
    rt::SceneManager::DontDestroyOnLoad(go);
    Bot* bot = go->AddComponent<Bot>();
    bot->m_settings = settings;
    bot->m_level = settings.firstLevel;
    return bot;
}

// Runs the level cycle: WaitingForPlay leads to Playing, and from there EndLevel starts the next
// level or goes to Done. A lost level passes through EndingLost first. With `driven` set, Update
// does nothing and the phases stand still.
void Bot::Update() {
    if (m_settings.driven) return;
    // The game scene's controller, looked for until that scene has loaded. Reading
    // GameManager::instance() before then would create a bare controller that outlives the scene's
    // own (no slow-motion player, no visual group) and the whole level would run against it.
    if (!m_gameManager && !rt::SceneManager::FindObjectsOfType<GameManager>().empty()) m_gameManager = GameManager::instance();
    GameManager* gm = m_gameManager.Get();
    if (!gm) { // the game scene is still loading: part of the wait for play
        // A negative m_waitStart means the wait has not begun. The same start value serves the
        // WaitingForPlay case, so loading the scene and starting the first level share one limit
        // of 30 s.
        if (m_waitStart < 0.0) m_waitStart = rt::Time::unscaledTime();
        if (rt::Time::unscaledTime() - m_waitStart > kMaxStartSeconds) EndLevel("stuck");
        return;
    }
    switch (m_phase) {
    case Phase::WaitingForPlay:
        if (m_waitStart < 0.0) m_waitStart = rt::Time::unscaledTime();
        // All three are needed before play: Decide cannot choose a target without the bound model
        // and the player.
        if (gm->Status() == GameStatus::PLAYING && ModelConnectivity() && Quarr::Control::PlayerControl::GetPlyare()) {
            BeginLevel();
        } else if (rt::Time::unscaledTime() - m_waitStart > kMaxStartSeconds) {
            EndLevel("stuck");
        }
        return;
    case Phase::Playing:
        if (gm->Status() == GameStatus::GAMECOMPLETED) {
            EndLevel("cleared");
        } else if (gm->Status() == GameStatus::GAMEOVER) {
            // A loss is not reported at once. The finger goes up and the time is noted, because
            // the level may still turn to GAMECOMPLETED within lateCompletion seconds, which then
            // counts as "cleared".
            ReleaseFinger();
            m_phase = Phase::EndingLost;
            m_lostAt = rt::Time::unscaledTime();
        } else if (gm->Status() != GameStatus::PLAYING) {
            ReleaseFinger(); // paused: wait
        } else if (rt::Time::time() - m_levelStart > m_settings.maxLevelSeconds) {
            if (const Player* p = Quarr::Control::PlayerControl::GetPlyare(); p && p->Weapon()) {
                std::fprintf(stderr, "bot stuck: reload %d weaponReload %d ready %d bullets %d reserve %d drag %d\n", p->IsReload(),
                             p->Weapon()->IsReload(), p->Weapon()->IsReady(), p->Weapon()->BulletCount(), p->Weapon()->BulletMaxCount(), p->IsDragOn());
            }
            EndLevel("stuck");
        } else {
            PlayFrame();
        }
        return;
    case Phase::EndingLost:
        if (gm->Status() == GameStatus::GAMECOMPLETED) {
            EndLevel("cleared");
        } else if (rt::Time::unscaledTime() - m_lostAt > m_settings.lateCompletion) {
            EndLevel("lost");
        }
        return;
    case Phase::Done: return;
    }
}

void Bot::BeginLevel() {
    // The level start armed the rig with settings.weapon (and refused an id the table lacks).
    BeginPlay();
    m_phase = Phase::Playing;
}

// Resets what belongs to one level. The rounds held now are the baseline from which RoundsFired
// and the result line count the shots.
void Bot::BeginPlay() {
    m_rounds = RoundsLeft(Quarr::Control::PlayerControl::GetPlyare());
    m_lastRoundsLeft = m_rounds;
    m_levelStart = rt::Time::time();
    m_target.reset();
    m_lastTargetRest.reset();
    // Marks the graph as not analysed yet: the real counts differ from this value, so the first
    // Decide runs Analyse.
    m_analysedBonds = m_analysedPieces = 0xFFFFFFFFu;
    // Emptied even if the next model has as many pieces, since Decide rebuilds the list only when
    // its size differs from the piece count.
    m_skipped.clear();
    m_skipEnds.clear();
    m_blockedSeconds = 0.0;
    m_onTarget = false;
    m_pressed = false;
    // Lets the first Aim press at once instead of waiting a frame.
    m_pressNext = true;
    m_human = HumanHand{};
    if (m_settings.human) m_human.nextAt = m_levelStart + rt::Random::Range(m_settings.reactionMin, m_settings.reactionMax);
}

void Bot::PlayFrame() {
    if (m_settings.human) {
        HumanFrame();
    } else {
        // Decide comes first because Aim steers to the target it picks. In turn Decide reads the
        // m_onTarget that Aim left in the frame before.
        Decide();
        Aim();
    }
    // The variable is read once per process. The value "frames" prints a line per frame, while any
    // value at all makes Decide print its target changes.
    static const bool frames = [] {
        const char* trace = std::getenv("WRECKONING_BOT_TRACE");
        return trace && std::string(trace) == "frames";
    }();
    if (frames) {
        const Player* p = Quarr::Control::PlayerControl::GetPlyare();
        const Quarr::Model::Weapon* w = p ? p->Weapon() : nullptr;
        if (!w) return;
        std::fprintf(stderr, "bot frame: t=%.3f target %d finger %d (%.0f %.0f) yaw %.1f pitch %.1f drag %d aim %.2f on %d blocked %.2f reload %d ready %d left %d\n",
                     rt::Time::time(), m_target ? static_cast<int>(*m_target) : -1, m_pressed, m_pointer.x, m_pointer.y, p->Yaw(), p->Pitch(),
                     p->IsDragOn(), p->AimAlpha(), m_onTarget, m_blockedSeconds, p->IsReload(), w->IsReady(), RoundsLeft(p));
    }
}

int Bot::RoundsFired() const { return m_rounds - RoundsLeft(Quarr::Control::PlayerControl::GetPlyare()); }
double Bot::PlaySeconds() const { return rt::Time::time() - m_levelStart; }

void Bot::EndLevel(const char* result) {
    ReleaseFinger();
    const Player* player = Quarr::Control::PlayerControl::GetPlyare();
    const DemolitionModel* model = Quarr::Control::ModelControl::GetModel();
    const Quarr::Model::Weapon* weapon = player ? player->Weapon() : nullptr;
    const auto& models = Quarr::Control::TabulaControl::ModelDataList();
    // The level index may lie past the end of the table, which is then reported as "?".
    const std::string modelId = m_level < static_cast<int>(models.size()) ? models[static_cast<size_t>(m_level)]->id : "?";
    char line[256];
    std::snprintf(line, sizeof line, "bot: level=%d model=%s weapon=%s shots=%d rounds=%d seconds=%.2f result=%s integrity=%.1f",
                  m_level, modelId.c_str(), weapon && weapon->Data() ? weapon->Data()->id.c_str() : "-",
                  m_rounds - RoundsLeft(player), m_rounds, rt::Time::time() - m_levelStart, result,
                  model ? model->HP() : 0.0f);
    std::cout << line << std::endl;
    // Stays false for the rest of the run once a level was not cleared, and so decides the exit
    // status below.
    if (std::string(result) != "cleared") m_allCleared = false;
    ++m_played;
    const int next = m_level + 1;
    // The run ends when enough levels were played, when the table has no further one, or when the
    // bot got stuck. Status 0 needs both all levels cleared and the full number played: if 3 were
    // asked for and the table holds only 2 more, two clears still quit with 1.
    if (m_played >= m_settings.levels || next >= static_cast<int>(models.size()) || std::string(result) == "stuck") {
        m_phase = Phase::Done;
        if (m_settings.quitWhenDone) rt::App::RequestQuit(m_allCleared && m_played >= m_settings.levels ? 0 : 1);
        return;
    }
    NextLevel(next);
}

void Bot::NextLevel(int level) {
    GameManager* gm = m_gameManager.Get();
    // A refused start ends the run: "stuck" takes EndLevel to Done, so it does not call NextLevel
    // again.
    if (!gm || !gm->Start({.level = level, .mode = Quarr::Manager::LevelMode::Autoplay, .weapon = m_settings.weapon})) {
        EndLevel("stuck");
        return;
    }
    m_level = level;
    // Restarts the wait, so that each later level gets its own 30 s.
    m_waitStart = -1.0;
    m_phase = Phase::WaitingForPlay;
}

// ----- Choosing a target -----

bool Bot::Decide() {
    // Keeps or replaces m_target and returns whether there is one to aim at. It counts shots,
    // judges whether the view is blocked, gives up a hopeless target for a while, and ranks the
    // pieces anew only when no target is kept.
    kits::fracture::Connectivity* model = ModelConnectivity();
    Player* player = Quarr::Control::PlayerControl::GetPlyare();
    if (!model || !player || !player->ViewCamera()) return false;
    const kits::fracture::ConnectivityGraph& graph = *model->Graph();
    const double now = rt::Time::time();
    if (m_skipped.size() != graph.PieceCount()) {
        m_skipped.assign(graph.PieceCount(), 0);
        m_skipEnds.clear();
    }
    // Entries are queued with the current time plus the same skipSeconds, so the earliest end is
    // at the front and the loop can stop at the first one still running.
    while (!m_skipEnds.empty() && m_skipEnds.front().at <= now) {
        m_skipped[m_skipEnds.front().piece] = 0;
        m_skipEnds.pop_front();
    }

    // Shots are counted on the target in view.
    const int left = RoundsLeft(player);
    // Any drop since the last call counts as one shot, even if more than one round went.
    const bool shot = left < m_lastRoundsLeft;
    if (shot && m_target) {
        ++m_shotsAtTarget;
        m_lastShotAt = now;
    }
    m_lastRoundsLeft = left;
    // What the player sees: the crosshair full (the hold is complete), the gun loaded and not
    // cooling down or reloading. With the view on the target the rig then fires this frame,
    // unless what the view ray meets first is no piece of the model.
    const Quarr::Model::Weapon* weapon = player->Weapon();
    const bool couldFire = weapon && player->AimAlpha() >= 1.0f && !player->IsReload() && !weapon->IsReload() &&
                           weapon->IsReady() && weapon->BulletCount() > 0;
    // The blocked time starts again after a shot or when the view leaves the target. While the
    // view is on target but the gun cannot fire, it is neither reset nor raised, so a reload does
    // not count as being blocked.
    if (shot || !m_onTarget) {
        m_blockedSeconds = 0.0;
    } else if (couldFire) {
        // What the view ray meets: a piece of the model draws the rig's fire, debris on the move
        // may pass; anything else (debris at rest, the ground) is in the way now.
        const rt::Transform* view = player->ViewCamera()->transform();
        const auto hit = rt::physics::Raycast(view->position(), view->forward(), Player::kViewRayLength);
        const bool onModel = hit && hit->gameObject && hit->gameObject->CompareTag(GameManager::Tag_DemolitionModel);
        const bool passing = hit && hit->rigidbody && glm::length(hit->rigidbody->velocity()) > kits::fracture::kDebrisPassingSpeed;
        // A piece of the model or passing debris adds just the frame time. Anything else,
        // including a ray that meets nothing, lifts the value past the limit at once: with a limit
        // of 0.5 it becomes 0.501, so the test below acts in this same frame.
        m_blockedSeconds = onModel || passing ? m_blockedSeconds + rt::Time::deltaTime()
                                              : std::max<double>(m_blockedSeconds, m_settings.maxBlockedSeconds) + 1e-3;
    }

    const float damage = std::max(WeaponDamage(player), 1.0f);
    // A piece that has left the main cluster or has no health left is finished as a target.
    bool keep = m_target && graph.ClusterOf(*m_target) == kits::fracture::kMainCluster && graph.Health(*m_target) > 0.0f;
    if (keep) {
        // With a piece health of 100 and a damage of 30 this is 4 + 3 = 7, so the target is given
        // up after the eighth shot.
        const int allowed = static_cast<int>(std::ceil(model->pieceHealth() / damage)) + kExtraShotsPerTarget;
        // Too many shots, or none for a while although the rig could fire: something the view
        // ray meets first (debris at rest) keeps the target out of reach.
        if (m_blockedSeconds > m_settings.maxBlockedSeconds && m_aimOffset != glm::vec3(0.0f)) {
            // The ray to the piece's centre was clear when it was chosen: aim there before giving up.
            m_aimOffset = glm::vec3(0.0f);
            // Gives the aim at the centre its own time. As the offset is now zero, the next time
            // over the limit leads to the skip branch.
            m_blockedSeconds = 0.0;
        } else if (m_shotsAtTarget > allowed || m_blockedSeconds > m_settings.maxBlockedSeconds ||
                   now - m_lastShotAt > m_settings.maxSecondsWithoutShot) {
            // The mark and its queue entry belong together: without the entry the piece would stay
            // skipped until the list is rebuilt.
            m_skipped[*m_target] = 1;
            m_skipEnds.push_back({*m_target, now + m_settings.skipSeconds});
            keep = false;
        }
    }
    // The two counts serve as a cheap sign that the graph changed; Analyse runs again only when
    // one of them differs.
    const uint32_t bonds = graph.LiveBondCount();
    const uint32_t pieces = static_cast<uint32_t>(graph.ClusterPieces(kits::fracture::kMainCluster).size());
    if (keep && bonds == m_analysedBonds && pieces == m_analysedPieces) return true;
    if (bonds != m_analysedBonds || pieces != m_analysedPieces) {
        m_targeting.Analyse(graph);
        m_analysedBonds = bonds;
        m_analysedPieces = pieces;
    }
    // A kept target survives a new analysis, so the aim does not jump to another piece each time
    // something breaks.
    if (keep) return true;

    kits::fracture::RankSettings settings;
    settings.damage = damage;
    const std::span<const kits::fracture::RankedPiece> ranked = m_targeting.Rank(graph, settings, m_lastTargetRest);
    const std::optional<uint32_t> chosen = kits::fracture::FirstInSight(*model, player->ViewCamera()->transform()->position(), ranked, m_skipped);
    if (!chosen) {
        // m_lastTargetRest stays, so the next ranking still gets the place of the last target.
        m_target.reset();
        return false;
    }
    if (chosen != m_target) {
        // The time without a shot is counted from the choice, otherwise a long gap before it could
        // make the bot give up the new target at once.
        m_lastShotAt = now;
        m_blockedSeconds = 0.0;
        m_onTarget = false;
        if (std::getenv("WRECKONING_BOT_TRACE")) {
            const glm::vec3 c = graph.Bonds().Centroids()[*chosen];
            std::fprintf(stderr, "bot trace: t=%.2f target %u at (%.2f %.2f %.2f) cut %u health %.0f rounds %d\n", rt::Time::time(), *chosen,
                         c.x, c.y, c.z, m_targeting.CutOff(*chosen), graph.Health(*chosen), left);
        }
        m_shotsAtTarget = 0;
        // Aims at a random point at most aimJitter from the centre of the piece; the offset is
        // kept for as long as the target is.
        m_aimOffset = rt::Random::insideUnitSphere() * m_settings.aimJitter;
    }
    m_target = chosen;
    m_lastTargetRest = graph.Bonds().Centroids()[*chosen];
    return true;
}

// ----- Aiming with the finger -----

void Bot::PressAt(const glm::vec2& p) {
    // m_pointer holds the last position sent to the input queue; DragToward adds its moves to it.
    m_pointer = p;
    m_pressed = true;
    rt::Input::QueuePress(p);
}

void Bot::ReleaseFinger() {
    // Sends a release only for a finger that is down, so callers need not check first.
    if (m_pressed) rt::Input::QueueRelease(m_pointer);
    m_pressed = false;
}

void Bot::Aim() {
    const glm::vec2 centre(static_cast<float>(rt::Screen::width()) * 0.5f, static_cast<float>(rt::Screen::height()) * 0.5f);
    if (!m_pressed) {
        // A finger lifted to move back to the middle goes down again one frame later.
        if (m_pressNext) PressAt(centre);
        // After a press this becomes false. If the finger is up and no press was due, as after a
        // pause, it becomes true and the press follows in the next frame.
        m_pressNext = !m_pressed;
        return;
    }
    Player* player = Quarr::Control::PlayerControl::GetPlyare();
    kits::fracture::Connectivity* model = ModelConnectivity();
    // Cleared before the early returns, so that without a player, model or target Decide does not
    // count the view as blocked.
    m_onTarget = false;
    if (!player || !model || !m_target) return;
    if (player->IsReload()) {
        // Uses the reload to bring the finger back to the middle. On a 720 x 1280 screen with a
        // margin of 40 the reach is 320 x 600, so a finger 160 pixels to the right is at a share
        // of 0.5. The lower bound of 1 avoids a division by zero when the margin takes up the
        // whole half screen.
        const glm::vec2 reach = centre - glm::vec2(m_settings.screenMargin);
        const glm::vec2 off = glm::abs(m_pointer - centre) / glm::max(reach, glm::vec2(1.0f));
        if (std::max(off.x, off.y) > m_settings.recentreShare) {
            ReleaseFinger();
            m_pressNext = true;
            return;
        }
    }
    const rt::Transform* piece = model->PieceTransform(*m_target);
    if (!piece) return;
    m_onTarget = DragToward(*player, AnglesTo(*player, piece->position() + m_aimOffset), m_settings.maxPixelsPerFrame);
}

// Gives yaw and pitch in degrees in the space of the camera's parent, to be compared with the
// player's own Yaw and Pitch. Forward is +Z and a positive pitch looks down: a local direction of
// (0, -1, 1) gives yaw 0 and pitch 45. The player must have a ViewCamera, which Decide checks
// before it picks a target.
glm::vec2 Bot::AnglesTo(const Player& player, const glm::vec3& world) {
    const rt::Transform* view = player.ViewCamera()->transform();
    const glm::vec3 to = world - view->position();
    const glm::vec3 local = view->parent() ? view->parent()->InverseTransformDirection(to) : to;
    const float yaw = glm::degrees(std::atan2(local.x, local.z));
    const float pitch = glm::degrees(std::atan2(-local.y, std::sqrt(local.x * local.x + local.z * local.z)));
    return {yaw, pitch};
}

// Moves the finger one step so that the view turns to `angles`, and returns whether the view was
// already close enough before this step. A frame that presses or lifts the finger returns false.
bool Bot::DragToward(Player& player, glm::vec2 angles, float maxPixels) {
    const glm::vec2 centre(static_cast<float>(rt::Screen::width()) * 0.5f, static_cast<float>(rt::Screen::height()) * 0.5f);
    if (!m_pressed) {
        PressAt(centre);
        return false;
    }
    const float speed = std::max(player.RotationSpeed(), 1e-3f);
    // Turns degrees into pixels: 10 degrees to the right at a speed of 0.1 are 100 pixels. The
    // sign of y is turned round because pitch grows downwards, so looking lower needs a smaller y.
    glm::vec2 delta((angles.x - player.Yaw()) / speed, -(angles.y - player.Pitch()) / speed);
    float length = glm::length(delta);
    // Has to be taken before the wake move below replaces the length.
    const bool on = length <= m_settings.onTargetPixels;
    // The wake move goes towards the middle of the screen, away from the nearer side edge.
    if (!player.IsDragOn() && length < m_settings.wakePixels) {
        // A finger that has not moved since it went down is no drag yet: a short move makes it one
        // (the rig turns the view only from the next move on).
        delta = glm::vec2(m_pointer.x > centre.x ? -m_settings.wakePixels : m_settings.wakePixels, 0.0f);
        length = m_settings.wakePixels;
    }
    // Less than half a pixel is not worth a move; the finger stays down where it is.
    if (length < 0.5f) return on;
    // Shortens the move but keeps its direction: 100 pixels with a limit of 40 are scaled by 0.4,
    // and later frames do the rest.
    if (length > maxPixels) delta *= maxPixels / length;
    const glm::vec2 next = m_pointer + delta;
    const float margin = m_settings.screenMargin;
    // A turn too wide for one stroke is made in several: at the margin the finger lifts, goes down
    // in the middle in the next frame, and drags on from there.
    if (next.x < margin || next.y < margin || next.x > static_cast<float>(rt::Screen::width()) - margin ||
        next.y > static_cast<float>(rt::Screen::height()) - margin) {
        ReleaseFinger();
        m_pressNext = true;
        return false;
    }
    m_pointer = next;
    rt::Input::QueueMove(next);
    return on;
}

} // namespace app
