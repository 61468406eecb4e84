#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "video/render/pixels.hpp"

namespace art_pack {

// A cell's `tile` text: 64 hexadecimal digits, two per byte of the tile, the
// first digit the byte's high four bits; either letter case. Fails with "tile
// must contain 64 hexadecimal characters" when the text is not 64 ASCII
// characters, and with "invalid tile hex" when a pair is not a hexadecimal number.
Result<render::Tile> decode_tile(std::string_view text);

// The tile's text as the program writes it: two lower-case digits per byte.
std::string encode_tile(const render::Tile& tile);

}  // namespace art_pack
