/*
 * Generates and processes the sample buffers that the recipes are built from. Generators turn a
 * length into a new buffer, while filters, envelopes and saturation rewrite one in place, asking a
 * curve for its value at each sample's time. Mix sums buffers into a longer one, Finish sets the
 * final level and fades, and ToPcm16 converts the result for the file. The random state lives in
 * the caller's Rng and advances with each noise sample, so the order of calls is part of the
 * result.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

// The shifts and XORs can be undone, so a nonzero state never turns into zero. Zero would repeat
// for ever, which is why the constructor replaces a zero seed.
uint64_t Rng::Next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 1 - 2^-24 and
// rounding cannot lift it to 1.
float Rng::Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

// Rounds to the nearest sample, so 0.012 s is 529.2 and gives 529; negative lengths give 0.
size_t SampleCount(float seconds) { return static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * kRate)); }

float TimeOf(size_t index) { return static_cast<float>(index) / static_cast<float>(kRate); }

Curve Constant(float value) {
    return [value](float) { return value; };
}

Curve Glide(float from, float to, float tau) {
    return [=](float t) { return to + (from - to) * std::exp(-t / tau); };
}

Samples Silence(float seconds) { return Samples(SampleCount(seconds), 0.0f); }

Samples WhiteNoise(float seconds, Rng& rng) {
    Samples s(SampleCount(seconds));
    for (float& v : s) v = rng.Range(-1.0f, 1.0f);
    return s;
}

namespace {

// Integrates a frequency curve into a phase in cycles, sample by sample.
template <class Wave>
Samples Oscillator(float seconds, const Curve& frequency, Wave wave) {
    Samples s(SampleCount(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Adding up the phase keeps the wave continuous while the frequency glides; multiplying
        // the current frequency by the time would bend the pitch. `wave` gets the fraction of the
        // cycle, from 0 up to but not including 1.
        s[i] = wave(phase - std::floor(phase));
        phase += static_cast<double>(frequency(TimeOf(i))) / kRate;
    }
    return s;
}

} // namespace

Samples Sine(float seconds, const Curve& frequency) {
    return Oscillator(seconds, frequency, [](double cycle) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * cycle)); });
}

Samples Square(float seconds, const Curve& frequency, float softness) {
    Samples s = Oscillator(seconds, frequency, [](double cycle) { return cycle < 0.5 ? 1.0f : -1.0f; });
    // The share of the gap to the input closed per sample: about 0.3 at 2500 Hz.
    const float a = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * softness / kRate);
    float y = 0.0f;
    for (float& v : s) {
        y += a * (v - y);
        v = y;
    }
    return s;
}

Samples Modes(float seconds, const std::vector<Mode>& modes) {
    Samples s(SampleCount(seconds), 0.0f);
    for (const Mode& m : modes) {
        for (size_t i = 0; i < s.size(); ++i) {
            const float t = TimeOf(i);
            // Nothing limits the frequency here, so callers must keep each mode below half of
            // kRate or it folds back as another pitch.
            s[i] += m.amplitude * std::exp(-t / m.tau) * std::sin(2.0f * std::numbers::pi_v<float> * m.frequency * t);
        }
    }
    return s;
}

void Filter(Samples& s, FilterType type, const Curve& cutoff, float q) {
    // The damping. The band-pass output is not scaled by it, so its gain at the centre equals q:
    // 2.0 doubles that band, 0.8 lowers it.
    const float k = 1.0f / std::max(q, 0.05f);
    float ic1 = 0.0f;
    float ic2 = 0.0f;
    const float nyquistGuard = 0.45f * kRate;
    for (size_t i = 0; i < s.size(); ++i) {
        // The tangent below grows without bound towards half the sample rate, so the cutoff is
        // held between 10 and 19845 Hz.
        const float fc = std::clamp(cutoff(TimeOf(i)), 10.0f, nyquistGuard);
        const float g = std::tan(std::numbers::pi_v<float> * fc / kRate);
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float v0 = s[i];
        const float v3 = v0 - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        // The two integrator states carry over to the next sample, while the coefficients are
        // worked out anew for each, so a sweeping cutoff leaves no steps.
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        switch (type) {
        case FilterType::LowPass: s[i] = v2; break;
        case FilterType::BandPass: s[i] = v1; break;
        case FilterType::HighPass: s[i] = v0 - k * v1 - v2; break;
        }
    }
}

void Shape(Samples& s, const Curve& gain) {
    for (size_t i = 0; i < s.size(); ++i) s[i] *= gain(TimeOf(i));
}

Curve AttackDecay(float attack, float tau) {
    return [=](float t) {
        if (t < attack) return t / attack;
        return std::exp(-(t - attack) / tau);
    };
}

// Attack and release together must not exceed the length, or the level jumps where the rise hands
// over to the fall.
Curve Hump(float attack, float length, float release) {
    return [=](float t) {
        if (t < attack) return t / attack;
        if (t > length) return 0.0f;
        if (t > length - release) return (length - t) / release;
        return 1.0f;
    };
}

void Mix(Samples& dst, const Samples& src, float start, float gain) {
    const size_t offset = SampleCount(start);
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

void Saturate(Samples& s, float drive) {
    // Dividing by this maps an input of 1 back to 1. Larger sums end slightly above it, at most
    // 1.04 for a drive of 2. The drive must not be zero.
    const float norm = std::tanh(drive);
    for (float& v : s) v = std::tanh(drive * v) / norm;
}

void Finish(Samples& s, float peak, float fadeInSeconds, float fadeOutSeconds) {
    float largest = 0.0f;
    for (float v : s) largest = std::max(largest, std::abs(v));
    if (largest > 0.0f) {
        for (float& v : s) v *= peak / largest;
    }
    // The fades follow the scaling, so a peak inside one ends up below `peak`. Both are cut to the
    // buffer's length, and the outermost samples become exactly zero.
    const size_t fadeIn = std::min(SampleCount(fadeInSeconds), s.size());
    for (size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    const size_t fadeOut = std::min(SampleCount(fadeOutSeconds), s.size());
    for (size_t i = 0; i < fadeOut; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
}

std::vector<int16_t> ToPcm16(const Samples& s) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Clamping comes first so the value fits 16 bits; full scale is ±32767 on both sides.
        const long v = std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f);
        out[i] = static_cast<int16_t>(v);
    }
    return out;
}

} // namespace soundgen
