/*
 * Reads a JSON description of solids into a checked plan, writes such a document back as text, and
 * cuts a plan into a fracture asset. Parsing goes from syntax to single fields, then to checks
 * over all solids together, and each later step relies on what the earlier ones have ruled out.
 * Readers signal a fault by throwing, and the parser alone catches it and puts the file and line
 * in front. Building expects a plan that passed the parser; it scatters seeds, cuts the solids and
 * then tests that every piece is held by the ground.
 */
#include "kits/fracture/StructureFile.h"

#include "kits/fracture/AnchorReach.h"

#include "kits/fracture/ConvexHull.h"
#include "kits/fracture/Seeding.h"
#include "kits/fracture/VoronoiFracture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace kits::fracture {
namespace {

using Json = nlohmann::json;

// A fault found while reading one part of the file; caught in ParseStructure and turned into the
// one-line message. Exceptions never leave this file.
struct ReadFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, it can end a branch or guard a dereference without a dummy return after it.
[[noreturn]] void Fail(const std::string& what) { throw ReadFault(what); }

// %g keeps six significant digits and drops trailing zeros, so messages read 0.5 rather than
// 0.500000.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The 1-based line of each element of the root object's "solids" array: a small scan of the text
// (strings, nesting and keys), since the JSON reader keeps no positions.
std::vector<int> SolidLines(std::string_view text) {
    std::vector<int> lines;
    int line = 1;
    int depth = 0;
    // For {"solids": [{...}]} the root brace raises depth to 1, and the bracket sets this to 2.
    // Each bracket or brace then opened at depth 2 starts an element and records its line; deeper
    // ones, such as the corner lists of a box, are passed over.
    int solidsDepth = -1; // depth inside the solids array, -1 outside it
    std::string lastString;
    std::string key; // the key just read at depth 1
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character too, so that \" does not end the string and throw
                // off the nesting count.
                ++i;
            } else if (c == '"') {
                inString = false;
            } else {
                lastString += c;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            lastString.clear();
            break;
        case ':':
            // A string is known to be a key only once the colon follows it. Restricting this to
            // depth 1 keeps keys inside a solid from replacing the root key.
            if (depth == 1) key = lastString;
            break;
        case '{':
        case '[':
            if (solidsDepth >= 0 && depth == solidsDepth) lines.push_back(line);
            if (c == '[' && depth == 1 && key == "solids" && solidsDepth < 0) solidsDepth = depth + 1;
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            // Closing an element brings depth back to exactly solidsDepth; only the array's own
            // closing bracket takes it below.
            if (solidsDepth >= 0 && depth < solidsDepth) solidsDepth = -2; // the array closed
            break;
        default:
            break;
        }
    }
    return lines;
}

// Refuses unknown names so that a misspelt optional field is reported instead of silently leaving
// its default in place.
void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed, const std::string& what) {
    for (const auto& item : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
            Fail(what + " has an unknown field \"" + item.key() + "\"");
        }
    }
}

// The finite test matters to the callers: a NaN would pass range checks written as "v > limit",
// since every such comparison with it is false.
double Finite(const Json& value, const std::string& what) {
    if (!value.is_number()) Fail(what + " must be a number");
    const double v = value.get<double>();
    if (!std::isfinite(v)) Fail(what + " is not a finite number");
    return v;
}

// Limits the size in both directions. Lengths such as a radius are read through here too, so
// callers only add their own lower bound.
double Coordinate(const Json& value, const std::string& what) {
    const double v = Finite(value, what);
    if (std::abs(v) > kMaxCoordinate) Fail(what + " is " + Number(v) + ", further than " + Number(kMaxCoordinate) + " m");
    return v;
}

// Returns a reference into `object`, which therefore has to outlive the use of the result.
const Json& Field(const Json& object, const char* key, const std::string& what) {
    const auto it = object.find(key);
    if (it == object.end()) Fail(what + " needs \"" + key + "\"");
    return *it;
}

double CoordinateField(const Json& object, const char* key, const std::string& what) {
    return Coordinate(Field(object, key, what), what + " \"" + key + "\"");
}

int IntField(const Json& object, const char* key, const std::string& what, int lo, int hi) {
    const Json& value = Field(object, key, what);
    // A value written as 3.0 is refused as well, because the JSON reader stores it as a
    // floating-point number.
    if (!value.is_number_integer()) Fail(what + " \"" + key + "\" must be a whole number");
    // Read as 64 bits before the range check, so that 4294967297 is reported as out of range
    // instead of being cut down to 1.
    const int64_t v = value.get<int64_t>();
    if (v < lo || v > hi) {
        Fail(what + " \"" + key + "\" is " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." +
             std::to_string(hi));
    }
    return static_cast<int>(v);
}

template <int N>
glm::vec<N, double> Point(const Json& value, const std::string& what) {
    // The length must match exactly: a third number in a 2D point is a fault, not something to
    // ignore.
    if (!value.is_array() || value.size() != N) Fail(what + " must be a list of " + std::to_string(N) + " numbers");
    glm::vec<N, double> p;
    for (int k = 0; k < N; ++k) p[k] = Coordinate(value[static_cast<size_t>(k)], what);
    return p;
}

template <int N>
std::vector<glm::vec<N, double>> Points(const Json& value, const std::string& what) {
    if (!value.is_array()) Fail(what + " must be a list of points");
    std::vector<glm::vec<N, double>> points;
    for (size_t k = 0; k < value.size(); ++k) points.push_back(Point<N>(value[k], what + " point " + std::to_string(k)));
    return points;
}

// Fails unless `outline` is a convex polygon with at least three corners and some area.
void CheckOutline(const std::vector<glm::dvec2>& outline, const std::string& what) {
    if (outline.size() < 3) Fail(what + " has " + std::to_string(outline.size()) + " points, fewer than three");
    // Sums the cross products of neighbouring corners, which gives twice the signed area: 2 for
    // the unit square, negative when the corners run the other way round. The limit at the end
    // therefore applies to twice the area.
    double area = 0.0;
    int sign = 0;
    for (size_t k = 0; k < outline.size(); ++k) {
        const glm::dvec2 a = outline[k];
        const glm::dvec2 b = outline[(k + 1) % outline.size()];
        const glm::dvec2 c = outline[(k + 2) % outline.size()];
        area += a.x * b.y - b.x * a.y;
        // Cross product of the edges a-b and b-c, positive for a left turn at b. Both winding
        // directions are accepted, as long as the sign stays the same all the way round.
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A corner in the middle of a straight side, or a repeated point, turns by nothing and
        // says nothing about the direction.
        if (std::abs(turn) < 1e-12) continue;
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) Fail(what + " is not convex (it turns the other way at point " + std::to_string((k + 1) % outline.size()) + ")");
        sign = s;
    }
    if (std::abs(area) < 1e-8) Fail(what + " has no area");
}

uint32_t ParseColor(const Json& value, const std::string& what) {
    // Anything but a string becomes empty text and so fails the same format test below.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    const bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                     text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) Fail(what + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    const uint32_t rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    // Six digits get an opaque alpha: "#A8A39A" becomes 0xA8A39AFF. Eight digits already are
    // RRGGBBAA, and they fill 32 bits exactly.
    return text.size() == 7 ? (rgb << 8) | 0xFFu : rgb;
}

// Adds the solids one entry of "solids" describes (an arch makes several) to `structure`.
void ReadSolid(const Json& entry, const std::string& what, Structure& structure) {
    if (!entry.is_object()) Fail(what + " must be an object");
    CheckKeys(entry, {"name", "material", "density", "color", "pieces", "seedDensity", "box", "cylinder", "prism", "arch", "hull"}, what);
    // A name that is not a string counts as no name at all.
    const std::string name = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
    const std::string label = name.empty() ? what : what + " (" + name + ")";

    const std::string materialName = entry.value("material", std::string("stone"));
    const std::optional<Material> found = FindMaterial(materialName);
    if (!found) Fail(label + " has an unknown material \"" + materialName + "\"");
    // A copy of the palette entry, so density and colour can each be overridden below while the
    // other keeps the palette's value.
    Material material = *found;
    if (entry.contains("density")) {
        material.density = Finite(entry["density"], label + " \"density\"");
        if (material.density <= 0.0 || material.density > 100000.0) Fail(label + " \"density\" must be above 0 and at most 100000 kg/m³");
    }
    if (entry.contains("color")) material.color = ParseColor(entry["color"], label + " \"color\"");

    int shapes = 0;
    for (const char* key : {"box", "cylinder", "prism", "arch", "hull"}) shapes += entry.contains(key) ? 1 : 0;
    // Counting first makes the if-chain below unambiguous: two shapes in one entry are a fault,
    // not a silent win for the earlier branch. It also lets the last branch assume "hull".
    if (shapes != 1) Fail(label + " needs exactly one of \"box\", \"cylinder\", \"prism\", \"arch\" or \"hull\"");

    // Remembers where this entry's solids begin, since an arch appends several and the loop at the
    // end has to reach all of them.
    const size_t first = structure.Solids().size();
    if (entry.contains("box")) {
        const Json& box = entry["box"];
        if (!box.is_array() || box.size() != 2) Fail(label + " \"box\" must be [[min x, y, z], [max x, y, z]]");
        const glm::dvec3 lo = Point<3>(box[0], label + " box");
        const glm::dvec3 hi = Point<3>(box[1], label + " box");
        // Equal coordinates on any axis are refused too, because such a box would be flat.
        if (glm::any(glm::lessThanEqual(hi, lo))) Fail(label + " box has a max corner not above its min corner on every axis");
        structure.Box(lo, hi, material);
    } else if (entry.contains("cylinder")) {
        const Json& c = entry["cylinder"];
        const std::string w = label + " cylinder";
        if (!c.is_object()) Fail(w + " must be an object");
        CheckKeys(c, {"x", "z", "radius", "y0", "y1", "sides"}, w);
        const double radius = CoordinateField(c, "radius", w);
        const double y0 = CoordinateField(c, "y0", w);
        const double y1 = CoordinateField(c, "y1", w);
        if (radius <= 1e-4) Fail(w + " radius must be above 0.0001 m");
        if (y1 <= y0) Fail(w + " y1 must be above y0");
        structure.Cylinder(CoordinateField(c, "x", w), CoordinateField(c, "z", w), radius, y0, y1,
                           IntField(c, "sides", w, 3, 64), material);
    } else if (entry.contains("prism")) {
        const Json& p = entry["prism"];
        const std::string w = label + " prism";
        if (!p.is_object()) Fail(w + " must be an object");
        CheckKeys(p, {"axis", "outline", "from", "to"}, w);
        // An axis that is not a string turns into empty text and ends in the last branch, with the
        // same message as a wrong letter.
        const std::string axis = Field(p, "axis", w).is_string() ? p["axis"].get<std::string>() : "";
        const std::vector<glm::dvec2> outline = Points<2>(Field(p, "outline", w), w + " outline");
        CheckOutline(outline, w + " outline");
        const double from = CoordinateField(p, "from", w);
        const double to = CoordinateField(p, "to", w);
        if (to <= from) Fail(w + " \"to\" must be above \"from\"");
        // The axis also decides how the outline's pairs are read: (x, y) for "z", (z, y) for "x"
        // and (x, z) for "y".
        if (axis == "z") {
            structure.FrontPrism(outline, from, to, material);
        } else if (axis == "x") {
            structure.SidePrism(outline, from, to, material);
        } else if (axis == "y") {
            structure.PlanPrism(outline, from, to, material);
        } else {
            Fail(w + " \"axis\" must be \"x\", \"y\" or \"z\"");
        }
    } else if (entry.contains("arch")) {
        const Json& a = entry["arch"];
        const std::string w = label + " arch";
        if (!a.is_object()) Fail(w + " must be an object");
        CheckKeys(a, {"x", "y", "inner", "outer", "count", "from", "to"}, w);
        const double inner = CoordinateField(a, "inner", w);
        const double outer = CoordinateField(a, "outer", w);
        const double from = CoordinateField(a, "from", w);
        const double to = CoordinateField(a, "to", w);
        // The inner radius and the ring's thickness must both exceed a millimetre, so that the
        // voussoirs do not shrink to slivers.
        if (inner <= 1e-3 || outer <= inner + 1e-3) Fail(w + " needs 0 < inner < outer");
        if (to <= from) Fail(w + " \"to\" must be above \"from\"");
        structure.Arch(CoordinateField(a, "x", w), CoordinateField(a, "y", w), inner, outer,
                       IntField(a, "count", w, 1, 64), from, to, material);
    } else {
        const std::string w = label + " hull";
        const std::vector<glm::dvec3> points = Points<3>(entry["hull"], w);
        std::string fault;
        ConvexPolyhedron shape = ConvexHull(points, fault);
        // The hull builder reports failure through an empty shape, with the reason in `fault`.
        if (shape.IsEmpty()) Fail(w + ": " + fault);
        // Name, piece count and density are left blank here; the loop at the end fills them in for
        // every kind of shape.
        structure.Add(Solid{std::move(shape), material, {}, 0, 0.0});
    }

    int pieces = 0;
    double seedDensity = 0.0;
    // The lower limit of 1 lets 0 stand for "not given", both in the test below and when the seeds
    // are shared out.
    if (entry.contains("pieces")) pieces = IntField(entry, "pieces", label, 1, kMaxModelPieces);
    if (entry.contains("seedDensity")) {
        if (pieces > 0) Fail(label + " has both \"pieces\" and \"seedDensity\"");
        seedDensity = Finite(entry["seedDensity"], label + " \"seedDensity\"");
        if (seedDensity <= 0.0) Fail(label + " \"seedDensity\" must be above 0 pieces per m³");
    }
    const size_t made = structure.Solids().size() - first;
    for (size_t k = first; k < structure.Solids().size(); ++k) {
        Solid& solid = structure.At(k);
        // An arch of three called "gate" yields "gate 1", "gate 2" and "gate 3"; without a name
        // they are "arch 1" and so on. The piece count applies to each voussoir, so "pieces": 2 on
        // that arch makes six pieces.
        solid.name = made > 1 ? (name.empty() ? "arch" : name) + " " + std::to_string(k - first + 1) : name;
        solid.pieces = pieces;
        solid.seedDensity = seedDensity;
    }
}

// Fails unless the solids stand on the ground (y = 0) and none reaches below it.
void CheckGround(const std::vector<Solid>& solids, const std::vector<int>& lines, const std::string& file) {
    constexpr double kTolerance = 1e-6; // m
    double lowest = std::numeric_limits<double>::max();
    for (size_t i = 0; i < solids.size(); ++i) {
        glm::dvec3 lo;
        glm::dvec3 hi;
        solids[i].shape.Bounds(lo, hi);
        if (lo.y < -kTolerance) {
            // This fault already begins with the file and line, and the handler in ParseStructure
            // recognises that by its start. `lines` needs one entry per solid, not per JSON entry.
            Fail(file + ":" + std::to_string(lines[i]) + ": " + SolidLabel(solids, i) + " reaches below the ground, to y = " + Number(lo.y));
        }
        lowest = std::min(lowest, lo.y);
    }
    if (lowest > kTolerance) Fail(file + ": no solid stands on the ground (y = 0); the lowest starts at y = " + Number(lowest));
}

// Neighbouring pieces of one solid differ a little in shade (deterministic, from the piece index),
// so the cracks between them read even before anything breaks.
void VaryShades(FractureAsset& asset) {
    for (size_t i = 0; i < asset.pieces.size(); ++i) {
        uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
        // Folds the upper bits of the product into the lower ones, because only the low 16 bits
        // pick the shade. Consecutive indices thus land far apart.
        h ^= h >> 15;
        const double shade = 0.9 + 0.16 * static_cast<double>(h & 0xFFFFu) / 65535.0; // 0.90 .. 1.06
        uint32_t& rgba = asset.pieces[i].color;
        // Starts from the alpha byte, which keeps its value; only the three colour bytes above it
        // are scaled.
        uint32_t out = rgba & 0xFFu;
        for (int shift : {8, 16, 24}) {
            const double c = static_cast<double>((rgba >> shift) & 0xFFu) * shade;
            // Adding 0.5 rounds to the nearest whole number: 168 at shade 0.9 is 151.2 and gives
            // 151. The clamp is needed for bright colours, since 255 · 1.06 is about 270 and would
            // spill into the next channel.
            out |= static_cast<uint32_t>(std::clamp(c + 0.5, 0.0, 255.0)) << shift;
        }
        rgba = out;
    }
}

// Empty when every piece is joined to an anchor through bonds; else the fault, and `piece` the
// first piece that is not.
std::string CheckSupported(const FractureAsset& asset, size_t& piece) {
    if (asset.anchors.empty()) return "no piece rests on the ground";
    AnchorReach reach;
    // The walk returns how many pieces it reached, so equality with the total means all are held.
    // FirstUnreached is asked only after the walk, when at least one is missing.
    if (reach.Walk(asset) == asset.pieces.size()) return {};
    piece = reach.FirstUnreached();
    return "piece " + std::to_string(piece) + " is not joined to the ground";
}

} // namespace

// Works on a local plan and moves it to `out` at the very end, so a failed parse leaves `out` as
// it was and sets only `fault`.
bool ParseStructure(std::string_view text, const std::string& file, StructurePlan& out, std::string& fault,
                    std::span<const int> lineOverride) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = e.what();
        const size_t at = what.find("line ");
        const size_t colon = what.find(": ", at == std::string::npos ? 0 : at);
        int line = 0;
        int column = 0;
        if (at != std::string::npos && std::sscanf(what.c_str() + at, "line %d, column %d", &line, &column) == 2 &&
            colon != std::string::npos) {
            fault = file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what.substr(colon + 2);
        } else {
            fault = file + ": not JSON: " + what;
        }
        return false;
    } catch (const Json::out_of_range& e) {
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'": no position, so
        // the number is looked up in the text.
        const std::string what = e.what();
        const size_t open = what.find('\'');
        const size_t close = what.rfind('\'');
        const std::string number = open < close ? what.substr(open + 1, close - open - 1) : std::string();
        const size_t at = number.empty() ? std::string_view::npos : text.find(number);
        // The line is one more than the number of newlines before the match. When the number is
        // not found, the message names the file alone.
        const std::string line = at == std::string_view::npos ? std::string()
            : ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        fault = file + line + ": the number " + number + " is too large";
        return false;
    }

    StructurePlan plan;
    // Lines handed in by the caller replace the scan; either way there is one for each entry of
    // "solids".
    const std::vector<int> lines = lineOverride.empty() ? SolidLines(text) : std::vector<int>(lineOverride.begin(), lineOverride.end());
    std::string where = file; // the file, or the file and the line of the solid being read
    try {
        if (!root.is_object()) Fail("the file must hold one JSON object");
        CheckKeys(root, {"title", "pieces", "seed", "pieceHealth", "solids"}, "the structure");
        if (root.contains("title")) {
            if (!root["title"].is_string()) Fail("\"title\" must be a string");
            plan.title = root["title"].get<std::string>();
        }
        if (root.contains("seed")) {
            // The reader keeps negative numbers as signed and fractions as floating point, so the
            // unsigned test already rules both out.
            if (!root["seed"].is_number_unsigned() || root["seed"].get<uint64_t>() > 0xFFFFFFFFu) Fail("\"seed\" must be a whole number from 0 to 4294967295");
            plan.seed = root["seed"].get<uint32_t>();
        }
        if (root.contains("pieceHealth")) {
            plan.pieceHealth = Finite(root["pieceHealth"], "\"pieceHealth\"");
            if (plan.pieceHealth <= 0.0 || plan.pieceHealth > 1e6) Fail("\"pieceHealth\" must be above 0 and at most 1000000");
        }
        const bool hasPieces = root.contains("pieces");
        if (hasPieces) {
            if (!root["pieces"].is_number_integer()) Fail("\"pieces\" must be a whole number");
            const int64_t pieces = root["pieces"].get<int64_t>();
            if (pieces < 1) Fail("\"pieces\" is " + std::to_string(pieces) + ": a model needs at least one piece");
            if (pieces > kMaxModelPieces) Fail("\"pieces\" is " + std::to_string(pieces) + ", more than the " + std::to_string(kMaxModelPieces) + " a model may have");
            plan.pieces = static_cast<int>(pieces);
        }
        const Json& solids = Field(root, "solids", "the structure");
        if (!solids.is_array() || solids.empty()) Fail("\"solids\" must be a list of at least one solid");
        for (size_t i = 0; i < solids.size(); ++i) {
            const int line = i < lines.size() ? lines[i] : 0;
            where = line > 0 ? file + ":" + std::to_string(line) : file;
            const size_t before = plan.structure.Solids().size();
            // Numbered by the solids made so far, not by the entry: after an arch of five as the
            // first entry, the next one is "solid 5". That matches the index SolidLabel prints
            // later.
            ReadSolid(solids[i], "solid " + std::to_string(before), plan.structure);
            // Gives every solid this entry added the same line, which keeps solidLines parallel to
            // the solids.
            plan.solidLines.resize(plan.structure.Solids().size(), line);
            if (plan.structure.Solids().size() > static_cast<size_t>(kMaxStructureSolids)) {
                Fail("more than " + std::to_string(kMaxStructureSolids) + " solids");
            }
            // Looking at the last solid is enough, because all solids of one entry got the same
            // pieces and seedDensity.
            const Solid& last = plan.structure.Solids().back();
            if (!hasPieces && last.pieces == 0 && last.seedDensity == 0.0) {
                Fail(SolidLabel(plan.structure.Solids(), before) + " has no \"pieces\" or \"seedDensity\" and the structure has no \"pieces\" to share");
            }
        }
        where = file;
        const std::vector<Solid>& all = plan.structure.Solids();
        size_t faulty = 0;
        // Has to come before the ground check and the seed counts: those take bounds and divide by
        // the summed volume, which is above zero only once every solid is known to have one.
        std::string sound = CheckSolids(all, &faulty);
        if (!sound.empty()) {
            where = file + ":" + std::to_string(plan.solidLines[faulty]);
            Fail(sound);
        }
        CheckGround(all, plan.solidLines, file);
        const std::vector<int> counts = AllocateSeedCounts(all, plan.pieces);
        // 64 bits, because a high seedDensity can give a single solid up to 1e9 pieces, and three
        // of those already exceed an int.
        int64_t total = 0;
        for (int c : counts) total += c;
        // The total can pass the limit even when "pieces" does not, through solids with their own
        // counts and through the minimum of one each.
        if (total > kMaxModelPieces) {
            Fail("the solids make " + std::to_string(total) + " pieces, more than the " + std::to_string(kMaxModelPieces) + " a model may have");
        }
    } catch (const ReadFault& e) {
        const std::string what = e.what();
        // Only faults that do not start with the file yet get `where` in front; otherwise the
        // position would appear twice.
        fault = what.rfind(file, 0) == 0 ? what : where + ": " + what;
        return false;
    }
    out = std::move(plan);
    return true;
}

std::string StructureText(const nlohmann::ordered_json& document) {
    std::string text = "{\n";
    size_t k = 0;
    for (const auto& item : document.items()) {
        // Keys go through the JSON writer too, so quotes and other special characters in them are
        // escaped.
        text += "  " + nlohmann::ordered_json(item.key()).dump() + ": ";
        if (item.key() == "solids" && item.value().is_array()) {
            text += "[\n";
            for (size_t i = 0; i < item.value().size(); ++i) {
                // Each solid is written compactly on a line of its own, so a line number in a
                // later fault points at exactly one solid.
                text += "    " + item.value()[i].dump() + (i + 1 < item.value().size() ? ",\n" : "\n");
            }
            text += "  ]";
        } else {
            text += item.value().dump();
        }
        text += ++k < document.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}

// Returns null with `fault` set when no scatter gives a usable asset or when some piece hangs
// loose. The plan must hold solids with volume, as ParseStructure ensures.
std::shared_ptr<FractureAsset> BuildStructureAsset(const StructurePlan& plan, const std::string& file,
                                                   std::string& fault) {
    const std::vector<Solid>& solids = plan.structure.Solids();
    const std::vector<int> counts = AllocateSeedCounts(solids, plan.pieces);
    // A scatter can, rarely, cut a sliver the model file refuses (a degenerate or inward triangle):
    // the seeds are scattered again from the next seed, a few times, the same way every run.
    constexpr int kScatters = 4;
    std::shared_ptr<FractureAsset> asset;
    std::string why;
    for (int attempt = 0; attempt < kScatters && !asset; ++attempt) {
        // The first attempt uses the plan's seed itself, so seed 1 tries 1, 7920, 15839 and 23758.
        // The unsigned sum wraps round for large seeds, which is harmless here.
        Rng rng(plan.seed + static_cast<uint32_t>(attempt) * 7919u);
        std::vector<FractureSolid> fractureSolids;
        fractureSolids.reserve(solids.size());
        for (size_t s = 0; s < solids.size(); ++s) {
            // One generator runs through all solids in turn, so changing the seed count of one
            // solid also moves the seeds of those after it.
            fractureSolids.push_back(FractureSolid{solids[s].shape, ScatterSeeds(solids[s].shape, counts[s], rng),
                                                   solids[s].material.density, solids[s].material.color});
        }
        // Cleared for each attempt, or the reason of a failed one would survive a later success
        // and be taken for a fault below.
        why.clear();
        asset = BuildFractureAsset(plan.title, fractureSolids, FractureBuildSettings{}, why);
    }
    size_t piece = 0;
    // Tested once, after the retries: a loose piece is reported as a fault of the structure and
    // does not cause another scatter.
    if (asset) why = CheckSupported(*asset, piece);
    if (asset && !why.empty()) {
        // Pieces are cut solid after solid: name the solid the loose piece came from.
        size_t solid = 0;
        // `first` is the index of the current solid's first piece. With counts 3, 4 and 2, piece 5
        // skips the first solid (0 + 3 <= 5) and stops at the second (3 + 4 > 5). The size test
        // leaves the last solid as the answer when the others are passed.
        for (size_t first = 0; solid + 1 < counts.size() && first + static_cast<size_t>(counts[solid]) <= piece; ++solid) {
            first += static_cast<size_t>(counts[solid]);
        }
        const int line = solid < plan.solidLines.size() ? plan.solidLines[solid] : 0;
        fault = file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + SolidLabel(solids, solid) +
                " is not joined to the ground through the solids it touches (its piece " + std::to_string(piece) + ")";
        return nullptr;
    }
    // Reached without an asset, after every scatter failed; `why` then holds the reason given by
    // the last attempt.
    if (!why.empty()) {
        fault = file + ": " + why;
        return nullptr;
    }
    // Done last, on an asset that passed every test, since it overwrites the piece colours in
    // place; running it twice would shade them twice.
    VaryShades(*asset);
    return asset;
}

} // namespace kits::fracture
