// Cutting models from structure files and OBJ files:
//   BM_CutStructure_1500   a structure file of 1,500 pieces (a wall of three courses on four
//                          piers, its text built here) read and cut into a finalized model, on
//                          the calling thread. Goal: ≤ 2 s on one core (the cutting is single
//                          threaded; run the program under `taskset -c 0` to pin it).
//   BM_PlayMeshToPlaying   `wreckoning --headless --play-mesh gateway.obj` (the 500-piece sandbox
//                          model of tests/data/meshes/gateway.obj) from start to the first frame of
//                          play, the cut model already in the data directory's cache (warm: the
//                          first, cutting run is not timed). Goal: ≤ 1 s. Pinned to one core when
//                          taskset is there. Counter cold_ms: the untimed first run, cut included.
#include "kits/fracture/StructureFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Four piers carrying three courses: boxes that touch face to face, 1,500 pieces in all.
std::string WallText() {
    std::string solids;
    const auto box = [&solids](double x0, double y0, double x1, double y1) {
        char line[160];
        std::snprintf(line, sizeof line, "%s{\"material\": \"brick\", \"box\": [[%g, %g, -0.3], [%g, %g, 0.3]]}",
                      solids.empty() ? "" : ",\n", x0, y0, x1, y1);
        solids += line;
    };
    for (double x : {-3.0, -1.2, 0.6, 2.4}) box(x, 0.0, x + 0.6, 1.0);
    for (int course = 0; course < 3; ++course) box(-3.0, 1.0 + course, 3.0, 2.0 + course);
    return "{\"title\": \"Bench wall\", \"pieces\": 1500, \"seed\": 9, \"solids\": [\n" + solids + "\n]}\n";
}

void BM_CutStructure_1500(benchmark::State& state) {
    const std::string text = WallText();
    size_t pieces = 0;
    for (auto _ : state) {
        kits::fracture::StructurePlan plan;
        std::string fault;
        if (!kits::fracture::ParseStructure(text, "bench-wall.json", plan, fault)) {
            state.SkipWithError(fault.c_str());
            break;
        }
        const auto asset = kits::fracture::BuildStructureAsset(plan, "bench-wall.json", fault);
        if (!asset) {
            state.SkipWithError(fault.c_str());
            break;
        }
        pieces = asset->pieces.size();
        benchmark::DoNotOptimize(asset.get());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_CutStructure_1500)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs the game once with the scenario; the seconds it took, or a negative number on failure.
double RunToPlaying(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1.0;
}

void BM_PlayMeshToPlaying(benchmark::State& state) {
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("wreckoning-play-mesh-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const std::filesystem::path scenario = work / "to-playing.scn";
    std::ofstream(scenario) << "until status == PLAYING max 5\nquit\n";
    const bool pinned = std::system("command -v taskset >/dev/null 2>&1") == 0;
    const std::string command = std::string(pinned ? "taskset -c 0 " : "") + WRECKONING_GAME + " --headless --play-mesh '" +
                                WRECKONING_ASSET_DIR + "/../tests/data/meshes/gateway.obj' --scenario '" + scenario.string() +
                                "' --data-dir '" + (work / "data").string() + "' > /dev/null 2>&1";
    const double cold = RunToPlaying(command); // cuts the model and keeps it in the cache
    if (cold < 0.0) state.SkipWithError("the game did not reach PLAYING with the mesh");
    for (auto _ : state) {
        if (cold < 0.0) break;
        const double seconds = RunToPlaying(command);
        if (seconds < 0.0) {
            state.SkipWithError("the game did not reach PLAYING with the cached mesh");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(work);
    state.counters["cold_ms"] = cold * 1000.0;
    state.SetLabel(pinned ? "one core (taskset -c 0)" : "not pinned (no taskset)");
}
BENCHMARK(BM_PlayMeshToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
