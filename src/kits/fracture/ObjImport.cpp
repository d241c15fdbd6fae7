/*
 * Turns OBJ text into a structure document and plan in two stages. The first reads line by line
 * into a vertex list and a list of parts; faces go to the last part, and o, g and usemtl lines
 * decide what that part is. The second scales and moves all parts together, checks each against
 * its convex hull and writes its corners as a solid. The document then becomes text and is parsed
 * back, so the structure parser's faults count here too. Any fault ends the work and leaves the
 * caller's result untouched.
 */
#include "kits/fracture/ObjImport.h"

#include "kits/fracture/ConvexHull.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace kits::fracture {
namespace {

// One object or group while it is read. The faces hold indices into the file's vertex list, not
// into corners; a vertex shared by several faces is in corners once.
struct Part {
    std::string name;
    int line = 0;               // the line that started it (or its first face)
    std::string material;       // a palette name
    std::vector<uint32_t> corners; // vertex indices its faces use, in first-use order
    std::vector<std::vector<uint32_t>> faces;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number: "1.5x" fails because reading stops before its end. from_chars
// also accepts "inf" and "nan", so the caller tests for finite values itself.
bool ReadDouble(std::string_view word, double& value) {
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Six significant decimals of a millimetre: short enough to read, exact enough to keep the faces
// two parts share in one plane (both round the same corners the same way).
double Round(double v) { return std::round(v * 1e6) / 1e6; }

} // namespace

bool ImportObj(std::string_view text, const std::string& file, const ObjImportSettings& settings, ObjStructure& out,
               std::string& fault) {
    std::vector<glm::dvec3> vertices;
    std::vector<Part> parts(1);
    parts[0].name = "part 1";
    parts[0].material = "stone";
    std::string currentMaterial = "stone";
    int lineNumber = 0;
    size_t at = 0;
    const auto where = [&file](int line) { return file + ":" + std::to_string(line) + ": "; };
    while (at <= text.size()) {
        // With no newline left, end is the text's size and at becomes size + 1, which ends the
        // loop. "v\n" takes two passes, the second over an empty line.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = Trim(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = Trim(line.substr(0, hash));
        if (line.empty()) continue;
        const std::vector<std::string_view> words = Words(line);
        const std::string_view keyword = words[0];
        if (keyword == "v") {
            // The keyword is one of the words, so 4 or 5 words mean three or four numbers; the
            // fourth is never parsed.
            if (words.size() < 4 || words.size() > 5) {
                fault = where(lineNumber) + "a vertex needs three numbers";
                return false;
            }
            glm::dvec3 v;
            for (int k = 0; k < 3; ++k) {
                if (!ReadDouble(words[static_cast<size_t>(k) + 1], v[k])) {
                    fault = where(lineNumber) + "'" + std::string(words[static_cast<size_t>(k) + 1]) + "' is not a number";
                    return false;
                }
                if (!std::isfinite(v[k])) {
                    fault = where(lineNumber) + "a vertex coordinate is " + std::string(words[static_cast<size_t>(k) + 1]) + ", not a finite number";
                    return false;
                }
                if (std::abs(v[k]) > settings.maxCoordinate) {
                    fault = where(lineNumber) + "a vertex coordinate is " + Number(v[k]) + ", further than " +
                            Number(settings.maxCoordinate) + " from the origin";
                    return false;
                }
            }
            vertices.push_back(v);
        } else if (keyword == "f") {
            if (words.size() < 4) {
                fault = where(lineNumber) + "a face needs at least three corners, this one has " + std::to_string(words.size() - 1);
                return false;
            }
            Part& part = parts.back();
            if (part.faces.empty() && part.line == 0) part.line = lineNumber;
            std::vector<uint32_t> face;
            for (size_t k = 1; k < words.size(); ++k) {
                // Only the index before the first slash counts, so "7/2/3" gives 7; without a
                // slash, find returns npos and the whole word is used.
                const std::string_view corner = words[k].substr(0, words[k].find('/'));
                long long index = 0;
                const auto result = std::from_chars(corner.data(), corner.data() + corner.size(), index);
                if (result.ec != std::errc() || result.ptr != corner.data() + corner.size() || index == 0) {
                    fault = where(lineNumber) + "face corner '" + std::string(words[k]) + "' does not name a vertex";
                    return false;
                }
                // Indices in the file start at 1, and negative ones count back from the vertices
                // read so far. With 8 vertices, 1 becomes 0, -1 becomes 7 and -8 becomes 0, while
                // 9 and -9 are refused.
                const long long resolved = index > 0 ? index - 1 : static_cast<long long>(vertices.size()) + index;
                if (resolved < 0 || resolved >= static_cast<long long>(vertices.size())) {
                    fault = where(lineNumber) + "face corner " + std::to_string(k) + " names vertex " + std::to_string(index) +
                            ", but " + std::to_string(vertices.size()) + " are defined before it";
                    return false;
                }
                face.push_back(static_cast<uint32_t>(resolved));
                if (std::find(part.corners.begin(), part.corners.end(), face.back()) == part.corners.end()) {
                    part.corners.push_back(face.back());
                }
            }
            part.faces.push_back(std::move(face));
        } else if (keyword == "o" || keyword == "g") {
            // The keyword is one character, so the rest of the line is the name, inner blanks
            // included: "o Left wall" gives "Left wall".
            std::string name = std::string(Trim(line.substr(1)));
            if (name.empty()) name = "part " + std::to_string(parts.size() + 1);
            if (parts.back().faces.empty()) {
                parts.back().name = name; // nothing in the part yet: it is this one
                parts.back().line = lineNumber;
            } else {
                parts.push_back(Part{name, lineNumber, currentMaterial, {}, {}});
            }
            parts.back().material = currentMaterial;
        } else if (keyword == "usemtl") {
            const std::string name = words.size() > 1 ? std::string(words[1]) : std::string();
            currentMaterial = FindMaterial(name) ? name : "stone";
            // A part has one material, so a usemtl after its first face counts only for the parts
            // that follow.
            if (parts.back().faces.empty()) parts.back().material = currentMaterial;
        } else if (keyword == "vt" || keyword == "vn" || keyword == "vp" || keyword == "s" || keyword == "l" ||
                   keyword == "p" || keyword == "mtllib") {
            continue;
        } else {
            fault = where(lineNumber) + "'" + std::string(keyword) + "' is not a statement this reader knows";
            return false;
        }
    }
    // An o or g line with no faces after it, such as one at the end, leaves an empty part with no
    // corners to build a hull from.
    std::erase_if(parts, [](const Part& part) { return part.faces.empty(); });
    if (parts.empty()) {
        fault = file + ": there are no faces";
        return false;
    }

    // Into the model frame: the file is right-handed with +Z towards the viewer; the model frame is
    // left-handed with +Z away from the player, so z turns round and the file's front faces the player.
    glm::dvec3 lo(std::numeric_limits<double>::max());
    glm::dvec3 hi(-std::numeric_limits<double>::max());
    // Only corners that faces use count, so a stray vertex changes neither the scale nor the
    // position.
    for (const Part& part : parts) {
        for (uint32_t v : part.corners) {
            const glm::dvec3 p(vertices[v].x, vertices[v].y, -vertices[v].z);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    // Guards the division below against a model whose used corners are all one point. A flat model
    // passes here and is left to the hull step.
    if (!(extent > 0.0)) {
        fault = file + ": the faces have no extent";
        return false;
    }
    // One scale for all three axes keeps the proportions. If x has the largest extent, from 2 to
    // 12, and size is 5, the scale is 0.5 and the middle 7, so x ends up from -2.5 to 2.5; y
    // starts at 0.
    const double scale = settings.size / extent;
    const glm::dvec3 origin(0.5 * (lo.x + hi.x), lo.y, 0.5 * (lo.z + hi.z));

    ObjStructure result;
    nlohmann::ordered_json solids = nlohmann::ordered_json::array();
    std::vector<int> lines;
    for (const Part& part : parts) {
        std::vector<glm::dvec3> points;
        nlohmann::ordered_json hull = nlohmann::ordered_json::array();
        for (uint32_t v : part.corners) {
            const glm::dvec3 p = (glm::dvec3(vertices[v].x, vertices[v].y, -vertices[v].z) - origin) * scale;
            points.emplace_back(Round(p.x), Round(p.y), Round(p.z));
            hull.push_back({points.back().x, points.back().y, points.back().z});
        }
        std::string why;
        const ConvexPolyhedron shape = ConvexHull(points, why);
        if (shape.IsEmpty()) {
            fault = where(part.line) + "part '" + part.name + "': " + why;
            return false;
        }
        // Not convex when a corner, or the middle of a face, lies inside the hull.
        const double tolerance = 1e-4 * settings.size;
        // A corner of a convex part lies on the hull, at a depth near 0; at size 5 the tolerance
        // is 0.0005. Face middles are tested as well, because a face can cut through the inside
        // while all its corners lie on the hull.
        bool convex = std::all_of(points.begin(), points.end(), [&](const glm::dvec3& p) { return shape.InsideDistance(p) < tolerance; });
        for (size_t f = 0; convex && f < part.faces.size(); ++f) {
            glm::dvec3 middle(0.0);
            // Finds the vertex's place in part.corners, which is also its place in points, as
            // those were filled in the same order. Every face vertex was added to corners, so the
            // search succeeds.
            for (uint32_t v : part.faces[f]) middle += points[static_cast<size_t>(std::find(part.corners.begin(), part.corners.end(), v) - part.corners.begin())];
            convex = shape.InsideDistance(middle / static_cast<double>(part.faces[f].size())) < tolerance;
        }
        if (!convex) result.warnings.push_back(where(part.line) + "part '" + part.name + "' is not convex; it is taken as its convex hull");
        nlohmann::ordered_json solid;
        solid["name"] = part.name;
        solid["material"] = part.material;
        solid["hull"] = std::move(hull);
        solids.push_back(std::move(solid));
        lines.push_back(part.line);
    }
    std::string title = file;
    if (const size_t slash = title.find_last_of("/\\"); slash != std::string::npos) title = title.substr(slash + 1);
    // The last dot ends the title, so "models/tower.v2.obj" gives "tower.v2". A dot in first place
    // is kept, or ".obj" would leave no title.
    if (const size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title = title.substr(0, dot);
    result.document["title"] = title;
    result.document["pieces"] = settings.pieces;
    result.document["seed"] = settings.seed;
    result.document["pieceHealth"] = settings.pieceHealth;
    result.document["solids"] = std::move(solids);
    result.text = StructureText(result.document);
    // The result is moved to the caller only after this succeeds, so warnings gathered before a
    // fault are dropped with it.
    if (!ParseStructure(result.text, file, result.plan, fault, lines)) return false;
    out = std::move(result);
    return true;
}

} // namespace kits::fracture
