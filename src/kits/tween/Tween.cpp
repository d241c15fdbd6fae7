// The tween runner: the table of tweens (slots with generations), the handle operations and the
// frame's Tweens phase.
#include "kits/tween/Tween.h"

#include "kits/tween/Driver.h"
#include "rt/core/App.h"
#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <string>
#include <vector>

namespace kits::tween {

struct TweenAccess {
    static Tween Make(uint32_t index, uint32_t generation) { return Tween(index, generation); }
    static uint32_t Index(const Tween& t) { return t.m_index; }
    static uint32_t Generation(const Tween& t) { return t.m_generation; }
};

namespace {

// Progress within this much of the end counts as the end (frame steps summed in float).
constexpr double kEndSlack = 1e-6;

// The fields the Tweens phase reads every frame come first, within one cache line.
struct Entry {
    uint32_t generation = 1;
    bool alive = false;
    bool started = false;
    bool paused = false;
    bool unscaled = false;
    rt::ObjectId target; // empty: no target to watch
    std::unique_ptr<detail::Driver> driver;
    double delayElapsed = 0.0;
    double elapsed = 0.0; // playing time since the start, over all loops
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::Unset;
    int loops = 1; // -1: forever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
};

struct RunnerState {
    // A deque: entries stay put while getters, setters and callbacks make new tweens.
    std::deque<Entry> entries = std::deque<Entry>(1); // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> active; // live slots in creation order
    // Drivers of retired tweens, freed once no driver call is running (a setter may kill its own
    // tween).
    std::vector<std::unique_ptr<detail::Driver>> graveyard;
    int driverCalls = 0;
    bool ticking = false;
    bool installed = false;
    TweenDefaults defaults;
};

RunnerState& State() {
    static auto* state = new RunnerState();
    return *state;
}

void Install() {
    RunnerState& s = State();
    if (s.installed) return;
    s.installed = true;
    rt::App::AddHook(rt::FrameKey::Tweens, &Tweens::Tick);
    rt::App::AddShutdownCall([] { Tweens::KillAll(false); });
}

Entry* Find(const Tween& t) {
    RunnerState& s = State();
    const uint32_t index = TweenAccess::Index(t);
    if (index == 0 || index >= s.entries.size()) return nullptr;
    Entry& e = s.entries[index];
    return e.alive && e.generation == TweenAccess::Generation(t) ? &e : nullptr;
}

bool TargetGone(const Entry& e) {
    if (!e.target) return false;
    const rt::Object* o = rt::ObjectStore::Resolve(e.target);
    return !o || o->IsDestroyRequested();
}

// Frees a slot; the driver goes at once (it may hold the only copies of captured state).
void Retire(uint32_t index) {
    RunnerState& s = State();
    Entry& e = s.entries[index];
    e.alive = false;
    ++e.generation;
    s.graveyard.push_back(std::move(e.driver));
    e.onComplete = nullptr;
    s.freeSlots.push_back(index);
    if (!s.ticking) std::erase(s.active, index);
    if (s.driverCalls == 0 && !s.ticking) s.graveyard.clear();
}

// Runs a driver call; a failure is logged and ends the tween. Returns false when the tween ended
// (failed, or killed by its own getter or setter).
template <class F>
bool CallDriver(uint32_t index, F&& call) {
    RunnerState& s = State();
    const uint32_t generation = s.entries[index].generation;
    ++s.driverCalls;
    bool ok = true;
    try {
        call(*s.entries[index].driver);
    } catch (const std::exception& ex) {
        rt::Log::Error(std::string("[Tween] a tween's value update failed: ") + ex.what());
        ok = false;
    }
    --s.driverCalls;
    const bool alive = s.entries[index].alive && s.entries[index].generation == generation;
    if (!ok && alive) Retire(index);
    return ok && alive;
}

// Eased progress at `elapsed` playing seconds.
float ProgressAt(const Entry& e, double elapsed) {
    if (e.duration <= 0.0f) return 1.0f;
    if (e.loops == 1) return Evaluate(e.ease, static_cast<float>(std::min(elapsed / e.duration, 1.0))); // the usual case
    double loop = std::floor(elapsed / e.duration);
    double within = (elapsed - loop * e.duration) / e.duration;
    if (e.loops >= 0 && loop >= e.loops) { // at or past the very end
        loop = e.loops - 1;
        within = 1.0;
    }
    float t = static_cast<float>(within);
    if (e.loopType == LoopType::Yoyo && static_cast<long long>(loop) % 2 == 1) t = 1.0f - t;
    return Evaluate(e.ease, t);
}

float EndProgress(const Entry& e) {
    if (e.loopType == LoopType::Yoyo && e.loops > 0 && e.loops % 2 == 0) return 0.0f;
    return 1.0f;
}

void RunCompletion(std::function<void()> callback) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& ex) {
        rt::Log::Error(std::string("[Tween] completion callback failed: ") + ex.what());
    }
}

// Jumps to the end, retires the tween, then runs its completion (which sees it inactive).
void Complete(uint32_t index) {
    Entry& e = State().entries[index];
    if (!e.started) {
        e.started = true;
        if (!CallDriver(index, [](detail::Driver& d) { d.Begin(); })) return;
    }
    const float end = EndProgress(e);
    if (!CallDriver(index, [end](detail::Driver& d) { d.Apply(end); })) return;
    std::function<void()> callback = std::move(e.onComplete);
    Retire(index);
    RunCompletion(std::move(callback));
}

// One tween's share of the Tweens phase.
void Advance(uint32_t index) {
    Entry& e = State().entries[index];
    if (!e.alive) return;
    if (TargetGone(e)) {
        Retire(index);
        return;
    }
    if (e.paused) return;
    double dt = e.unscaled ? rt::Time::unscaledDeltaTime() : rt::Time::deltaTime();
    if (e.delayElapsed < e.delay) {
        e.delayElapsed += dt;
        if (e.delayElapsed < e.delay) return;
        dt = e.delayElapsed - e.delay; // what is left of this frame after the delay
    }
    if (!e.started) {
        e.started = true;
        if (!CallDriver(index, [](detail::Driver& d) { d.Begin(); })) return;
    }
    e.elapsed += dt;
    const bool finite = e.loops >= 0;
    if (finite && e.elapsed + kEndSlack >= static_cast<double>(e.duration) * std::max(e.loops, 1)) {
        Complete(index);
        return;
    }
    const float t = ProgressAt(e, e.elapsed);
    CallDriver(index, [t](detail::Driver& d) { d.Apply(t); });
}

} // namespace

void SetDefaults(const TweenDefaults& defaults) { State().defaults = defaults; }
const TweenDefaults& Defaults() { return State().defaults; }

namespace detail {

Tween Add(std::unique_ptr<Driver> driver, const rt::Object* target, float duration) {
    WRK_ASSERT(driver, "A tween needs a driver.");
    Install();
    RunnerState& s = State();
    uint32_t index;
    if (!s.freeSlots.empty() && !s.ticking) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else if (!s.freeSlots.empty()) {
        // During a walk a slot freed in this walk may still be listed; take one that is not.
        index = 0;
        for (size_t i = 0; i < s.freeSlots.size(); ++i) {
            const uint32_t candidate = s.freeSlots[i];
            if (std::find(s.active.begin(), s.active.end(), candidate) == s.active.end()) {
                index = candidate;
                s.freeSlots.erase(s.freeSlots.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (index == 0) {
            index = static_cast<uint32_t>(s.entries.size());
            s.entries.emplace_back();
        }
    } else {
        index = static_cast<uint32_t>(s.entries.size());
        s.entries.emplace_back();
    }
    Entry& e = s.entries[index];
    const uint32_t generation = e.generation;
    e = Entry{};
    e.generation = generation;
    e.alive = true;
    e.driver = std::move(driver);
    e.target = target ? target->Id() : rt::ObjectId{};
    e.duration = std::max(duration, 0.0f);
    e.ease = s.defaults.ease;
    e.unscaled = s.defaults.unscaledTime;
    s.active.push_back(index);
    return TweenAccess::Make(index, generation);
}

} // namespace detail

bool Tween::IsActive() const { return Find(*this) != nullptr; }

bool Tween::IsPlaying() const {
    const Entry* e = Find(*this);
    return e && !e->paused;
}

Tween Tween::SetEase(Ease ease) const {
    if (Entry* e = Find(*this)) e->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (Entry* e = Find(*this)) e->delay = std::max(seconds, 0.0f);
    return *this;
}

Tween Tween::SetUnscaledTime(bool unscaled) const {
    if (Entry* e = Find(*this)) e->unscaled = unscaled;
    return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
    if (Entry* e = Find(*this)) {
        e->loops = count < 0 ? -1 : std::max(count, 1);
        e->loopType = type;
    }
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (Entry* e = Find(*this)) e->onComplete = std::move(callback);
    return *this;
}

void Tween::Pause() const {
    if (Entry* e = Find(*this)) e->paused = true;
}

void Tween::Play() const {
    if (Entry* e = Find(*this)) e->paused = false;
}

void Tween::Kill(bool complete) const {
    Entry* e = Find(*this);
    if (!e) return;
    if (complete && !TargetGone(*e)) {
        Complete(m_index);
    } else {
        Retire(m_index);
    }
}

float Tween::Duration() const {
    const Entry* e = Find(*this);
    return e ? e->duration : 0.0f;
}

void Tweens::KillAll(bool complete) {
    const std::vector<uint32_t> active = State().active;
    for (uint32_t index : active) {
        const Entry& e = State().entries[index];
        if (e.alive) TweenAccess::Make(index, e.generation).Kill(complete);
    }
}

int Tweens::KillTweensOf(const rt::Object* target, bool complete) {
    if (!target) return 0;
    const rt::ObjectId id = target->Id();
    const std::vector<uint32_t> active = State().active;
    int killed = 0;
    for (uint32_t index : active) {
        const Entry& e = State().entries[index];
        if (!e.alive || e.target != id) continue;
        TweenAccess::Make(index, e.generation).Kill(complete);
        ++killed;
    }
    return killed;
}

size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (uint32_t index : State().active) n += State().entries[index].alive;
    return n;
}

void Tweens::Tick() {
    RunnerState& s = State();
    WRK_ASSERT(!s.ticking, "Tweens::Tick is not re-entrant.");
    s.ticking = true;
    // Tweens made during the walk are appended and wait for the next frame.
    // Entries, drivers and targets are spread over memory: ask for the ones a few tweens ahead
    // while this one runs.
    constexpr size_t kPrefetchAhead = 4;
    const size_t count = s.active.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) {
            const Entry& ahead = s.entries[s.active[i + kPrefetchAhead]];
            __builtin_prefetch(ahead.driver.get());
            if (i + 2 * kPrefetchAhead < count) __builtin_prefetch(&s.entries[s.active[i + 2 * kPrefetchAhead]]);
        }
        Advance(s.active[i]);
    }
    s.ticking = false;
    std::erase_if(s.active, [&s](uint32_t index) { return !s.entries[index].alive; });
    if (s.driverCalls == 0) s.graveyard.clear();
}

} // namespace kits::tween
