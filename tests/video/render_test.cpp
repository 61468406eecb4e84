/*
 * Checks Frame, the buffer every drawing call writes into. Indexed pixels keep their palette slot,
 * so pixels of a CRAM-line palette can be recoloured later by change_cram_line from a given row
 * down, while direct and fixed-palette pixels never change. Slots are interned per palette and
 * line, and when a new palette would pass SLOT_LIMIT the picture is baked into plain colours.
 * Writes obey a line clip and high-sprite marks, and view x is shifted by an origin that a wide
 * frame centres or aligns to the stage. clear resets slots, changes and marks but keeps the clip
 * and origin.
 */
#include "video/render.hpp"
#include "support/video/frame_probe.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using render::Color;
using render::CramChange;
using render::Flip;
using render::Frame;
using render::Palette;
using render::PaletteRef;
using render::Sample;
using render::Tile;

constexpr Color RED{255, 0, 0};
constexpr Color GREEN{0, 255, 0};
constexpr Color BLUE{0, 0, 255};
constexpr Color BLACK{0, 0, 0};
constexpr Color WHITE{255, 255, 255};

using support::at;

// Colour i of the palette is (i * 16, seed, 0): every index tells itself apart.
Palette ramp(std::uint8_t seed) {
    Palette p{};
    // Index i is red i * 16 and green seed, so index 3 is 48 red, and palettes with different
    // seeds differ.
    for (std::size_t i = 0; i < 16; ++i) p[i] = Color{static_cast<std::uint8_t>(i * 16), seed, 0};
    return p;
}

// Pixel (x, y) of the tile holds index (x + y) & 15 with 0 replaced by 15,
// except pixel (0, 0) which is transparent; so rows and columns are told apart.
Tile gradient_tile() {
    Tile t;
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            // The index grows by 2 per row, so a mirrored row and a mirrored column land on
            // different indices. Where v wraps to 0 (e.g. x 2, y 7 gives 16 & 15), it is turned
            // into 15, which leaves (0, 0) as the only transparent pixel.
            unsigned v = (x + 2 * y) & 15;
            if (v == 0) v = 15;
            if (x == 0 && y == 0) v = 0;
            // Row y's eight pixels use bytes 4y..4y+3. The even pixel goes in the high nibble, and
            // the other nibble of the byte is kept.
            auto& byte = t.bytes[4 * y + x / 2];
            byte = static_cast<std::uint8_t>((x & 1) ? (byte & 0xF0) | v : (byte & 0x0F) | (v << 4));
        }
    }
    return t;
}

Tile solid_tile(std::uint8_t index) {
    Tile t;
    // Both nibbles hold index, so every pixel has it; solid_tile(0) is fully transparent.
    t.bytes.fill(static_cast<std::uint8_t>(index << 4 | index));
    return t;
}

TEST(Tile, HighNibbleIsTheEvenPixel) {
    Tile t;
    // Byte 13 is the second byte of row 3, so it holds pixels 2 and 3.
    t.bytes[4 * 3 + 1] = 0xA5;  // row 3, pixels 2 and 3
    EXPECT_EQ(t.index(2, 3), 0xA);
    EXPECT_EQ(t.index(3, 3), 0x5);
    EXPECT_EQ(t.index(2, 2), 0);
}

// A new frame is 320 x 224 pixels, three bytes each, all zero, with origin 0.
TEST(Frame, NewFrameIsBlackAndHashesToTheZeroPicture) {
    Frame f;
    EXPECT_EQ(f.width(), render::WIDTH);
    EXPECT_EQ(f.origin_x(), 0);
    ASSERT_EQ(f.rgb().size(), 320u * 224u * 3u);
    for (const std::uint8_t b : f.rgb()) ASSERT_EQ(b, 0);
    // FNV-1a 64 of 320 x 224 x 3 zero bytes.
    EXPECT_EQ(f.checksum(), 0xed40dc4a6c4fc325ull);
}

// With no art pack, scales other than 1 are refused and the output has the native size.
// set_art_pack(nullptr) still resets the picture to black.
TEST(Frame, WithoutAnArtPackTheOutputIsTheNativePicture) {
    Frame f(render::WIDE_WIDTH);
    EXPECT_EQ(f.art_pack(), nullptr);
    EXPECT_FALSE(f.set_output_scale(4));
    EXPECT_FALSE(f.set_output_scale(0));
    EXPECT_EQ(f.output_scale(), 1u);
    EXPECT_EQ(f.output_width(), render::WIDE_WIDTH);
    EXPECT_EQ(f.output_height(), render::HEIGHT);
    // Removing the (absent) pack clears the picture to black.
    f.clear(RED);
    f.set_art_pack(nullptr);
    EXPECT_EQ(f.art_pack(), nullptr);
    EXPECT_EQ(at(f, 0, 0), BLACK);
    EXPECT_EQ(f.presentation_rgb().size(), render::WIDE_WIDTH * render::HEIGHT * 3);
}

TEST(Frame, ChecksumCoversEveryByteOfAWideFrame) {
    Frame f(render::WIDE_WIDTH);
    f.clear(Color{1, 2, 3});
    // FNV-1a 64 of 398 x 224 repetitions of the bytes 1, 2, 3.
    EXPECT_EQ(f.checksum(), 0xd92dcbbb9f332125ull);
}

// Widths below 320 or above INT32_MAX stop in an assertion, so signed view arithmetic on columns
// cannot overflow.
TEST(FrameDeathTest, WidthOutsideTheConsoleRangeStops) {
    EXPECT_DEATH(Frame(319), "assertion failed: width >= WIDTH && width <= i32::MAX as usize");
    EXPECT_DEATH(Frame(std::size_t{1} << 31), "assertion failed: width >= WIDTH");
}

// On the wide frame, view x -39 is column 0 and 358 is column 397. So the first bytes after the
// header are red and the last three are blue, with raw RGB rows in between.
TEST(Frame, WritePpmHeaderAndPicture) {
    Frame f(render::WIDE_WIDTH);
    f.pixel(-39, 0, RED);
    f.pixel(358, 223, BLUE);
    std::ostringstream out;
    ASSERT_TRUE(f.write_ppm(out).has_value());
    const std::string text = out.str();
    const std::string header = "P6\n398 224\n255\n";
    ASSERT_EQ(text.size(), header.size() + 398u * 224u * 3u);
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_EQ(text.substr(header.size(), 3), std::string("\xff\0\0", 3));
    EXPECT_EQ(text.substr(text.size() - 3), std::string("\0\0\xff", 3));
}

// A stream that failed to open makes write_ppm return an error with a non-empty message instead of
// a value.
TEST(Frame, WritePpmReportsAFailingStream) {
    Frame f;
    std::ofstream out("/nonexistent-dir/frame.ppm", std::ios::binary);
    const auto r = f.write_ppm(out);
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().empty());
}

// Slots are numbered in interning order from 0. The same palette under another line, or as Fixed,
// takes a new slot; so b, the fourth distinct entry, is slot 3 and the table holds four.
TEST(Frame, InterningReusesOnlyTheSamePaletteUnderTheSameLine) {
    Frame f;
    const Palette a = ramp(1);
    const Palette b = ramp(2);
    const render::Slot s0 = f.slot(PaletteRef::Cram(0, a));
    EXPECT_EQ(f.slot(PaletteRef::Cram(0, a)), s0);
    const render::Slot s1 = f.slot(PaletteRef::Cram(1, a));
    const render::Slot s2 = f.slot(a);  // a plain palette is Fixed
    const render::Slot s3 = f.slot(PaletteRef::Fixed(b));
    EXPECT_NE(s1, s0);
    EXPECT_NE(s2, s0);
    EXPECT_NE(s2, s1);
    EXPECT_EQ(s3, 3u);
    EXPECT_EQ(f.slot(PaletteRef::Fixed(a)), s2);
    EXPECT_EQ(f.slot_count(), 4u);
}

TEST(Frame, The257thPaletteBakesTheFrame) {
    Frame f;
    for (std::uint32_t i = 0; i < render::SLOT_LIMIT; ++i) {
        const render::Slot s = f.slot(PaletteRef::Cram(2, ramp(static_cast<std::uint8_t>(i))));
        ASSERT_EQ(s, i);
        f.index_pixel(static_cast<std::int32_t>(i), 0, s, 3);
    }
    ASSERT_EQ(f.slot_count(), 256u);
    const render::Slot fresh = f.slot(PaletteRef::Cram(2, Palette{}));
    EXPECT_EQ(fresh, 0u);
    EXPECT_EQ(f.slot_count(), 1u);
    // Earlier pixels keep their colours, and a CRAM write no longer reaches them.
    f.change_cram_line(CramChange{0, 2, Palette{}});
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(at(f, i, 0), (Color{48, static_cast<std::uint8_t>(i), 0})) << i;
    }
}

TEST(Frame, SlotsInternedAfterABakeStillFollowRecordedChanges) {
    Frame f;
    f.change_cram_line(CramChange{100, 1, Palette{WHITE, WHITE}});
    // The uint8_t cast wraps i = 256 back to ramp(0), which reuses slot 0. So the all-red palette
    // is the distinct entry past the limit and is interned after the bake. Even so, the change
    // recorded at row 100 before the bake still splits rows 99 and 100.
    for (std::uint32_t i = 0; i <= render::SLOT_LIMIT; ++i) f.slot(PaletteRef::Cram(1, ramp(static_cast<std::uint8_t>(i))));
    const render::Slot s = f.slot(PaletteRef::Cram(1, Palette{RED, RED}));
    f.index_pixel(0, 99, s, 1);
    f.index_pixel(0, 100, s, 1);
    EXPECT_EQ(at(f, 0, 99), RED);
    EXPECT_EQ(at(f, 0, 100), WHITE);
}

// name becomes the suffix of each instantiated test.
struct ChangeCase {
    const char* name;
    std::vector<CramChange> changes;
    // Colour shown at rows 0, 99, 100, 223 by a pixel of CRAM line 1, index 1.
    std::array<Color, 4> expected;
};

class CramChanges : public ::testing::TestWithParam<ChangeCase> {};

// The first size / 2 changes are recorded before the pixels and the rest after, so both orders are
// exercised. With three changes, one goes before and two after.
TEST_P(CramChanges, RecolourFromTheirLineDown) {
    const ChangeCase& c = GetParam();
    const std::array<std::int32_t, 4> rows{0, 99, 100, 223};
    Frame f;
    const render::Slot s = f.slot(PaletteRef::Cram(1, Palette{BLACK, RED}));
    // Changes may come before or after the pixels they recolour.
    for (std::size_t i = 0; i < c.changes.size() / 2; ++i) f.change_cram_line(c.changes[i]);
    for (const std::int32_t row : rows) f.index_pixel(5, row, s, 1);
    for (std::size_t i = c.changes.size() / 2; i < c.changes.size(); ++i) f.change_cram_line(c.changes[i]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(at(f, 5, static_cast<std::size_t>(rows[i])), c.expected[i]) << "row " << rows[i];
    }
}

// The cases pin the rules. A change acts from its row to the bottom on its own line only. The
// later of two changes on one row wins. Changes are ordered by row whatever order they arrive in,
// so a row-0 change added last covers only rows above the row-50 change.
INSTANTIATE_TEST_SUITE_P(
    Frame, CramChanges,
    ::testing::Values(
        ChangeCase{"none", {}, {RED, RED, RED, RED}},
        ChangeCase{"at_line_0", {{0, 1, Palette{BLACK, GREEN}}}, {GREEN, GREEN, GREEN, GREEN}},
        ChangeCase{"at_line_100", {{100, 1, Palette{BLACK, GREEN}}}, {RED, RED, GREEN, GREEN}},
        ChangeCase{"other_line", {{0, 2, Palette{BLACK, GREEN}}}, {RED, RED, RED, RED}},
        ChangeCase{"same_line_later_wins", {{100, 1, Palette{BLACK, GREEN}}, {100, 1, Palette{BLACK, BLUE}}},
                   {RED, RED, BLUE, BLUE}},
        ChangeCase{"added_out_of_order", {{100, 1, Palette{BLACK, BLUE}}, {50, 1, Palette{BLACK, GREEN}}},
                   {RED, GREEN, BLUE, BLUE}},
        ChangeCase{"earlier_line_added_later_does_not_override",
                   {{50, 1, Palette{BLACK, GREEN}}, {100, 1, Palette{BLACK, BLUE}}, {0, 1, Palette{BLACK, WHITE}}},
                   {WHITE, GREEN, BLUE, BLUE}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(Frame, ChangesNeverReachDirectOrFixedPixels) {
    Frame f;
    const Palette p{BLACK, RED};
    const render::Slot fixed = f.slot(PaletteRef::Fixed(p));
    const render::Slot cram = f.slot(PaletteRef::Cram(0, p));
    f.index_pixel(0, 10, fixed, 1);
    f.index_pixel(1, 10, cram, 1);
    f.pixel(2, 10, RED);
    f.change_cram_line(CramChange{0, 0, Palette{BLACK, GREEN}});
    EXPECT_EQ(at(f, 0, 10), RED);
    EXPECT_EQ(at(f, 1, 10), GREEN);
    EXPECT_EQ(at(f, 2, 10), RED);
}

// After clear, slots, CRAM changes and high marks are gone, while the origin set by align_world
// and the line clip remain. The wide frame is filled out to its last column, 397.
TEST(Frame, ClearEmptiesSlotsChangesAndMarksButKeepsModes) {
    Frame f(render::WIDE_WIDTH);
    f.slot(ramp(1));
    f.change_cram_line(CramChange{0, 0, Palette{BLACK, GREEN}});
    f.mark_high_sprites(true);
    f.pixel(0, 0, RED);
    f.align_world(0, 2000);
    f.clip_lines(100);
    f.clear(BLUE);
    EXPECT_EQ(f.slot_count(), 0u);
    EXPECT_EQ(f.origin_x(), 0);
    EXPECT_EQ(at(f, 397, 223), BLUE);
    // A CRAM write from before the clear no longer applies.
    const render::Slot s = f.slot(PaletteRef::Cram(0, Palette{BLACK, RED}));
    f.index_pixel(0, 5, s, 1);
    EXPECT_EQ(at(f, 0, 5), RED);
    // The mark of the pixel drawn before is gone: a write behind high sprites lands.
    f.behind_high_sprites(true);
    f.pixel(1, 0, WHITE);
    EXPECT_EQ(at(f, 1, 0), WHITE);
    // The clip stays in force after the clear.
    f.pixel(0, 100, WHITE);
    EXPECT_EQ(at(f, 0, 100), BLUE);
}

// A slot number from before clear names no slot afterwards, and drawing with it gives black.
// Column 1 stays white because the tile starts at x 8.
TEST(Frame, AStaleSlotAfterAClearShowsBlack) {
    Frame f;
    f.slot(Palette{});
    const render::Slot stale = f.slot(Palette{RED, RED});
    f.clear(WHITE);
    f.index_pixel(0, 0, stale, 1);
    f.tile_slot(solid_tile(1), stale, 8, 0);
    EXPECT_EQ(at(f, 0, 0), BLACK);
    EXPECT_EQ(at(f, 8, 0), BLACK);
    EXPECT_EQ(at(f, 1, 0), WHITE);
}

TEST(Frame, BackdropIsAnIndexedColourThatFollowsChanges) {
    Frame f;
    f.pixel(3, 3, RED);
    f.clear_backdrop(PaletteRef::Cram(0, ramp(9)), 0x12);  // index & 15 = 2
    EXPECT_EQ(at(f, 3, 3), (Color{32, 9, 0}));
    f.change_cram_line(CramChange{200, 0, Palette{BLACK, BLACK, GREEN}});
    EXPECT_EQ(at(f, 319, 199), (Color{32, 9, 0}));
    EXPECT_EQ(at(f, 319, 200), GREEN);
}

TEST(Frame, TileClipsAtEveryEdge) {
    const Tile t = solid_tile(1);
    const Palette p{BLACK, RED};
    struct Case {
        std::int32_t x, y;
        std::size_t col0, col1, row0, row1;  // drawn frame rectangle, exclusive ends
    };
    // Each case gives the rectangle the 8x8 tile must cover: x -3 keeps columns 0..4, and y -6
    // keeps rows 0..1. Tiles wholly off the frame, even at INT32_MIN or INT32_MAX, draw nothing.
    const Case cases[] = {
        {-3, 0, 0, 5, 0, 8},       {316, 10, 316, 320, 10, 18}, {20, 220, 20, 28, 220, 224},
        {20, -6, 20, 28, 0, 2},    {-8, 0, 0, 0, 0, 0},         {320, 0, 0, 0, 0, 0},
        {0, 224, 0, 0, 0, 0},      {INT32_MIN, 0, 0, 0, 0, 0},   {INT32_MAX, INT32_MAX, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Frame f;
        f.tile(t, p, c.x, c.y);
        std::size_t drawn = 0;
        for (std::size_t row = 0; row < 224; ++row) {
            for (std::size_t col = 0; col < 320; ++col) {
                const bool inside = col >= c.col0 && col < c.col1 && row >= c.row0 && row < c.row1;
                if (at(f, col, row) == RED) ++drawn;
                ASSERT_EQ(at(f, col, row), inside ? RED : BLACK) << c.x << "," << c.y << " at " << col << "," << row;
            }
        }
        EXPECT_EQ(drawn, (c.col1 - c.col0) * (c.row1 - c.row0));
    }
}

TEST(Frame, TileAtNegativeXShowsItsRightColumns) {
    Frame f;
    const Palette p = ramp(0);
    const Tile t = gradient_tile();
    f.tile(t, p, -3, 0);
    // At x -3, frame column dx shows tile column dx + 3.
    for (unsigned dx = 0; dx < 5; ++dx) {
        EXPECT_EQ(at(f, dx, 1), p[t.index(dx + 3, 1)]) << dx;
    }
}

TEST(Frame, FlipsMirrorColumnsAndRows) {
    const Palette p = ramp(0);
    const Tile t = gradient_tile();
    for (const Flip flip : {Flip{}, Flip{true, false}, Flip{false, true}, Flip{true, true}}) {
        Frame f;
        f.clear(WHITE);
        f.tile(t, p, 10, 20, flip);
        for (unsigned dy = 0; dy < 8; ++dy) {
            for (unsigned dx = 0; dx < 8; ++dx) {
                // Flip x reads tile column 7 - dx and flip y reads row 7 - dy. Index 0 leaves the
                // white backdrop visible.
                const std::uint8_t index = t.index(flip.x ? 7 - dx : dx, flip.y ? 7 - dy : dy);
                const Color want = index == 0 ? WHITE : p[index];
                ASSERT_EQ(at(f, 10 + dx, 20 + dy), want) << flip.x << flip.y << " " << dx << "," << dy;
            }
        }
    }
}

TEST(Frame, IndexZeroIsTransparentInTilesButAColourForIndexPixel) {
    Frame f;
    f.clear(WHITE);
    const Palette p{GREEN, RED};
    f.tile(solid_tile(0), p, 0, 0);
    EXPECT_EQ(at(f, 0, 0), WHITE);
    // index_pixel draws index 0 as palette colour 0, and 0x11 & 15 gives index 1.
    f.index_pixel(0, 0, f.slot(p), 0);
    EXPECT_EQ(at(f, 0, 0), GREEN);
    f.index_pixel(1, 0, f.slot(p), 0x11);  // the index is taken mod 16
    EXPECT_EQ(at(f, 1, 0), RED);
}

// The run writer against its pixel writer, a pixel at a time, index 0 a
// colour; runs hanging off either edge, on clipped lines and over marked
// pixels while behind.
TEST(Frame, IndexRunWritesWhatItsPixelsWould) {
    struct Case {
        std::size_t width;
        std::int32_t x, y;
        std::optional<std::size_t> clip;
        bool behind;
    };
    const Case cases[] = {
        {320, 10, 5, std::nullopt, false},  {320, -7, 0, std::nullopt, false},  {320, 310, 223, std::nullopt, false},
        {398, -45, 100, std::nullopt, false}, {398, 350, 100, std::nullopt, false}, {320, 4, 60, 60, false},
        {320, 4, 59, 60, false},             {320, 0, 30, std::nullopt, true},   {398, -39, 30, 31, true},
        {320, 0, -1, std::nullopt, false},   {320, 0, 224, std::nullopt, false}, {320, INT32_MIN, 3, std::nullopt, false},
        {320, INT32_MAX - 5, 3, std::nullopt, false},
    };
    std::vector<std::uint8_t> indices(20);
    // Every third index is 0, which a run writes as palette colour 0 instead of skipping it.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i % 16);
    const Palette p = ramp(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.x << "," << c.y);
        // Both frames get the same backdrop, high marks on row 30, clip and behind mode, and their
        // checksums must match. At INT32_MAX - 5 the pixel loop stops after six writes, so the run
        // must not wrap past INT32_MAX.
        std::array<Frame, 2> frames{Frame(c.width), Frame(c.width)};
        for (Frame& f : frames) {
            f.clear(WHITE);
            f.mark_high_sprites(true);
            // Subtracting the origin puts the marks on even frame columns at both widths.
            for (std::int32_t x = 0; x < 400; x += 2) f.pixel(x - f.origin_x(), 30, RED);
            f.mark_high_sprites(false);
            f.clip_lines(c.clip);
            f.behind_high_sprites(c.behind);
        }
        const auto s0 = frames[0].slot(p);
        const auto s1 = frames[1].slot(p);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const std::int64_t x = std::int64_t{c.x} + static_cast<std::int64_t>(i);
            if (x > INT32_MAX) break;
            frames[0].index_pixel(static_cast<std::int32_t>(x), c.y, s0, indices[i]);
        }
        frames[1].index_pixels(c.x, c.y, s1, indices);
        EXPECT_EQ(frames[0].checksum(), frames[1].checksum());
    }
}

// A width or height of 0 or less draws nothing, and extents near INT32_MAX clip without overflow.
// x -100 with width INT32_MAX covers all 320 columns, while x INT32_MIN with width INT32_MAX ends
// left of the frame.
TEST(Frame, RectClipsAndSkipsEmptySizes) {
    struct Case {
        std::int32_t x, y, w, h;
        std::size_t col0, col1, row0, row1;
    };
    const Case cases[] = {
        {10, 10, 5, 3, 10, 15, 10, 13},          {-5, -5, 10, 10, 0, 5, 0, 5},
        {315, 220, 50, 50, 315, 320, 220, 224},  {10, 10, -5, 3, 0, 0, 0, 0},
        {10, 10, 5, 0, 0, 0, 0, 0},              {10, 10, 5, -1, 0, 0, 0, 0},
        {INT32_MAX, 0, INT32_MAX, 5, 0, 0, 0, 0}, {INT32_MIN, 0, INT32_MAX, 224, 0, 0, 0, 0},
        {-100, 0, INT32_MAX, 1, 0, 320, 0, 1},
    };
    for (const Case& c : cases) {
        Frame f;
        f.rect(c.x, c.y, c.w, c.h, RED);
        for (std::size_t row = 0; row < 224; ++row) {
            for (std::size_t col = 0; col < 320; ++col) {
                const bool inside = col >= c.col0 && col < c.col1 && row >= c.row0 && row < c.row1;
                ASSERT_EQ(at(f, col, row), inside ? RED : BLACK)
                    << c.x << "," << c.y << "," << c.w << "," << c.h << " at " << col << "," << row;
            }
        }
    }
}

TEST(Frame, LineClipDropsWritesButNotRects) {
    Frame f;
    const Palette p{BLACK, RED};
    f.clip_lines(60);
    f.tile(solid_tile(1), p, 0, 56);
    f.pixel(20, 60, RED);
    f.index_pixel(21, 59, f.slot(p), 1);
    f.rect(30, 58, 1, 10, GREEN);
    // The clip at 60 drops rows 60..63 of the tile drawn at 56 and the pixel at row 60, while rect
    // ignores the clip and reaches row 67.
    EXPECT_EQ(at(f, 0, 59), RED);
    EXPECT_EQ(at(f, 0, 60), BLACK);
    EXPECT_EQ(at(f, 20, 60), BLACK);
    EXPECT_EQ(at(f, 21, 59), RED);
    EXPECT_EQ(at(f, 30, 67), GREEN);

    f.clip_lines(500);  // beyond the picture: clips nothing
    f.pixel(0, 223, RED);
    EXPECT_EQ(at(f, 0, 223), RED);
    // A clip of 0 drops every row, and nullopt turns clipping off.
    f.clip_lines(0);
    f.pixel(1, 0, RED);
    EXPECT_EQ(at(f, 1, 0), BLACK);
    f.clip_lines(std::nullopt);
    f.pixel(2, 223, RED);
    EXPECT_EQ(at(f, 2, 223), RED);
}

// A write made while marking protects its pixel from later writes made behind high sprites. A
// later unmarked write clears that protection, so (1, 0) takes the tile.
TEST(Frame, HighPlaneCellsStayBehindMarkedPixels) {
    Frame f;
    const Palette p{BLACK, GREEN};
    f.mark_high_sprites(true);
    f.pixel(0, 0, RED);
    f.pixel(1, 0, RED);
    f.mark_high_sprites(false);
    f.pixel(1, 0, BLUE);  // a later low write takes the mark away
    f.behind_high_sprites(true);
    f.tile(solid_tile(1), p, 0, 0);
    f.behind_high_sprites(false);
    EXPECT_EQ(at(f, 0, 0), RED);
    EXPECT_EQ(at(f, 1, 0), GREEN);
    EXPECT_EQ(at(f, 2, 0), GREEN);
    // Rects ignore the marks and leave them: the pixel stays protected.
    f.rect(0, 0, 1, 1, WHITE);
    f.behind_high_sprites(true);
    f.pixel(0, 0, BLUE);
    EXPECT_EQ(at(f, 0, 0), WHITE);
}

TEST(Frame, WidescreenOrigin) {
    Frame f(render::WIDE_WIDTH);
    // The origin 39 is (398 - 320) / 2; view_right is view_left + 398.
    EXPECT_EQ(f.origin_x(), 39);
    EXPECT_EQ(f.view_left(), -39);
    EXPECT_EQ(f.view_right(), 359);
    EXPECT_EQ(f.world_camera_delta(), 0);
    f.pixel(-39, 0, RED);
    f.pixel(-40, 1, RED);  // left of the frame: nothing
    EXPECT_EQ(at(f, 0, 0), RED);
    EXPECT_EQ(at(f, 0, 1), BLACK);
}

TEST(Frame, WorldView) {
    struct Case {
        std::size_t width;
        std::int32_t camera, world;
        std::int32_t left;
    };
    // left is in view columns, and a 320 frame always gets 0. For a wider frame, a world narrower
    // than the frame is centred: -camera - (width - world) / 2, e.g. -10 - 38 = -48. Otherwise the
    // centred value is kept within [-camera, world - camera - width], giving 0 at camera 0 and
    // 2000 - 1680 - 398 = -78 at the right end.
    const Case cases[] = {
        {320, 500, 2000, 0},    // the console's own view
        {320, 0, 100, 0},       // even over a narrow world
        {398, 0, 320, -39},     // a 320-wide world centred: 39 columns each side
        {398, 10, 321, -48},    // (398 - 321) / 2 = 38, truncated
        {398, 0, 2000, 0},      // at the stage's left end the view starts there
        {398, 100, 2000, -39},  // centred on the console's view
        {398, 1680, 2000, -78}, // at the right end: stops at the last column
        {400, 1680, 2000, -80},
    };
    for (const Case& c : cases) {
        const auto [left, right] = Frame::world_view(c.width, c.camera, c.world);
        EXPECT_EQ(left, c.left) << c.width << " " << c.camera << " " << c.world;
        EXPECT_EQ(right - left, static_cast<std::int32_t>(c.width));
    }
}

// align_world sets the origin to minus the world_view left, so -78 gives 78 and view_right becomes
// 320, the stage's last column. The delta -39 is that -78 measured against the centred -39.
// center_content returns the origin to 39.
TEST(Frame, AlignWorldMovesTheOriginAndCenterContentRestoresIt) {
    Frame f(render::WIDE_WIDTH);
    f.align_world(1680, 2000);
    EXPECT_EQ(f.origin_x(), 78);
    EXPECT_EQ(f.view_right(), 320);  // the stage's last column is the frame's last
    EXPECT_EQ(f.world_camera_delta(), -39);
    f.align_world(0, 2000);
    EXPECT_EQ(f.origin_x(), 0);
    f.pixel(0, 0, RED);
    EXPECT_EQ(at(f, 0, 0), RED);
    f.center_content();
    EXPECT_EQ(f.origin_x(), 39);
}

// A pixel is written only when a present tap has non-zero weight. The second call weights only
// absent taps, so it leaves white.
TEST(Frame, FilteredPixelWritesNothingWithoutAWeightedSample) {
    Frame f;
    f.clear(WHITE);
    const render::Slot s = f.slot(Palette{BLACK, RED});
    f.filtered_pixel(0, 0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {0.25f, 0.25f, 0.25f, 0.25f});
    f.filtered_pixel(1, 0, {Sample{s, 1}, Sample{s, 1}, std::nullopt, std::nullopt}, {0.0f, 0.0f, 0.5f, 0.5f});
    EXPECT_EQ(at(f, 0, 0), WHITE);
    EXPECT_EQ(at(f, 1, 0), WHITE);
}

TEST(Frame, FilteredPixelMixesTapsAndKeepsThemLive) {
    Frame f;
    f.clear(Color{0, 0, 101});
    const render::Slot s = f.slot(PaletteRef::Cram(3, Palette{BLACK, Color{200, 0, 0}, Color{0, 100, 0}}));
    // Absent taps mix in what lies below; a zero-weight tap naming no slot is skipped.
    f.filtered_pixel(4, 9, {Sample{s, 1}, Sample{s, 2}, std::nullopt, Sample{999, 5}}, {0.25f, 0.25f, 0.5f, 0.0f});
    // 200 * .25 = 50; 100 * .25 = 25; 101 * .5 = 50.5 rounds away from zero.
    EXPECT_EQ(at(f, 4, 9), (Color{50, 25, 51}));
    f.change_cram_line(CramChange{9, 3, Palette{BLACK, Color{0, 0, 0}, Color{0, 200, 0}}});
    EXPECT_EQ(at(f, 4, 9), (Color{0, 50, 51}));
}

// While behind, the marked green at (0, 0) is kept. Row 5 is clipped, and x -1 lies left of the
// view.
TEST(Frame, FilteredPixelRespectsClipAndPriority) {
    Frame f;
    const render::Slot s = f.slot(Palette{BLACK, RED});
    f.mark_high_sprites(true);
    f.pixel(0, 0, GREEN);
    f.mark_high_sprites(false);
    f.behind_high_sprites(true);
    f.clip_lines(5);
    const std::array<std::optional<Sample>, 4> taps{Sample{s, 1}, std::nullopt, std::nullopt, std::nullopt};
    const std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
    f.filtered_pixel(0, 0, taps, weights);
    f.filtered_pixel(1, 0, taps, weights);
    f.filtered_pixel(1, 5, taps, weights);
    f.filtered_pixel(-1, 0, taps, weights);
    EXPECT_EQ(at(f, 0, 0), GREEN);
    EXPECT_EQ(at(f, 1, 0), RED);
    EXPECT_EQ(at(f, 1, 5), BLACK);
}

// Nine samples whose index n is colour (n * 20, 0, 0); sample 4 is absent.
struct SpanFixture {
    Frame f;
    render::Slot s;
    std::array<std::optional<Sample>, 9> samples;

    // Sample n holds index n + 1, so its colour is red (n + 1) * 20; sample 2 is 60.
    SpanFixture() {
        f.clear(Color{0, 0, 90});
        Palette p{};
        for (std::size_t i = 0; i < 16; ++i) p[i] = Color{static_cast<std::uint8_t>(i * 20), 0, 0};
        s = f.slot(PaletteRef::Cram(0, p));
        for (std::uint8_t n = 0; n < 9; ++n) {
            if (n != 4) samples[n] = Sample{s, static_cast<std::uint8_t>(n + 1)};
        }
    }
};

TEST(Frame, HorizontalSpanWithWholeOffsetCopiesSamples) {
    SpanFixture t;
    // Screen x 10..17 read source pixels 10 + 3 = 13.. from source X 8: samples 5..8.
    t.f.filtered_horizontal_span(10, 2, 3.0f, 8, t.samples, 4);
    // Count 4 writes columns 10..13 only, so column 14 keeps the cleared blue.
    for (std::size_t dx = 0; dx < 4; ++dx) EXPECT_EQ(at(t.f, 10 + dx, 2), (Color{static_cast<std::uint8_t>((6 + dx) * 20), 0, 0}));
    EXPECT_EQ(at(t.f, 14, 2), (Color{0, 0, 90}));
}

TEST(Frame, HorizontalSpanBlendsNeighboursAndSkipsAbsentPairs) {
    SpanFixture t;
    // A fractional position splits the weight between the two samples around it: 2.25 gives sample
    // 2 weight 0.75 and sample 3 weight 0.25. An absent sample's share comes from the pixel below.
    t.f.filtered_horizontal_span(0, 0, 2.25f, 0, t.samples, 4);
    // x=0: w=2.25 -> samples 2,3 (colours 60, 80): 60 * .75 + 80 * .25 = 65.
    EXPECT_EQ(at(t.f, 0, 0), (Color{65, 0, 0}));
    // x=1: samples 3 and absent 4 (the blue below): 80 * .75 = 60, 90 * .25 = 22.5 -> 23.
    EXPECT_EQ(at(t.f, 1, 0), (Color{60, 0, 23}));
    // x=2: absent 4 and sample 5 (120): blue 67.5 -> 68, red 30.
    EXPECT_EQ(at(t.f, 2, 0), (Color{30, 0, 68}));
    // x=3: samples 5 and 6 (120, 140).
    EXPECT_EQ(at(t.f, 3, 0), (Color{125, 0, 0}));
    // A whole position on an absent sample leaves the pixel.
    t.f.filtered_horizontal_span(20, 0, -16.0f, 0, t.samples, 1);
    EXPECT_EQ(at(t.f, 20, 0), (Color{0, 0, 90}));
}

// Columns left of 0 or past 319 are skipped while the positions still advance: column 318 with
// offset -318 reads sample 0, i.e. 20. Rows at or below the clip, and row 224, are dropped.
TEST(Frame, HorizontalSpanClipsAtTheViewAndTheLineClip) {
    SpanFixture t;
    t.f.filtered_horizontal_span(-2, 0, 2.0f, 0, t.samples, 4);  // columns -2..1 read 0..3
    EXPECT_EQ(at(t.f, 0, 0), (Color{60, 0, 0}));
    EXPECT_EQ(at(t.f, 1, 0), (Color{80, 0, 0}));
    EXPECT_EQ(at(t.f, 2, 0), (Color{0, 0, 90}));
    t.f.filtered_horizontal_span(318, 1, -318.0f, 0, t.samples, 4);
    EXPECT_EQ(at(t.f, 318, 1), (Color{20, 0, 0}));
    EXPECT_EQ(at(t.f, 319, 1), (Color{40, 0, 0}));
    t.f.clip_lines(3);
    t.f.filtered_horizontal_span(0, 3, 0.0f, 0, t.samples, 4);
    t.f.filtered_horizontal_span(0, 224, 0.0f, 0, t.samples, 4);
    EXPECT_EQ(at(t.f, 0, 3), (Color{0, 0, 90}));
}

// Behind high sprites, the span skips the marked pixel at column 1 and writes its neighbours.
TEST(Frame, HorizontalSpanLeavesHighPixelsWhileBehind) {
    SpanFixture t;
    t.f.mark_high_sprites(true);
    t.f.pixel(1, 0, GREEN);
    t.f.mark_high_sprites(false);
    t.f.behind_high_sprites(true);
    t.f.filtered_horizontal_span(0, 0, 0.0f, 0, t.samples, 3);
    EXPECT_EQ(at(t.f, 0, 0), (Color{20, 0, 0}));
    EXPECT_EQ(at(t.f, 1, 0), GREEN);
    EXPECT_EQ(at(t.f, 2, 0), (Color{60, 0, 0}));
}

// A tap's sample is its position minus the source X. Positions -5..-3 and 100..102 fall outside
// the nine samples, so every tap is absent and nothing is written.
TEST(Frame, HorizontalSpanTapsOutsideTheNineSamplesAreAbsent) {
    SpanFixture t;
    t.f.filtered_horizontal_span(0, 0, 0.0f, 5, t.samples, 3);  // positions 0..2 lie left of source X 5
    t.f.filtered_horizontal_span(0, 1, 100.0f, 0, t.samples, 3);
    for (std::size_t x = 0; x < 3; ++x) {
        EXPECT_EQ(at(t.f, x, 0), (Color{0, 0, 90}));
        EXPECT_EQ(at(t.f, x, 1), (Color{0, 0, 90}));
    }
}

}  // namespace
