/*
 * Hands out pooled copies of particle effect templates and moves each one through a small state
 * machine until it returns to the pool. Create finds the template through the shared _particleDic,
 * spawns a copy and passes it to SetData, which places it and may start it. From then on Update
 * drives the copy: a playing effect moves on to waiting according to its mode, and a waiting one
 * is recycled once its particles are dead. A caller that passes isPlay as false can place the copy
 * first and call Play afterwards.
 */
#include "game/Game/AutoRecycleParticle.h"

#include "M/Pool/MObjectPool.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/Random.h"
#include "rt/core/Resources.h"
#include "rt/core/TypeRegistry.h"

#include <limits>

RT_REGISTER_COMPONENT(AutoRecycleParticle, "AutoRecycleParticle");

namespace {

// Neither missing nor destroyed (a destroyed object counts as missing for the rest of its frame).
bool Exists(const rt::GameObject* go) { return go && !go->IsDestroyRequested(); }

} // namespace

AutoRecycleParticle* AutoRecycleParticle::Create(MODE mode, std::string_view path, rt::GameObject* target, bool isPlay,
                                                 bool reSimulate) {
    // The static initialiser registers the hook once, on the first call, so the cached templates
    // are released during app shutdown and not left to the destruction of statics.
    static const bool shutdownHooked = [] {
        rt::App::AddShutdownCall([] { _particleDic.clear(); });
        return true;
    }();
    (void)shutdownHooked;

    const std::string key(path);
    auto it = _particleDic.find(key);
    // An entry whose root has gone counts as missing and is overwritten below. A failed load
    // stores nothing, so the next call for that path tries again.
    if (it == _particleDic.end() || !it->second.root) {
        std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(path);
        rt::GameObject* root = prefab ? prefab->root() : nullptr;
        if (!root) {
            rt::Log::Warning("[AutoRecycleParticle] Create() not found GameObject with " + key);
            return nullptr;
        }
        // Added to the shared template before spawning, so that the copies made from it already
        // carry the component.
        if (!root->GetComponent<AutoRecycleParticle>()) root->AddComponent<AutoRecycleParticle>();
        it = _particleDic.insert_or_assign(key, LoadedTemplate{root, std::move(prefab)}).first;
    }
    rt::GameObject* source = it->second.root.Get();
    rt::GameObject* copy = MObjectPool::Spawn(source);
    AutoRecycleParticle* effect = copy ? copy->GetComponent<AutoRecycleParticle>() : nullptr;
    if (!effect) return nullptr;
    effect->SetData(mode, source, target, isPlay, reSimulate);
    return effect;
}

void AutoRecycleParticle::Awake() {
    _trans = transform();
    _particle = gameObject()->GetComponent<rt::render::ParticleSystem>();
    const rt::render::ParticleSystem* particle = _particle.Get();
    _state = particle && particle->main.playOnAwake ? STATE::PLAY : STATE::READY;
}

void AutoRecycleParticle::SetData(MODE mode, rt::GameObject* source, rt::GameObject* target, bool isPlay, bool reSimulate) {
    _target = target;
    _mode = mode;
    if (Exists(target)) {
        _targetTrans = target->transform();
        // A template at (0, 1, 0) and a target at (5, 0, 2) put the effect at (5, 1, 2).
        const glm::vec3 offset = source ? source->transform()->position() : glm::vec3(0.0f);
        transform()->SetPosition(offset + target->transform()->position());
    } else {
        _targetTrans.Reset();
    }
    if (isPlay) Play(reSimulate);
}

void AutoRecycleParticle::Play(bool reSimulate) {
    if (rt::render::ParticleSystem* particle = _particle.Get()) {
        if (reSimulate) {
            // Uniform over the non-negative int32 values, the largest excluded.
            particle->useAutoRandomSeed = false;
            particle->randomSeed = static_cast<uint32_t>(rt::Random::Range(0, std::numeric_limits<int32_t>::max()));
            constexpr bool withChildren = true;
            constexpr bool restart = true;
            particle->Simulate(0.0f, withChildren, restart);
        }
        particle->Play();
    }
    // Set even without a particle system, so that in CREATE mode such an effect still reaches the
    // recycling step in Update.
    _state = STATE::PLAY;
}

void AutoRecycleParticle::Stop() {
    // An idle or already stopping effect ignores the call, so stopping it twice cannot send it to
    // the pool again.
    if (_state != STATE::PLAY) return;
    constexpr bool withChildren = true;
    if (rt::render::ParticleSystem* particle = _particle.Get()) particle->Stop(withChildren, rt::render::ParticleSystem::StopBehavior::StopEmitting);
    _state = STATE::WAIT_FOR_RECYCLE;
}

void AutoRecycleParticle::AddRotation(const glm::vec3& euler) { transform()->Rotate(euler); }

void AutoRecycleParticle::AddPosition(const glm::vec3& position) {
    rt::Transform* t = transform();
    t->SetLocalPosition(t->localPosition() + position);
}

void AutoRecycleParticle::Update() {
    switch (_state) {
    case STATE::WAIT_FOR_RECYCLE: {
        const rt::render::ParticleSystem* particle = _particle.Get();
        constexpr bool withChildren = true;
        if (!particle || !particle->IsAlive(withChildren)) {
            // Set before recycling so that the copy rests in the pool as READY, where Update does
            // nothing.
            _state = STATE::READY;
            MObjectPool::Recycle(gameObject());
        }
        break;
    }
    case STATE::PLAY:
        if (_mode == MODE::CREATE) {
            _state = STATE::WAIT_FOR_RECYCLE; // the particles run out by themselves
        } else if (_mode == MODE::FOLLOW) {
            const rt::GameObject* followed = _target.Get();
            const rt::Transform* followedTrans = _targetTrans.Get();
            if (!Exists(followed) || !followed->activeInHierarchy() || !followedTrans) {
                // Stop also changes the state, so the effect is no longer moved and its last
                // particles run out where it stands.
                Stop();
            } else {
                _trans->SetPosition(followedTrans->position());
            }
        }
        break;
    case STATE::NONE:
    case STATE::READY:
        break;
    }
}
