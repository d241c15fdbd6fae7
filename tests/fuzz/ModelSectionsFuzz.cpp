// The pre-fractured model's sections behind a valid header: the input is the payload, framed
// with the right size and checksum, so mutations get past the checksum to the section reader and
// the content checks. Seeds are the payloads of the game's models (written by the script through
// WRECKONING_FUZZ_WRITE_SEEDS).
#include "FuzzSupport.h"

#include "kits/fracture/FractureAsset.h"

#include <cstring>
#include <span>
#include <vector>

namespace {

std::vector<std::byte> Frame(std::span<const std::byte> payload) {
    std::vector<std::byte> file(kits::fracture::FractureAsset::kHeaderSize + payload.size());
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFFu);
    };
    std::memcpy(file.data(), "FRAC", 4);
    put32(4, kits::fracture::FractureAsset::kVersion);
    put32(8, static_cast<uint32_t>(payload.size()));
    put32(12, kits::fracture::Crc32(payload));
    if (!payload.empty()) std::memcpy(file.data() + kits::fracture::FractureAsset::kHeaderSize, payload.data(), payload.size());
    return file;
}

// The smaller models only: libFuzzer's mutations slow down with the size of its largest input.
constexpr size_t kMaxSeedBytes = 64 * 1024;

void WriteSeeds(const std::filesystem::path& dir) {
    const std::filesystem::path models = rt::Paths::ResourcesDir() / "Models";
    for (const auto& entry : std::filesystem::directory_iterator(models)) {
        std::string bytes;
        if (entry.path().string().ends_with(".frac.bytes") && rt::ReadFileText(entry.path(), bytes) &&
            bytes.size() > kits::fracture::FractureAsset::kHeaderSize && bytes.size() <= kMaxSeedBytes) {
            fuzz::WriteSeed(dir / entry.path().filename(), std::string_view(bytes).substr(kits::fracture::FractureAsset::kHeaderSize));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Prepare();
    if (const std::filesystem::path seeds = fuzz::SeedRequest(); !seeds.empty()) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::byte> file = Frame(std::as_bytes(std::span(data, size)));
    std::string fault;
    const auto asset = kits::fracture::FractureAsset::Parse(file, fault);
    if (asset) {
        if (asset->Serialize() != file) std::abort(); // a sound asset writes back to the same bytes
        // The derived adjacency is what the island search walks: every neighbour is a piece.
        for (uint32_t piece = 0; piece < asset->pieces.size(); ++piece) {
            for (uint32_t neighbour : asset->Neighbours(piece)) {
                if (neighbour >= asset->pieces.size()) std::abort();
            }
            for (uint32_t bond : asset->NeighbourBonds(piece)) {
                if (bond >= asset->bonds.size()) std::abort();
            }
        }
    } else if (fault.empty()) {
        std::abort();
    }
    return 0;
}
