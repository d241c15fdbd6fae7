// Reading a level's model file: the bytes of the biggest level (about 1,500 pieces) parsed and
// finalized into an asset, as a level start does once. The file is read from disk once, outside
// the timing.
#include "kits/fracture/FractureAsset.h"

#include "rt/core/Resources.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void BM_ParseModelFile_Model60(benchmark::State& state) {
    std::string text;
    const std::string file = std::string(WRECKONING_ASSET_DIR) + "/Resources/Models/Model60.frac.bytes";
    if (!rt::ReadFileText(file, text)) {
        state.SkipWithError("cannot read Model60.frac.bytes");
        return;
    }
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    size_t pieces = 0;
    for (auto _ : state) {
        std::string fault;
        const auto asset = kits::fracture::FractureAsset::Parse(bytes, fault);
        if (!asset) {
            state.SkipWithError(fault.c_str());
            break;
        }
        pieces = asset->pieces.size();
        benchmark::DoNotOptimize(asset.get());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ParseModelFile_Model60)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
