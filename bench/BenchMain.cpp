// The benchmark program's one main: quiet logs, the game's assets, then every registered
// benchmark.
#include "rt/core/Log.h"
#include "rt/core/Paths.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    rt::Log::SetPrintLevel(rt::LogLevel::Error);
    rt::Paths::SetAssetsDir(WRECKONING_ASSET_DIR); // fonts, materials and textures the scenes use
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
