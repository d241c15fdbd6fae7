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
//     (m_shakeDuration, m_shakeStrength metres), one shake at a time.
// Template fields: the m_ names above and m_crumbleClip (a sound resource).

#include "rt/audio/AudioClip.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <memory>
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

    float m_darkest = 0.45f;
    rt::AssetRef<rt::AudioClip> m_crumbleClip;
    int m_crumblesPerFrame = 3;
    glm::vec2 m_crumblePitch{0.85f, 1.2f};
    int m_collapsePieces = 12;
    float m_toppleSpeed = 0.9f;   // m/s, at the cluster's top
    float m_shakeDuration = 0.35f; // s
    float m_shakeStrength = 0.08f; // m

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
};
