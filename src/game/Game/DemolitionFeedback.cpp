// DemolitionFeedback. Sections: damage tint, crumbling, dust, collapses.
#include "game/Game/DemolitionFeedback.h"

#include "game/Control/PlayerControl.h"
#include "game/Game/AutoRecycleParticle.h"
#include "game/Game/Player.h"
#include "game/Manager/SoundManager.h"
#include "kits/fracture/Connectivity.h"
#include "kits/fracture/FractureCallbacks.h"
#include "kits/fracture/LooseCluster.h"
#include "kits/tween/TransformTweens.h"
#include "rt/core/GameObject.h"
#include "rt/core/Random.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/physics/Rigidbody.h"
#include "rt/render/MeshRenderer.h"

#include <algorithm>
#include <cstdio>

RT_REGISTER_COMPONENT(DemolitionFeedback, "DemolitionFeedback");

namespace {
constexpr int kPitchSteps = 6; // crumble copies between the lowest and the highest pitch
} // namespace

float DemolitionFeedback::DamageTint(float health, float maxHealth, float darkest) {
    // The negated comparison also catches NaN, which would slip past a plain test for zero or
    // less. With darkest 0.45, a health of 50 out of 100 gives 0.45 + 0.55 * 0.5 = 0.725.
    if (!(maxHealth > 0.0f)) return 1.0f;
    const float whole = std::clamp(health / maxHealth, 0.0f, 1.0f);
    return darkest + (1.0f - darkest) * whole;
}

// Update retries this every frame until a bound Connectivity is found below this object. The
// per-piece arrays are filled at that point, and later calls only ask whether it is still bound.
bool DemolitionFeedback::Bind() {
    if (m_connectivity) return m_connectivity->IsBound();
    auto* c = gameObject()->GetComponentInChildren<kits::fracture::Connectivity>();
    if (!c || !c->IsBound()) return false;
    m_connectivity = c;
    const uint32_t n = c->PieceCount();
    m_renderers.assign(n, {});
    m_colours.assign(n, glm::vec4(1.0f));
    // Starting from full health means that a piece damaged before binding differs from its shown
    // value and is tinted by the first Tint.
    m_shownHealth.assign(n, c->pieceHealth());
    for (uint32_t p = 0; p < n; ++p) {
        rt::Transform* t = c->PieceTransform(p);
        rt::MeshRenderer* r = t ? t->gameObject()->GetComponent<rt::MeshRenderer>() : nullptr;
        if (!r) continue;
        m_renderers[p] = r;
        m_colours[p] = r->color();
    }
    // SetCallbacks takes the whole set, so the present callbacks are copied and only onBondBroke
    // is replaced. The lambda holds a Ref instead of a bare pointer, so a call after this
    // component is gone does nothing.
    kits::fracture::FractureCallbacks own = c->callbacks();
    own.onBondBroke = [self = rt::Ref<DemolitionFeedback>(this)](const glm::vec3& point) {
        if (DemolitionFeedback* feedback = self.Get()) feedback->QueueDust(point);
    };
    c->SetCallbacks(std::move(own));
    // Baselines for Update and Collapse: whatever is already loose at binding does not count as
    // newly broken.
    m_mainPieces = c->Graph()->ClusterPieces(kits::fracture::kMainCluster).size();
    m_clusterCount = c->Graph()->ClusterCount();
    return true;
}

void DemolitionFeedback::Update() {
    if (!Bind()) return;
    Tint();
    const size_t main = m_connectivity->Graph()->ClusterPieces(kits::fracture::kMainCluster).size();
    // A drop from 200 to 195 pieces gives 5. The comparison comes first because the unsigned
    // subtraction would wrap if the count had grown.
    const int brokeLoose = static_cast<int>(m_mainPieces > main ? m_mainPieces - main : 0);
    m_mainPieces = main;
    if (brokeLoose > 0) Crumble(brokeLoose);
    Collapse(brokeLoose);
    Dust();
}

// ----- Damage tint -----

void DemolitionFeedback::Tint() {
    const kits::fracture::ConnectivityGraph& graph = *m_connectivity->Graph();
    const float full = m_connectivity->pieceHealth();
    for (uint32_t p : graph.ClusterPieces(kits::fracture::kMainCluster)) {
        const float health = graph.Health(p);
        // The shown value is an exact copy of an earlier health, so plain equality is enough to
        // skip pieces that have not changed.
        if (health == m_shownHealth[p]) continue;
        m_shownHealth[p] = health;
        rt::MeshRenderer* r = m_renderers[p].Get();
        if (!r) continue;
        const float tint = DamageTint(health, full, m_darkest);
        // The factor is applied to the colour stored at binding, not to the current one, so
        // repeated hits do not multiply their tints. Alpha is kept.
        r->SetColor(glm::vec4(glm::vec3(m_colours[p]) * tint, m_colours[p].a));
    }
}

// ----- Crumbling -----

const std::shared_ptr<rt::AudioClip>& DemolitionFeedback::PitchedCrumble() {
    static const std::shared_ptr<rt::AudioClip> none;
    const rt::AudioClip* clip = m_crumbleClip.Get();
    if (!clip) return none;
    // The copies are made once, on first use, so later changes to the clip or the pitch range do
    // not reach them. With the default range 0.85 to 1.2 the six pitches lie 0.07 apart.
    if (m_pitched.empty()) {
        // A clip played at another rate is the same sound at another pitch.
        for (int i = 0; i < kPitchSteps; ++i) {
            const float pitch = m_crumblePitch.x + (m_crumblePitch.y - m_crumblePitch.x) * static_cast<float>(i) / (kPitchSteps - 1);
            char name[160];
            std::snprintf(name, sizeof name, "%s pitch %.2f", clip->name().c_str(), pitch);
            const int frequency = std::max(1000, static_cast<int>(static_cast<float>(clip->frequency()) * pitch));
            m_pitched.push_back(rt::AudioClip::Repitched(*clip, name, frequency));
        }
    }
    return m_pitched[static_cast<size_t>(rt::Random::Range(0, kPitchSteps))];
}

int DemolitionFeedback::Crumble(int pieces) {
    // A negative limit counts as zero. With the default limit of 3, twelve loose pieces sound
    // three times.
    const int sounding = std::min(pieces, std::max(0, m_crumblesPerFrame));
    Quarr::Manager::SoundManager* sound = Quarr::Manager::SoundManager::instance();
    int played = 0;
    for (int i = 0; i < sounding; ++i) {
        const std::shared_ptr<rt::AudioClip>& clip = PitchedCrumble();
        if (!clip) break;
        sound->PlaySound(clip);
        ++played;
    }
    return played;
}

// ----- Dust -----

void DemolitionFeedback::QueueDust(const glm::vec3& worldPoint) {
    if (m_dustPoints.size() < kMaxDustQueued) m_dustPoints.push_back(worldPoint);
}

int DemolitionFeedback::Dust() {
    if (m_dustPoints.empty()) return 0;
    const size_t queued = m_dustPoints.size();
    // Once the effect is known to be missing nothing is shown, but the queue is still emptied
    // below.
    const size_t shown = m_dustMissing ? 0 : std::min(queued, static_cast<size_t>(std::max(0, m_dustPerFrame)));
    int started = 0;
    for (size_t i = 0; i < shown; ++i) {
        // Spread over the queue: a long crack shows dust along its length.
        const glm::vec3 point = m_dustPoints[i * queued / shown];
        // Created without a target and not yet playing, so that the effect is moved to its point
        // before Play starts it with a new seed.
        AutoRecycleParticle* effect = AutoRecycleParticle::Create(AutoRecycleParticle::MODE::CREATE, m_crumbleDust, nullptr, false, false);
        if (!effect) {
            m_dustMissing = true; // Create has warned; a missing effect is not tried every frame
            break;
        }
        effect->transform()->SetPosition(point);
        effect->Play(true);
        ++started;
    }
    // Points that got no effect are dropped here and not carried over, so dust does not trail
    // behind the break.
    m_dustPoints.clear();
    m_dustShown += started;
    return started;
}

// ----- Collapses -----

void DemolitionFeedback::Collapse(int brokeLoose) {
    const kits::fracture::ConnectivityGraph& graph = *m_connectivity->Graph();
    const uint32_t clusters = graph.ClusterCount();
    // Either enough pieces leaving the model in one frame or a single large new cluster counts as
    // a collapse.
    bool collapsed = brokeLoose >= m_collapsePieces;
    const Player* player = Quarr::Control::PlayerControl::GetPlyare();
    rt::Camera* camera = player ? player->ViewCamera() : nullptr;
    // Ids from the last seen count upwards are the new clusters, so each id is considered in one
    // frame only.
    for (uint32_t id = m_clusterCount; id < clusters; ++id) {
        kits::fracture::LooseCluster* cluster = m_connectivity->FindCluster(id);
        if (!cluster || static_cast<int>(cluster->PieceCount()) < m_collapsePieces) continue;
        collapsed = true;
        rt::physics::Rigidbody* body = cluster->body();
        // With the default speed of 0.9 m/s, a cluster already moving faster than 0.45 m/s is not
        // pushed, though it still counts towards the camera shake.
        if (!body || cluster->IsFrozen() || glm::length(body->velocity()) > m_toppleSpeed * 0.5f) continue;
        // Push at the top, away from the view, so that it tips over its foot.
        glm::vec3 top = body->worldCenterOfMass();
        // Only the height is raised; x and z stay at the centre of mass, so the horizontal push
        // acts above it and turns the body.
        for (const rt::Transform* piece : cluster->Pieces()) top.y = std::max(top.y, piece->position().y);
        glm::vec3 away = camera ? top - camera->transform()->position() : glm::vec3(0, 0, 1);
        away.y = 0.0f;
        // With the camera almost straight above or below, nothing horizontal is left, and
        // normalising a zero vector would give NaN.
        if (glm::dot(away, away) < 1e-6f) away = {0, 0, 1};
        // Mass times speed gives the impulse: a 200 kg cluster at 0.9 m/s gets 180 N s.
        body->AddImpulseAtPosition(glm::normalize(away) * (cluster->mass() * m_toppleSpeed), top);
    }
    m_clusterCount = clusters;
    // A collapse during a running shake neither restarts nor lengthens it. The end time and the
    // tween both use unscaled time, so they stay in step when the game's time scale changes.
    if (!collapsed || !camera || rt::Time::unscaledTime() < m_shakeEnds) return;
    m_shakeEnds = rt::Time::unscaledTime() + m_shakeDuration;
    kits::tween::ShakePosition(camera->transform(), m_shakeDuration, m_shakeStrength, 20).SetUnscaledTime();
}

void DemolitionFeedback::Reflect(rt::FieldVisitor& v) {
    v("m_darkest", m_darkest);
    v("m_crumbleClip", m_crumbleClip);
    v("m_crumblesPerFrame", m_crumblesPerFrame);
    v("m_crumblePitch", m_crumblePitch);
    v("m_collapsePieces", m_collapsePieces);
    v("m_toppleSpeed", m_toppleSpeed);
    v("m_shakeDuration", m_shakeDuration);
    v("m_shakeStrength", m_shakeStrength);
    v("m_crumbleDust", m_crumbleDust);
    v("m_dustPerFrame", m_dustPerFrame, 0, 64);
}
