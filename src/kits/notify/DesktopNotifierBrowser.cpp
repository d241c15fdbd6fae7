// The notifier of the browser build: the page's Notifications API (web/platform.js). A reminder is
// shown only where the player has allowed notifications for the game's page; otherwise none is,
// and the log says so once.
#include "kits/notify/DesktopNotifier.h"

#include "rt/core/Log.h"

#include <string>

extern "C" int wreckoning_web_notify(const char* title, const char* text);

namespace kits::notify {

std::filesystem::path DesktopNotifier::FindOnPath(std::string_view, std::string_view) { return {}; }

bool DesktopNotifier::Show(std::string_view, std::string_view title, std::string_view text) {
    const std::string t(title), x(text);
    if (wreckoning_web_notify(t.c_str(), x.c_str())) return true;
    static bool said = false;
    if (!said) {
        said = true;
        rt::Log::Warning("[Notifications] this browser does not allow the game's notifications; reminders are not shown");
    }
    return false;
}

void DesktopNotifier::Reap() {}

} // namespace kits::notify
