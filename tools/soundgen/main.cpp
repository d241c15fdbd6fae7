// soundgen: synthesises the game's sound effects and writes each as
//   <assets>/Resources/Sounds/<folder>/<name>.wav      16-bit PCM, mono, 44.1 kHz
// Deterministic: the same build writes byte-identical files every run. See README.md.

#include "Sounds.h"
#include "Synth.h"
#include "Wav.h"

#include <cstdio>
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

} // namespace

// Exit codes: 0 when all is well, 1 for a failed check, limit or write, 2 for bad arguments.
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
        // A fresh source for each sound, so no recipe depends on how many numbers the one before
        // it drew.
        Rng rng(SeedOf(sound.folder + "/" + sound.name));
        const Samples samples = sound.make(rng);
        const float seconds = static_cast<float>(samples.size()) / kRate;
        const std::string bytes = EncodeWav(ToPcm16(samples), kRate);
        totalBytes += bytes.size();
        const fs::path file = root / sound.folder / (sound.name + ".wav");
        const std::string resource = "Sounds/" + sound.folder + "/" + sound.name;

        // A wrong length only marks the run as failed; the loop goes on, so one run reports all
        // such sounds and still writes their files.
        if (seconds < kMinSeconds || seconds > kMaxSeconds) {
            std::fprintf(stderr, "soundgen: %s lasts %.3f s, outside %.1f to %.1f s\n", resource.c_str(), seconds, kMinSeconds, kMaxSeconds);
            ok = false;
        }
        std::string existing;
        // An identical file is not written again, which leaves its timestamp alone.
        const bool same = ReadFile(file, existing) && existing == bytes;
        const char* status = same ? "unchanged" : "written";
        if (options.check) {
            status = same ? "up to date" : "OUT OF DATE";
            if (!same) ok = false;
        } else if (!same && !WriteFile(file, bytes)) {
            // Unlike the other failures this one ends the run at once, and files written before it
            // stay in place.
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%-28s %5.3f s %7zu bytes  %-11s %s\n", resource.c_str(), seconds, bytes.size(), status, sound.role.c_str());
    }
    std::printf("total %zu bytes\n", totalBytes);
    // The total counts headers too and covers unchanged files. Exactly 1000000 bytes already
    // fails.
    if (totalBytes >= kMaxTotalBytes) {
        std::fprintf(stderr, "soundgen: the set takes %zu bytes, the budget is %zu\n", totalBytes, kMaxTotalBytes);
        ok = false;
    }
    return ok ? 0 : 1;
}
