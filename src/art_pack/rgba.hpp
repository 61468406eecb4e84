#pragma once

#include <array>
#include <cstdint>

namespace art_pack {

// One picture pixel as art packs hold it: red, green, blue, alpha, 8 bits
// each. Alpha 255 is opaque, 0 fully transparent.
using Rgba = std::array<std::uint8_t, 4>;

}  // namespace art_pack
