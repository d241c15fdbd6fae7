#pragma once
// The shape a stored record must have before it is taken in: JSON nested at most MaxRecordDepth
// levels deep (every object and array is a level) and no object holding a key twice. Deeper or
// doubled input is refused whole, never truncated or taken last-wins: copying, writing and freeing
// a value are recursive in the JSON library, so an unbounded depth would be a crash waiting for
// the first save. The check itself walks the text without recursion.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kits::stash {

// Far beyond any record the game stores (its record is two levels deep), far below what the JSON
// library's recursive copy and dump survive in any build.
inline constexpr int MaxRecordDepth = 64;

// None when `text` is a JSON text within the limits above; else the fault in words ("an array
// nested deeper than 64 levels", "the key \"coin\" appears twice in one object"). Text that is not
// JSON at all is left to the parser: this answers none for it.
std::optional<std::string> RecordShapeFault(std::span<const std::uint8_t> text);

} // namespace kits::stash
