#pragma once
// Checks TrueType bytes before they are handed to the font library, which trusts every offset and
// count it reads. A font passes when its table directory and every part of the tables the library
// reads (head, maxp, hhea, hmtx, loca, glyf with each glyph's outline, the cmap subtables it may
// use, kern and the pair-adjustment lookups of GPOS) lie inside the bytes given. Only fonts with
// TrueType outlines (glyf) pass; a font collection is checked at its first font.

#include <cstdint>
#include <span>
#include <string>

namespace rt {

// True when `ttf` is safe to read; otherwise false with `fault` saying what is damaged.
bool CheckTrueType(std::span<const uint8_t> ttf, std::string& fault);

} // namespace rt
