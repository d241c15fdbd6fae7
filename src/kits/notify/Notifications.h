#pragma once
// Local notifications: schedule, cancel all, deliver when due.
//
// The schedule is kept in rt::LocalStorage as JSON under one key (kStorageKey), written after
// every change, so reminders survive a restart. It is read on first use. Due times are wall-clock
// (Unix milliseconds), so they count on while the game is closed; a reminder that fell due while
// the game was not running is dropped when the schedule is read (the game is open again, so the
// reminder has lost its point) and logged.
//
// Once a frame (the EndOfFrame slot) reminders that have fallen due are delivered, in due order:
// always appended to Delivered(); with Delivery::Desktop also shown through the desktop's
// notification service when it is installed (notify-send), else logged. The default, Record, is
// for headless runs and tests.
//
// The state line's "notifications" part is the number of pending reminders. At rt::App::Shutdown
// the in-memory schedule, the delivered list, the clock and the storage choice are forgotten (the
// stored schedule stays). Main thread only.

#include "kits/notify/Notification.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class LocalStorage;
}

namespace kits::notify {

enum class Delivery { Record, Desktop };

class Notifications {
public:
    static constexpr std::string_view kStorageKey = "kits.notify.schedule";
    // Delays are clamped to [0, kMaxDelaySeconds] (ten years).
    static constexpr double kMaxDelaySeconds = 10.0 * 365.0 * 24.0 * 3600.0;

    // Cancels every pending reminder; registers `channel` the first time it is seen (the
    // registration is stored with the schedule, so a restart does not register it again).
    static void Initialise(const Channel& channel);
    // Schedules one reminder `delaySeconds` from now; returns its id (unique within the stored
    // schedule, never 0).
    static int32_t Schedule(std::string title, std::string text, double delaySeconds, std::string smallIcon = {},
                            std::string largeIcon = {}, std::string customData = {});
    static void CancelAll();

    // Pending reminders in the order they were scheduled.
    static const std::vector<Notification>& Pending();
    static const std::vector<Notification>& Delivered();
    static std::optional<Channel> RegisteredChannel();

    static void SetDelivery(Delivery delivery);
    // nullptr: rt::LocalStorage::Default(). The schedule is read again from the new storage.
    static void SetStorage(rt::LocalStorage* storage);
    // Unix milliseconds; an empty function restores the system clock.
    static void SetClock(std::function<int64_t()> nowMs);
    // Forgets the in-memory schedule; the next call reads it from storage again.
    static void Reload();

    // Delivers what has fallen due (the frame does this once a frame).
    static void DeliverDue();
};

} // namespace kits::notify
