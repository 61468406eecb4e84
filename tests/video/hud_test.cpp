/*
 * Tests for the HUD Renderer: loading its art, font, icons, palette, digit and lives tables and
 * its box and frame maps from a cartridge built with the video presets, turning a HudState into
 * the strip's tilemap, and drawing that strip into a Frame. Most tests share one renderer, loaded
 * from the default layout through a function-local static. The load-failure cases each build their
 * own image with one table changed and compare the exact message. The drawing tests compare pixels
 * between frames, against a stored checksum, or on a hand-made renderer whose only ink is in digit
 * 7.
 */
#include "video/hud.hpp"
#include "support/video/frame_probe.hpp"

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/video.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace video = support::video;
using hud::HudState;
using hud::Map;
using hud::Renderer;
using render::Color;
using render::Frame;
using support::Cartridge;

// Font preset plus HUD tables with the given layout overrides, built for the given release; the
// defaults give the image the shared renderer is loaded from.
std::vector<std::uint8_t> hud_image(const video::HudLayout& layout = {},
                                    support::Release release = support::Release::us) {
    Cartridge c;
    video::font_preset(c);
    video::hud_tables(c, layout);
    return c.image(release);
}

const Renderer& renderer() {
    // Loaded on first use; a load error throws, so every test that uses it fails with the loader's
    // message.
    static const Renderer r = [] {
        auto loaded = Renderer::load(hud_image());
        if (!loaded) throw std::runtime_error(loaded.error());
        return *loaded;
    }();
    return r;
}

// Map cells are row-major, with MAP_WIDTH cells to a row.
std::uint16_t cell(const Map& m, std::size_t row, std::size_t col) {
    return m[row * hud::MAP_WIDTH + col];
}

// The three cells of digit k.
std::array<std::uint16_t, 3> digit(unsigned k) {
    // Digit k is a column of three consecutive tiles starting at 0x8040 + 3k, so digit 9 is
    // 0x805B, 0x805C, 0x805D.
    return {static_cast<std::uint16_t>(0x8040 + 3 * k), static_cast<std::uint16_t>(0x8041 + 3 * k),
            static_cast<std::uint16_t>(0x8042 + 3 * k)};
}

// Rows 0..2 of one column, for comparison with digit().
std::array<std::uint16_t, 3> column(const Map& m, std::size_t col) {
    return {cell(m, 0, col), cell(m, 1, col), cell(m, 2, col)};
}

TEST(HudLoad, ReadsArtFontIconsTablesAndLives) {
    const Renderer& r = renderer();
    EXPECT_EQ(r.art_first, video::HUD_ART_FIRST);
    ASSERT_EQ(r.art.size(), video::HUD_ART_COUNT);
    // Art tiles are numbered from HUD_ART_FIRST, and the font vector covers exactly the tile
    // numbers below that.
    EXPECT_EQ(r.art[23].index(5, 6), video::hud_art_pixel(23, 5, 6));
    // Font glyphs below the art, colour 11 for ink and 9 for paper; tile 0 none.
    ASSERT_EQ(r.font.size(), video::HUD_ART_FIRST);
    EXPECT_FALSE(r.font[0]);
    for (unsigned t = 1; t < video::HUD_ART_FIRST; ++t) {
        ASSERT_TRUE(r.font[t]) << t;
        for (unsigned x = 0; x < 8; ++x) {
            // Glyph rows are read from the most significant bit, so pixel x is bit 7 - x.
            const bool ink = (video::glyph_row(t, 3) >> (7 - x)) & 1;
            EXPECT_EQ(r.font[t]->index(x, 3), ink ? 11 : 9) << t;
        }
    }
    EXPECT_EQ(r.icons[2][4].index(3, 1), video::icon_pixel(2, 4, 3, 1));
    EXPECT_EQ(r.palette[11], render::orrisk_color(video::palette_word(6, 11)));
    // Health colour entry 16 equals 16 * 0x22, which is 0x220.
    EXPECT_EQ(r.health_colors[16], 16 * 0x22);
    // digits[k] starts at 0x40 + 3k, so digit 7 is 0x55..0x57, matching digit() without its top
    // bit.
    EXPECT_EQ(r.digits[7], (std::array<std::uint8_t, 3>{0x55, 0x56, 0x57}));
    EXPECT_EQ(r.lives_words, (std::array<std::uint16_t, 2>{0x68, 0x69}));
    for (unsigned i = 0; i < 120; ++i) {
        const std::uint8_t b = video::frame_byte(i);
        // Frame bytes from 97 upward index frame_words, counting from 97; lower bytes go through
        // the character map.
        const std::uint16_t expected = b >= 97 ? video::frame_words()[b - 97] : video::char_tile(b);
        EXPECT_EQ(r.frame_map[i], expected) << i;
    }
    // The boxes: word tables of 3x3 and byte tables with a base.
    EXPECT_EQ(cell(r.box_map, 0, 1), 0x41);
    EXPECT_EQ(cell(r.box_map, 2, 3), 0x49);
    EXPECT_EQ(cell(r.box_map, 1, 22), 0x5C + 4);
    EXPECT_EQ(cell(r.box_map, 1, 5), 0x60);
    EXPECT_EQ(cell(r.box_map, 1, 39), 0x66);
    // The box map's first cell comes from the frame map.
    EXPECT_EQ(cell(r.box_map, 0, 0), r.frame_map[0]);
}

TEST(HudLoad, JapaneseLivesWordsComeFromTheBoxTable) {
    const auto r = Renderer::load(hud_image({}, support::Release::jp));
    ASSERT_TRUE(r) << r.error();
    // word($A408), the third table's base 0, plus word($A418), its entry 5.
    EXPECT_EQ(r->lives_words, (std::array<std::uint16_t, 2>{0x58, 0x58}));
}

TEST(HudLoad, CorruptImagesEndInMessages) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::string message;
    };
    const auto build = [](auto&& edit) {
        Cartridge c;
        edit(c);
        return c.image();
    };
    const auto rest = [](Cartridge& c) {
        video::char_map(c);
        video::palettes(c);
        video::words(c);
        video::hud_tables(c);
    };
    // The words 1 and 0x4FF at 0x3A000 make the font data that starts at 0x3A004 run past the
    // image, which is cut to 0x3C800 bytes.
    std::vector<std::uint8_t> far_font = build([&](Cartridge& c) {
        rest(c);
        c.words(0x3A000, {1, 0x4FF});
        video::hud_art(c);
    });
    far_font.resize(0x3C800);
    // Each case changes one thing in an otherwise loadable image; the icon messages show the found
    // start or count next to the expected start, 0x72, and count, 6.
    const std::vector<Case> cases = {
        {"short art", build([&](Cartridge& c) {
             rest(c);
             video::font(c);
             c.words(0x3BFFA, {0x40, 0x40});
             c.corlith(0x3BFFE, video::tiles_of(0x32, video::hud_art_pixel));
         }),
         "truncated HUD art"},
        {"art from $41", build([&](Cartridge& c) {
             rest(c);
             video::font(c);
             video::hud_art(c, 0x41, 0x32);
         }),
         "HUD art does not cover tiles $40..$71"},
        {"art to $70", build([&](Cartridge& c) {
             rest(c);
             video::font(c);
             video::hud_art(c, 0x40, 0x31);
         }),
         "HUD art does not cover tiles $40..$71"},
        {"font outside", far_font, "HUD data $3a004.. outside ROM"},
        {"icon header", hud_image({.icon2_first = 0x70}), "ninjutsu icon 2 is tiles $70.., count 6"},
        {"icon count", hud_image({.icon2_count = 5}), "ninjutsu icon 2 is tiles $72.., count 5"},
        {"icon data", hud_image({.icon3_bytes = 5 * 32}), "truncated ninjutsu icon"},
        {"lives box", hud_image({.lives_width = 2}), "HUD lives box is not 1x1"},
        {"frame size", hud_image({.frame_height = 4}), "HUD frame is 40x4, expected 40x3"},
        {"table size", hud_image({.table_a442_height = 2}), "HUD table $0a442 is 3x2, expected 3x3"},
    };
    for (const Case& c : cases) {
        const auto r = Renderer::load(c.image);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // An image that is no supported release fails at the lives symbol.
    Cartridge c;
    video::font_preset(c);
    video::hud_tables(c);
    const auto r = Renderer::load(c.raw());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Unsupported ROM")) << r.error();
}

TEST(HudReaders, BytesAndHeadersNameWhatIsMissing) {
    // In a 0x100-byte image, bytes at 0xFD pass and at 0xFE fail, so hud::bytes needs three bytes
    // from its start; a header at 0xFC needs a word at 0x100.
    const std::vector<std::uint8_t> image(0x100, 0x12);
    EXPECT_TRUE(hud::bytes(image, 0xFD));
    const auto cut = hud::bytes(image, 0xFE);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "HUD data $000fe.. outside ROM");
    const auto head = hud::header(image, 0xFC);
    ASSERT_FALSE(head);
    EXPECT_EQ(head.error(), "truncated ROM word at $000100");
}

TEST(HudTilemap, WritesTheStateIntoTheBoxes) {
    const Renderer& r = renderer();
    const Map& box = r.box_map;
    HudState base{.score = 0, .shurikens = 7, .health = 0, .max_health = 0, .lives = 9, .ninjutsu_count = 3};

    auto m = r.tilemap(base);
    // Lives 9 shows lives word 0x68 (with the top bit) at row 1, column 3, and digit 9 in column
    // 4; ninjutsu_count 3 shows in column 28.
    EXPECT_EQ(cell(m, 1, 3), 0x8068);
    EXPECT_EQ(column(m, 4), digit(9));
    EXPECT_EQ(column(m, 28), digit(3));
    base.lives = 10;
    m = r.tilemap(base);
    // Lives 10 switches to the second lives word, and column 4 still shows 9.
    EXPECT_EQ(cell(m, 1, 3), 0x8069);
    EXPECT_EQ(column(m, 4), digit(9));

    struct Shuriken {
        std::uint16_t count;
        bool infinite, melee;
        std::array<int, 3> digits;  // columns 21..23, -1: the box's own cells
    };
    // Counts are left-aligned in columns 21..23, and unused columns keep the box's cells; 1234 and
    // infinite both show 999, and 0 shows a single 0.
    const Shuriken shurikens[] = {
        {7, false, false, {7, -1, -1}},   {42, false, false, {4, 2, -1}}, {100, false, false, {1, 0, 0}},
        {1234, false, false, {9, 9, 9}}, {5, true, false, {9, 9, 9}},    {0, false, false, {0, -1, -1}},
    };
    for (const Shuriken& s : shurikens) {
        HudState st = base;
        st.shurikens = s.count;
        st.infinite = s.infinite;
        m = r.tilemap(st);
        for (std::size_t k = 0; k < 3; ++k) {
            if (s.digits[k] < 0) {
                EXPECT_EQ(column(m, 21 + k), column(box, 21 + k)) << s.count;
            } else {
                EXPECT_EQ(column(m, 21 + k), digit(static_cast<unsigned>(s.digits[k]))) << s.count;
            }
        }
    }
    HudState melee = base;
    melee.melee_only = true;
    m = r.tilemap(melee);
    // melee_only replaces columns 18..24 with the bare frame's cells.
    for (std::size_t col = 18; col <= 24; ++col) EXPECT_EQ(column(m, col), column(r.frame_map, col)) << col;

    struct Score {
        std::uint32_t score;
        const char* shown;  // columns 30..36, ' ' for the box's own cell
    };
    // Scores are right-aligned in columns 30..36 with at least two digits, and anything from
    // 10000000 up shows 9999999.
    const Score scores[] = {
        {0, "     00"}, {7, "     07"}, {123, "    123"}, {10000000, "9999999"}, {0xFFFFFFFF, "9999999"},
        {1234567, "1234567"},
    };
    for (const Score& s : scores) {
        HudState st = base;
        st.score = s.score;
        m = r.tilemap(st);
        for (std::size_t k = 0; k < 7; ++k) {
            const char ch = s.shown[k];
            if (ch == ' ') {
                EXPECT_EQ(column(m, 30 + k), column(box, 30 + k)) << s.score;
            } else {
                EXPECT_EQ(column(m, 30 + k), digit(static_cast<unsigned>(ch - '0'))) << s.score;
            }
        }
    }

    struct Health {
        std::uint8_t health, max;
        std::array<std::uint16_t, 8> bar;
    };
    // The bar fills row 1, columns 9..16; these cases fit one cell per two points of max_health,
    // rounded up (5 gives 3 cells, 4 gives 2, 20 fills all 8), cells past the bar are 0x802E, and
    // max 0 shows no bar even at health 9.
    const Health healths[] = {
        {3, 5, {0x806F, 0x806E, 0x8071, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E}},
        {5, 5, {0x806F, 0x806F, 0x8070, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E}},
        {0, 4, {0x806D, 0x806D, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E}},
        {20, 20, {0x806F, 0x806F, 0x806F, 0x806F, 0x806F, 0x806F, 0x806F, 0x806F}},
        {9, 0, {0x802E, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E, 0x802E}},
    };
    for (const Health& h : healths) {
        HudState st = base;
        st.health = h.health;
        st.max_health = h.max;
        m = r.tilemap(st);
        for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(cell(m, 1, 9 + k), h.bar[k]) << int{h.health} << "/" << int{h.max};
    }
}

using support::at;

const HudState SAMPLE{.score = 48210, .shurikens = 42, .health = 5, .max_health = 9, .lives = 3,
                      .ninjutsu_count = 2, .ninjutsu = 1};

TEST(HudDraw, WideFrameRepeatsTheMiddleColumn) {
    const Renderer& r = renderer();
    Frame narrow;
    r.draw(narrow, SAMPLE);
    Frame wide(render::WIDE_WIDTH);
    wide.align_world(0, 4096);  // the strip ignores the origin
    r.draw(wide, SAMPLE);
    for (std::size_t y = 0; y < 26; ++y) {
        for (std::size_t x = 0; x < wide.width(); ++x) {
            // Below 144 the wide frame copies the narrow one, 144..221 repeat the 8-pixel column
            // at 136..143, and from 222 onward pixel x shows narrow x - 78; only the 26 strip
            // lines are compared.
            const std::size_t c = x < 144 ? x : x < 222 ? 136 + (x & 7) : x - 78;
            ASSERT_EQ(at(wide, x, y), at(narrow, c, y)) << x << "," << y;
        }
    }
}

TEST(HudDraw, GoldenStrip) {
    const Renderer& r = renderer();
    struct Case {
        HudState state;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {SAMPLE, 16240087142764837735ull},
        {HudState{.score = 0, .shurikens = 0, .health = 16, .max_health = 16, .lives = 12, .melee_only = true},
         7061751147367321741ull},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Frame f;
        r.draw(f, cases[i].state);
        if (f.checksum() != cases[i].checksum) {
            // On a mismatch, the frame is written as hud_golden_<i>.ppm in the working directory
            // before the check fails.
            std::ofstream out("hud_golden_" + std::to_string(i) + ".ppm", std::ios::binary);
            (void)f.write_ppm(out);
        }
        EXPECT_EQ(f.checksum(), cases[i].checksum) << "case " << i << ": picture written to hud_golden_" << i
                                                   << ".ppm";
    }
}

TEST(HudDraw, RowTwentyTwoShowsTwiceAndItemsStayNearTheStrip) {
    const Renderer& r = renderer();
    Frame f;
    // Clearing to (1, 2, 3) first shows which lines the HUD leaves untouched.
    f.clear(Color{1, 2, 3});
    r.draw(f, SAMPLE);
    // Cell 0 and cell 17 are in no item: the bare frame, its row 22 doubled.
    for (std::size_t x : {0u, 5u, 137u, 143u}) EXPECT_EQ(at(f, x, 23), at(f, x, 22)) << x;
    // A full-height item one line low reaches line 25 at most.
    for (std::size_t x = 0; x < f.width(); ++x) EXPECT_EQ(at(f, x, 26), (Color{1, 2, 3})) << x;
}

// A hand-made renderer: everything blank but digit 7, whose three tiles hold
// ink of colour `ink` in the given strip rows (0..23).
Renderer centring_renderer(std::uint32_t ink_rows, std::uint8_t ink) {
    Renderer r;
    r.art_first = 0x40;
    r.art.assign(0x38, render::Tile{});
    r.font.assign(0x40, std::nullopt);
    // Digit k's tiles are 0x48 + 3k onward, so digit 7 is 0x5D..0x5F, which are art entries
    // 0x1D..0x1F.
    for (unsigned k = 0; k < 10; ++k) {
        r.digits[k] = {static_cast<std::uint8_t>(0x48 + 3 * k), static_cast<std::uint8_t>(0x49 + 3 * k),
                       static_cast<std::uint8_t>(0x4A + 3 * k)};
    }
    for (unsigned row = 0; row < 24; ++row) {
        if (!(ink_rows >> row & 1)) continue;
        // Strip row r lies in the digit's tile r / 8, at tile row r % 8; each of the row's four
        // bytes gets ink in its high nibble only, so only the left pixel of each pair is inked.
        render::Tile& t = r.art[0x48 + 3 * 7 + row / 8 - 0x40];
        for (unsigned b = 0; b < 4; ++b) t.bytes[4 * (row % 8) + b] = static_cast<std::uint8_t>(ink << 4);
    }
    // Colour 0 is black, 1 is red and 9 is blue; the cases expect colour 9 never to show.
    r.palette[0] = Color{0, 0, 0};
    r.palette[1] = Color{255, 0, 0};
    r.palette[9] = Color{0, 0, 255};
    // The lives words and both maps use tile 0x40, a blank art entry, so digit 7 holds the only
    // ink.
    r.lives_words = {0x40, 0x40};
    r.frame_map.fill(0x40);
    r.box_map.fill(0x40);
    return r;
}

TEST(HudDraw, ItemsAreCentredInTheStrip) {
    struct Case {
        std::uint32_t rows;
        std::uint8_t ink;
        std::int32_t first_line;  // where the first showing row lands; -1: not drawn
        std::int32_t count;
    };
    const Case cases[] = {
        {0b111u << 10, 1, 12, 3},       // h = 3: (25 - 3) / 2 = 11, one lower for the lives digit
        {0b11u << 10, 1, 13, 2},        // h = 2: one more line above
        {0xFFFFFFu, 1, 2, 24},          // h = 24: from line 2 down to line 25
        {1u, 1, 13, 1},                 // a single row
        {0b111u << 10, 9, -1, 0},       // colour 9 (the paper) never shows
    };
    for (const Case& c : cases) {
        const Renderer r = centring_renderer(c.rows, c.ink);
        Frame f;
        f.clear(Color{7, 7, 7});
        // Lives 7 puts digit 7, the only inked tiles, in cell column 4.
        r.draw(f, HudState{.lives = 7, .melee_only = true});
        // The item: cell column 4 (pixels 32..39); only its left pixel of each pair is inked.
        for (std::int32_t line = 0; line < 30; ++line) {
            const bool inked = c.first_line >= 0 && line >= c.first_line && line < c.first_line + c.count;
            const Color expected = inked ? Color{255, 0, 0} : line < 25 ? Color{0, 0, 0} : Color{7, 7, 7};
            EXPECT_EQ(at(f, 32, static_cast<std::size_t>(line)), expected) << std::hex << c.rows << std::dec << " line " << line;
            // Pixel 33, the right pixel of each pair, is black on the strip and on every inked
            // line.
            if (line < 25 || inked) {
                EXPECT_EQ(at(f, 33, static_cast<std::size_t>(line)), Color{}) << line;
            }
        }
    }
}

TEST(HudMasks, SixExactSpritesOnlyWhileRecording) {
    Frame f;
    // window_masks adds sprites only between begin_sprite_table and end_sprite_table: none before,
    // then six on top of the test's one.
    hud::window_masks(f);
    EXPECT_EQ(f.sprite_count(), 0u);
    f.begin_sprite_table();
    render::Tile t;
    t.bytes.fill(0x11);
    render::Palette p{};
    p.fill(Color{255, 0, 0});
    const std::array<render::SpriteCell, 1> cells{render::SpriteCell{&t, 100, 20, {}}};
    f.sprite(render::HwSprite{100, 20, 1, 1, render::SatWriter::Object}, render::PaletteRef::Fixed(p), cells);
    hud::window_masks(f);
    EXPECT_EQ(f.sprite_count(), 7u);
    f.end_sprite_table();
    f.draw_sprite_table(0, f.sprite_count());
    EXPECT_EQ(at(f, 103, 24), Color{});
    EXPECT_EQ(at(f, 103, 25), (Color{255, 0, 0}));
}

}  // namespace
