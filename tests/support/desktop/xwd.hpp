#pragma once

// Window dumps as xwd writes them (ZPixmap, 24 or 32 bits a pixel, either
// byte order), read back as RGB for screenshot tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace support {

struct XwdImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;  // rows top to bottom

    const std::array<std::uint8_t, 3>& at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

Result<XwdImage> parse_xwd(const std::vector<std::uint8_t>& bytes);
Result<XwdImage> read_xwd(const std::filesystem::path& path);

}  // namespace support
