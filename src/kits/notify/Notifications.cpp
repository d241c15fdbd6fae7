/*
 * Keeps a schedule of reminders in local storage and delivers each one from a frame hook once its
 * time has come. The first call that needs the schedule runs Load, which also installs the hook;
 * after that the copy in NotifyState is the working one, and changes to the schedule are written
 * back whole by Save. DeliverDue moves due reminders out of pending, saves, and passes them to
 * Deliver, which records them and may show them on the desktop. Reload only marks the copy stale,
 * so the next loading call replaces it.
 */
#include "kits/notify/Notifications.h"

#include "kits/notify/DesktopNotifier.h"

#include "rt/core/App.h"
#include "rt/app/StateReport.h"
#include "rt/core/Log.h"
#include "rt/device/LocalStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace kits::notify {
namespace {

using Json = nlohmann::json;

// Deliver drops the oldest record once this many are held, so the delivered list cannot grow
// without limit.
constexpr size_t kMaxDelivered = 64;

struct NotifyState {
    bool loaded = false;
    bool hookInstalled = false;
    std::vector<Notification> pending;
    std::vector<Notification> delivered;
    std::optional<Channel> channel;
    int32_t nextId = 1;
    Delivery delivery = Delivery::Record;
    rt::LocalStorage* storage = nullptr;
    std::function<int64_t()> clock;
    DesktopNotifier desktop;
};

NotifyState& State() {
    static auto* state = new NotifyState();
    return *state;
}

// Scheduling, the due check and the missed check in Load share this clock, so a replaced clock
// moves all three together.
int64_t NowMs() {
    NotifyState& s = State();
    if (s.clock) return s.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

rt::LocalStorage& Storage() {
    NotifyState& s = State();
    return s.storage ? *s.storage : rt::LocalStorage::Default();
}

// Has three outcomes: a missing key reads as an empty string, a string is returned as it is, and
// any other type gives nullopt, which makes the caller reject the entry.
std::optional<std::string> String(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// One stored reminder, or nothing when the entry is malformed.
std::optional<Notification> ReadEntry(const Json& e) {
    if (!e.is_object()) return std::nullopt;
    auto id = e.find("id");
    auto fireAt = e.find("fireAt");
    if (id == e.end() || !id->is_number_integer() || fireAt == e.end() || !fireAt->is_number_integer()) return std::nullopt;
    const int64_t rawId = id->get<int64_t>();
    // Checked in 64 bits before the cast, because a larger stored number would otherwise turn into
    // a different id.
    if (rawId <= 0 || rawId > std::numeric_limits<int32_t>::max()) return std::nullopt;
    Notification n;
    n.id = static_cast<int32_t>(rawId);
    n.fireAtMs = fireAt->get<int64_t>();
    auto title = String(e, "title"), text = String(e, "text"), small = String(e, "smallIcon"), large = String(e, "largeIcon"),
         data = String(e, "data");
    if (!title || !text || !small || !large || !data) return std::nullopt;
    n.title = std::move(*title);
    n.text = std::move(*text);
    n.smallIcon = std::move(*small);
    n.largeIcon = std::move(*large);
    n.customData = std::move(*data);
    return n;
}

// Writes the complete document each time, so the in-memory state must be loaded first; saving a
// state that was never loaded would overwrite the stored schedule.
void Save() {
    NotifyState& s = State();
    Json doc;
    doc["version"] = 1;
    doc["nextId"] = s.nextId;
    if (s.channel) {
        doc["channel"] = {{"id", s.channel->id}, {"name", s.channel->name}, {"description", s.channel->description}};
    } else {
        doc["channel"] = nullptr;
    }
    doc["pending"] = Json::array();
    for (const Notification& n : s.pending) {
        doc["pending"].push_back({{"id", n.id},
                                  {"title", n.title},
                                  {"text", n.text},
                                  {"fireAt", n.fireAtMs},
                                  {"smallIcon", n.smallIcon},
                                  {"largeIcon", n.largeIcon},
                                  {"data", n.customData}});
    }
    // Replacement characters instead of a failure for text that is not valid UTF-8.
    if (!Storage().Set(Notifications::kStorageKey, doc.dump(-1, ' ', false, Json::error_handler_t::replace))) {
        rt::Log::Warning("[Notifications] the schedule could not be saved; it holds until the game closes");
    }
}

void Install() {
    NotifyState& s = State();
    if (s.hookInstalled) return;
    s.hookInstalled = true;
    rt::App::AddHook(rt::FrameKey::Notifications, &Notifications::DeliverDue);
    // Clearing loaded makes the next use read storage again. The pending list is emptied only in
    // memory, so the stored reminders survive the shutdown.
    rt::App::AddShutdownCall([] {
        NotifyState& st = State();
        st.desktop.Reap();
        st.loaded = false;
        st.pending.clear();
        st.delivered.clear();
        st.channel.reset();
        st.storage = nullptr;
        st.clock = nullptr;
    });
}

void Load() {
    NotifyState& s = State();
    if (s.loaded) return;
    Install();
    // Set before the early returns below, so a missing or unreadable schedule is handled once and
    // not parsed again on every call.
    s.loaded = true;
    s.pending.clear();
    s.channel.reset();
    s.nextId = 1;
    const std::optional<std::string> text = Storage().Get(Notifications::kStorageKey);
    if (!text) return;
    // Exceptions are switched off, so bad text yields a discarded value that the next check
    // catches.
    const Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        rt::Log::Warning("[Notifications] the stored schedule is unreadable; starting with none");
        return;
    }
    if (auto next = doc.find("nextId"); next != doc.end() && next->is_number_integer()) {
        // A stored 0 or negative counter becomes 1, which keeps new ids positive as ReadEntry
        // requires.
        s.nextId = static_cast<int32_t>(std::clamp<int64_t>(next->get<int64_t>(), 1, std::numeric_limits<int32_t>::max()));
    }
    if (auto ch = doc.find("channel"); ch != doc.end() && ch->is_object()) {
        auto id = String(*ch, "id"), name = String(*ch, "name"), description = String(*ch, "description");
        if (id && name && description && !id->empty()) s.channel = Channel{*id, *name, *description};
    }
    size_t malformed = 0, missed = 0;
    const int64_t now = NowMs();
    if (auto list = doc.find("pending"); list != doc.end() && list->is_array()) {
        for (const Json& e : *list) {
            std::optional<Notification> n = ReadEntry(e);
            if (!n) {
                ++malformed;
            } else if (n->fireAtMs <= now) {
                // Reminders that fell due while the game was closed are counted and dropped, not
                // delivered late.
                ++missed;
            } else {
                // Moves the counter past every kept id, so a new reminder cannot reuse one: a
                // stored counter of 3 with an entry of id 7 gives 8. At the largest id it stays
                // there instead of overflowing, and Schedule then restarts at 1.
                s.nextId = std::max(s.nextId, n->id == std::numeric_limits<int32_t>::max() ? n->id : n->id + 1);
                s.pending.push_back(std::move(*n));
            }
        }
    }
    if (malformed) rt::Log::Warning("[Notifications] skipped " + std::to_string(malformed) + " unreadable stored reminders");
    if (missed) rt::Log::Debug("[Notifications] " + std::to_string(missed) + " reminders fell due while the game was closed");
    // Rewrites storage without the skipped entries, so they are not reported again at the next
    // load.
    if (malformed || missed) Save();
}

void Deliver(const Notification& n) {
    NotifyState& s = State();
    if (s.delivered.size() >= kMaxDelivered) s.delivered.erase(s.delivered.begin());
    s.delivered.push_back(n);
    if (s.delivery != Delivery::Desktop) return;
    // The channel's name serves as the application name; without a channel, or with an empty name,
    // a general word is used.
    const std::string app = s.channel && !s.channel->name.empty() ? s.channel->name : "Notifications";
    if (!s.desktop.Show(app, n.title, n.text)) {
        rt::Log::Debug("[Notifications] " + n.title + ": " + n.text + " (no desktop notification service)");
    }
}

// The initialiser runs the registration during static initialisation. The report asks Pending, so
// producing it can trigger the first Load.
const bool s_stateRegistered = [] {
    rt::StateReport::Register("notifications", [] { return nlohmann::ordered_json(Notifications::Pending().size()); });
    return true;
}();

} // namespace

void Notifications::Initialise(const Channel& channel) {
    Load();
    NotifyState& s = State();
    // Starts with an empty schedule every time, including reminders that Load has just read. The
    // id counter carries on, so cancelled ids are not handed out again straight away.
    s.pending.clear();
    if (!s.channel || !(*s.channel == channel)) {
        s.channel = channel;
        rt::Log::Debug("[Notifications] registered the channel " + channel.id);
    }
    Save();
}

int32_t Notifications::Schedule(std::string title, std::string text, double delaySeconds, std::string smallIcon,
                                std::string largeIcon, std::string customData) {
    Load();
    NotifyState& s = State();
    // NaN and both infinities become 0, because clamp cannot bring NaN into range and llround
    // needs a finite value. A delay of 0 falls due at the next DeliverDue.
    const double delay = std::isfinite(delaySeconds) ? std::clamp(delaySeconds, 0.0, kMaxDelaySeconds) : 0.0;
    // Wrapping before the increment keeps nextId++ from overflowing, so the largest id is never
    // issued here.
    if (s.nextId == std::numeric_limits<int32_t>::max()) s.nextId = 1; // ids wrap after two billion
    Notification n;
    n.id = s.nextId++;
    n.title = std::move(title);
    n.text = std::move(text);
    // Rounded to whole milliseconds: a delay of 2.5 seconds adds 2500.
    n.fireAtMs = NowMs() + static_cast<int64_t>(std::llround(delay * 1000.0));
    n.smallIcon = std::move(smallIcon);
    n.largeIcon = std::move(largeIcon);
    n.customData = std::move(customData);
    s.pending.push_back(std::move(n));
    Save();
    // Read from the list because n has been moved from.
    return s.pending.back().id;
}

void Notifications::CancelAll() {
    Load();
    State().pending.clear();
    Save();
}

// Returns the live list, not a copy: scheduling, cancelling, delivery or a reload changes it under
// the caller and can invalidate iterators into it.
const std::vector<Notification>& Notifications::Pending() {
    Load();
    return State().pending;
}

const std::vector<Notification>& Notifications::Delivered() { return State().delivered; }

std::optional<Channel> Notifications::RegisteredChannel() {
    Load();
    return State().channel;
}

void Notifications::SetDelivery(Delivery delivery) { State().delivery = delivery; }

// The pointer is kept as it is, so the storage must outlive its use here, until it is replaced or
// the shutdown call clears it. The old schedule is not copied across; the next Load reads the new
// storage.
void Notifications::SetStorage(rt::LocalStorage* storage) {
    State().storage = storage;
    Reload();
}

void Notifications::SetClock(std::function<int64_t()> nowMs) { State().clock = std::move(nowMs); }

void Notifications::Reload() { State().loaded = false; }

void Notifications::DeliverDue() {
    NotifyState& s = State();
    s.desktop.Reap();
    // Never loads by itself: after Reload, nothing is delivered until another call has read the
    // schedule. Reaping comes before this return so finished children are collected even with
    // nothing pending.
    if (!s.loaded || s.pending.empty()) return;
    const int64_t now = NowMs();
    std::vector<Notification> due;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (it->fireAtMs <= now) {
            due.push_back(std::move(*it));
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // Saved before anything is shown, so a reminder is not stored as pending any more if the game
    // stops during delivery.
    Save();
    // Pending is in scheduling order, so due reminders are sorted by time: times 300, 100, 300
    // come out as 100, then both 300s in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) { return a.fireAtMs < b.fireAtMs; });
    for (const Notification& n : due) Deliver(n);
}

} // namespace kits::notify
