// The save record behind the encryption: the input is the container's plain text (the keyed
// values as JSON), sealed with the game's own password and round count, so every mutation
// reaches the record reader (UserControl::Load, the flags, the setters that write it back).
#include "SaveFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    if (const std::filesystem::path seeds = fuzz::SeedRequest(); !seeds.empty()) {
        int n = 0;
        for (const std::string& record : fuzz::SeedRecords()) fuzz::WriteSeed(seeds / ("record-" + std::to_string(++n) + ".json"), record);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The key is derived once (fixed salt); every later seal and load finds it in the cache.
    fuzz::LoadStoredSave(fuzz::Seal(fuzz::Text(data, size), kits::stash::DefaultIterations));
    return 0;
}
