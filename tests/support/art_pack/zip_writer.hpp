#pragma once

// ZIP fixtures: ordinary archives by libzip's writer, and a raw writer for
// what libzip will not write (duplicate names, forged modes and flags, more
// than 65,535 entries, sparse gaps).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// Writes an archive with libzip, every file deflated; a name ending in "/"
// adds a folder entry.
void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& files);

struct RawEntry {
    std::string name;
    std::string data;  // stored, not compressed
    std::uint16_t flags = 0;               // general-purpose bits (bit 0: encrypted)
    std::uint8_t system = 3;               // made by: 3 Unix, 0 MS-DOS
    std::uint32_t attributes = 0100644u << 16;  // external attributes
    std::uint64_t zeros = 0;               // zero bytes after `data`, left as a hole in the file
    std::optional<std::uint32_t> crc;      // the stored CRC-32, when not the data's own
};

struct RawZipOptions {
    bool zip64 = false;                   // ZIP64 end records (needed above 65,535 entries)
    std::uint64_t gap = 0;                // a hole of zeros before the central directory
    std::optional<std::uint16_t> count;   // the 16-bit entry count, when not the real one
};

// Writes stored entries, local headers and the central directory by hand.
void write_raw_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries,
                   const RawZipOptions& options = {});

// The size write_raw_zip gives `entries` before any gap.
std::uint64_t raw_zip_size(const std::vector<RawEntry>& entries, const RawZipOptions& options = {});

}  // namespace support
