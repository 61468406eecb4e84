/*
 * Tests for the text module. Font::load reads a cartridge image built by the support presets, and
 * its glyphs, character map, frame words and two colours are compared against the same preset
 * helpers that wrote them. Images that are cut short or inconsistent must fail with the exact
 * message Font::load returns. draw_tile is checked pixel by pixel against a reference built from
 * the glyph bits, the scale and the flip bits. TextBlock::read, vram_address and blank_zeros are
 * each checked against a table of inputs and expected outputs.
 */
#include "video/text.hpp"
#include "support/video/frame_probe.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace video = support::video;
using render::Color;
using render::Frame;
using support::Cartridge;
using text::Font;
using text::TextBlock;
using text::TileStyle;

using support::at;

// INK and PAPER differ from each other and from the {1, 2, 3} background used in the draw test, so
// every checked pixel shows whether ink, paper or nothing was drawn there.
constexpr Color INK{255, 255, 0};
constexpr Color PAPER{0, 0, 200};

// The complete preset image is also the uncut base that the corrupt-image cases truncate.
std::vector<std::uint8_t> font_image() {
    Cartridge c;
    video::font_preset(c);
    return c.image();
}

// The font preset with the font block or HUD art replaced.
std::vector<std::uint8_t> image_with(std::uint16_t font_first, std::uint16_t font_count, std::uint16_t art_first,
                                     std::uint16_t art_count) {
    Cartridge c;
    video::char_map(c);
    video::font(c, font_first, font_count);
    video::hud_art(c, art_first, art_count);
    video::palettes(c);
    video::words(c);
    return c.image();
}

// Glyph row y is one byte with the leftmost pixel in bit 7, so x 0 reads bit 7 and x 7 reads bit
// 0.
bool ink_at(const text::Glyph& g, unsigned x, unsigned y) {
    return (g[y] >> (7 - x)) & 1;
}

TEST(Font, LoadsGlyphsMapWordsAndColours) {
    const auto image = font_image();
    const auto font = Font::load(image);
    ASSERT_TRUE(font) << font.error();
    for (unsigned c = 0; c < 128; ++c) EXPECT_EQ(font->char_map[c], video::char_tile(c));
    EXPECT_FALSE(font->glyphs[0]);
    for (unsigned t = 1; t < 128; ++t) {
        // Tiles 87 to 89 come from the HUD art rather than the font block, so they exist beyond
        // FONT_COUNT and their rows are checked against the art below.
        const bool frame = t >= 87 && t <= 89;
        ASSERT_EQ(font->glyphs[t].has_value(), t <= video::FONT_COUNT || frame) << t;
        if (!font->glyphs[t] || frame) continue;
        for (unsigned r = 0; r < 8; ++r) EXPECT_EQ((*font->glyphs[t])[r], video::glyph_row(t, r)) << t;
    }
    // Frame glyph 87 with the art starting at tile 64 is art tile 23: ink
    // wherever that tile's pixel is not 0.
    for (unsigned t = 87; t <= 89; ++t) {
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; ++x) {
                // Subtracting 64 turns a glyph number into an art tile index, e.g. glyph 88 reads
                // art tile 24.
                EXPECT_EQ(ink_at(*font->glyphs[t], x, y), video::hud_art_pixel(t - 64, x, y) != 0) << t;
            }
        }
    }
    EXPECT_EQ(font->words, video::frame_words());
    // Both colours come from palette word 6, entries 9 and 11, passed through orrisk_color.
    EXPECT_EQ(font->colors[0], render::orrisk_color(video::palette_word(6, 9)));
    EXPECT_EQ(font->colors[1], render::orrisk_color(video::palette_word(6, 11)));
}

TEST(Font, GlyphsPastTile127AreDroppedAndTileZeroStaysBlank) {
    {
        // The font block covers tiles 120 to 135; tiles 128 and up are dropped, so only 120 to 127
        // and the three frame glyphs load.
        const auto image = image_with(120, 16, 0x40, 0x32);
        const auto font = Font::load(image);
        ASSERT_TRUE(font) << font.error();
        for (unsigned t = 1; t < 128; ++t) {
            const bool expected = t >= 120 || (t >= 87 && t <= 89);
            EXPECT_EQ(font->glyphs[t].has_value(), expected) << t;
        }
        // Row 3 of the last kept tile must match the preset, which shows the data was not shifted
        // when the overflow was dropped.
        EXPECT_EQ((*font->glyphs[127])[3], video::glyph_row(127, 3));
    }
    {
        // Even when the font block starts at tile 0, glyph 0 must stay absent while tile 1 loads.
        const auto image = image_with(0, 8, 0x40, 0x32);
        const auto font = Font::load(image);
        ASSERT_TRUE(font) << font.error();
        EXPECT_FALSE(font->glyphs[0]);
        EXPECT_TRUE(font->glyphs[1]);
    }
}

TEST(Font, CorruptImagesEndInMessages) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::string message;
    };
    // The image is taken by value, so each case truncates its own copy and keeps only the bytes
    // before size.
    const auto cut = [](std::vector<std::uint8_t> image, std::size_t size) {
        image.resize(size);
        return image;
    };
    const auto good = font_image();
    // Each size ends the image inside one structure, e.g. a size of 0x3A003 keeps only the first
    // byte of the word at 0x3A002. The glyph case is one byte short of FONT_COUNT 8-byte glyphs.
    const std::vector<Case> cases = {
        {"map", cut(good, 0x4961), "font map outside ROM"},
        {"font header", cut(good, 0x3A003), "truncated ROM word at $03a002"},
        {"glyphs", cut(good, 0x3A004 + 8 * video::FONT_COUNT - 1), "font art truncated"},
        {"art header", cut(good, 0x3BFFB), "truncated ROM word at $03bffa"},
        {"art data", cut(good, 0x3C000), "truncated data at $03c000"},
        {"frame tiles below art", image_with(1, 100, 0x58, 0x20), "frame tile outside HUD art"},
        {"frame tiles past art", image_with(1, 100, 0x40, 0x10), "frame tile outside HUD art"},
        {"colours", cut(good, 0x42135), "truncated ROM word at $042134"},
    };
    for (const Case& c : cases) {
        const auto font = Font::load(c.image);
        ASSERT_FALSE(font) << c.name;
        EXPECT_EQ(font.error(), c.message) << c.name;
    }
    // An art header that claims more tiles than the data holds.
    Cartridge c;
    video::char_map(c);
    video::font(c);
    // The second header word claims 0x40 tiles, but only 0x32 tiles of data follow at 0x3BFFE.
    c.words(0x3BFFA, {0x40, 0x40});
    c.corlith(0x3BFFE, video::tiles_of(0x32, video::hud_art_pixel));
    video::palettes(c);
    video::words(c);
    const auto font = Font::load(c.image());
    ASSERT_FALSE(font);
    EXPECT_EQ(font.error(), "HUD art truncated");
}

TEST(Font, DrawTileScalesMirrorsAndPaintsPaper) {
    const auto image = font_image();
    const auto font = Font::load(image);
    ASSERT_TRUE(font) << font.error();
    const text::Glyph& g = *font->glyphs[33];
    struct Case {
        std::uint16_t cell;
        std::int32_t scale;
        bool paper;
    };
    const Case cases[] = {
        {33, 1, false}, {33, 0, false}, {33, -4, true}, {33, 2, true}, {33 | 0x1800, 1, false}, {33 | 0x0800, 3, true},
        {33 | 0x1000, 1, true},
    };
    for (const Case& c : cases) {
        Frame f;
        f.clear(Color{1, 2, 3});
        // Scales below 1 draw at scale 1, so the cases with scale 0 and -4 expect an 8x8 tile.
        const std::int32_t s = c.scale < 1 ? 1 : c.scale;
        font->draw_tile(f, c.cell, 10, 20, TileStyle{c.paper ? std::optional(PAPER) : std::nullopt, c.scale, INK});
        // The loop scans two pixels past the tile on each axis, to check that nothing outside the
        // 8*s square changes.
        for (std::int32_t py = 0; py < 8 * s + 2; ++py) {
            for (std::int32_t px = 0; px < 8 * s + 2; ++px) {
                Color expected{1, 2, 3};
                if (px < 8 * s && py < 8 * s) {
                    // Integer division maps a frame pixel back to a glyph pixel, e.g. at scale 3
                    // pixel 17 reads glyph pixel 5.
                    unsigned gx = static_cast<unsigned>(px / s);
                    unsigned gy = static_cast<unsigned>(py / s);
                    // Bit 0x0800 of the cell flips horizontally and bit 0x1000 flips vertically;
                    // 0x1800 flips both while the tile stays 33.
                    if (c.cell & 0x0800) gx = 7 - gx;
                    if (c.cell & 0x1000) gy = 7 - gy;
                    // Ink wins over paper. Without paper the background shows through.
                    if (ink_at(g, gx, gy)) expected = INK;
                    else if (c.paper) expected = PAPER;
                }
                ASSERT_EQ(at(f, static_cast<std::size_t>(10 + px), static_cast<std::size_t>(20 + py)), expected)
                    << c.cell << " scale " << c.scale << " at " << px << "," << py;
            }
        }
    }
    // Tile numbers past the glyph table and absent glyphs draw nothing.
    Frame f;
    // Tile 128 lies past the table, and tiles 0 and 120 have no glyph, so even the paper must not
    // be painted.
    font->draw_tile(f, 128, 0, 0, TileStyle{PAPER, 1, INK});
    font->draw_tile(f, 0, 0, 0, TileStyle{PAPER, 1, INK});
    font->draw_tile(f, 120, 0, 0, TileStyle{PAPER, 1, INK});
    for (std::size_t y = 0; y < 8; ++y) {
        for (std::size_t x = 0; x < 8; ++x) EXPECT_EQ(at(f, x, y), Color{});
    }
}

TEST(TextBlockRead, ReadsSizeDestinationAndBytes) {
    Cartridge c;
    std::vector<std::uint8_t> bytes(1120);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // Width and height are stored minus one, so 39 and 27 give 40 by 28, which is 1120 bytes. The
    // 0x1234 word is not checked.
    c.longword(0xC0000, 0x60000003).words(0xC0004, {0x1234, 39, 27}).bytes(0xC000A, bytes);
    const auto image = c.image();
    const auto block = TextBlock::read(image, 0xC0000);
    ASSERT_TRUE(block) << block.error();
    EXPECT_EQ(block->width, 40u);
    EXPECT_EQ(block->height, 28u);
    EXPECT_EQ(block->vram, 0xE000);
    EXPECT_EQ(block->bytes, bytes);

    struct Case {
        std::size_t size;
        std::string message;
    };
    // The cuts in order: one byte short of the data, no data at all, inside the height word, and
    // inside the second half of the command longword.
    const Case cases[] = {
        {0xC000A + 1119, "text block $C0000 truncated"},
        {0xC000A, "text block $C0000 truncated"},
        {0xC0009, "truncated ROM word at $0c0008"},
        {0xC0003, "truncated ROM word at $0c0002"},
    };
    for (const Case& k : cases) {
        const auto cut = TextBlock::read(std::span(image).first(k.size), 0xC0000);
        ASSERT_FALSE(cut) << k.size;
        EXPECT_EQ(cut.error(), k.message);
    }
    // An image that ends exactly after the last data byte is accepted.
    const auto exact = TextBlock::read(std::span(image).first(0xC000A + 1120), 0xC0000);
    EXPECT_TRUE(exact);
}

TEST(TextBlockRead, VramAddressOfWriteCommands) {
    struct Case {
        std::uint32_t command;
        std::uint16_t vram;
    };
    // The low 14 address bits come from command bits 29 to 16 and the top two from bits 1 to 0.
    // For example, 0x7FFE0002 gives 0x3FFE | 0x8000 = 0xBFFE.
    const Case cases[] = {{0x60000003, 0xE000}, {0x40000003, 0xC000}, {0x40200000, 0x0020}, {0x7FFE0002, 0xBFFE}};
    for (const Case& c : cases) EXPECT_EQ(text::vram_address(c.command), c.vram) << std::hex << c.command;
}

TEST(BlankZeros, FormatsCounters) {
    struct Case {
        std::uint32_t value;
        std::uint16_t digits;
        const char* text;
    };
    const Case cases[] = {
        {4294967295u, 10, "4294967295"}, {500, 4, " 500"},
        {7, 3, "  7"}, {12345, 3, "345"}, {0, 4, "    "}, {100, 3, "100"}, {1005, 3, "  5"},
        {42, 0, ""},   {5, 1, "5"},       {0, 0, ""},
    };
    // Only the last `digits` decimal digits are kept, and leading zeros become spaces. For
    // example, 1005 with 3 digits gives "005" and then "  5", and 0 gives all spaces.
    for (const Case& c : cases) EXPECT_EQ(text::blank_zeros(c.value, c.digits), c.text) << c.value;
}

}  // namespace
