/*
 * Finds notify-send, starts it as a child process and keeps its pid until Reap has collected it.
 * Show reaps earlier runs first, so a caller that only ever calls Show still clears finished
 * children.
 */
#include "kits/notify/DesktopNotifier.h"

#include "rt/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kits::notify {

std::filesystem::path DesktopNotifier::FindOnPath(std::string_view program, std::string_view pathVariable) {
    if (program.empty() || program.find('/') != std::string_view::npos) return {};
    size_t start = 0;
    while (start <= pathVariable.size()) {
        size_t end = pathVariable.find(':', start);
        // Besides taking the last entry, this ends the loop: for "/usr/bin:bin" (size 12) the
        // second pass sets end to 12 and start to 13. With npos, end + 1 would wrap to 0 and the
        // scan would restart.
        if (end == std::string_view::npos) end = pathVariable.size();
        const std::string_view dir = pathVariable.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / std::string(program);
        // The error_code overload makes an unreadable directory count as no match instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool DesktopNotifier::Show(std::string_view appName, std::string_view title, std::string_view text) {
    Reap();
    const char* path = std::getenv("PATH");
    const std::filesystem::path program = FindOnPath("notify-send", path ? path : "");
    if (program.empty()) return false;

    // argv needs writable, null-terminated strings, which a string_view does not promise. These
    // copies must stay alive until posix_spawn returns.
    std::string a0 = "notify-send", a1 = "--app-name", a2(appName), a3 = "--", a4(title), a5(text);
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message uses result and not errno.
    if (result != 0) {
        rt::Log::Warning("[Notifications] cannot start " + program.string() + ": " + std::strerror(result));
        return false;
    }
    m_children.push_back(pid);
    return true;
}

void DesktopNotifier::Reap() {
    for (size_t i = 0; i < m_children.size();) {
        int status = 0;
        const pid_t done = ::waitpid(m_children[i], &status, WNOHANG);
        // Zero means still running, and an interrupted call is tried again at the next Reap.
        // Otherwise the child was collected or cannot be waited for, so its pid is dropped; i
        // stays put because the next pid moves into its place.
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace kits::notify
