// prefracture: cuts the level models into Voronoi pieces and writes, for each level NN,
//   <assets>/Resources/Models/ModelNN.frac.bytes       the fractured model (kits::fracture::FractureAsset)
//   <assets>/Resources/Prefabs/Model/ModelNN.json      the template of the model's root object
// Deterministic: the same build writes byte-identical files every run. See README.md.

#include "Levels.h"
#include "Seeding.h"
#include "Structure.h"

#include "kits/fracture/AnchorReach.h"
#include "kits/fracture/BondGraph.h"
#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/HangingLoad.h"
#include "kits/fracture/VoronoiFracture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kits::fracture::AnchorReach;
using kits::fracture::FractureAsset;
namespace fs = std::filesystem;

constexpr int kMinPieces = 60;
constexpr int kMaxPieces = 600;

struct Options {
    fs::path assets = WRECKONING_ASSET_DIR;
    int level = 0;      // 0: every level
    bool check = false; // compare with the files on disk instead of writing
};

void Usage() {
    std::fprintf(stderr,
                 "usage: prefracture [--assets DIR] [--level N] [--check]\n"
                 "  --assets DIR  the assets folder (default " WRECKONING_ASSET_DIR ")\n"
                 "  --level N     only level N (1-based)\n"
                 "  --check       write nothing; fail when a file on disk differs from what would be written\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            options.assets = argv[++i];
        } else if (arg == "--level" && i + 1 < argc) {
            options.level = std::atoi(argv[++i]);
            if (options.level <= 0) return false;
        } else if (arg == "--check") {
            options.check = true;
        } else {
            return false;
        }
    }
    return true;
}

// Puts arrays that hold only numbers on one line: "[\n  0,\n  1\n]" becomes "[0, 1]".
std::string CollapseNumberArrays(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            const size_t close = text.find(']', i);
            const std::string inner = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
            const bool numeric = !inner.empty() && inner.find_first_not_of("0123456789.-+eE, \n") == std::string::npos;
            if (numeric) {
                std::string items;
                for (char c : inner) {
                    if (c == '\n' || c == ' ') continue;
                    items += c;
                    if (c == ',') items += ' ';
                }
                out += "[" + items + "]";
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A loose cluster crumbles when it lands with the impulse of one piece of average mass hitting at
// this speed (m/s): a pair of pieces dropped from about half a metre, a toppling wall always.
constexpr double kCrumbleSpeed = 6.0;
// What one bond holds of what hangs from it (N), at least; about 50 kg: a column or a chunk
// hanging by a bond or two comes loose, a chip held by several stays.
constexpr double kMinBondStrength = 500.0;
// How much more than the heaviest part the intact model hangs (a robot's arms) its bonds hold.
constexpr double kHangingHeadroom = 1.5;

struct CrumbleFields {
    double impactBreakImpulse = 0.0; // N·s
    double bondStrength = 0.0;       // N
};

// The template's crumbling fields for a model: from its average piece and what the intact model
// already hangs from above, so that no part of it comes loose before it is hit.
CrumbleFields CrumbleFieldsFor(const FractureAsset& asset) {
    CrumbleFields fields;
    fields.impactBreakImpulse = std::round(kCrumbleSpeed * asset.TotalMass() / static_cast<double>(asset.pieces.size()));
    const auto bonds = kits::fracture::BondGraph::FromAsset(asset);
    const kits::fracture::ConnectivityGraph graph(bonds);
    std::vector<float> masses;
    for (const auto& piece : asset.pieces) masses.push_back(piece.mass);
    kits::fracture::HangingLoad load;
    kits::fracture::HangingLoadSettings settings;
    settings.dropTolerance = kits::fracture::HangingLoad::SuggestedDropTolerance(*bonds);
    load.FindOverloaded(graph, masses, settings);
    fields.bondStrength = std::max(kMinBondStrength, std::ceil(kHangingHeadroom * load.HeaviestLoadPerBond() / 10.0) * 10.0);
    return fields;
}

// The root object of a model: the demolition target, its hit feedback, and the kit's rigid root
// and connectivity, both reading the pieces from the asset at run time.
std::string TemplateText(const std::string& file, double pieceHealth, const CrumbleFields& crumble) {
    const std::string asset = "Models/" + file;
    nlohmann::ordered_json root;
    root["name"] = file;
    root["tag"] = "Untagged";
    root["layer"] = "Default";
    root["transform"] = {{"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}, {"scale", {1, 1, 1}}};
    root["components"] = nlohmann::ordered_json::array({
        {{"type", "DemolitionModel"}, {"fields", nlohmann::ordered_json::object()}},
        {{"type", "DemolitionFeedback"}, {"fields", {{"m_crumbleClip", "Sounds/World/break_crumble"}, {"m_crumbleDust", "Prefabs/Effects/CrumbleDust"}}}},
        {{"type", "kits.fracture.RigidRoot"}, {"fields", {{"asset", asset}}}},
        {{"type", "kits.fracture.Connectivity"}, {"fields", {{"asset", asset},
                                                      {"pieceHealth", pieceHealth},
                                                      {"impactBreakImpulse", crumble.impactBreakImpulse},
                                                      {"bondStrength", crumble.bondStrength}}}},
    });
    root["children"] = nlohmann::ordered_json::array();
    return CollapseNumberArrays(root.dump(2)) + "\n";
}

// Empty when every piece is joined to an anchor through bonds.
std::string CheckSupported(const FractureAsset& asset) {
    if (asset.anchors.empty()) return "no piece rests on the ground";
    AnchorReach reach;
    if (reach.Walk(asset) == asset.pieces.size()) return {};
    return "piece " + std::to_string(reach.FirstUnreached()) + " is not joined to the ground";
}

// Neighbouring pieces of one solid differ a little in shade (deterministic, from the piece index),
// so the cracks between them read even before anything breaks.
void VaryShades(FractureAsset& asset) {
    for (size_t i = 0; i < asset.pieces.size(); ++i) {
        uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
        h ^= h >> 15;
        const double shade = 0.9 + 0.16 * static_cast<double>(h & 0xFFFFu) / 65535.0; // 0.90 .. 1.06
        uint32_t& rgba = asset.pieces[i].color;
        uint32_t out = rgba & 0xFFu;
        for (int shift : {8, 16, 24}) {
            const double c = static_cast<double>((rgba >> shift) & 0xFFu) * shade;
            out |= static_cast<uint32_t>(std::clamp(c + 0.5, 0.0, 255.0)) << shift;
        }
        rgba = out;
    }
}

bool ReadAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Writes (or, when checking, compares) one file. False on a failed write or a difference.
bool Emit(const fs::path& file, const std::string& bytes, bool check) {
    std::string existing;
    const bool same = ReadAll(file, existing) && existing == bytes;
    if (check) {
        if (!same) std::fprintf(stderr, "prefracture: %s is out of date\n", file.string().c_str());
        return same;
    }
    if (same) return true;
    if (!WriteAll(file, bytes)) {
        std::fprintf(stderr, "prefracture: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    const std::vector<prefracture::LevelModel> levels = prefracture::BuildLevels();
    if (options.level > static_cast<int>(levels.size())) {
        std::fprintf(stderr, "prefracture: there are %zu levels\n", levels.size());
        return 2;
    }
    const fs::path modelDir = options.assets / "Resources" / "Models";
    const fs::path prefabDir = options.assets / "Resources" / "Prefabs" / "Model";
    if (!options.check) {
        std::error_code ec;
        fs::create_directories(modelDir, ec);
        fs::create_directories(prefabDir, ec);
    }

    bool ok = true;
    size_t totalBytes = 0;
    std::printf("%-8s %-13s %6s %6s %7s %9s %9s\n", "file", "title", "pieces", "bonds", "anchors", "mass kg", "bytes");
    for (size_t i = 0; i < levels.size(); ++i) {
        if (options.level != 0 && options.level != static_cast<int>(i + 1)) continue;
        const prefracture::LevelModel& level = levels[i];
        const auto& solids = level.structure.Solids();
        std::string fault = prefracture::CheckSolids(solids);
        if (!fault.empty()) {
            std::fprintf(stderr, "prefracture: %s: %s\n", level.file.c_str(), fault.c_str());
            ok = false;
            continue;
        }
        const std::vector<int> counts = prefracture::AllocateSeedCounts(solids, level.targetPieces);
        prefracture::Rng rng(level.seed);
        std::vector<kits::fracture::FractureSolid> fractureSolids;
        for (size_t s = 0; s < solids.size(); ++s) {
            kits::fracture::FractureSolid solid{solids[s].shape,
                                             prefracture::ScatterSeeds(solids[s].shape, counts[s], rng),
                                             solids[s].material.density, solids[s].material.color};
            fractureSolids.push_back(std::move(solid));
        }
        const auto asset = kits::fracture::BuildFractureAsset(level.title, fractureSolids,
                                                              kits::fracture::FractureBuildSettings{}, fault);
        if (asset) fault = CheckSupported(*asset);
        if (asset && fault.empty()) {
            const int pieces = static_cast<int>(asset->pieces.size());
            if (pieces < kMinPieces || pieces > kMaxPieces) fault = std::to_string(pieces) + " pieces, outside 60..600";
        }
        if (!fault.empty()) {
            std::fprintf(stderr, "prefracture: %s: %s\n", level.file.c_str(), fault.c_str());
            ok = false;
            continue;
        }
        VaryShades(*asset);
        const std::vector<std::byte> bytes = asset->Serialize();
        const std::string binary(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ok = Emit(modelDir / (level.file + ".frac.bytes"), binary, options.check) && ok;
        ok = Emit(prefabDir / (level.file + ".json"), TemplateText(level.file, level.pieceHealth, CrumbleFieldsFor(*asset)), options.check) && ok;
        totalBytes += bytes.size();
        std::printf("%-8s %-13s %6zu %6zu %7zu %9.0f %9zu\n", level.file.c_str(), level.title.c_str(),
                    asset->pieces.size(), asset->bonds.size(), asset->anchors.size(), asset->TotalMass(), bytes.size());
    }
    std::printf("total %zu bytes\n", totalBytes);
    return ok ? 0 : 1;
}
