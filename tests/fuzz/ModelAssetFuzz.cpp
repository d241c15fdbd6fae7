// The pre-fractured model file as it lies on disk: header, checksum, sections, checks.
#include "FuzzSupport.h"

#include "kits/fracture/FractureAsset.h"

#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fault;
    const auto asset = kits::fracture::FractureAsset::Parse(std::as_bytes(std::span(data, size)), fault);
    if (asset) {
        // A sound file writes back to the same bytes.
        const std::vector<std::byte> again = asset->Serialize();
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    } else if (fault.empty()) {
        std::abort(); // a refused file always says why
    }
    return 0;
}
