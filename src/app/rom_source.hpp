#pragma once

// Finding, reading and remembering the user's cartridge image.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.hpp"

namespace rom_source {

// The image file to read: --rom or TAVREL_ROM as given (the file may not
// exist), else the first regular file among the default names beside the
// executable (and beside its application bundle), the remembered path and
// the build tree's image; none when no source gives one. A remembered-path
// file that is read and cannot be is named on standard error.
std::optional<std::filesystem::path> resolve(const std::optional<std::filesystem::path>& rom);

// What a run that found no image says, and how the user gives one.
inline constexpr const char* NOT_FOUND = "No cartridge image found.";
inline constexpr const char* HOW_TO_SUPPLY = "Supply a supported US or EU ROM with --rom FILE or TAVREL_ROM.";

// Reads, identifies and prepares the image; writes the start-up line naming
// the release to standard error. A file that is not a supported image is
// named in the message, with its size when that is wrong.
Result<std::vector<std::uint8_t>> read(const std::filesystem::path& path);

// Stores the path as "rom-path.txt" in the configuration folder; a failure
// names the file it concerns.
Result<void> remember(const std::filesystem::path& path);

}  // namespace rom_source
