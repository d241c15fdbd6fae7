#pragma once
// Files the game writes on request (screenshots and the like): the target must be a regular file
// or not exist yet. A FIFO, a device, a directory or a socket is refused before anything is
// written, so an output path can never block the game (a FIFO with no reader) or feed a device.
// A failed write removes only a file this call created.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace rt {

// Writes `bytes` to `file`, creating its folder when missing and replacing a regular file. False
// with `fault` saying why, without naming the file ("the path is not a regular file (a FIFO)",
// "cannot write the file (No space left on device)") when nothing usable was written. Never
// blocks on the target.
[[nodiscard]] bool WriteOutputFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& fault);

} // namespace rt
