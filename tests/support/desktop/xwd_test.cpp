// The screenshot tests' xwd reader: both byte orders and pixel sizes, and
// truncated or corrupted dumps ending in a message.

#include "support/desktop/xwd.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v as four big-endian bytes, the order parse_xwd reads every header word in.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A 2 x 2 dump with a window name and one colour-map entry before the pixels:
// red, green / blue, grey (0x80), each line padded by four bytes.
Bytes dump(std::uint32_t byte_order, std::uint32_t bits) {
    const std::uint32_t per_pixel = bits / 8;
    const std::uint32_t line = 2 * per_pixel + 4;
    const std::string name = "shot";
    Bytes out;
    // 100 bytes of words plus "shot" and its NUL make 105. The colour-map entry therefore starts
    // at byte 105 and the pixels at 117. A 32-bit line is 12 bytes, a 24-bit one 10.
    const std::uint32_t header = 100 + static_cast<std::uint32_t>(name.size()) + 1;
    // In field order: version 7, ZPixmap 2, depth 24, 2 x 2, byte and bit order as asked, the
    // computed line length, three 8-bit masks, one colour, then five words parse_xwd does not use.
    for (const std::uint32_t v : {header, 7u, 2u, 24u, 2u, 2u, 0u, byte_order, 32u, byte_order, 32u, bits, line,
                                  4u, 0xFF0000u, 0x00FF00u, 0x0000FFu, 8u, 256u, 1u, 2u, 2u, 0u, 0u, 0u}) {
        put32(out, v);
    }
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    out.resize(out.size() + 12, 0xAA);  // the colour-map entry
    const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    for (std::size_t y = 0; y < 2; ++y) {
        for (std::size_t x = 0; x < 2; ++x) {
            const std::uint32_t p = pixels[2 * y + x];
            for (std::uint32_t b = 0; b < per_pixel; ++b) {
                // Written in the dump's own byte order, so the four order and size pairs each take
                // a different assembly path in parse_xwd.
                const std::uint32_t shift = 8 * (byte_order == 1 ? per_pixel - 1 - b : b);
                out.push_back(static_cast<std::uint8_t>(p >> shift));
            }
        }
        // A reader that ignored the line length would take this 0x55 padding for the next row's
        // first pixel.
        out.resize(out.size() + 4, 0x55);
    }
    return out;
}

TEST(Xwd, ReadsEitherByteOrderAndPixelSize) {
    for (const std::uint32_t order : {0u, 1u}) {
        for (const std::uint32_t bits : {24u, 32u}) {
            SCOPED_TRACE(std::to_string(order) + "/" + std::to_string(bits));
            const auto image = support::parse_xwd(dump(order, bits));
            ASSERT_TRUE(image.has_value()) << image.error();
            ASSERT_EQ(image->width, 2u);
            ASSERT_EQ(image->height, 2u);
            using Rgb = std::array<std::uint8_t, 3>;
            EXPECT_EQ(image->at(0, 0), (Rgb{255, 0, 0}));
            EXPECT_EQ(image->at(1, 0), (Rgb{0, 255, 0}));
            EXPECT_EQ(image->at(0, 1), (Rgb{0, 0, 255}));
            // Grey 0x80 must come back as 128 in each channel, which checks the mask scaling as
            // well as the byte placement.
            EXPECT_EQ(image->at(1, 1), (Rgb{128, 128, 128}));
        }
    }
}

TEST(Xwd, TruncatedAndCorruptedDumpsEndInAMessage) {
    // This 32-bit little-endian dump is 141 bytes: 117 before the pixels and two 12-byte lines.
    const Bytes good = dump(0, 32);
    // Overwrites one big-endian header word of a copy, leaving the rest of the good dump as it is.
    auto with = [&](std::size_t field, std::uint32_t v) {
        Bytes b = good;
        for (std::size_t i = 0; i < 4; ++i) b[4 * field + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        return b;
    };
    struct Case {
        Bytes bytes;
        std::string message;
    };
    // One byte short leaves (140 - 117) / 12 = 1 whole line of 2, and 99 bytes falls one short of
    // the header. A 7-byte line is under 2 x 4. Header size 12 is under 100. A header size or
    // colour count of 0xFFFFFFFF puts the pixel start past the end.
    const std::vector<Case> cases = {
        {{}, "xwd: truncated header"},
        {Bytes(good.begin(), good.begin() + 99), "xwd: truncated header"},
        {Bytes(good.begin(), good.end() - 1), "xwd: truncated pixels"},
        {with(1, 6), "xwd: version 6"},
        {with(2, 1), "xwd: not a ZPixmap"},
        {with(11, 16), "xwd: 16 bits a pixel"},
        {with(4, 0), "xwd: bad size"},
        {with(5, 0x7FFFFFFF), "xwd: bad size"},
        {with(12, 7), "xwd: lines too short"},
        {with(0, 12), "xwd: bad header size"},
        {with(0, 0xFFFFFFFF), "xwd: truncated pixels"},
        {with(19, 0xFFFFFFFF), "xwd: truncated pixels"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto image = support::parse_xwd(cases[i].bytes);
        ASSERT_FALSE(image.has_value()) << i;
        EXPECT_EQ(image.error(), cases[i].message) << i;
    }
}

}  // namespace
