// The save container's stored text as it lies in the local storage: Base64, header, key
// derivation, authentication, then the record. The container here uses one PBKDF2 round so a
// mutated salt costs nothing; the seeds are real sealed saves made with that count.
#include "SaveFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    Quarr::Control::StashHelperControl::SetIterationsForTests(1);
    if (const std::filesystem::path seeds = fuzz::SeedRequest(); !seeds.empty()) {
        int n = 0;
        for (const std::string& record : fuzz::SeedRecords()) fuzz::WriteSeed(seeds / ("save-" + std::to_string(++n)), fuzz::Seal(record, 1));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadStoredSave(fuzz::Text(data, size));
    kits::stash::ClearKeyCache(); // one derivation per new salt; keep the cache from growing
    return 0;
}
