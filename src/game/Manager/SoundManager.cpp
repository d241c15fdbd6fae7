/*
 * Plays one-shot effects through a single audio source, chosen by clip or by index. Awake makes
 * the source and the clip holders when none are set. Both PlaySound overloads ask SoundOn first,
 * so calls made while sound is off end silently.
 */
#include "game/Manager/SoundManager.h"

#include "game/Control/UserControl.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Resources.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Manager::SoundManager, "Quarr.Manager.SoundManager");

namespace Quarr::Manager {
void SoundManager::Awake() {
    if (!m_source) m_source = gameObject()->AddComponent<rt::AudioSource>();
    if (SubAudioClips.empty()) {
        // Made on first use rather than placed in a scene: hold the game's own effects.
        for (const char* path : EffectPaths) {
            rt::GameObject* holder = rt::GameObject::Create(path, transform());
            auto* source = holder->AddComponent<rt::AudioSource>();
            source->SetClip(rt::AudioClip::Load(path));
            // Push order makes the position in EffectPaths the effect's index, so EffectPaths[1]
            // is what PlaySound(1) plays.
            SubAudioClips.emplace_back(source);
        }
    }
}

// The loaded test comes first so that MyData is not read too early; until the user data is there,
// effects stay silent.
bool SoundManager::SoundOn() const { return Control::UserControl::IsLoaded() && Control::UserControl::MyData().sound; }

void SoundManager::PlaySound(const std::shared_ptr<rt::AudioClip>& clip) {
    if (!SoundOn() || !clip || !m_source) return;
    m_source->PlayOneShot(clip, 1.0f);
}

void SoundManager::PlaySound(int index) {
    if (!SoundOn() || !m_source) return;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(SubAudioClips.size()) || !SubAudioClips[static_cast<size_t>(index)]) {
        rt::Log::Warning("[SoundManager] no effect " + std::to_string(index));
        return;
    }
    const rt::AudioClip* clip = SubAudioClips[static_cast<size_t>(index)]->clip();
    if (clip) m_source->PlayOneShot(clip, 1.0f);
}

void SoundManager::Reflect(rt::FieldVisitor& v) {
    v("m_source", m_source);
    v("SubAudioClips", SubAudioClips);
}

} // namespace Quarr::Manager
