#pragma once
// What the notification kit schedules and shows.

#include <cstdint>
#include <string>

namespace kits::notify {

// The category notifications are posted in (a notification channel on phones). Registered once.
struct Channel {
    std::string id;
    std::string name;
    std::string description;
    friend bool operator==(const Channel&, const Channel&) = default;
};

struct Notification {
    int32_t id = 0;
    std::string title;
    std::string text;
    // Unix time in milliseconds (wall clock) at which it falls due.
    int64_t fireAtMs = 0;
    std::string smallIcon;  // empty: the service's default
    std::string largeIcon;
    std::string customData; // handed back to the app when opened from the notification
};

} // namespace kits::notify
