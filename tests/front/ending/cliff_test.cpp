// The cliff picture: its load from the ending art table, and its timeline of
// plane slide, colour cycling, fades, figure, trail and sparkles.

#include "front/ending/cliff.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "video/render.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ending.hpp"

namespace {

namespace fx = support::ending;
using ending::cliff::Cliff;
using Image = std::vector<std::uint8_t>;
using Entry = std::array<std::uint16_t, 4>;

// Returns the shared "ending" preset image; tests that need a corrupted image copy it first and
// patch the copy, so this preset itself is never changed.
const Image& image() { return support::preset_image("ending"); }

const Cliff& loaded() {
    // Builds the cliff once in a function-local static. A failed load throws with the load's
    // error, so a broken preset fails every test that uses it instead of letting them run on an
    // empty picture. Tests that tick copy it first.
    static const Cliff cliff = [] {
        auto c = Cliff::load(image());
        if (!c) throw std::runtime_error(c.error());
        return *std::move(c);
    }();
    return cliff;
}

// The cliff after ticks 1..c, as the ending runs it.
Cliff at(std::uint32_t c) {
    // Copies the cached cliff so the ticks below never change the shared one.
    Cliff cliff = loaded();
    // Starts at 1 because the loaded cliff already reflects tick 0. Ticks run in order because the
    // colour rotation builds up, one step each fourth tick; skipping ticks would leave a different
    // palette.
    for (std::uint32_t t = 1; t <= c; ++t) ending::cliff::tick(cliff, t);
    return cliff;
}

std::uint16_t vram_word(const vdp::Vdp& v, std::size_t a) {
    // Byte a is the high half of the word, so bytes 0x12, 0x34 give 0x1234.
    return static_cast<std::uint16_t>(v.vram[a] << 8 | v.vram[a + 1]);
}

// Size and link word of a piece of `width` x `height` cells linking to `link`.
std::uint16_t size_link(unsigned width, unsigned height, unsigned link) {
    // Width and height go in as cell counts less one, at bits 10 and 8, with the link in the low
    // bits. For example, 2 by 2 linking to 7 gives 0x400 + 0x100 + 7 = 0x0507.
    return static_cast<std::uint16_t>((width - 1) << 10 | (height - 1) << 8 | link);
}

std::array<std::uint16_t, 64> palette_of_preset() {
    std::array<std::uint16_t, 64> p{};
    // The palette as the preset stores it, before the load rotates any entry.
    for (unsigned i = 0; i < 64; ++i) p[i] = fx::cliff_colour(i);
    return p;
}

TEST(Cliff, LoadsArtMapsColoursMappingsAndMasks) {
    const Cliff& c = loaded();
    // Map A on plane A from the table's +8, map B on plane B from +12.
    EXPECT_EQ(vram_word(c.vdp, 0xC000), fx::CLIFF_TILE);
    // Plane rows are 128 bytes (64 two-byte cells), so this reads row 1, column 3.
    EXPECT_EQ(vram_word(c.vdp, 0xC000 + 128 + 2 * 3), fx::CLIFF_TILE + (40 + 3) % 16);
    // Plane B's words carry 0x2000 above the tile index; the plane A words above do not.
    EXPECT_EQ(vram_word(c.vdp, 0xE000 + 2), 0x2000 + fx::CLIFF_TILE + 6);
    // The tiles went to the block's first tile.
    EXPECT_EQ(c.vdp.vram[32 * fx::CLIFF_TILE], 0x12);
    // Tick 0 rotated colours 40..44 once.
    std::array<std::uint16_t, 64> expected = palette_of_preset();
    // With 41 as the new first element, colour 41 moves to 40 and colour 40 moves to 44: one left
    // step of the five entries.
    std::rotate(expected.begin() + 40, expected.begin() + 41, expected.begin() + 45);
    EXPECT_EQ(c.palette, expected);
    ASSERT_EQ(c.figure.size(), 2u);
    EXPECT_EQ(c.figure[0], (rom::SpritePiece{-8, -16, 0x0010, 2, 2}));
    EXPECT_EQ(c.particles[0].size(), 1u);
    EXPECT_EQ(c.particles[1][0].tile, 0x0002);
    EXPECT_EQ(c.masks, fx::masks());
    // Tick 0: black, masks only, plane A 80 pixels to the left.
    EXPECT_EQ(c.vdp.cram, (std::array<std::uint16_t, 64>{}));
    // The six masks fill the first entries, and every one of the other 74 entries stays zero at
    // tick 0.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(c.vdp.sprites[k], fx::masks()[k]);
    for (std::size_t k = 6; k < 80; ++k) EXPECT_EQ(c.vdp.sprites[k], Entry{}) << k;
    // The first and the last line both read -80, so the whole plane is shifted, not one band.
    EXPECT_EQ(c.vdp.hscroll[0][0], -80);
    EXPECT_EQ(c.vdp.hscroll[223][0], -80);
}

TEST(Cliff, PlaneASlidesIntoPlace) {
    // Each case ticks a fresh cliff once, at tick c, so the scroll depends on c alone. It holds at
    // -80 through 78, is -75 at 94 and -1 at 333, then reaches 0 at 334 and stays there.
    const std::pair<std::uint32_t, std::int16_t> cases[] = {{77, -80}, {78, -80}, {94, -75}, {333, -1}, {334, 0}, {5000, 0}};
    for (const auto& [c, scroll] : cases) {
        Cliff cliff = loaded();
        ending::cliff::tick(cliff, c);
        EXPECT_EQ(cliff.vdp.hscroll[100][0], scroll) << c;
        // Column 1 (plane B) is not moved at any of these ticks.
        EXPECT_EQ(cliff.vdp.hscroll[100][1], 0) << c;
    }
}

TEST(Cliff, ColoursFadeInFlashWhiteAndReturn) {
    const std::array<std::uint16_t, 64> black{};
    std::array<std::uint16_t, 64> white;
    white.fill(0x0EEE);
    Cliff cliff = loaded();
    // seen keeps the colours actually shown each tick; palette keeps the target colours that the
    // fades step toward.
    std::map<std::uint32_t, std::array<std::uint16_t, 64>> seen, palette;
    for (std::uint32_t c = 1; c <= 1110; ++c) {
        ending::cliff::tick(cliff, c);
        seen[c] = cliff.vdp.cram;
        palette[c] = cliff.palette;
        // On these ticks the shown colours equal the targets exactly, with no fade step left over.
        if (c == 47 || c == 902 || c == 1108) {
            EXPECT_EQ(cliff.vdp.cram, cliff.palette) << c;
        }
    }
    // Seven steps reach the colours that did not cycle meanwhile.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(seen[46][i], palette[46][i]) << i;
    EXPECT_EQ(seen[32], black);
    EXPECT_EQ(seen[33], black) << "the window opens on an odd tick";
    for (std::size_t i = 0; i < 64; ++i) {
        // Tick 34 is the first step: one fade step from black toward each target colour.
        EXPECT_EQ(seen[34][i], render::fade_level_step(0, palette[34][i])) << i;
    }
    EXPECT_EQ(seen[35], seen[34]) << "no step on odd ticks";
    EXPECT_EQ(seen[903], seen[902]);
    // The flash begins on 904, one step from what 903 showed toward white.
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(seen[904][i], render::fade_level_step(seen[903][i], 0x0EEE)) << i;
    EXPECT_EQ(seen[907], seen[904]);
    EXPECT_EQ(seen[928], white) << "seven steps reach white";
    EXPECT_EQ(seen[931], white);
    EXPECT_EQ(seen[1055], white) << "the way back steps every 8th tick";
    EXPECT_NE(seen[1056], white);
}

// The loaded palette already carries tick 0's rotation. Ticks 1..3 leave it alone, and tick 4
// rotates 40..44 again, so 40 takes 41's colour and 44 takes 40's. Entries 39 and 45 show where
// the band ends.
TEST(Cliff, FiveColoursCycleEveryFourthTick) {
    Cliff cliff = loaded();
    const auto before = cliff.palette;
    for (std::uint32_t c = 1; c <= 3; ++c) ending::cliff::tick(cliff, c);
    EXPECT_EQ(cliff.palette, before);
    ending::cliff::tick(cliff, 4);
    EXPECT_EQ(cliff.palette[40], before[41]);
    EXPECT_EQ(cliff.palette[44], before[40]);
    EXPECT_EQ(cliff.palette[39], before[39]);
    EXPECT_EQ(cliff.palette[45], before[45]);
}

TEST(Cliff, FigureAndTrailFollowTheTimeline) {
    {
        // By 334 plane A has stopped sliding. The figure follows the six masks from entry 6 on.
        const Cliff c = at(334);
        // The figure at its offsets + (144, 0) on screen, then particle 0.
        EXPECT_EQ(c.vdp.sprites[6], (Entry{128 - 16, size_link(2, 2, 7), 0x6010, 128 + 144 - 8}));
        EXPECT_EQ(c.vdp.sprites[7], (Entry{128, size_link(1, 1, 8), 0x6014, 128 + 144 + 8}));
        // The particle's tile word is 0x40FE, and link 0 ends the chain here.
        EXPECT_EQ(c.vdp.sprites[8], (Entry{128 - 4, size_link(1, 1, 0), 0x40FE, 257 - 4}));
        EXPECT_EQ(c.vdp.sprites[9], Entry{});
        EXPECT_EQ(c.vdp.sprites[5], fx::masks()[5]);
    }
    {
        const Cliff c = at(700);
        // Particle 58 (the 30th, entry 37): screen (158, 48) plus its offset (-4, -4).
        const Entry last = c.vdp.sprites[37];
        EXPECT_EQ(last, (Entry{128 + 48 - 4, size_link(1, 1, 0), 0x40FF, 128 + 158 - 4}));
        // Entry 36 links on to 37, whose link 0 closes the trail.
        EXPECT_EQ(c.vdp.sprites[36][1] & 0x7F, 37);
        EXPECT_EQ(c.vdp.sprites[38], Entry{});
    }
    {
        const Cliff c = at(1052);
        // At 1052 the figure is gone, and entry 6 holds a lone particle at screen (208, 144), less
        // its (-4, -4) offset.
        EXPECT_EQ(c.vdp.sprites[6], (Entry{128 + 144 - 4, size_link(1, 1, 0), 0x40FE, 128 + 208 - 4}));
        EXPECT_EQ(c.vdp.sprites[7], Entry{});
    }
    {
        const Cliff c = at(1200);
        // Sparkle 24 (entry 18, group 6) uses the second mapping and tile $60CB: a = 124,
        // 13a mod 31 = 0, 7a mod 15 = 13.
        EXPECT_EQ(c.vdp.sprites[18], (Entry{13 + 144 - 4 + 128, size_link(1, 1, 19), 0x60CD, 208 - 3 + 128}));
        EXPECT_EQ(c.vdp.sprites[35][1] & 0x7F, 0) << "30 sparkles end at entry 35";
    }
}

TEST(Cliff, PiecesBeyondTheTableAreDropped) {
    Cliff cliff = loaded();
    // 80 one-cell pieces are more than the 74 entries left after the six masks.
    cliff.figure.assign(80, rom::SpritePiece{0, 0, 0x0100, 1, 1});
    ending::cliff::tick(cliff, 400);
    // Every entry past the masks is taken by a figure piece, each with 0x6000 added to its tile
    // word.
    for (std::size_t k = 6; k < 80; ++k) EXPECT_EQ(cliff.vdp.sprites[k][2], 0x6100) << k;
    // 78 still links to 79, but the table's last entry ends with link 0 instead of pointing past
    // the table.
    EXPECT_EQ(cliff.vdp.sprites[78][1] & 0x7F, 79);
    EXPECT_EQ(cliff.vdp.sprites[79][1] & 0x7F, 0);
}

TEST(Cliff, AnyFailingReadFailsTheLoad) {
    struct Case {
        const char* name;
        Image image;
    };
    // Each case corrupts or trims its own copy of the image; the case name says which read is
    // meant to fail.
    Image far_table = image();
    support::put_long(far_table, 0x80028, 0x000FFFFE);
    Image no_figure = image();
    support::put_word(no_figure, 0x43222 + 2 * 936, 0xFFFE);
    const Case cases[] = {
        {"table pointer outside", far_table},
        {"figure mapping unterminated", no_figure},
        {"image ends before the table", Image(image().begin(), image().begin() + 0x80020)},
        {"empty image", Image{}},
    };
    for (const auto& c : cases) {
        const auto cliff = Cliff::load(c.image);
        EXPECT_FALSE(cliff.has_value()) << c.name;
        // error() is read only when the load failed, and every failure must carry a non-empty
        // message.
        if (!cliff) {
            EXPECT_FALSE(cliff.error().empty()) << c.name;
        }
    }
}

}  // namespace
