#pragma once
// Plays every sound effect of the game through one audio source, and only while the player's
// sound setting is on. The source and the clip holders (SubAudioClips[i] holds effect i:
// 0 a cartridge loaded, 1 a confirming tap, 2 a closing tap) are set in the scene or template.

#include "M/Core/MSingletonWithMono.h"
#include "rt/audio/AudioClip.h"
#include "rt/audio/AudioSource.h"
#include "rt/core/Reflect.h"

#include <memory>
#include <vector>

namespace Quarr::Manager {

class SoundManager : public M::MSingletonWithMono<SoundManager> {
public:
    rt::Ref<rt::AudioSource> m_source;

    // Plays `clip` once, overlapping whatever plays; nothing when sound is off or there is no clip.
    void PlaySound(const std::shared_ptr<rt::AudioClip>& clip);
    // Plays effect `index` (the clip of SubAudioClips[index]) once at volume scale 1.
    void PlaySound(int index);

    void Awake() override;

    // The effects a sound manager made at run time (not placed in a scene) holds, by index.
    static constexpr const char* EffectPaths[] = {"Sounds/Gun/shell_reload", "Sounds/UI/button_click", "Sounds/UI/button_back"};
    void Reflect(rt::FieldVisitor& v) override;

private:
    bool SoundOn() const;
    std::vector<rt::Ref<rt::AudioSource>> SubAudioClips;
};

} // namespace Quarr::Manager
