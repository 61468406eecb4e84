/*
 * Converts a tile to and from the text a cell stores, each byte as two hexadecimal digits with the
 * high four bits first; decoding checks length and character set before it parses any pair.
 */
#include "art_pack/tile_text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace art_pack {
namespace {

// Value of one hexadecimal digit in either case; nothing for any other character, which
// decode_tile turns into "invalid tile hex".
std::optional<std::uint8_t> digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

Result<render::Tile> decode_tile(std::string_view text) {
    // Non-ASCII text gets the length message rather than the pair message.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (text.size() != 64 || !ascii) return fail("tile must contain 64 hexadecimal characters");
    render::Tile tile;
    for (std::size_t i = 0; i < tile.bytes.size(); ++i) {
        const auto high = digit(text[2 * i]);
        const auto low = digit(text[2 * i + 1]);
        if (!high || !low) return fail("invalid tile hex");
        // For example "3f" gives high 3 and low 15, so 3 << 4 | 15 = 0x3F.
        tile.bytes[i] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return tile;
}

std::string encode_tile(const render::Tile& tile) {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * tile.bytes.size());
    for (const std::uint8_t byte : tile.bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

}  // namespace art_pack
