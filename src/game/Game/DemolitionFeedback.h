#pragma once
// Sits on the root of every level model's template, beside DemolitionModel, and makes every hit
// felt. Once a frame, for the model's Connectivity:
//   - every piece still part of the model shows its damage: its colour is its own colour times
//     DamageTint(health), from 1 at full health down to m_darkest just before it breaks;
//   - the pieces that broke loose since the last frame crumble: the crumble clip plays once for
//     each, at most m_crumblesPerFrame a frame (a collapse stays clear of clipping), each at a pitch
//     drawn from m_crumblePitch and through the sound manager (silent with the sound setting off);
//   - a new loose cluster of at least m_collapsePieces pieces that has not started to move is
//     pushed at its top, away from the player, at m_toppleSpeed: a wall cut from the ground
//     topples as one body instead of standing in place; and the player's camera shakes briefly
//     (m_shakeDuration, m_shakeStrength metres), one shake at a time;
//   - where bonds gave way under a loose cluster's impact or a hanging load since the last frame,
//     dust and small pieces come off: the m_crumbleDust effect (a template path, pooled) plays at
//     at most m_dustPerFrame of those points, spread over them; the others show none, so a
//     collapse costs the same few effects a frame however much breaks.
// Template fields: the m_ names above and m_crumbleClip (a sound resource).

#include "rt/audio/AudioClip.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kits::fracture {
class Connectivity;
}
namespace rt {
class MeshRenderer;
}

class DemolitionFeedback : public rt::Behaviour {
public:
    // The colour factor of a piece at `health` of `maxHealth`: 1 when whole, falling linearly to
    // `darkest` as the health runs out (health outside 0..maxHealth is clamped).
    static float DamageTint(float health, float maxHealth, float darkest);

    void Update() override;
    void Reflect(rt::FieldVisitor& v) override;

    // Plays the crumble for `pieces` pieces broken loose this frame; returns how many sounded.
    int Crumble(int pieces);
    // Queues a point (world, m) where a bond gave way, for this frame's dust.
    void QueueDust(const glm::vec3& worldPoint);
    // Plays the dust of the points queued since the last call (see the header); returns how many
    // effects it started.
    int Dust();
    // Dust effects started since the model was made.
    int DustShown() const { return m_dustShown; }

    float m_darkest = 0.45f;
    rt::AssetRef<rt::AudioClip> m_crumbleClip;
    int m_crumblesPerFrame = 3;
    glm::vec2 m_crumblePitch{0.85f, 1.2f};
    int m_collapsePieces = 12;
    float m_toppleSpeed = 0.9f;   // m/s, at the cluster's top
    float m_shakeDuration = 0.35f; // s
    float m_shakeStrength = 0.08f; // m
    std::string m_crumbleDust = "Prefabs/Effects/CrumbleDust";
    int m_dustPerFrame = 3;

private:
    bool Bind();
    void Tint();
    void Collapse(int brokeLoose);
    const std::shared_ptr<rt::AudioClip>& PitchedCrumble();

    rt::Ref<kits::fracture::Connectivity> m_connectivity;
    std::vector<rt::Ref<rt::MeshRenderer>> m_renderers; // by piece
    std::vector<glm::vec4> m_colours;                   // by piece, as built
    std::vector<float> m_shownHealth;                   // by piece
    size_t m_mainPieces = 0;
    uint32_t m_clusterCount = 1;
    std::vector<std::shared_ptr<rt::AudioClip>> m_pitched; // the crumble at a few pitches
    double m_shakeEnds = -1.0; // unscaled s
    std::vector<glm::vec3> m_dustPoints; // queued since the last frame, at most kMaxDustQueued
    static constexpr size_t kMaxDustQueued = 64;
    int m_dustShown = 0;
    bool m_dustMissing = false; // the effect could not be made: warned once, no more tries
};
