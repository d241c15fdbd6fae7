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
        const std::vector<std::byte> again = asset->Serialize();
        if (data[4] == kits::fracture::FractureAsset::kVersion) {
            // A sound file of the current version writes back to the same bytes.
            if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
        } else {
            // An older file is written in the current version (a version-1 file, which has no
            // inner flags, with no inner faces; a version-2 file with its own); that file reads
            // back and writes the same bytes again.
            if (data[4] == 1) {
                for (uint8_t inner : asset->innerTriangles) {
                    if (inner != 0) std::abort();
                }
            }
            std::string refault;
            const auto reread = kits::fracture::FractureAsset::Parse(again, refault);
            if (!reread || reread->Serialize() != again) std::abort();
        }
    } else if (fault.empty()) {
        std::abort(); // a refused file always says why
    }
    return 0;
}
