#include "video/vdp.hpp"
#include "support/video/frame_probe.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using render::Color;
using render::Fade;
using render::Frame;
using vdp::Vdp;

using support::at;

constexpr Fade FULL = Fade::Out(0);

void solid_tile(Vdp& v, std::uint16_t tile, std::uint8_t index) {
    std::vector<std::uint8_t> bytes(32, static_cast<std::uint8_t>(index << 4 | index));
    v.write_tiles(tile, bytes);
}

// Shadow/highlight on, with solid tiles 1..4 in colours 1, 14 (highlight),
// 15 (shadow) and 5.
void shadow_highlight_tiles(Vdp& v) {
    v.shadow_highlight = true;
    solid_tile(v, 1, 1);
    solid_tile(v, 2, 14);
    solid_tile(v, 3, 15);
    solid_tile(v, 4, 5);
}

// Fills a whole 64x64 name table with one word.
void fill_plane(Vdp& v, std::uint16_t address, std::uint16_t word) {
    for (std::uint32_t i = 0; i < 64 * 64; ++i) v.write_word(static_cast<std::uint16_t>(address + 2 * i), word);
}

void set_sprite(Vdp& v, std::size_t n, std::int32_t x, std::int32_t y, unsigned w, unsigned h, std::uint16_t attr,
                std::uint8_t link) {
    v.sprites[n] = {static_cast<std::uint16_t>((y + 128) & 0x1FF),
                    static_cast<std::uint16_t>((w - 1) << 10 | (h - 1) << 8 | link), attr,
                    static_cast<std::uint16_t>((x + 128) & 0x1FF)};
}

Color grey(unsigned v) {
    const auto c = static_cast<std::uint8_t>(v);
    return Color{c, c, c};
}

TEST(Vdp, DefaultIsBlackAndWideMarginsTakeTheBackdrop) {
    Frame f(render::WIDE_WIDTH);
    Vdp v;
    v.render(f, FULL);
    EXPECT_EQ(at(f, 0, 0), Color{});
    EXPECT_EQ(at(f, 397, 223), Color{});
    v.cram[5] = 0x0E00;
    v.backdrop = 5;
    v.render(f, FULL);
    for (std::size_t col : {0u, 38u, 39u, 200u, 358u, 359u, 397u}) EXPECT_EQ(at(f, col, 100), (Color{0, 0, 255})) << col;
}

TEST(Vdp, DisplayOffShowsOnlyTheBackdrop) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 3);
    fill_plane(v, 0xC000, 1);
    v.cram[3] = 0x000E;
    v.cram[7] = 0x00E0;
    v.backdrop = 7;
    v.display = false;
    v.render(f, FULL);
    EXPECT_EQ(at(f, 100, 100), (Color{0, 255, 0}));
    v.display = true;
    v.render(f, FULL);
    EXPECT_EQ(at(f, 100, 100), (Color{255, 0, 0}));
}

TEST(Vdp, FadesActOnRawNibbles) {
    struct Case {
        Fade fade;
        std::uint16_t word;
        Color expected;
    };
    const Case cases[] = {
        {Fade::Out(14), 0x0EEE, grey(0)},
        {Fade::In(14), 0x0A6E, Color{255, 109, 182}},
        {Fade::Out(0), 0x0A6E, Color{255, 109, 182}},
        {Fade::In(4), 0x0EEE, grey(72)},
        {Fade::In(4), 0x0022, Color{36, 36, 0}},
        {Fade::Out(3), 0x0EEE, grey(182)},  // nibble 11: level 5
    };
    for (const Case& c : cases) {
        Frame f;
        Vdp v;
        v.cram[0] = c.word;
        v.render(f, c.fade);
        EXPECT_EQ(at(f, 10, 10), c.expected) << c.word;
    }
}

TEST(Vdp, XZeroSpriteMasksOnlyAfterANonzeroX) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 1);
    v.cram[1] = 0x000E;
    // Line 10..17: sprite 0 at x 40 (nonzero X), sprite 1 the mask, sprite 2 at x 100.
    set_sprite(v, 0, 40, 10, 1, 1, 1, 1);
    set_sprite(v, 1, -128, 10, 1, 1, 1, 2);
    set_sprite(v, 2, 100, 10, 1, 1, 1, 3);
    // Line 50..57: the mask comes first on its line.
    set_sprite(v, 3, -128, 50, 1, 1, 1, 4);
    set_sprite(v, 4, 100, 50, 1, 1, 1, 0);
    v.render(f, FULL);
    EXPECT_EQ(at(f, 42, 12), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 102, 12), Color{});
    EXPECT_EQ(at(f, 102, 52), (Color{255, 0, 0}));
}

TEST(Vdp, SelfLinkedSpriteEndsTheWalk) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 1);
    v.cram[1] = 0x000E;
    set_sprite(v, 0, 0, 0, 1, 1, 1, 1);
    set_sprite(v, 1, 20, 0, 1, 1, 1, 1);  // links to itself
    set_sprite(v, 2, 40, 0, 1, 1, 1, 0);  // never reached
    v.render(f, FULL);
    EXPECT_EQ(at(f, 22, 2), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 42, 2), Color{});
}

TEST(Vdp, EarlierSpriteInLinkOrderWinsWhateverItsPriority) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 1);
    solid_tile(v, 2, 2);
    v.cram[1] = 0x000E;
    v.cram[2] = 0x00E0;
    set_sprite(v, 0, 10, 10, 1, 1, 1, 1);           // low
    set_sprite(v, 1, 14, 10, 1, 1, 0x8000 | 2, 0);  // high, behind
    v.render(f, FULL);
    EXPECT_EQ(at(f, 15, 12), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 19, 12), (Color{0, 255, 0}));
}

TEST(Vdp, SpriteCellsRunDownColumnsAndFlip) {
    Frame f;
    Vdp v;
    for (std::uint16_t t = 0; t < 4; ++t) solid_tile(v, static_cast<std::uint16_t>(8 + t), static_cast<std::uint8_t>(t + 1));
    v.cram[1] = 0x0002;
    v.cram[2] = 0x0004;
    v.cram[3] = 0x0006;
    v.cram[4] = 0x0008;
    set_sprite(v, 0, 0, 0, 2, 2, 8, 1);
    set_sprite(v, 1, 100, 0, 2, 2, 8 | 0x1800, 0);
    v.render(f, FULL);
    const auto red = [&](std::size_t x, std::size_t y) { return at(f, x, y).r; };
    EXPECT_EQ(red(2, 2), 36);    // tile 8
    EXPECT_EQ(red(2, 10), 72);   // tile 9, below
    EXPECT_EQ(red(10, 2), 109);  // tile 10, next column
    EXPECT_EQ(red(10, 10), 145);
    EXPECT_EQ(red(102, 2), 145);  // turned by half a turn
    EXPECT_EQ(red(110, 10), 36);
}

TEST(Vdp, PlanesScrollWrapAndTakePriority) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 1);
    solid_tile(v, 2, 2);
    v.cram[1] = 0x000E;
    v.cram[2] = 0x00E0;
    v.cram[18] = 0x0E00;  // line 1, index 2
    // Plane A: one cell at column 0 row 0; plane B: everywhere tile 2 line 1.
    v.write_word(0xC000, 1);
    fill_plane(v, 0xE000, 0x2000 | 2);
    v.hscroll[3] = {16, 0};
    v.vscroll = {-3, 0};
    v.render(f, FULL);
    // Line 3 shows plane row 0 with A moved 16 to the right.
    EXPECT_EQ(at(f, 17, 3), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 1, 3), (Color{0, 0, 255}));
    // Line 4 is not scrolled: A's cell sits at 0..7 on lines 3..10 (vscroll -3).
    EXPECT_EQ(at(f, 1, 4), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 1, 2), (Color{0, 0, 255}));
    // A negative scroll wraps at 512 pixels.
    v.hscroll[3] = {-512 + 16, 0};
    v.render(f, FULL);
    EXPECT_EQ(at(f, 17, 3), (Color{255, 0, 0}));
    // A high-priority B cell covers a low A cell.
    fill_plane(v, 0xE000, 0xA000 | 2);
    v.render(f, FULL);
    EXPECT_EQ(at(f, 1, 4), (Color{0, 0, 255}));
}

TEST(Vdp, LowSpriteFallsBehindHighPlaneOnly) {
    Frame f;
    Vdp v;
    solid_tile(v, 1, 1);
    solid_tile(v, 2, 2);
    v.cram[1] = 0x000E;
    v.cram[2] = 0x00E0;
    solid_tile(v, 3, 2);  // the sprite's second column
    v.write_word(0xC000, 0x8001);  // high A cell at 0..7
    v.write_word(0xC002, 0x0001);  // low A cell at 8..15
    set_sprite(v, 0, 0, 0, 2, 1, 2, 0);
    v.render(f, FULL);
    EXPECT_EQ(at(f, 3, 3), (Color{255, 0, 0}));
    EXPECT_EQ(at(f, 11, 3), (Color{0, 255, 0}));
}

TEST(Vdp, ShadowHighlightLevels) {
    Frame f;
    Vdp v;
    shadow_highlight_tiles(v);
    v.cram[1] = 0x0EEE;
    v.cram[62] = 0x0002;
    v.cram[14] = 0x0004;
    v.cram[5] = 0x0008;
    v.write_word(0xC000, 0x0001);   // low cell at 0..7
    v.write_word(0xC002, 0x8001);   // high cell at 8..15
    v.write_word(0xC004, 0x8001);   // high cell at 16..23, under a brightening sprite
    v.write_word(0xC006, 0x8001);   // high cell at 24..31, under a darkening sprite
    v.write_word(0xC008, 0x0001);   // low cell at 32..39, under a low sprite of colour 14
    v.write_word(0xC00A, 0x0001);   // low cell at 40..47, under a low ordinary sprite
    set_sprite(v, 0, 16, 0, 1, 1, 0x8000 | 0x6000 | 2, 1);
    set_sprite(v, 1, 24, 0, 1, 1, 0x8000 | 0x6000 | 3, 2);
    set_sprite(v, 2, 32, 0, 1, 1, 2, 3);
    set_sprite(v, 3, 40, 0, 1, 1, 4, 0);
    v.render(f, FULL);
    EXPECT_EQ(at(f, 3, 3), grey(127));         // low plane: shadow
    EXPECT_EQ(at(f, 11, 3), grey(255));        // high plane: normal
    EXPECT_EQ(at(f, 19, 3), grey(255));        // high plane one brighter: highlight of 7
    EXPECT_EQ(at(f, 27, 3), grey(127));        // darkened
    EXPECT_EQ(at(f, 35, 3), (Color{72, 0, 0}));  // colour 14 at normal level
    EXPECT_EQ(at(f, 43, 3), (Color{72, 0, 0}));  // level 4 in shadow: 4 * 255 / 14
    v.cram[1] = 0x0444;                         // level 2 so that highlight shows
    v.write_word(0xC004, 0x0001);               // now low: shadow -> normal
    v.render(f, FULL);
    EXPECT_EQ(at(f, 19, 3), grey(72));
    v.write_word(0xC004, 0x8001);               // high: normal -> highlight
    v.render(f, FULL);
    EXPECT_EQ(at(f, 19, 3), grey(163));
}

TEST(Vdp, ShadowHighlightRules) {
    // Levels: plane colour 1 is level 2, sprite colours 14 and 30 level 3,
    // colour 5 level 5, the backdrop level 1.
    struct Case {
        std::uint16_t cell;  // plane A's name table word at column 0
        std::optional<std::uint16_t> sprite;  // attribute word
        std::uint8_t expected;
    };
    constexpr std::uint16_t HIGH = 0x8000;
    constexpr std::uint16_t LINE1 = 0x2000;
    constexpr std::uint16_t LINE3 = 0x6000;
    const Case cases[] = {
        {0x0001, std::nullopt, 36},           // low plane: shadow
        {0x8001, std::nullopt, 72},           // high plane: normal
        {0x8000, std::nullopt, 36},           // high transparent cell: backdrop at normal
        {0x0000, std::nullopt, 18},           // nothing: backdrop in shadow
        {0x0001, HIGH | LINE3 | 2, 72},       // 62 brightens shadow to normal
        {0x8001, HIGH | LINE3 | 2, 163},      // and normal to highlight
        {0x8001, HIGH | LINE3 | 3, 36},       // 63 darkens
        {0x0001, HIGH | 4, 182},              // high sprite at normal
        {0x8001, 4, 72},                      // high plane covers a low sprite
        {0x0001, 4, 91},                      // low sprite at the plane's level
        {0x0001, 2, 109},                     // colour 14 always normal
        {0x0001, LINE1 | 2, 109},             // and 30
        {0x0001, LINE3 | 2, 72},              // a low 62 still brightens
        {0x0001, LINE3 | 3, 36},              // a low 63 darkens
        {0x8001, LINE3 | 2, 72},              // unless the high plane covers it
        {0x0000, HIGH | LINE3 | 2, 36},       // brightened backdrop
        {0x8000, 4, 182},                     // a transparent high cell covers nothing
    };
    for (const Case& c : cases) {
        Frame f;
        Vdp v;
        shadow_highlight_tiles(v);
        v.cram[0] = 0x0222;
        v.cram[1] = 0x0444;
        v.cram[14] = 0x0666;
        v.cram[30] = 0x0666;
        v.cram[5] = 0x0AAA;
        v.write_word(0xC000, c.cell);
        if (c.sprite) set_sprite(v, 0, 0, 0, 1, 1, *c.sprite, 0);
        v.render(f, FULL);
        EXPECT_EQ(at(f, 3, 3), grey(c.expected)) << std::hex << c.cell << " " << c.sprite.value_or(0);
    }
}

TEST(Vdp, WritesWrapAt64KiB) {
    Vdp v;
    std::vector<std::uint8_t> bytes(64);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    v.write_tiles(2047, bytes);
    EXPECT_EQ(v.vram[0xFFE0], 1);
    EXPECT_EQ(v.vram[0xFFFF], 32);
    EXPECT_EQ(v.vram[0x0000], 33);
    EXPECT_EQ(v.vram[0x001F], 64);
    v.write_tiles(0x0801, std::vector<std::uint8_t>{0xAB});  // tile number taken as 11 bits
    EXPECT_EQ(v.vram[0x0020], 0xAB);
    v.write_word(0x1235, 0xBEEF);
    EXPECT_EQ(v.vram[0x1234], 0xBE);
    EXPECT_EQ(v.vram[0x1235], 0xEF);
}

TEST(Vdp, MapRowsAre128BytesApart) {
    Vdp v;
    const std::vector<std::uint16_t> cells{1, 2, 3, 0xFFFF, 5};
    v.write_map(0xFF80, 2, 0x8001, cells);
    const auto word = [&](std::uint32_t a) { return v.vram[a] << 8 | v.vram[a + 1]; };
    EXPECT_EQ(word(0xFF80), 0x8002);
    EXPECT_EQ(word(0xFF82), 0x8003);
    EXPECT_EQ(word(0x0000), 0x8004);
    EXPECT_EQ(word(0x0002), 0x8000);  // base + cell wraps
    EXPECT_EQ(word(0x0080), 0x8006);
}

}  // namespace
