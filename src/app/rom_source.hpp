#pragma once

// Finding, reading and remembering the user's cartridge image.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.hpp"

namespace rom_source {

// The image file to read: --rom, TAVREL_ROM, the default names beside the
// executable (and beside its application bundle), the remembered path, or
// the build tree's image. Never fails; the path may not exist.
std::filesystem::path resolve(const std::optional<std::filesystem::path>& rom);

// Reads, identifies and prepares the image; writes the start-up line naming
// the release to standard error.
Result<std::vector<std::uint8_t>> read(const std::filesystem::path& path);

// Stores the path as "rom-path.txt" in the configuration folder.
Result<void> remember(const std::filesystem::path& path);

}  // namespace rom_source
