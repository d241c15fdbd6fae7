// soundgen: synthesises the game's sound effects and writes each as
//   <assets>/Resources/Sounds/<folder>/<name>.wav      16-bit PCM, mono, 44.1 kHz
// and the mixing table of them all (each clip's volume and voice limit) as
//   <assets>/Resources/Sounds/Mixing.json
// Deterministic: the same build writes byte-identical files every run. See README.md.

#include "Sounds.h"
#include "Synth.h"
#include "Wav.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace soundgen;

// Both limits are themselves allowed, and some recipes sit exactly on them.
constexpr float kMinSeconds = 0.1f;
constexpr float kMaxSeconds = 0.8f;
constexpr size_t kMaxTotalBytes = 1000000;

struct Options {
    fs::path assets = WRECKONING_ASSET_DIR;
    bool check = false; // compare with the files on disk instead of writing
};

void Usage() {
    std::fprintf(stderr,
                 "usage: soundgen [--assets DIR] [--check]\n"
                 "  --assets DIR  the assets folder (default " WRECKONING_ASSET_DIR ")\n"
                 "  --check       write nothing; fail when a file on disk differs from what would be written\n");
}

// Returns false for an unknown argument and for `--assets` with nothing after it. When `--assets`
// is repeated, the last one wins.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            options.assets = argv[++i];
        } else if (arg == "--check") {
            options.check = true;
        } else {
            return false;
        }
    }
    return true;
}

// False for a file that cannot be opened, which main treats like one with different contents: it
// is written, or reported as out of date.
bool ReadFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool WriteFile(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    // The error code is not looked at, because a missing folder makes the open below fail and that
    // shows in the result.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, since buffered bytes may only reach the disk now and a failure there
    // has to count.
    out.close();
    return static_cast<bool>(out);
}

// Writes `bytes` to `file` unless it already holds them (or, checking, compares only). The status
// to print; `ok` turns false when a checked file differs. Exits on a write that fails.
const char* Emit(const fs::path& file, const std::string& bytes, const Options& options, bool& ok) {
    std::string existing;
    const bool same = ReadFile(file, existing) && existing == bytes;
    if (options.check) {
        if (!same) ok = false;
        return same ? "up to date" : "OUT OF DATE";
    }
    if (!same && !WriteFile(file, bytes)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
        std::exit(1);
    }
    return same ? "unchanged" : "written";
}

// The mixing table the game reads when it loads a clip: {"clips": {"Sounds/..": {"volume", "voices"}}}.
std::string MixingTable() {
    std::string out = "{\n  \"clips\": {\n";
    const auto& sounds = AllSounds();
    for (size_t i = 0; i < sounds.size(); ++i) {
        char row[200];
        std::snprintf(row, sizeof row, "    \"Sounds/%s/%s\": {\"volume\": %.2f, \"voices\": %d}%s\n", sounds[i].folder.c_str(),
                      sounds[i].name.c_str(), static_cast<double>(sounds[i].volume), sounds[i].voices, i + 1 < sounds.size() ? "," : "");
        out += row;
    }
    return out + "  }\n}\n";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    const fs::path root = options.assets / "Resources" / "Sounds";
    size_t totalBytes = 0;
    bool ok = true;
    for (const Sound& sound : AllSounds()) {
        Rng rng(SeedOf(sound.folder + "/" + sound.name));
        const Samples samples = sound.make(rng);
        const float seconds = static_cast<float>(samples.size()) / kRate;
        const std::string bytes = EncodeWav(ToPcm16(samples), kRate);
        totalBytes += bytes.size();
        const fs::path file = root / sound.folder / (sound.name + ".wav");
        const std::string resource = "Sounds/" + sound.folder + "/" + sound.name;

        if (seconds < kMinSeconds || seconds > kMaxSeconds) {
            std::fprintf(stderr, "soundgen: %s lasts %.3f s, outside %.1f to %.1f s\n", resource.c_str(), seconds, kMinSeconds, kMaxSeconds);
            ok = false;
        }
        if (sound.volume < 0.0f || sound.volume > 1.0f || sound.voices < 1 || sound.voices > 64) {
            std::fprintf(stderr, "soundgen: %s mixes at volume %.2f with %d voices (0 to 1, 1 to 64)\n", resource.c_str(),
                         static_cast<double>(sound.volume), sound.voices);
            ok = false;
        }
        const char* status = Emit(file, bytes, options, ok);
        std::printf("%-28s %5.3f s %7zu bytes  %-11s %s\n", resource.c_str(), seconds, bytes.size(), status, sound.role.c_str());
    }
    std::printf("%-28s %s\n", "Sounds/Mixing.json", Emit(root / "Mixing.json", MixingTable(), options, ok));
    std::printf("total %zu bytes\n", totalBytes);
    if (totalBytes >= kMaxTotalBytes) {
        std::fprintf(stderr, "soundgen: the set takes %zu bytes, the budget is %zu\n", totalBytes, kMaxTotalBytes);
        ok = false;
    }
    return ok ? 0 : 1;
}
