#pragma once
// Tweens: a value driven from where it is to where it should be over a duration, on the frame.
//
// A tween is made by a maker (rt/… makers in TransformTweens.h, generic ones in ValueTweens.h)
// and referred to by a Tween handle: an id with a generation that reads as inactive once the tween
// has completed or was killed, so handles may be kept, copied and asked at any time.
//
// Timing: tweens advance in the frame's Tweens phase (after Update and the routines), by the
// frame's scaled delta time, or by the unscaled one when asked. A tween made before that phase
// advances in the same frame; one made during it (from a completion callback) starts with the
// next frame. The start value is read when the delay has passed, just before the first change.
// A tween with a target stops quietly (no callback, no further writes) once the target is
// destroyed or marked for destruction.
// Main thread only.

#include "kits/tween/Ease.h"

#include <cstdint>
#include <functional>

namespace rt {
class Object;
}

namespace kits::tween {

enum class LoopType : int32_t {
    Restart = 0, // every loop runs from the start value to the end value
    Yoyo = 1,    // loops alternate forwards and backwards
};

// What a new tween uses unless told otherwise.
struct TweenDefaults {
    Ease ease = Ease::OutQuad;
    bool unscaledTime = false;
};
void SetDefaults(const TweenDefaults& defaults);
const TweenDefaults& Defaults();

class Tween {
public:
    Tween() = default; // refers to nothing: inactive

    // True from creation until it completes or is killed (waiting, playing or paused).
    bool IsActive() const;
    // Active and not paused (a tween waiting for its delay counts as playing).
    bool IsPlaying() const;

    // Setters return the handle so they chain; on an inactive tween they do nothing.
    Tween SetEase(Ease ease) const;
    // Seconds before the tween starts (scaled or unscaled like the tween itself).
    Tween SetDelay(float seconds) const;
    // Runs on unscaled time: plays at normal speed while the game's time scale is changed.
    Tween SetUnscaledTime(bool unscaled = true) const;
    // Plays `count` times (-1: forever; then it never completes).
    Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
    // Called once when the tween completes (also by Kill(true)); not when it is killed without
    // completing or when its target is destroyed. Replaces a previous callback.
    Tween OnComplete(std::function<void()> callback) const;

    void Pause() const;
    void Play() const;
    // Stops the tween. With `complete`, it first jumps to its end value and runs its completion.
    void Kill(bool complete = false) const;

    float Duration() const; // seconds of one loop, 0 when inactive

    uint64_t Id() const { return (static_cast<uint64_t>(m_index) << 32) | m_generation; }
    friend bool operator==(const Tween&, const Tween&) = default;

private:
    friend struct TweenAccess;
    Tween(uint32_t index, uint32_t generation) : m_index(index), m_generation(generation) {}
    uint32_t m_index = 0;
    uint32_t m_generation = 0;
};

// Every running tween.
class Tweens {
public:
    // Stops every tween (with `complete`: each jumps to its end and completes).
    static void KillAll(bool complete = false);
    // Stops the tweens whose target is `target`; returns how many.
    static int KillTweensOf(const rt::Object* target, bool complete = false);
    static size_t ActiveCount();
    // The Tweens phase of a frame (installed as a frame hook on first use).
    static void Tick();
};

} // namespace kits::tween
