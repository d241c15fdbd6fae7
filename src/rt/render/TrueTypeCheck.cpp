/*
 * Decides whether a TrueType file can be handed to the font library, by walking its structures
 * with bounded reads. CheckTrueType first lets CheckDirectory split the file into one reader per
 * table, then checks the glyph and metric counts, and passes the glyph count on to the outline and
 * character map checks; the kerning checks come last. The directory step must come first, because
 * the later ones use required tables without testing for null. The first fault found ends the
 * check and leaves its text in `fault`.
 */
#include "rt/render/TrueTypeCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

// The checks follow the reads the font library makes: every offset, count and index it takes from
// the file is tried here first, within the table it belongs to (and so within the file).
//
//   Bytes                 bounded big-endian reads over one table
//   CheckDirectory        sfnt header and table records
//   CheckGlyphs           loca, every glyph outline, composite glyph nesting
//   CheckCmap             the character maps the library may choose, glyph ids they give
//   CheckKern, CheckGpos  the kerning the library reads

namespace rt {
namespace {

constexpr int kMaxCompositeDepth = 16; // nesting of composite glyphs (real fonts use two or three)

// Reads inside one table; a read past its end gives 0 and marks the reader bad, so a check can read
// a whole structure and look at ok() once.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    uint64_t size() const { return m_bytes.size(); }
    bool ok() const { return m_ok; }
    void MarkBad() { m_ok = false; }
    // Compares by subtraction, so a huge offset plus length cannot wrap around: with size 10,
    // offset 8 and length 4, the test is 4 <= 2 and fails. Once marked bad, a reader stays bad.
    bool Has(uint64_t offset, uint64_t length) {
        if (offset <= size() && length <= size() - offset) return true;
        m_ok = false;
        return false;
    }
    uint8_t U8(uint64_t at) { return Has(at, 1) ? m_bytes[at] : 0; }
    uint16_t U16(uint64_t at) { return Has(at, 2) ? static_cast<uint16_t>(m_bytes[at] << 8 | m_bytes[at + 1]) : 0; }
    int16_t S16(uint64_t at) { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) {
        if (!Has(at, 4)) return 0;
        return static_cast<uint32_t>(m_bytes[at]) << 24 | static_cast<uint32_t>(m_bytes[at + 1]) << 16 |
               static_cast<uint32_t>(m_bytes[at + 2]) << 8 | m_bytes[at + 3];
    }
    // On failure this reader turns bad, while the returned one is empty and turns bad only at its
    // first read.
    Bytes Sub(uint64_t offset, uint64_t length) {
        if (!Has(offset, length)) return Bytes();
        return Bytes(m_bytes.subspan(offset, length));
    }

private:
    std::span<const uint8_t> m_bytes;
    bool m_ok = true;
};

// Packs four characters in the byte order U32 reads, so "glyf" becomes 0x676C7966. The array
// length of 5 counts the terminator.
constexpr uint32_t Tag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

// Tags come from the file and may hold arbitrary bytes, so unprintable ones appear as '?' in
// messages.
std::string TagText(uint32_t tag) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

struct Tables {
    struct Entry {
        uint32_t tag = 0;
        Bytes bytes;
    };
    std::vector<Entry> entries;
    // The first table with `tag` (as the library looks it up), or nullptr.
    Bytes* Find(uint32_t tag) {
        for (Entry& e : entries) {
            if (e.tag == tag) return &e.bytes;
        }
        return nullptr;
    }
};

// Returns false so that a caller can set the message and fail in one statement.
bool Fault(std::string& fault, std::string text) {
    fault = std::move(text);
    return false;
}

bool CheckDirectory(std::span<const uint8_t> ttf, Tables& tables, std::string& fault) {
    Bytes file(ttf);
    uint64_t start = 0;
    if (file.U32(0) == Tag("ttcf")) {
        const uint32_t version = file.U32(4);
        if ((version != 0x00010000 && version != 0x00020000) || file.U32(8) == 0) return Fault(fault, "damaged font collection header");
        // Only the first font of a collection is checked. Its tables' offsets still count from the
        // start of the file, not from this position.
        start = file.U32(12);
    }
    const uint32_t version = file.U32(start);
    // Tested before the version is compared, as a read past the end gives 0 and would be reported
    // as a wrong font type.
    if (!file.ok()) return Fault(fault, "too short for a font header");
    if (version == Tag("OTTO")) return Fault(fault, "only TrueType outlines are supported (this font has CFF outlines)");
    if (version != 0x00010000 && version != Tag("true") && version != Tag("1\0\0\0")) return Fault(fault, "not a TrueType font");
    const uint16_t count = file.U16(start + 4);
    // Twelve header bytes, then 16 per table: ten tables need 172 bytes from the start of the
    // font.
    if (!file.Has(start + 12, uint64_t{16} * count)) {
        return Fault(fault, "the table directory (" + std::to_string(count) + " tables) runs past the end of the file");
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t record = start + 12 + uint64_t{16} * i;
        const uint32_t tag = file.U32(record);
        const uint32_t offset = file.U32(record + 8);
        const uint32_t length = file.U32(record + 12);
        if (!file.Has(offset, length)) {
            return Fault(fault, "table '" + TagText(tag) + "' (" + std::to_string(length) + " bytes at " + std::to_string(offset) +
                                    ") runs past the end of the file (" + std::to_string(ttf.size()) + " bytes)");
        }
        // Duplicate tags are kept, and Find returns the earliest.
        tables.entries.push_back({tag, Bytes(ttf.subspan(offset, length))});
    }
    for (const char* required : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
        // Tag takes a five-character array by reference, so the name is copied out of its pointer.
        char tag[5] = {required[0], required[1], required[2], required[3], 0};
        if (!tables.Find(Tag(tag))) {
            return Fault(fault, std::string("lacks the '") + required + "' table" +
                                    (std::string(required) == "glyf" || std::string(required) == "loca" ? " (only TrueType outlines are supported)" : ""));
        }
    }
    return true;
}

// One glyph's outline as the library walks it; `components` receives a composite's glyph ids.
bool CheckGlyph(Bytes g, std::vector<uint16_t>& components) {
    // Positive means a simple outline and negative a composite; zero needs only the ten-byte
    // header tested next.
    const int16_t contours = g.S16(0);
    g.Has(0, 10);
    if (contours > 0) {
        const uint64_t ends = 10;
        uint32_t previous = 0;
        for (int16_t c = 0; c < contours; ++c) {
            const uint32_t end = g.U16(ends + 2u * static_cast<uint64_t>(c));
            if (c > 0 && end <= previous) return false; // contour ends must increase
            // As the ends increase, the last one gives the number of points: ends 3 and 7 mean 8
            // points. A 16-bit end also limits the flag array to 65536 entries.
            previous = end;
        }
        const uint64_t instructions = g.U16(ends + 2u * static_cast<uint64_t>(contours));
        // Skips the header, the contour ends, the instruction length and the instructions: two
        // contours without instructions put the flags at byte 16.
        uint64_t p = ends + 2u * static_cast<uint64_t>(contours) + 2 + instructions;
        const uint32_t points = previous + 1;
        std::vector<uint8_t> flags(points);
        uint8_t flag = 0, repeat = 0;
        for (uint32_t i = 0; i < points && g.ok(); ++i) {
            if (repeat == 0) {
                flag = g.U8(p++);
                // A flag byte with bit 8 is followed by a repeat count; a count of 3 makes the
                // flag cover four points.
                if (flag & 8) repeat = g.U8(p++);
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // Adds up the bytes of the x coordinates, then the y coordinates: one for a short value,
        // none for a repeated one, two otherwise. The values themselves are not read; the Has call
        // below tests the whole extent at once.
        for (uint8_t f : flags) p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        for (uint8_t f : flags) p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        g.Has(0, p);
    } else if (contours < 0) {
        uint64_t p = 10;
        for (bool more = true; more && g.ok();) {
            const uint16_t flags = g.U16(p);
            if (!(flags & 2)) return false; // components placed by matching points are not read by the library
            components.push_back(g.U16(p + 2));
            p += 4;
            // The arguments take 4 or 2 bytes and the optional scale 2, 4 or 8. Flags 1, 2 and 8
            // together give a component of 4 + 4 + 2 = 10 bytes.
            p += (flags & 1) ? 4 : 2;
            p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            g.Has(0, p);
            // A component takes at least six bytes, so a chain that never clears this bit runs off
            // the glyph's end and stops the loop.
            more = (flags & 32) != 0;
        }
    }
    return g.ok();
}

bool CheckGlyphs(Tables& tables, uint16_t glyphCount, std::string& fault) {
    Bytes& head = *tables.Find(Tag("head"));
    Bytes& loca = *tables.Find(Tag("loca"));
    Bytes& glyf = *tables.Find(Tag("glyf"));
    const uint16_t format = head.U16(50);
    if (!head.ok() || format > 1) return Fault(fault, "damaged 'head' table");
    const uint64_t entry = format == 0 ? 2 : 4;
    // One entry more than there are glyphs, as a glyph ends where the next begins: three glyphs
    // with 4-byte entries need 16 bytes.
    if (!loca.Has(0, entry * (uint64_t{glyphCount} + 1))) return Fault(fault, "the 'loca' table is shorter than its " + std::to_string(glyphCount) + " glyphs");
    // The short format stores offsets halved, so an entry of 50 means byte 100.
    const auto offsetOf = [&](uint32_t glyph) -> uint64_t { return format == 0 ? uint64_t{loca.U16(2u * glyph)} * 2 : loca.U32(4u * glyph); };
    std::vector<std::vector<uint16_t>> components(glyphCount);
    for (uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        const uint64_t from = offsetOf(glyph), to = offsetOf(glyph + 1);
        if (from > to || to > glyf.size()) return Fault(fault, "glyph " + std::to_string(glyph) + " lies outside the 'glyf' table");
        if (from == to) continue; // no outline
        if (!CheckGlyph(glyf.Sub(from, to - from), components[glyph])) return Fault(fault, "glyph " + std::to_string(glyph) + " is damaged");
    }
    // Composite glyphs are drawn by recursion: no cycles and a bounded nesting.
    std::vector<int8_t> depth(glyphCount, -1); // -1 unknown, -2 being walked
    // An explicit stack of glyph and next component index, so nesting taken from the file cannot
    // exhaust the call stack. A glyph with a known depth is not walked again, which keeps the work
    // in proportion to the number of components.
    std::vector<std::pair<uint16_t, size_t>> walk;
    for (uint32_t root = 0; root < glyphCount; ++root) {
        if (depth[root] >= 0) continue;
        walk.push_back({static_cast<uint16_t>(root), 0});
        depth[root] = -2;
        while (!walk.empty()) {
            auto& [glyph, next] = walk.back();
            if (next < components[glyph].size()) {
                const uint16_t part = components[glyph][next++];
                if (part >= glyphCount || depth[part] >= 0) continue;
                // A part still marked -2 is on the current path: if 5 uses 9 and 9 uses 5, the
                // walk meets 5 again here.
                if (depth[part] == -2) return Fault(fault, "composite glyph " + std::to_string(part) + " contains itself");
                depth[part] = -2;
                // The push may move the vector's storage, so `glyph` and `next` must not be used
                // after it; the loop fetches them anew.
                walk.push_back({part, 0});
                continue;
            }
            // A glyph without components has depth 0, and a composite of such glyphs has depth 1.
            // All valid parts are finished by now, so no -1 or -2 enters the maximum.
            int d = 0;
            for (uint16_t part : components[glyph]) {
                if (part < glyphCount) d = std::max(d, depth[part] + 1);
            }
            if (d > kMaxCompositeDepth) return Fault(fault, "composite glyph " + std::to_string(glyph) + " nests too deeply");
            // The limit was tested just before, so the depth fits in an int8_t.
            depth[glyph] = static_cast<int8_t>(d);
            walk.pop_back();
        }
    }
    return true;
}

// Glyph lookup of a format 4 character map as the library does it, every read bounded.
uint32_t Format4Glyph(Bytes& m, uint32_t codepoint) {
    // The header stores these sizes in bytes; halving them gives counts of two-byte entries.
    const uint32_t segments = m.U16(6) >> 1;
    uint32_t searchRange = m.U16(8) >> 1;
    uint32_t selector = m.U16(10);
    const uint32_t rangeShift = m.U16(12) >> 1;
    const uint64_t endCount = 14;
    uint64_t search = endCount;
    if (codepoint >= m.U16(search + rangeShift * 2)) search += rangeShift * 2;
    // Steps back one entry, so that the search ends just before the wanted segment and the += 2
    // after the loop lands on it. With ends 0x40, 0x5A, 0x7A, 0xFFFF and code 0x61, search goes
    // 12, 16, then 18, which is item 2.
    search -= 2;
    while (selector && m.ok()) {
        searchRange >>= 1;
        if (codepoint > m.U16(search + searchRange * 2)) search += searchRange * 2;
        --selector;
    }
    search += 2;
    const uint16_t item = static_cast<uint16_t>((search - endCount) >> 1);
    const uint32_t start = m.U16(14 + segments * 2 + 2 + 2u * item);
    const uint32_t last = m.U16(endCount + 2u * item);
    if (codepoint < start || codepoint > last) return 0;
    const uint16_t offset = m.U16(14 + segments * 6 + 2 + 2u * item);
    // The sum wraps at 16 bits: code 97 with delta -29 gives glyph 68.
    if (offset == 0) return static_cast<uint16_t>(codepoint + static_cast<uint32_t>(m.S16(14 + segments * 4 + 2 + 2u * item)));
    // A nonzero offset counts from the position of its own entry, so that entry's address is added
    // back in.
    return m.U16(uint64_t{offset} + (codepoint - start) * 2 + 14 + segments * 6 + 2 + 2u * item);
}

bool CheckCharacterMap(Bytes m, uint16_t glyphCount, std::string& what) {
    const uint16_t format = m.U16(0);
    bool glyphsOk = true;
    // Bad ids are kept apart from failed reads, so the two get different messages.
    const auto glyph = [&](uint64_t id) { glyphsOk = glyphsOk && id < glyphCount; };
    if (format == 0) {
        const uint16_t length = m.U16(2);
        m.Has(0, length);
        // Six header bytes precede the ids, so a length of 262 gives 256 of them.
        for (uint32_t c = 0; c + 6 < length && m.ok(); ++c) glyph(m.U8(6 + c));
    } else if (format == 6) {
        const uint16_t count = m.U16(8);
        for (uint32_t i = 0; i < count && m.ok(); ++i) glyph(m.U16(10 + 2u * i));
    } else if (format == 4) {
        if (m.U16(10) > 16) m.MarkBad(); // a binary search of more than 16 steps is no real header
        // Tries each 16-bit code, because where the search reads depends on header fields as well
        // as on the segments.
        for (uint32_t c = 0; c <= 0xFFFF && m.ok(); ++c) glyph(Format4Glyph(m, c));
    } else if (format == 12 || format == 13) {
        const uint32_t groups = m.U32(12);
        // Tested before the loop, so an invented group count ends it at once rather than running
        // billions of rounds.
        m.Has(16, uint64_t{12} * groups);
        for (uint64_t i = 0; i < groups && m.ok(); ++i) {
            const uint32_t first = m.U32(16 + 12 * i), last = m.U32(20 + 12 * i), startGlyph = m.U32(24 + 12 * i);
            if (last < first) continue;
            // Format 12 numbers glyphs consecutively, so checking the last is enough: start glyph
            // 100 for 26 codes ends at 125. The 64-bit sum cannot wrap to a small id. Format 13
            // uses one glyph for the whole group.
            glyph(format == 12 ? uint64_t{startGlyph} + (last - first) : startGlyph);
        }
    } else {
        what = "a character map of format " + std::to_string(format) + ", which is not supported";
        return false;
    }
    if (!m.ok()) what = "a damaged character map (format " + std::to_string(format) + ")";
    else if (!glyphsOk) what = "a character map that names glyphs the font does not have";
    return m.ok() && glyphsOk;
}

bool CheckCmap(Tables& tables, uint16_t glyphCount, std::string& fault) {
    Bytes& cmap = *tables.Find(Tag("cmap"));
    const uint16_t count = cmap.U16(2);
    if (!cmap.Has(4, uint64_t{8} * count)) return Fault(fault, "damaged 'cmap' table");
    bool usable = false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t record = 4 + uint64_t{8} * i;
        const uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
        const uint32_t offset = cmap.U32(record + 4);
        // The maps the library may choose: Unicode, and Windows Unicode (BMP or full).
        if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
        usable = true;
        std::string what;
        // The map may read to the end of the table, whatever length it states. An offset past the
        // end leaves `what` empty, which selects the other message below.
        if (offset >= cmap.size() || !CheckCharacterMap(cmap.Sub(offset, cmap.size() - offset), glyphCount, what)) {
            return Fault(fault, "the 'cmap' table has " + (what.empty() ? std::string("a character map past its end") : what));
        }
    }
    if (!usable) return Fault(fault, "the 'cmap' table has no Unicode character map");
    return true;
}

bool CheckKern(Tables& tables, std::string& fault) {
    Bytes* found = tables.Find(Tag("kern"));
    if (!found) return true;
    Bytes kern = *found;
    // Only the first subtable is considered, and only when its flag word is exactly 1. Its pairs
    // start at byte 18 and take six bytes each.
    if (kern.U16(2) >= 1 && kern.U16(8) == 1) kern.Has(18, uint64_t{6} * kern.U16(10));
    return kern.ok() ? true : Fault(fault, "damaged 'kern' table");
}

// The largest coverage index a coverage table gives, or -1 for none; reads checked.
int64_t MaxCoverageIndex(Bytes& t, uint64_t at) {
    // Format 1 lists glyphs one by one, so five glyphs give 4 and an empty list gives -1.
    const uint16_t format = t.U16(at), count = t.U16(at + 2);
    if (format == 1) {
        t.Has(at + 4, uint64_t{2} * count);
        return int64_t{count} - 1;
    }
    if (format != 2) return -1;
    t.Has(at + 4, uint64_t{6} * count);
    int64_t largest = -1;
    for (uint32_t i = 0; i < count && t.ok(); ++i) {
        const uint64_t range = at + 4 + 6u * i;
        const uint16_t first = t.U16(range), last = t.U16(range + 2), startIndex = t.U16(range + 4);
        // Indexes run on through a range: glyphs 10 to 14 starting at index 3 reach 7. Reversed
        // ranges cover nothing.
        if (last >= first) largest = std::max<int64_t>(largest, int64_t{startIndex} + (last - first));
    }
    return largest;
}

// Returns nothing; a definition that does not fit marks the caller's reader bad. Other formats are
// passed over.
void CheckClassDefinition(Bytes& t, uint64_t at) {
    const uint16_t format = t.U16(at);
    if (format == 1) t.Has(at + 6, uint64_t{2} * t.U16(at + 4));
    else if (format == 2) t.Has(at + 4, uint64_t{6} * t.U16(at + 2));
}

bool CheckGpos(Tables& tables, std::string& fault) {
    Bytes* found = tables.Find(Tag("GPOS"));
    if (!found) return true;
    Bytes t = *found;
    // Another version is accepted unread, but a table too short to hold the version is a fault.
    if (t.U16(0) != 1 || t.U16(2) != 0) return t.ok() ? true : Fault(fault, "damaged 'GPOS' table");
    const uint64_t list = t.U16(8);
    const uint16_t lookups = t.U16(list);
    for (uint32_t i = 0; i < lookups && t.ok(); ++i) {
        // Offsets nest: a lookup counts from the list, a subtable from its lookup, and the parts
        // below from their subtable.
        const uint64_t lookup = list + t.U16(list + 2 + 2u * i);
        const uint16_t type = t.U16(lookup), subtables = t.U16(lookup + 4);
        if (type != 2) continue; // only pair adjustments are read
        for (uint32_t s = 0; s < subtables && t.ok(); ++s) {
            const uint64_t sub = lookup + t.U16(lookup + 6 + 2u * s);
            const uint16_t posFormat = t.U16(sub);
            const int64_t maxIndex = MaxCoverageIndex(t, sub + t.U16(sub + 2));
            if (maxIndex < 0) continue;
            // Only an x advance for the first glyph and nothing for the second. This fixes the
            // sizes tested below: four bytes for a pair record and two for a class cell.
            const bool advanceOnly = t.U16(sub + 4) == 4 && t.U16(sub + 6) == 0;
            if (posFormat == 1 && advanceOnly) {
                const uint16_t pairSets = t.U16(sub + 8);
                // Runs over the coverage indexes rather than `pairSets`, so the offset and count
                // reads are tried for indexes beyond it too; the pair records are tested only
                // below it.
                for (int64_t c = 0; c <= maxIndex && t.ok(); ++c) {
                    const uint64_t pairs = sub + t.U16(sub + 10 + 2 * static_cast<uint64_t>(c));
                    const uint16_t pairCount = t.U16(pairs);
                    if (c < pairSets) t.Has(pairs + 2, uint64_t{4} * pairCount);
                }
            } else if (posFormat == 2 && advanceOnly) {
                CheckClassDefinition(t, sub + t.U16(sub + 8));
                CheckClassDefinition(t, sub + t.U16(sub + 10));
                // One value for each pair of classes: 10 by 20 classes need 400 bytes. The product
                // is taken in 64 bits so it cannot overflow.
                t.Has(sub + 16, uint64_t{2} * t.U16(sub + 12) * t.U16(sub + 14));
            }
        }
    }
    return t.ok() ? true : Fault(fault, "damaged 'GPOS' table");
}

} // namespace

bool CheckTrueType(std::span<const uint8_t> ttf, std::string& fault) {
    Tables tables;
    if (!CheckDirectory(ttf, tables, fault)) return false;
    Bytes& maxp = *tables.Find(Tag("maxp"));
    Bytes& hhea = *tables.Find(Tag("hhea"));
    Bytes& hmtx = *tables.Find(Tag("hmtx"));
    const uint16_t glyphCount = maxp.U16(4);
    if (!maxp.ok() || glyphCount == 0) return Fault(fault, "damaged 'maxp' table");
    const uint16_t metrics = hhea.U16(34);
    if (!hhea.Has(0, 36) || metrics == 0) return Fault(fault, "damaged 'hhea' table");
    // Glyphs beyond the full metrics store only two bytes: 100 glyphs with 40 metrics need 160 +
    // 120 = 280 bytes.
    const uint64_t shortMetrics = glyphCount > metrics ? glyphCount - metrics : 0;
    if (!hmtx.Has(0, uint64_t{4} * metrics + 2 * shortMetrics)) return Fault(fault, "the 'hmtx' table is shorter than its metrics");
    return CheckGlyphs(tables, glyphCount, fault) && CheckCmap(tables, glyphCount, fault) && CheckKern(tables, fault) &&
           CheckGpos(tables, fault);
}

} // namespace rt
