#pragma once
// The building blocks the game's sounds are made of: a seeded random source, noise, swept
// oscillators, a state-variable filter with a cutoff that may change over time, envelopes and
// mixing. Signals are mono float samples at kRate, nominally within -1..1; times are seconds,
// frequencies hertz. Everything is deterministic: the same calls give the same samples.

#include <cstdint>
#include <functional>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;

using Samples = std::vector<float>;
// A value that may change over a signal's length: seconds from its start to a value.
using Curve = std::function<float(float t)>;

// xorshift64*: our own generator, so the output does not depend on the standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    // Uniform in [0, 1).
    float Uniform();
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t m_state;
};

size_t SampleCount(float seconds);
float TimeOf(size_t index);

// A constant curve.
Curve Constant(float value);
// From `from` towards `to`, closing the gap by a factor e every `tau` seconds.
Curve Glide(float from, float to, float tau);

// Generators, `seconds` long.
Samples Silence(float seconds);
Samples WhiteNoise(float seconds, Rng& rng);
Samples Sine(float seconds, const Curve& frequency);
// A square wave (duty 0.5) softened by a one-pole low-pass at `softness` Hz against harsh edges.
Samples Square(float seconds, const Curve& frequency, float softness);
// Struck-object resonance: decaying sines, one per mode {frequency, amplitude, decay tau}.
struct Mode {
    float frequency;
    float amplitude;
    float tau;
};
Samples Modes(float seconds, const std::vector<Mode>& modes);

// Filters in place (a TPT state-variable filter, stable for any cutoff below Nyquist).
enum class FilterType { LowPass, BandPass, HighPass };
void Filter(Samples& s, FilterType type, const Curve& cutoff, float q = 0.707f);

// Envelopes: multiply `s` by `gain(t)`.
void Shape(Samples& s, const Curve& gain);
// 0 → 1 linearly over `attack`, then decaying by a factor e every `tau` seconds.
Curve AttackDecay(float attack, float tau);
// A rise over `attack`, a hold, and a linear fall over `release`: a hump of `length` seconds.
Curve Hump(float attack, float length, float release);

// Adds `src` × `gain` into `dst` starting at `start` seconds; `dst` grows to fit.
void Mix(Samples& dst, const Samples& src, float start, float gain = 1.0f);
// Soft saturation: tanh(drive × x) / tanh(drive).
void Saturate(Samples& s, float drive);
// Scales so the largest magnitude is `peak`, then fades the first and last milliseconds in and out
// so the sound never starts or stops on a click. A silent signal is left silent.
void Finish(Samples& s, float peak, float fadeInSeconds = 0.0005f, float fadeOutSeconds = 0.008f);

// Rounded, clamped 16-bit samples.
std::vector<int16_t> ToPcm16(const Samples& s);

} // namespace soundgen
