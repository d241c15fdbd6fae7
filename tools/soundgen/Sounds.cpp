// Recipes, in three groups:
//   1. gun shots: one parameterised shot (crack, body, thump, room tail, mechanism)
//   2. reload mechanics: clicks, slides, thuds and the bouncing shell casing
//   3. UI taps and the crumbling of a broken piece

#include "Sounds.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

// ---- 1. gun shots ------------------------------------------------------------------------------

struct Shot {
    // Times here share one unit with the noise and sine lengths. The recipes fill all seventeen
    // fields by position, so inserting or reordering a field silently shifts every value behind
    // it.
    float length;
    float crackTau, crackGain;               // the supersonic/report crack: broadband, very short
    float bodyFrom, bodyTo, bodyTau, bodyGain; // the blast: low-passed noise, its cutoff falling
    float thumpFrom, thumpTo, thumpTau, thumpGain; // the low punch: a falling sine
    float tailTau, tailGain, tailCentre;     // the room answering: band-passed noise, late
    float mechanismAt, mechanismGain;        // the action cycling (slide, bolt), 0 gain for none
    // Applied to the summed layers, so the gains above set how hard the mix is driven as well as
    // its balance.
    float drive;
};

// Declared early because MakeShot calls it before its definition. The default length belongs here
// alone, as C++ forbids repeating it at the definition; the three-argument calls rely on it.
Samples Click(Rng& rng, float centre, float tau, float length = 0.03f);

// Builds the shot by adding independent layers into one buffer, then shaping the sum. The noise
// layers draw from the same generator in turn, so reordering them or adding one changes the noise
// of those after it.
Samples MakeShot(const Shot& p, Rng& rng) {
    Samples out = Silence(p.length);

    // The burst lasts six of its own decay constants rather than the whole shot: the pistol's
    // 0.004 gives 0.024 of noise in a 0.34 shot.
    Samples crack = WhiteNoise(p.crackTau * 6.0f, rng);
    Filter(crack, FilterType::HighPass, Constant(1800.0f));
    Shape(crack, AttackDecay(0.0002f, p.crackTau));
    Mix(out, crack, 0.0f, p.crackGain);

    Samples body = WhiteNoise(p.length, rng);
    // The cutoff glides on 0.8 of the body's decay constant, so the blast darkens sooner than it
    // fades; for the pistol that is 0.028 against 0.035.
    Filter(body, FilterType::LowPass, Glide(p.bodyFrom, p.bodyTo, p.bodyTau * 0.8f), 0.9f);
    Shape(body, AttackDecay(0.0006f, p.bodyTau));
    Mix(out, body, 0.0f, p.bodyGain);

    // The pitch drops faster than the level, on 0.024 against 0.04 for the pistol, so the fall
    // from 190 to 60 is heard before the thump dies.
    Samples thump = Sine(p.length, Glide(p.thumpFrom, p.thumpTo, p.thumpTau * 0.6f));
    Shape(thump, AttackDecay(0.001f, p.thumpTau));
    Mix(out, thump, 0.0f, p.thumpGain);

    const float tailStart = 0.012f;
    // Shortened by its own late start, so the tail ends exactly with the shot. This needs a length
    // above 0.012.
    Samples tail = WhiteNoise(p.length - tailStart, rng);
    // The band starts 1.6 times above its resting centre and settles as the tail decays: 1120 down
    // to 700 for the pistol.
    Filter(tail, FilterType::BandPass, Glide(p.tailCentre * 1.6f, p.tailCentre, p.tailTau), 0.8f);
    Shape(tail, AttackDecay(0.015f, p.tailTau));
    Mix(out, tail, tailStart, p.tailGain);

    // At zero gain no click is made and none of its noise is drawn; mechanismAt is then ignored,
    // as in the shotgun, magnum and sniper recipes.
    if (p.mechanismGain > 0.0f) Mix(out, Click(rng, 3200.0f, 0.006f), p.mechanismAt, p.mechanismGain);

    // Fixes the exact sample count whatever the mixing left, before saturation and finishing see
    // the buffer.
    out.resize(SampleCount(p.length));
    Saturate(out, p.drive);
    Finish(out, 0.89f, 0.0002f, 0.02f);
    return out;
}

Samples PistolFire(Rng& rng) {
    return MakeShot({0.34f, 0.004f, 0.9f, 6500.0f, 900.0f, 0.035f, 1.0f, 190.0f, 60.0f, 0.04f, 0.6f,
                     0.11f, 0.35f, 700.0f, 0.055f, 0.12f, 2.0f}, rng);
}
// The shortest shot, with the quickest body and thump decays, so rapid repeats blur less into each
// other.
Samples SmgFire(Rng& rng) {
    return MakeShot({0.2f, 0.003f, 0.8f, 7500.0f, 1500.0f, 0.022f, 1.0f, 170.0f, 75.0f, 0.025f, 0.4f,
                     0.05f, 0.25f, 900.0f, 0.04f, 0.1f, 2.2f}, rng);
}
Samples RifleFire(Rng& rng) {
    return MakeShot({0.42f, 0.003f, 1.2f, 9000.0f, 1200.0f, 0.045f, 1.0f, 150.0f, 50.0f, 0.05f, 0.75f,
                     0.14f, 0.4f, 650.0f, 0.06f, 0.1f, 2.5f}, rng);
}
// Body and thump gains (1.2 and 1.0) exceed the crack's 0.8, and the body's cutoff starts lowest
// of the shots, giving weight over snap.
Samples ShotgunFire(Rng& rng) {
    return MakeShot({0.6f, 0.006f, 0.8f, 4200.0f, 450.0f, 0.08f, 1.2f, 115.0f, 40.0f, 0.09f, 1.0f,
                     0.22f, 0.45f, 500.0f, 0.0f, 0.0f, 2.8f}, rng);
}
Samples MagnumFire(Rng& rng) {
    return MakeShot({0.6f, 0.005f, 1.1f, 5500.0f, 600.0f, 0.065f, 1.1f, 125.0f, 42.0f, 0.08f, 0.95f,
                     0.2f, 0.45f, 550.0f, 0.0f, 0.0f, 2.6f}, rng);
}
// Adds an echo to a shot MakeShot has already saturated and finished, so the echo's gain is
// relative to that finished level and it is never driven. The sum then needs a second Finish. The
// echo spans 0.22 to 0.62, inside the 0.8 length.
Samples SniperFire(Rng& rng) {
    Samples shot = MakeShot({0.8f, 0.003f, 1.4f, 10000.0f, 700.0f, 0.06f, 1.0f, 95.0f, 34.0f, 0.12f, 1.0f,
                             0.3f, 0.5f, 420.0f, 0.0f, 0.0f, 3.0f}, rng);
    // A far wall answering once.
    Samples echo = WhiteNoise(0.4f, rng);
    Filter(echo, FilterType::BandPass, Glide(900.0f, 300.0f, 0.15f), 0.7f);
    Shape(echo, AttackDecay(0.01f, 0.12f));
    Mix(shot, echo, 0.22f, 0.12f);
    shot.resize(SampleCount(0.8f));
    Finish(shot, 0.89f, 0.0002f, 0.03f);
    return shot;
}

// ---- 2. reload mechanics -----------------------------------------------------------------------

// A hard metal-on-metal click: a tick of noise and two short resonances around `centre`.
Samples Click(Rng& rng, float centre, float tau, float length) {
    Samples tick = WhiteNoise(0.004f, rng);
    Filter(tick, FilterType::BandPass, Constant(centre), 1.5f);
    Shape(tick, AttackDecay(0.0002f, 0.0012f));
    // The upper two partials are not whole multiples of the centre, which makes the ring metallic,
    // and they decay sooner. A centre of 2600 adds 3822 and 6006; a tau of 0.005 becomes 0.0035
    // and 0.0025 for them.
    Samples ring = Modes(length, {{centre, 0.5f, tau}, {centre * 1.47f, 0.35f, tau * 0.7f}, {centre * 2.31f, 0.2f, tau * 0.5f}});
    // The tick is mixed into the ring, not the reverse, because the ring is the longer buffer at
    // the default length.
    Mix(ring, tick, 0.0f, 2.0f);
    return ring;
}

// Metal sliding on metal or plastic: band-passed noise under a hump.
Samples Slide(Rng& rng, float length, float from, float to) {
    Samples s = WhiteNoise(length, rng);
    // A straight-line sweep across the whole length, rising or falling by argument order: 1200 to
    // 2200 passes 1700 halfway. The length must not be zero, since it divides the time.
    Filter(s, FilterType::BandPass, [=](float t) { return from + (to - from) * (t / length); }, 1.2f);
    // The hump's times are fractions of the length, so short and long slides keep the same
    // contour.
    Shape(s, Hump(length * 0.3f, length, length * 0.5f));
    return s;
}

// A dull knock of something seated: a short falling sine.
Samples Thud(float from, float to, float tau) {
    // Six decay constants long, so tau alone sets the duration: 0.025 gives 0.15. It takes no
    // generator, so equal arguments give equal thuds.
    Samples s = Sine(tau * 6.0f, Glide(from, to, tau));
    Shape(s, AttackDecay(0.0008f, tau));
    return s;
}

Samples MagazineReload(Rng& rng) {
    Samples out = Silence(0.8f);
    Mix(out, Click(rng, 2600.0f, 0.005f), 0.0f, 0.5f);           // release pressed
    Mix(out, Slide(rng, 0.14f, 1200.0f, 2200.0f), 0.03f, 0.35f); // magazine out
    // Ends at 0.3 + 0.09 = 0.39, exactly where the seating thud and click start; change its start
    // or length and those two must move with it.
    Mix(out, Slide(rng, 0.09f, 1800.0f, 1100.0f), 0.3f, 0.3f);   // new magazine in
    Mix(out, Thud(210.0f, 110.0f, 0.025f), 0.39f, 0.7f);          // seated
    Mix(out, Click(rng, 3000.0f, 0.007f), 0.39f, 0.8f);
    // Ends at 0.64, where the next click marks the slide reaching its stop, so these times are
    // tied together too.
    Mix(out, Slide(rng, 0.06f, 2500.0f, 3200.0f), 0.58f, 0.35f);  // slide back
    Mix(out, Click(rng, 3400.0f, 0.006f), 0.64f, 0.7f);
    Mix(out, Click(rng, 2800.0f, 0.01f), 0.69f, 1.0f);            // slide home
    out.resize(SampleCount(0.8f));
    Finish(out, 0.8f);
    return out;
}

// The thud and the gate click share the start 0.085, just after the slide ends at 0.08, so they
// fuse into one knock.
Samples ShellReload(Rng& rng) {
    Samples out = Silence(0.32f);
    Mix(out, Slide(rng, 0.08f, 1300.0f, 2600.0f), 0.0f, 0.4f); // the shell pushed past the gate
    Mix(out, Thud(240.0f, 130.0f, 0.02f), 0.085f, 0.8f);
    Mix(out, Click(rng, 2300.0f, 0.008f), 0.085f, 0.7f);        // the gate snaps shut behind it
    Mix(out, Click(rng, 3600.0f, 0.004f), 0.13f, 0.25f);
    out.resize(SampleCount(0.32f));
    Finish(out, 0.8f);
    return out;
}

// The gaps between bounces shrink from 0.13 to 0.025, each about two thirds of the one before,
// while each gain is about 0.6 of the last. The loop counts times and indexes gains with it, so
// both arrays must stay the same length.
Samples ShellDrop(Rng& rng) {
    Samples out = Silence(0.45f);
    const float times[] = {0.0f, 0.13f, 0.22f, 0.28f, 0.32f, 0.345f};
    const float gains[] = {1.0f, 0.6f, 0.38f, 0.24f, 0.15f, 0.09f};
    for (size_t i = 0; i < std::size(times); ++i) {
        // One factor for all four partials of a bounce keeps their ratios, so the casing sounds
        // like the same object; the 3100 partial moves between 3007 and 3193.
        const float detune = rng.Range(0.97f, 1.03f);
        Samples bounce = Modes(0.1f, {{3100.0f * detune, 0.5f, 0.045f},
                                      {5250.0f * detune, 0.35f, 0.03f},
                                      {7800.0f * detune, 0.25f, 0.02f},
                                      {9650.0f * detune, 0.15f, 0.012f}});
        Samples tick = WhiteNoise(0.002f, rng);
        Filter(tick, FilterType::HighPass, Constant(2500.0f));
        Mix(bounce, tick, 0.0f, 0.8f);
        Mix(out, bounce, times[i], gains[i]);
    }
    out.resize(SampleCount(0.45f));
    Finish(out, 0.6f);
    return out;
}

// ---- 3. UI and demolition ----------------------------------------------------------------------

Samples ButtonClick(Rng& rng) {
    // The sine itself is the output buffer here, so its 0.1 sets the sound's length and no resize
    // follows.
    Samples out = Sine(0.1f, Glide(1500.0f, 1050.0f, 0.012f));
    Shape(out, AttackDecay(0.001f, 0.018f));
    Samples tick = WhiteNoise(0.003f, rng);
    Filter(tick, FilterType::BandPass, Constant(4000.0f), 1.0f);
    Mix(out, tick, 0.0f, 0.3f);
    Finish(out, 0.5f);
    return out;
}

Samples ButtonBack(Rng& rng) {
    Samples out = Silence(0.16f);
    for (const auto& [at, pitch] : {std::pair{0.0f, 880.0f}, std::pair{0.055f, 620.0f}}) {
        // Each blip starts six percent sharp, 932.8 for the 880 one, and settles quickly. The
        // second begins at 0.055, before the first ends at 0.08, so they overlap.
        Samples blip = Square(0.08f, Glide(pitch * 1.06f, pitch, 0.01f), 2500.0f);
        Shape(blip, AttackDecay(0.002f, 0.025f));
        // The exact float comparison holds because at is the untouched 0.0f literal from the list;
        // it makes the first blip the quieter.
        Mix(out, blip, at, at == 0.0f ? 0.8f : 1.0f);
    }
    Samples tick = WhiteNoise(0.002f, rng);
    Filter(tick, FilterType::BandPass, Constant(3000.0f), 1.0f);
    Mix(out, tick, 0.0f, 0.2f);
    out.resize(SampleCount(0.16f));
    Finish(out, 0.45f);
    return out;
}

Samples ButtonBuy(Rng& rng) {
    Samples out = Silence(0.32f);
    // Two coin-like notes, B6 then E7, each with an inharmonic overtone.
    for (const auto& [at, pitch] : {std::pair{0.0f, 1975.5f}, std::pair{0.075f, 2637.0f}}) {
        Mix(out, Modes(0.25f, {{pitch, 0.6f, 0.09f}, {pitch * 2.76f, 0.2f, 0.04f}, {pitch * 5.4f, 0.08f, 0.02f}}), at, 1.0f);
    }
    Samples tick = WhiteNoise(0.002f, rng);
    Filter(tick, FilterType::HighPass, Constant(3000.0f));
    Mix(out, tick, 0.0f, 0.3f);
    // The second note would run to 0.075 + 0.25 = 0.325, so this cuts its last 0.005.
    out.resize(SampleCount(0.32f));
    Finish(out, 0.5f);
    return out;
}

Samples BreakCrumble(Rng& rng) {
    constexpr float kLength = 0.7f;
    Samples out = Silence(kLength);

    Samples crack = WhiteNoise(0.06f, rng);
    Filter(crack, FilterType::BandPass, Glide(3000.0f, 1200.0f, 0.02f), 0.9f);
    Shape(crack, AttackDecay(0.0005f, 0.012f));
    Mix(out, crack, 0.0f, 1.0f);

    Samples rumble = WhiteNoise(kLength, rng);
    Filter(rumble, FilterType::LowPass, Glide(600.0f, 180.0f, 0.15f), 0.8f);
    Shape(rumble, AttackDecay(0.01f, 0.18f));
    Mix(out, rumble, 0.0f, 1.4f);

    // Grit: many small grains, thick at first and thinning out.
    for (int i = 0; i < 70; ++i) {
        // Turns a uniform draw into an exponentially distributed start time with a scale of 0.12,
        // crowding grains near the beginning: a draw of 0.5 lands at about 0.081. The 0.98 keeps
        // the logarithm away from zero, limiting the time to about 0.47; the cap of 0.65 would
        // matter only with a larger scale.
        const float at = std::min(-0.12f * std::log(1.0f - rng.Uniform() * 0.98f), kLength - 0.05f);
        const float length = rng.Range(0.002f, 0.012f);
        Samples grain = WhiteNoise(length, rng);
        Filter(grain, FilterType::BandPass, Constant(rng.Range(700.0f, 4500.0f)), 2.0f);
        Shape(grain, Hump(length * 0.2f, length, length * 0.7f));
        // Later grains are also quieter, by a straight line: full gain at 0, half at 0.35. Starts
        // stay below kLength, so the factor stays positive.
        Mix(out, grain, at, rng.Range(0.3f, 1.2f) * (1.0f - at / kLength));
    }
    // A few larger chunks landing.
    for (int i = 0; i < 5; ++i) {
        // The latest start plus the longest thud, 0.45 + 6 * 0.03 = 0.63, still fits in the 0.7
        // length.
        const float at = rng.Range(0.05f, 0.45f);
        Mix(out, Thud(rng.Range(140.0f, 260.0f), rng.Range(60.0f, 100.0f), rng.Range(0.015f, 0.03f)), at, rng.Range(0.3f, 0.6f));
    }
    out.resize(SampleCount(kLength));
    Saturate(out, 1.5f);
    Finish(out, 0.8f, 0.0005f, 0.05f);
    return out;
}

} // namespace

// The 64-bit FNV-1a hash: the same text gives the same seed on every run and platform, which
// std::hash does not promise. Empty text returns the starting value. Changing any step changes
// every seed.
uint64_t SeedOf(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended into the upper
    // bits. The multiplication wraps modulo 2^64, which is defined for unsigned types.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Volumes put the shots on top and keep the casings, taps and crumbles under them; the voice limits
// let a fast gun's shots overlap their tails and keep a collapse from piling up crumbles.
const std::vector<Sound>& AllSounds() {
    // Built once on the first call and shared by all callers, so the returned reference stays
    // valid until the program exits. The recipes are local to this source file; other code reaches
    // them through these pointers.
    static const std::vector<Sound> sounds = {
        {"Gun", "pistol_fire", "pistol shot (M1911, Glock 17)", &PistolFire, 0.85f, 3},
        {"Gun", "smg_fire", "submachine-gun shot (MP5)", &SmgFire, 0.7f, 4},
        {"Gun", "rifle_fire", "rifle shot (AK-47, M249)", &RifleFire, 0.75f, 4},
        {"Gun", "shotgun_fire", "shotgun blast (sawed-off, SPAS-12, Benelli M4)", &ShotgunFire, 0.9f, 2},
        {"Gun", "magnum_fire", "magnum pistol shot (Desert Eagle)", &MagnumFire, 0.9f, 2},
        {"Gun", "sniper_fire", "anti-materiel rifle shot (Barrett M82)", &SniperFire, 1.0f, 2},
        {"Gun", "magazine_reload", "magazine change: out, in, slide racked", &MagazineReload, 0.7f, 1},
        {"Gun", "shell_reload", "one cartridge loaded (sound manager effect 0)", &ShellReload, 0.7f, 2},
        {"Gun", "shell_drop", "a spent shell casing bouncing on the floor", &ShellDrop, 0.45f, 3},
        {"UI", "button_click", "confirming tap (sound manager effect 1)", &ButtonClick, 0.6f, 2},
        {"UI", "button_back", "closing tap (sound manager effect 2)", &ButtonBack, 0.6f, 2},
        {"UI", "button_buy", "purchase in the store", &ButtonBuy, 0.7f, 1},
        {"World", "break_crumble", "a model piece breaking loose and crumbling", &BreakCrumble, 0.55f, 4},
    };
    return sounds;
}

} // namespace soundgen
