// The autoplayer as a whole process: `wreckoning --headless --seed 1 --bot 1` from a new save —
// start-up, the main screen, a tap on start, level 1 played to its end, the result popup paid —
// pinned to one core with taskset when the machine has it.
//   BM_BotClearsLevelOne   wall time per run (manual time); counter x_real_time = seconds of game
//                          time the run covered (the bot's last line) per second of wall time.
//                          Goal: x_real_time ≥ 20.
//   BM_HumanBotPlaysLevelOne   `--headless --seed 1 --sandbox 0 --bot 1 --bot-style human`: the
//                          newcomer-style autoplayer on level 1 without screens, until the level
//                          ends; x_real_time = seconds of play (its level line) per second of wall
//                          time, start-up included in the wall time. Goal: x_real_time ≥ 20.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The bot's last line: "bot: cleared 1 levels in 7.9 s of game time".
bool GameSeconds(const std::string& output, double& seconds) {
    const std::string marker = " levels in ";
    const size_t at = output.rfind(marker);
    if (at == std::string::npos) return false;
    return std::sscanf(output.c_str() + at + marker.size(), "%lf", &seconds) == 1;
}

// The sandbox bot's level line: "bot: level=0 ... seconds=23.90 result=...".
bool PlaySeconds(const std::string& output, double& seconds) {
    const size_t line = output.rfind("bot: level=");
    const size_t at = line == std::string::npos ? line : output.find(" seconds=", line);
    if (at == std::string::npos) return false;
    return std::sscanf(output.c_str() + at + 9, "%lf", &seconds) == 1;
}

// Runs the game with `arguments` from a new save for each iteration, pinned to one core when it
// can be; `covered` reads the game seconds from its output, `mustSucceed` asks for exit status 0.
void RunGame(benchmark::State& state, const std::string& arguments, bool (*covered)(const std::string&, double&), bool mustSucceed) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("wreckoning-bot-bench-" + std::to_string(::getpid()));
    const bool pinned = std::system("command -v taskset >/dev/null 2>&1") == 0;
    const std::string command = std::string(pinned ? "taskset -c 0 " : "") + WRECKONING_GAME + " --headless " + arguments + " --data-dir '" +
                                data.string() + "' 2>&1";
    double game = 0.0, wall = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        const int status = pipe ? ::pclose(pipe) : -1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double played = 0.0;
        if ((mustSucceed && status != 0) || !covered(output, played)) {
            state.SkipWithError(("the bot's run failed: " + output.substr(output.size() > 400 ? output.size() - 400 : 0)).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        game += played;
        wall += seconds;
    }
    std::filesystem::remove_all(data);
    if (wall > 0.0) state.counters["x_real_time"] = game / wall;
    state.SetLabel(pinned ? "one core (taskset -c 0)" : "not pinned (no taskset)");
}

void BM_BotClearsLevelOne(benchmark::State& state) { RunGame(state, "--seed 1 --bot 1", GameSeconds, true); }
BENCHMARK(BM_BotClearsLevelOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// A lost level ends the run with status 1: the speed counts either way.
void BM_HumanBotPlaysLevelOne(benchmark::State& state) { RunGame(state, "--seed 1 --sandbox 0 --bot 1 --bot-style human", PlaySeconds, false); }
BENCHMARK(BM_HumanBotPlaysLevelOne)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
