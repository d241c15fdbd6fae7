// prefracture: cuts structure files into Voronoi pieces. For each level's structure file
// <assets>/Source/Structures/ModelNN.json it writes
//   <assets>/Resources/Models/ModelNN.frac.bytes       the fractured model (kits::fracture::FractureAsset)
//   <assets>/Resources/Prefabs/Model/ModelNN.json      the template of the model's root object
// Deterministic: the same build writes byte-identical files every run. See README.md.

#include "kits/fracture/BondGraph.h"
#include "kits/fracture/ConnectivityGraph.h"
#include "kits/fracture/FractureAsset.h"
#include "kits/fracture/HangingLoad.h"
#include "kits/fracture/ObjImport.h"
#include "kits/fracture/StructureFile.h"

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

using kits::fracture::FractureAsset;
namespace fs = std::filesystem;

struct Options {
    fs::path assets = WRECKONING_ASSET_DIR;
    fs::path structures;   // empty: <assets>/Source/Structures
    int level = 0;         // 0: every level
    bool check = false;    // compare with the files on disk instead of writing
    fs::path structure;    // one structure file to cut instead of the levels
    fs::path mesh;         // an OBJ file to cut instead of the levels
    fs::path out;          // where --structure and --mesh write
    kits::fracture::ObjImportSettings meshSettings;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: prefracture [--assets DIR] [--structures DIR] [--level N] [--check]\n"
                 "       prefracture --structure FILE.json --out DIR\n"
                 "       prefracture --mesh FILE.obj --out DIR [--pieces N] [--size METRES]\n"
                 "  --assets DIR      the assets folder (default " WRECKONING_ASSET_DIR ")\n"
                 "  --structures DIR  the levels' structure files (default ASSETS/Source/Structures)\n"
                 "  --level N         only level N (1-based)\n"
                 "  --check           write nothing; fail when a file on disk differs from what would be written\n"
                 "  --structure FILE  cut one structure file into DIR/NAME.frac.bytes\n"
                 "  --mesh FILE       make DIR/NAME.structure.json of an OBJ file's parts and cut it into DIR/NAME.frac.bytes\n"
                 "  --pieces N        with --mesh: pieces to cut the model into (default 200)\n"
                 "  --size METRES     with --mesh: the model's largest extent (default 5)\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--assets" && value) {
            options.assets = argv[++i];
        } else if (arg == "--structures" && value) {
            options.structures = argv[++i];
        } else if (arg == "--level" && value) {
            options.level = std::atoi(argv[++i]);
            if (options.level <= 0) return false;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--structure" && value) {
            options.structure = argv[++i];
        } else if (arg == "--mesh" && value) {
            options.mesh = argv[++i];
        } else if (arg == "--pieces" && value) {
            options.meshSettings.pieces = std::atoi(argv[++i]);
        } else if (arg == "--size" && value) {
            options.meshSettings.size = std::atof(argv[++i]);
            if (!(options.meshSettings.size > 0.01 && options.meshSettings.size < 1000.0)) return false;
        } else if (arg == "--out" && value) {
            options.out = argv[++i];
        } else {
            return false;
        }
    }
    if (options.structures.empty()) options.structures = options.assets / "Source" / "Structures";
    const int singles = (options.structure.empty() ? 0 : 1) + (options.mesh.empty() ? 0 : 1);
    return singles <= 1 && (singles == 1) == !options.out.empty();
}

// Puts arrays that hold only numbers on one line: "[\n  0,\n  1\n]" becomes "[0, 1]".
std::string CollapseNumberArrays(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            // This finds the nearest closing bracket, so for an outer array inner contains another
            // '[' and fails the numeric test. The outer bracket is then copied as it is, and the
            // scan reaches the inner array later.
            const size_t close = text.find(']', i);
            const std::string inner = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
            // The letters e and E let exponents through. An empty array is left alone.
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

// Binary mode keeps line endings untranslated, so the comparison in Emit sees the bytes as they
// are on disk.
bool ReadAll(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes the whole file or nothing: the bytes go to a temporary beside it, renamed over it.
bool WriteAll(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = fs::path(file).concat(".partial");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// Writes (or, when checking, compares) one file. False on a failed write or a difference.
bool Emit(const fs::path& file, const std::string& bytes, bool check) {
    std::string existing;
    // A file that cannot be opened counts as different: it is reported when checking and written
    // otherwise.
    const bool same = ReadAll(file, existing) && existing == bytes;
    if (check) {
        if (!same) std::fprintf(stderr, "prefracture: %s is out of date\n", file.string().c_str());
        return same;
    }
    // An identical file is not rewritten, so its modification time stays as it was.
    if (same) return true;
    if (!WriteAll(file, bytes)) {
        std::fprintf(stderr, "prefracture: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

// Reads and cuts one structure file; nullptr after printing the fault.
std::shared_ptr<FractureAsset> Cut(const fs::path& path, kits::fracture::StructurePlan& plan) {
    const std::string name = path.string();
    std::string text;
    std::string fault;
    std::shared_ptr<FractureAsset> asset;
    if (!ReadAll(path, text)) {
        fault = name + ": cannot read the file";
    } else if (kits::fracture::ParseStructure(text, name, plan, fault)) {
        asset = kits::fracture::BuildStructureAsset(plan, name, fault);
    }
    if (!asset) std::fprintf(stderr, "prefracture: %s\n", fault.c_str());
    return asset;
}

std::string Bytes(const FractureAsset& asset) {
    const std::vector<std::byte> bytes = asset.Serialize();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void PrintRow(const std::string& file, const std::string& title, const FractureAsset& asset, size_t bytes) {
    std::printf("%-8s %-13s %6zu %6zu %7zu %9.0f %9zu\n", file.c_str(), title.c_str(), asset.pieces.size(),
                asset.bonds.size(), asset.anchors.size(), asset.TotalMass(), bytes);
}

int CutOne(const Options& options) {
    kits::fracture::StructurePlan plan;
    const auto asset = Cut(options.structure, plan);
    if (!asset) return 1;
    std::error_code ec;
    fs::create_directories(options.out, ec);
    const std::string stem = options.structure.stem().string();
    const std::string bytes = Bytes(*asset);
    if (!Emit(options.out / (stem + ".frac.bytes"), bytes, false)) return 1;
    PrintRow(stem, plan.title, *asset, bytes.size());
    return 0;
}

// An OBJ file's structure and model, both written only once the model is cut.
int CutMesh(const Options& options) {
    const std::string name = options.mesh.string();
    std::string text;
    std::string fault;
    kits::fracture::ObjStructure structure;
    std::shared_ptr<FractureAsset> asset;
    if (!ReadAll(options.mesh, text)) {
        fault = name + ": cannot read the file";
    } else if (kits::fracture::ImportObj(text, name, options.meshSettings, structure, fault)) {
        for (const std::string& warning : structure.warnings) std::fprintf(stderr, "prefracture: warning: %s\n", warning.c_str());
        asset = kits::fracture::BuildStructureAsset(structure.plan, name, fault);
    }
    if (!asset) {
        std::fprintf(stderr, "prefracture: %s\n", fault.c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(options.out, ec);
    const std::string stem = options.mesh.stem().string();
    const std::string bytes = Bytes(*asset);
    if (!Emit(options.out / (stem + ".structure.json"), structure.text, false)) return 1;
    if (!Emit(options.out / (stem + ".frac.bytes"), bytes, false)) return 1;
    PrintRow(stem, structure.plan.title, *asset, bytes.size());
    return 0;
}

// The levels' structure files, ModelNN.json in name order.
std::vector<fs::path> LevelStructures(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("Model", 0) == 0 && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    if (!options.structure.empty()) return CutOne(options);
    if (!options.mesh.empty()) return CutMesh(options);

    const std::vector<fs::path> levels = LevelStructures(options.structures);
    if (levels.empty()) {
        std::fprintf(stderr, "prefracture: no ModelNN.json structure files in %s\n", options.structures.string().c_str());
        return 2;
    }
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
        const std::string file = levels[i].stem().string();
        kits::fracture::StructurePlan plan;
        const auto asset = Cut(levels[i], plan);
        if (!asset) {
            ok = false;
            continue;
        }
        const std::string bytes = Bytes(*asset);
        ok = Emit(modelDir / (file + ".frac.bytes"), bytes, options.check) && ok;
        ok = Emit(prefabDir / (file + ".json"), TemplateText(file, plan.pieceHealth, CrumbleFieldsFor(*asset)), options.check) && ok;
        totalBytes += bytes.size();
        PrintRow(file, plan.title, *asset, bytes.size());
    }
    std::printf("total %zu bytes\n", totalBytes);
    return ok ? 0 : 1;
}
