// The benchmark program's one main: quiet logs, then every registered benchmark.
#include "rt/core/Log.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    rt::Log::SetPrintLevel(rt::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
