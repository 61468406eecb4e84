#pragma once

// Golden pictures: a frame pinned by its checksum beside the case. When the
// checksum differs, the frame is written under the build folder as a PPM (the
// presented picture), and the failure names the file, for a person to look at
// before accepting it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/result.hpp"
#include "video/render.hpp"

namespace support {

// Writes `frame` to golden/<name>.ppm in the build folder; the file's path.
Result<std::filesystem::path> write_golden(const render::Frame& frame, std::string_view name);

// FNV-1a 64 of what the frame presents (the enlarged picture with a pack).
inline std::uint64_t presentation_checksum(const render::Frame& frame) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : frame.presentation_rgb()) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// Pins the native picture, or with `presented` what the frame presents.
inline void expect_golden(const render::Frame& frame, std::uint64_t expected, std::string_view name,
                          bool presented = false) {
    const std::uint64_t actual = presented ? presentation_checksum(frame) : frame.checksum();
    if (actual == expected) return;
    const auto written = write_golden(frame, name);
    ADD_FAILURE() << fmt::format("{}: checksum 0x{:016x}, expected 0x{:016x}; {}", name, actual, expected,
                                 written ? "picture written to " + written->string()
                                         : "picture not written: " + written.error());
}

}  // namespace support
