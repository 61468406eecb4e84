#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

// Whole-file reads for user-named files, with the system's own error text
// ("No such file or directory") as the message; callers add the path.
namespace file_io {

// The system's text for an errno value.
std::string system_text(int error);

// Reads the file whole. A file longer than max_bytes fails with too_long,
// before more than max_bytes + 1 bytes are read (so devices and pipes that
// never end cannot exhaust memory).
Result<std::string> read_bounded(const std::filesystem::path& path, std::size_t max_bytes,
                                 const std::string& too_long);

// Reads the file whole, however long; a file that does not exist is no error
// but an empty result.
Result<std::optional<std::string>> read_if_exists(const std::filesystem::path& path);

}  // namespace file_io
