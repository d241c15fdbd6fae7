#pragma once
// Shows a notification through the desktop's notification service by running `notify-send`
// (libnotify), when it is installed. The program is looked up in the absolute directories of PATH
// (relative entries are skipped, so the working directory never supplies it) and started with
// posix_spawn and an argument vector — no shell — with the title and text as separate arguments
// after "--", so no text is ever read as an option. Its output goes to /dev/null; finished runs are
// reaped by Reap() without blocking.

#include <filesystem>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace kits::notify {

class DesktopNotifier {
public:
    // The absolute path of `program` on PATH, or empty.
    static std::filesystem::path FindOnPath(std::string_view program, std::string_view pathVariable);

    // True when notify-send was started.
    [[nodiscard]] bool Show(std::string_view appName, std::string_view title, std::string_view text);
    // Collects runs that have finished (never waits).
    void Reap();
    size_t Running() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

} // namespace kits::notify
