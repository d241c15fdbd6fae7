#pragma once
// The real game as a child process of a test: started headless on a data folder, its output in a
// file, stopped by a signal or waited for.

#include <chrono>
#include <csignal>
#include <optional>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_app {

struct GameProcess {
    pid_t pid = -1;

    // Starts `wreckoning --headless --seed 1 --data-dir DATA ARGS...`, stdout and stderr to `output`.
    static GameProcess Start(const std::filesystem::path& data, const std::vector<std::string>& args,
                             const std::filesystem::path& output) {
        std::vector<std::string> all = {WRECKONING_GAME, "--headless", "--seed", "1", "--data-dir", data.string()};
        all.insert(all.end(), args.begin(), args.end());
        GameProcess p;
        p.pid = ::fork();
        if (p.pid == 0) {
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (!std::freopen(output.c_str(), "w", stdout) || !std::freopen(output.c_str(), "a", stderr)) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return p;
    }

    bool Running() {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    // The wait status once the process ended within `limit`; otherwise it is killed and none.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (std::chrono::steady_clock::now() - start < limit) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return std::nullopt;
    }
};

} // namespace testing_app
