#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace desktop::icon {

inline constexpr std::size_t SIZE = 64;
// A 24-bit bottom-up BMP: the 54-byte headers and 64 rows of 192 bytes.
inline constexpr std::size_t BMP_BYTES = 54 + SIZE * SIZE * 3;

// The window icon as a BMP file; pure black is the transparent colour.
std::span<const std::uint8_t> bmp();

}  // namespace desktop::icon
