#pragma once
// A pooled particle effect that returns itself to the object pool once it has finished.
//
// Create(mode, path, target, isPlay, reSimulate) loads the effect template at `path` once (kept in
// _particleDic for the rest of the run), takes a copy from the object pool and sets it up:
//   FOLLOW  the effect sits on `target` every frame; when the target is gone or inactive the effect
//           stops emitting and goes back to the pool after its last particle has died;
//   CREATE  the effect plays once where it was created and goes back to the pool when done;
//   NONE    the effect is left alone (its owner stops or recycles it).
// An effect is done when its particle system and the systems below it have no live particles and
// none left to emit. State: READY (idle) -> PLAY -> WAIT_FOR_RECYCLE -> READY (recycled).

#include "rt/core/Component.h"
#include "rt/core/GameObject.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/render/ParticleSystem.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class AutoRecycleParticle : public rt::Behaviour {
public:
    enum class MODE : int32_t { NONE = 0, FOLLOW = 1, CREATE = 2 };
    enum class STATE : int32_t { NONE = 0, PLAY = 1, WAIT_FOR_RECYCLE = 2, READY = 3 };

    // A pooled copy of the effect template at `path` (given an AutoRecycleParticle if it has none),
    // set up by SetData; nullptr after the warning
    // "[AutoRecycleParticle] Create() not found GameObject with <path>" when no template is there.
    static AutoRecycleParticle* Create(MODE mode, std::string_view path, rt::GameObject* target, bool isPlay, bool reSimulate);

    // Sets the mode and the target; with a live target, moves the effect to the world position of
    // `source` (the template) plus that of the target. With `isPlay`, plays it (Play(reSimulate)).
    void SetData(MODE mode, rt::GameObject* source, rt::GameObject* target, bool isPlay, bool reSimulate);
    // With `reSimulate`, first gives the particle system a new random seed and restarts it (and its
    // child systems) at time 0; then plays it. State PLAY.
    void Play(bool reSimulate);
    // In PLAY only: stops emission (live particles run out); state WAIT_FOR_RECYCLE.
    void Stop();
    // Turns the effect by Euler angles in degrees, about its own axes.
    void AddRotation(const glm::vec3& euler);
    // Moves the effect by `position` in its parent's space (added to its local position).
    void AddPosition(const glm::vec3& position);

    rt::GameObject* target() const { return _target.Get(); }
    MODE mode() const { return _mode; }
    STATE state() const { return _state; }
    rt::render::ParticleSystem* particle() const { return _particle.Get(); }

    // Templates loaded by Create so far (tests).
    static size_t LoadedTemplateCount() { return _particleDic.size(); }

    void Awake() override;
    void Update() override;

private:
    // A loaded template: its root and the template itself, kept alive while it is listed.
    struct LoadedTemplate {
        rt::Ref<rt::GameObject> root;
        std::shared_ptr<rt::Prefab> prefab;
    };
    static inline std::unordered_map<std::string, LoadedTemplate> _particleDic;

    MODE _mode = MODE::NONE;
    STATE _state = STATE::NONE;
    rt::Ref<rt::render::ParticleSystem> _particle;
    rt::Ref<rt::Transform> _trans;
    rt::Ref<rt::GameObject> _target;
    rt::Ref<rt::Transform> _targetTrans;
};
