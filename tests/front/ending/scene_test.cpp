// The staff-roll scene: its load, the staff lines written into plane A, the
// window, ripple and water bands, the closing colours and the hero.

#include "front/ending/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ending.hpp"
#include "support/cart/presets/video.hpp"
#include "video/render.hpp"

namespace {

namespace fx = support::ending;
using ending::scene::Scene;
using Image = std::vector<std::uint8_t>;
using Entry = std::array<std::uint16_t, 4>;

const Image& image() { return support::preset_image("ending"); }

// Loaded once like the cliff. The staff lines are passed in so the load turns them into font
// tiles.
const Scene& loaded() {
    static const Scene scene = [] {
        auto s = Scene::load(image(), fx::staff_lines());
        if (!s) throw std::runtime_error(s.error());
        return *std::move(s);
    }();
    return scene;
}

std::uint16_t cell(const vdp::Vdp& v, std::uint16_t plane, std::size_t row, std::size_t column) {
    // 128 bytes per row, 2 per cell: row 20, column 1 of plane B is at 0xE000 + 2560 + 2.
    const std::size_t a = plane + row * 128 + 2 * column;
    return static_cast<std::uint16_t>(v.vram[a] << 8 | v.vram[a + 1]);
}

std::uint16_t size_link(unsigned width, unsigned height, unsigned link) {
    return static_cast<std::uint16_t>((width - 1) << 10 | (height - 1) << 8 | link);
}

TEST(EndingScene, LoadsArtFontMapColoursWaterAndWindow) {
    const Scene& s = loaded();
    const vdp::Vdp& v = s.vdp;
    // Unlike the cliff, which starts black, the scene's load puts its colours straight into CRAM.
    for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(v.cram[i], fx::scene_colour(i)) << i;
    // The scene's map on plane B, its rows 20..22 replaced by the water.
    EXPECT_EQ(cell(v, 0xE000, 0, 0), 0x4000 + fx::SCENE_TILE + 3);
    for (std::size_t n : {0u, 1u, 7u, 8u, 39u, 63u}) {
        // Row 20 repeats the water tiles every 8 columns in reverse: column 0 takes water[7],
        // column 7 takes water[0], and column 8 takes water[7] again.
        EXPECT_EQ(cell(v, 0xE000, 20, n), 0x2140 + fx::water()[7 - n % 8]) << n;
        EXPECT_EQ(cell(v, 0xE000, 21, n), 0x21F2) << n;
        EXPECT_EQ(cell(v, 0xE000, 22, n), 0x21F3) << n;
    }
    // The font's glyphs as colour 1 on 0 from tile 1 on, the scene's art at its block's tile.
    const unsigned top = support::video::glyph_row(1, 0);
    // Each byte of 4-bit pixels holds two pixels, high nibble first. So the glyph's top bits 7 and
    // 6 become tile 1's first two pixels (byte 32), each as 1 or 0.
    EXPECT_EQ(v.vram[32] >> 4, (top >> 7) & 1u);
    EXPECT_EQ(v.vram[32] & 15u, (top >> 6) & 1u);
    EXPECT_NE(v.vram[32 * fx::SCENE_TILE], 0);
    const std::pair<std::size_t, std::int16_t> window[] = {{0, 256}, {32, 256}, {33, 0}, {189, 0}, {190, 256}, {223, 256}};
    for (const auto& [line, scroll] : window) EXPECT_EQ(v.hscroll[line][0], scroll) << line;
    ASSERT_EQ(s.staff_tiles.size(), 4u);
    const std::string line = fx::staff_lines()[1];
    // Each staff line's 19 characters become 19 font tile indices.
    for (std::size_t k = 0; k < 19; ++k) EXPECT_EQ(s.staff_tiles[1][k], support::video::char_tile(static_cast<unsigned char>(line[k])));
    EXPECT_EQ(s.hero[1][0], (rom::SpritePiece{-8, -32, 0x0024, 2, 4}));
    EXPECT_EQ(s.closing_palette, fx::closing_colours());
    EXPECT_EQ(s.masks, fx::masks());
    EXPECT_EQ(s.counter, 0u);
    EXPECT_EQ(s.lines_written, 0u);
}

TEST(EndingScene, StaffLinesTakeEveryOtherRowWithBlankRowsAfter) {
    Scene s = loaded();
    // As the tests below bear out, the arguments are: the number of staff lines to have written,
    // the roll scroll, the closing flag, and the hero's x.
    ending::scene::tick(s, 1, 0, false, 112);
    // Text cells carry bit 15 on the tile word; the blank rows hold 0x8000 alone.
    const auto text = [&](std::size_t j, std::size_t k) { return static_cast<std::uint16_t>(0x8000 | s.staff_tiles[j][k]); };
    for (std::size_t k = 0; k < 19; ++k) {
        EXPECT_EQ(cell(s.vdp, 0xC000, 0, 10 + k), text(0, k)) << k;
        for (std::size_t r = 1; r <= 3; ++r) EXPECT_EQ(cell(s.vdp, 0xC000, r, 10 + k), 0x8000) << r;
    }
    EXPECT_EQ(cell(s.vdp, 0xC000, 0, 9), 0) << "cells 10..28 only";
    EXPECT_EQ(cell(s.vdp, 0xC000, 0, 29), 0);
    EXPECT_EQ(s.lines_written, 1u);
    ending::scene::tick(s, 3, 5, false, 112);
    for (std::size_t k = 0; k < 19; ++k) {
        EXPECT_EQ(cell(s.vdp, 0xC000, 0, 10 + k), text(0, k));
        EXPECT_EQ(cell(s.vdp, 0xC000, 2, 10 + k), text(1, k));
        EXPECT_EQ(cell(s.vdp, 0xC000, 4, 10 + k), text(2, k));
        for (std::size_t r : {3u, 5u, 6u, 7u}) EXPECT_EQ(cell(s.vdp, 0xC000, r, 10 + k), 0x8000) << r;
    }
    // The vertical scroll is 304 plus the roll scroll: 304 + 5 = 309.
    EXPECT_EQ(s.vdp.vscroll[0], 309);
    // Line 32 wraps to row 0, replacing line 0 there.
    s.lines_written = 32;
    s.staff_tiles.resize(33, s.staff_tiles[3]);
    ending::scene::tick(s, 33, 0, false, 112);
    EXPECT_EQ(cell(s.vdp, 0xC000, 0, 10), text(3, 0));
}

TEST(EndingScene, RollScrollWrapsAtSixteenBits) {
    Scene s = loaded();
    ending::scene::tick(s, 1, 0xFFFF, false, 112);
    // 304 + 0xFFFF = 65839, which wraps to 303 in 16 bits.
    EXPECT_EQ(s.vdp.vscroll[0], 303);
}

TEST(EndingScene, WaterBandsAndRippleMoveEveryTick) {
    const auto sine = rom::Sine::load(image());
    ASSERT_TRUE(sine.has_value());
    Scene s = loaded();
    std::vector<std::int16_t> line159;
    std::int64_t wave = 0;
    for (std::uint32_t counter = 1; counter <= 40; ++counter) {
        ending::scene::tick(s, 1, 0, false, 112);
        // The phase advances 576 a tick from 256 within 1024 and is cut to a multiple of 64.
        // Counter 1 gives 832; counter 2 gives 1408 mod 1024 = 384.
        const std::int64_t v = sine->values[((576 * counter + 256) % 1024) / 64 * 64];
        // Each tick adds floor(v / 4) + 4v to the running wave.
        wave += static_cast<std::int64_t>(std::floor(static_cast<double>(v) / 4.0)) + 4 * v;
        // The line's offset is bits 16..31 of the wave's low 32 bits, less 16.
        const auto expected = static_cast<std::int16_t>(((static_cast<std::uint64_t>(wave) & 0xFFFFFFFFu) >> 16) - 16);
        EXPECT_EQ(s.vdp.hscroll[159][1], expected) << counter;
        line159.push_back(s.vdp.hscroll[159][1]);
        // Older values have moved up one line a tick.
        for (std::size_t k = 1; k < line159.size(); ++k) {
            EXPECT_EQ(s.vdp.hscroll[159 - k][1], line159[line159.size() - 1 - k]) << counter << " " << k;
        }
        if (counter == 1) {
            // The bands below the ripple move at different speeds: 160..164 go -2 then -3,
            // 165..168 go -3 then -5, and 169 stays 0.
            EXPECT_EQ(s.vdp.hscroll[160][1], -2);
            EXPECT_EQ(s.vdp.hscroll[164][1], -2);
            EXPECT_EQ(s.vdp.hscroll[165][1], -3);
            EXPECT_EQ(s.vdp.hscroll[168][1], -3);
            EXPECT_EQ(s.vdp.hscroll[169][1], 0);
        }
        if (counter == 2) {
            EXPECT_EQ(s.vdp.hscroll[160][1], -3);
            EXPECT_EQ(s.vdp.hscroll[165][1], -5);
        }
    }
    EXPECT_EQ(s.vdp.hscroll[30][1], 0) << "the ripple stops at line 31";
}

TEST(EndingScene, ColourLineOneTurnsOnlyWhileClosing) {
    Scene s = loaded();
    // Four ticks with closing off leave CRAM unchanged.
    for (int t = 0; t < 4; ++t) ending::scene::tick(s, 1, 0, false, 112);
    for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(s.vdp.cram[i], fx::scene_colour(i)) << i;
    for (int t = 0; t < 3; ++t) ending::scene::tick(s, 1, 0, true, 112);
    for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(s.vdp.cram[i], fx::scene_colour(i)) << "counter 5..7, " << i;
    // Counter 8, with closing on, takes colours 16..31 one fade step toward the closing colours;
    // the other lines keep the scene's colours.
    ending::scene::tick(s, 1, 0, true, 112);
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint16_t expected = i >= 16 && i < 32 ? render::fade_level_step(fx::scene_colour(i), fx::closing_colours()[i - 16])
                                                         : fx::scene_colour(i);
        EXPECT_EQ(s.vdp.cram[i], expected) << i;
    }
    for (int t = 0; t < 28; ++t) ending::scene::tick(s, 1, 0, true, 112);
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(s.vdp.cram[16 + i], fx::closing_colours()[i]) << "seven steps reach it";
}

TEST(EndingScene, HeroStandsAndWalksWithAFramePerEightTicks) {
    Scene s = loaded();
    ending::scene::tick(s, 1, 0, false, 112);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(s.vdp.sprites[k], fx::masks()[k]);
    // Hero at x 112: 112 + 128 - 8 = 232. Its tile words gain 0x2000, and its two pieces link 6 to
    // 7 to the end.
    EXPECT_EQ(s.vdp.sprites[6], (Entry{258, size_link(2, 4, 7), 0x2020, 232}));
    EXPECT_EQ(s.vdp.sprites[7], (Entry{282, size_link(1, 1, 0), 0x2030, 248}));
    EXPECT_EQ(s.vdp.sprites[8], Entry{});
    for (int t = 2; t <= 7; ++t) ending::scene::tick(s, 1, 0, false, 112);
    // Frame 0 holds through counter 7; the eighth tick shows the next frame, tile 0x2024.
    EXPECT_EQ(s.vdp.sprites[6][2], 0x2020) << "counter 7";
    ending::scene::tick(s, 1, 0, false, 500);
    EXPECT_EQ(s.vdp.sprites[6], (Entry{258, size_link(2, 4, 7), 0x2024, (500 - 8 + 128) % 512}));
}

TEST(EndingScene, HeroPiecesBeyondTheTableAreDropped) {
    Scene s = loaded();
    // 80 pieces in frame 0 overrun the 74 entries after the masks.
    s.hero[0].assign(80, rom::SpritePiece{0, 0, 0x0100, 1, 1});
    ending::scene::tick(s, 1, 0, false, 112);
    for (std::size_t k = 6; k < 80; ++k) EXPECT_EQ(s.vdp.sprites[k][2], 0x2100) << k;
    // The table's last entry ends the chain with link 0.
    EXPECT_EQ(s.vdp.sprites[79][1] & 0x7F, 0);
}

TEST(EndingScene, AnyFailingReadFailsTheLoad) {
    Image no_closing = image();
    support::put_word(no_closing, 0x43222 + 2 * 940, 0xFFFE);
    const std::pair<const char*, Image> cases[] = {
        {"image ends before the art table", Image(image().begin(), image().begin() + 0x49E0)},
        {"hero mapping unterminated", no_closing},
        {"empty image", Image{}},
    };
    for (const auto& [name, img] : cases) {
        const auto s = Scene::load(img, fx::staff_lines());
        // The staff lines are the valid preset lines, so only the image decides whether the load
        // fails.
        EXPECT_FALSE(s.has_value()) << name;
    }
}

}  // namespace
