/*
 * Initialises the notification service at start and whenever focus returns, and schedules the
 * whole reminder table each time focus is lost.
 */
#include "game/Manager/NotificationManager.h"

#include "kits/notify/Notifications.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(Quarr::Manager::NotificationManager, "Quarr.Manager.NotificationManager");

namespace Quarr::Manager {
namespace {

struct Reminder {
    double hours;
    const char* text;
};

// Delays are in hours from the moment of scheduling, not from the previous entry; the last, 720,
// is 30 days.
constexpr Reminder kSeries[] = {
    {4, "Let's Demolish Object!"},  {12, "Let's Demolish Object!"}, {36, "Let's Demolish Object!"},
    {72, "Let's Demolish Object"},  {168, "Let's Demolish Object"}, {720, "Let's Demolish Object"},
};

} // namespace

void NotificationManager::InitialiseService() {
    kits::notify::Notifications::Initialise({"wreckoning.reminders", "Reminders", "Reminders to come back and demolish"});
}

void NotificationManager::ScheduleSeries() {
    for (const Reminder& r : kSeries) {
        // The service is given seconds, so the 4-hour entry becomes 14400.
        kits::notify::Notifications::Schedule(Title, r.text, r.hours * 3600.0, {}, LargeIcon, CustomData);
    }
}

void NotificationManager::Start() { InitialiseService(); }

void NotificationManager::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        // Initialise therefore runs many times in one session, not just once from Start.
        InitialiseService();
    } else {
        ScheduleSeries();
    }
}

} // namespace Quarr::Manager
