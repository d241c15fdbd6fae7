/*
 * Carries each ad request from the game to the provider and brings the answer back in the frame
 * hook. MakeRequest lists a Request as pending and gives the provider a callback; that callback, a
 * timeout, an exception or a change of provider all end in Post, which queues the first answer and
 * ignores the rest. Tick drains the queue, updates the counters and runs the completions. Post
 * touches just the atomic flag and the locked queue, which is what lets a provider answer from
 * another thread.
 */
#include "kits/ads/Ads.h"

#include "kits/ads/LocalAdProvider.h"
#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"
#include "rt/core/Time.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

namespace kits::ads {
namespace {

enum class Kind { Interstitial, Rewarded };

// One request: answered at most once, whoever answers first (the provider or the timeout).
struct Request {
    Kind kind;
    AdProvider::Completion done;
    double deadline = 0.0;
    // Atomic because a provider's thread and the timeout in Tick may try to answer at the same
    // moment.
    std::atomic<bool> answered{false};
    // Copied from AdsState when the request is made; Tick compares the two before it runs the
    // completion.
    uint64_t generation = 0;
};

struct Answer {
    std::shared_ptr<Request> request;
    AdOutcome outcome;
};

struct AdsState {
    std::unique_ptr<AdProvider> provider;
    std::vector<std::shared_ptr<Request>> pending;
    std::mutex answersLock; // answers may come from another thread
    std::vector<Answer> answers;
    double timeout = Ads::kDefaultAnswerTimeout;
    int interstitials = 0;
    int rewarded = 0;
    uint64_t generation = 1; // requests of an earlier run are dropped
    bool installed = false;
};

AdsState& State() {
    // Never deleted, so a provider thread that answers while the process exits still finds the
    // lock and the queue.
    static auto* state = new AdsState();
    return *state;
}

const char* KindName(Kind k) { return k == Kind::Interstitial ? "interstitial" : "rewarded video"; }
const char* WithArticle(Kind k) { return k == Kind::Interstitial ? "an interstitial" : "a rewarded video"; }

void Post(const std::shared_ptr<Request>& request, const AdOutcome& outcome, bool fromProvider) {
    // exchange sets the flag and returns its old value in one step, so of two racing callers one
    // queues its answer and the other leaves here.
    if (request->answered.exchange(true)) {
        if (fromProvider) rt::Log::Debug(std::string("[Ads] a second answer to one ") + KindName(request->kind) + " request is dropped");
        return;
    }
    AdsState& s = State();
    std::lock_guard<std::mutex> guard(s.answersLock);
    s.answers.push_back({request, outcome});
}

void Install() {
    AdsState& s = State();
    // The flag stays set through a shutdown, so the hook, the report and the shutdown call are
    // registered once per process.
    if (s.installed) return;
    s.installed = true;
    rt::App::AddHook(rt::FrameKey::Ads, &Ads::Tick);
    rt::StateReport::Register("ads", [] {
        return nlohmann::ordered_json{{"banner", Ads::IsBannerShown()}, {"interstitials", Ads::InterstitialsShown()},
                                      {"rewarded", Ads::RewardedShown()}};
    });
    rt::App::AddShutdownCall([] {
        AdsState& st = State();
        // A thread may have passed the answered check in Post but not yet queued its answer. If it
        // does so after the clear below, its request still carries the old generation, say 1
        // against 2, and Tick skips it.
        ++st.generation;
        // Done before the provider is destroyed, so an answer it gives while going away stops in
        // Post.
        for (const auto& r : st.pending) r->answered = true;
        st.pending.clear();
        {
            std::lock_guard<std::mutex> guard(st.answersLock);
            st.answers.clear();
        }
        st.interstitials = st.rewarded = 0;
        if (st.provider) st.provider->HideBanner();
        st.provider.reset();
    });
}

void MakeRequest(Kind kind, AdProvider::Completion done) {
    Install();
    AdsState& s = State();
    auto request = std::make_shared<Request>();
    request->kind = kind;
    request->done = std::move(done);
    // At unscaled time 10 with the default timeout of 120, the request is overdue from 130.
    request->deadline = rt::Time::unscaledTime() + s.timeout;
    request->generation = s.generation;
    // Listed before the provider is called, because it may answer inside the call. Even then the
    // completion waits for Tick.
    s.pending.push_back(request);
    auto answer = [request](const AdOutcome& outcome) { Post(request, outcome, true); };
    try {
        if (kind == Kind::Interstitial) {
            Ads::Provider().ShowInterstitial(answer);
        } else {
            Ads::Provider().ShowRewarded(answer);
        }
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("[Ads] the ad provider failed to show ") + WithArticle(kind) + ": " + e.what());
        // If the provider answered before it threw, that answer stands and this one is ignored.
        Post(request, AdOutcome{}, false);
    }
}

// Runs a provider call; a failure is logged and changes nothing.
template <class F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("[Ads] the ad provider failed to ") + what + ": " + e.what());
    }
}

} // namespace

void Ads::Install(std::unique_ptr<AdProvider> provider) {
    kits::ads::Install();
    AdsState& s = State();
    // These answers are only queued here; the completions run in a later Tick, when the new
    // provider is already in place.
    for (const auto& r : std::vector<std::shared_ptr<Request>>(s.pending)) Post(r, AdOutcome{}, false);
    if (s.provider) Guarded("hide the banner", [&] { s.provider->HideBanner(); });
    s.provider = provider ? std::move(provider) : std::make_unique<LocalAdProvider>();
}

AdProvider& Ads::Provider() {
    kits::ads::Install();
    AdsState& s = State();
    // Also covers the first use after a shutdown, which leaves the provider empty.
    if (!s.provider) s.provider = std::make_unique<LocalAdProvider>();
    return *s.provider;
}

LocalAdProvider* Ads::Local() { return dynamic_cast<LocalAdProvider*>(&Provider()); }

bool Ads::HasConsent() {
    bool has = false;
    Guarded("read the consent", [&] { has = Provider().HasConsent(); });
    return has;
}
void Ads::SetConsent(bool granted) { Guarded("record the consent", [&] { Provider().SetConsent(granted); }); }
void Ads::Initialise() { Guarded("initialise", [&] { Provider().Initialise(); }); }
void Ads::ShowBanner() { Guarded("show the banner", [&] { Provider().ShowBanner(); }); }
void Ads::HideBanner() { Guarded("hide the banner", [&] { Provider().HideBanner(); }); }
// Reads the state directly, as Provider() would create a provider just to answer the question.
bool Ads::IsBannerShown() { return State().provider && State().provider->IsBannerShown(); }

void Ads::ShowInterstitial(AdProvider::Completion done) { MakeRequest(Kind::Interstitial, std::move(done)); }
void Ads::ShowRewarded(AdProvider::Completion done) { MakeRequest(Kind::Rewarded, std::move(done)); }

int Ads::InterstitialsShown() { return State().interstitials; }
int Ads::RewardedShown() { return State().rewarded; }
int Ads::PendingCount() { return static_cast<int>(State().pending.size()); }

double Ads::AnswerTimeout() { return State().timeout; }
// Requests already pending keep the deadline they were given.
void Ads::SetAnswerTimeout(double seconds) { State().timeout = seconds > 0.0 ? seconds : kDefaultAnswerTimeout; }

void Ads::Tick() {
    AdsState& s = State();
    const double now = rt::Time::unscaledTime();
    // Overdue requests are answered before the queue is taken, so their completions run in this
    // same Tick.
    for (const auto& r : std::vector<std::shared_ptr<Request>>(s.pending)) {
        if (now >= r->deadline && !r->answered) {
            rt::Log::Warning(std::string("[Ads] the ad provider did not answer ") + WithArticle(r->kind) + " request within " +
                             std::to_string(static_cast<int>(s.timeout)) + " s; going on without it");
            Post(r, AdOutcome{}, false);
        }
    }
    std::vector<Answer> answers;
    {
        std::lock_guard<std::mutex> guard(s.answersLock);
        // Swapping empties the queue and lets the completions run without the lock. One that
        // requests another ad may reach Post at once, which takes the same lock; that answer waits
        // for the next Tick.
        answers.swap(s.answers);
    }
    for (Answer& a : answers) {
        // Removed before the completion runs, so PendingCount no longer includes this request when
        // the game asks from there.
        std::erase(s.pending, a.request);
        if (a.request->generation != s.generation) continue;
        if (a.outcome.shown) ++(a.request->kind == Kind::Interstitial ? s.interstitials : s.rewarded);
        if (!a.request->done) continue;
        // Taken out first: the completion may make a new request.
        AdProvider::Completion done = std::move(a.request->done);
        done(a.outcome);
    }
}

} // namespace kits::ads
