/*
 * Tests the conversion between a 32-byte render::Tile and its text form of 64 hexadecimal digits.
 * decode_tile turns each pair of digits into one byte, high nibble first, and accepts either case.
 * encode_tile writes lower-case digits that decode back to the same tile. Bad input is refused
 * with one of two fixed messages: one for the wrong length and one for a bad digit.
 */
#include "art_pack/tile_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeTile, ReadsTwoDigitsPerByteHighNibbleFirst) {
    const auto decoded = art_pack::decode_tile(
        "0123456789abcdef0123456789ABCDEF000000000000000000000000000000f1");
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->bytes[0], 0x01);
    EXPECT_EQ(decoded->bytes[7], 0xEF);
    EXPECT_EQ(decoded->bytes[15], 0xEF);  // upper case decodes like lower case
    EXPECT_EQ(decoded->bytes[31], 0xF1);
    // The first byte 0x01 holds pixel 0 in its high nibble (0) and pixel 1 in its low nibble (1),
    // so index(x, 0) reads the nibbles across the row.
    EXPECT_EQ(decoded->index(0, 0), 0);
    EXPECT_EQ(decoded->index(1, 0), 1);
}

TEST(EncodeTile, WritesLowerCaseDigitsThatDecodeBack) {
    render::Tile tile;
    // Byte i holds i * 37 + 5, so the first four bytes are 5, 42, 79 and 116, which are 0x05,
    // 0x2a, 0x4f and 0x74.
    for (std::size_t i = 0; i < tile.bytes.size(); ++i) tile.bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
    const std::string text = art_pack::encode_tile(tile);
    EXPECT_EQ(text.substr(0, 8), "052a4f74");
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(art_pack::decode_tile(text).value(), tile);
    EXPECT_EQ(art_pack::encode_tile(render::Tile{}), std::string(64, '0'));
}

TEST(DecodeTile, UpperAndLowerCaseGiveTheSameTile) {
    const std::string lower(64, 'c');
    const std::string upper(64, 'C');
    EXPECT_EQ(art_pack::decode_tile(lower).value(), art_pack::decode_tile(upper).value());
}

TEST(DecodeTile, RefusesTextsThatAreNotTiles) {
    const std::string length = "tile must contain 64 hexadecimal characters";
    const std::string hex = "invalid tile hex";
    std::string non_ascii(62, '0');
    // Both this text and high_byte are 64 bytes long, yet the table expects the length message for
    // them, so any byte outside ASCII is refused as a length fault rather than a digit fault.
    non_ascii += "\xc3\xa9";  // 64 bytes, one character outside ASCII
    std::string high_byte(63, '0');
    high_byte += '\xff';
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", length},
        {std::string(63, '0'), length},
        {std::string(65, '0'), length},
        {non_ascii, length},
        {high_byte, length},
        {std::string(63, '0') + "g", hex},
        {"x" + std::string(63, '0'), hex},
        {std::string(31, '0') + " " + std::string(32, '0'), hex},
        {std::string(62, '0') + "+1", hex},
    };
    // A space in the middle or a leading '+' still keeps the text at 64 characters, so these cases
    // must be caught by the digit check.
    for (const auto& c : cases) {
        const auto tile = art_pack::decode_tile(c.text);
        ASSERT_FALSE(tile.has_value()) << c.text;
        EXPECT_EQ(tile.error(), c.message) << c.text;
    }
}

}  // namespace
