/*
 * Checks the recorded sprite table. Between begin_sprite_table and end_sprite_table, sprite() and
 * overlay_rect() are stored rather than drawn, and draw_sprite_table(begin, end) paints a
 * half-open range of entries. An entry recorded earlier is linked later. A sprite whose table X is
 * 0 hides sprites linked after it, but only on lines where some sprite linked before it is also
 * present. HwSprite::sat_x computes that table X from a view x and a SatWriter. When not
 * recording, sprites and overlays draw at once.
 */
#include "video/render.hpp"
#include "support/video/frame_probe.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::Color;
using render::Frame;
using render::HwSprite;
using render::Palette;
using render::PaletteRef;
using render::SatWriter;
using render::SpriteCell;
using render::Tile;

constexpr Color BLACK{0, 0, 0};
constexpr Color RED{255, 0, 0};
constexpr Color GREEN{0, 255, 0};
constexpr Color BLUE{0, 0, 255};
constexpr Color WHITE{255, 255, 255};

using support::at;

// Every index holds c, so any non-transparent tile pixel shows c.
Palette solid_palette(Color c) {
    Palette p{};
    p.fill(c);
    return p;
}

// Every byte 0x11 puts index 1 in every pixel. The tile is built once and returned by reference,
// so each SpriteCell can keep its address.
const Tile& solid_tile() {
    static const Tile t = [] {
        Tile tile;
        tile.bytes.fill(0x11);
        return tile;
    }();
    return t;
}

// Records (or draws) a sprite of width x height solid cells in colour `c`.
void put_sprite(Frame& f, std::int32_t x, std::int32_t y, std::uint8_t w, std::uint8_t h, SatWriter writer, Color c) {
    std::vector<SpriteCell> cells;
    // Cells are 8 pixels apart in both directions, so w and h count cells and the sprite covers 8w
    // x 8h pixels.
    for (std::uint8_t col = 0; col < w; ++col) {
        for (std::uint8_t row = 0; row < h; ++row) {
            cells.push_back(SpriteCell{&solid_tile(), x + 8 * col, y + 8 * row, {}});
        }
    }
    f.sprite(HwSprite{x, y, w, h, writer}, PaletteRef::Fixed(solid_palette(c)), cells);
}

// A sprite with no cells: only its table X takes part in the masks.
void put_mask(Frame& f, std::int32_t x, std::int32_t y, std::uint8_t h) {
    // The mask covers 8 * h lines from y. With the Exact writer, x -128 maps to table X 0 and -127
    // to table X 1.
    f.sprite(HwSprite{x, y, 1, h, SatWriter::Exact}, PaletteRef::Fixed(solid_palette(BLACK)), {});
}

// Closes recording and paints every recorded entry, from 0 to sprite_count().
void finish(Frame& f) {
    f.end_sprite_table();
    f.draw_sprite_table(0, f.sprite_count());
}

// Exact stores (x + 128) mod 512: -129 -> 511, 384 -> 0, and INT32_MIN -> 128 without overflow.
// Object moves a would-be 0 to 1, while Scenery keeps 0.
TEST(SatX, TableXFollowsTheWriter) {
    struct Case {
        std::int32_t x;
        SatWriter writer;
        std::uint16_t sat_x;
    };
    const Case cases[] = {
        {0, SatWriter::Object, 128},        {-128, SatWriter::Exact, 0},    {-128, SatWriter::Scenery, 0},
        {-128, SatWriter::Object, 1},       {-127, SatWriter::Exact, 1},    {383, SatWriter::Exact, 511},
        {384, SatWriter::Exact, 0},         {384, SatWriter::Object, 1},    {-129, SatWriter::Exact, 511},
        {INT32_MIN, SatWriter::Exact, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((HwSprite{c.x, 0, 1, 1, c.writer}.sat_x()), c.sat_x) << c.x;
    }
}

// No per-line sprite limit is applied: each of the 21 red sprites, 8 pixels wide, shows at its
// column x + 4 on row 53.
TEST(SpriteTable, TwentyOneSpritesOnALineAllShow) {
    Frame f;
    f.begin_sprite_table();
    // Off-screen sprites on the same line first in link order would have used
    // up the console's budget.
    for (int i = 0; i < 30; ++i) put_sprite(f, -200 - 8 * i, 50, 1, 1, SatWriter::Object, BLUE);
    for (int i = 0; i < 21; ++i) put_sprite(f, 8 * i + 100, 50, 1, 1, SatWriter::Object, RED);
    finish(f);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(at(f, static_cast<std::size_t>(8 * i + 104), 53), RED) << i;
}

TEST(SpriteTable, MaskHidesLaterLinkedSpritesOnArmedLinesOnly) {
    Frame f;
    f.begin_sprite_table();
    // Painter's order is the reverse of link order: the object is linked last.
    put_sprite(f, 40, 96, 2, 4, SatWriter::Object, RED);
    put_mask(f, -128, 100, 2);  // table X 0, lines 100..115
    put_mask(f, -127, 100, 1);  // table X 1, lines 100..107: arms them
    finish(f);
    for (std::size_t line = 90; line < 132; ++line) {
        const bool inside = line >= 96 && line < 128;
        const bool hidden = line >= 100 && line < 108;
        EXPECT_EQ(at(f, 45, line), inside && !hidden ? RED : BLACK) << line;
    }
}

// Under the Object writer, -128 becomes table X 1, so no entry has X 0 and the red sprite shows.
TEST(SpriteTable, ObjectAtTableXZeroMasksNothing) {
    Frame f;
    f.begin_sprite_table();
    put_sprite(f, 40, 100, 1, 1, SatWriter::Object, RED);
    put_sprite(f, -128, 100, 1, 1, SatWriter::Object, GREEN);  // written at X 1
    put_mask(f, -127, 100, 1);
    finish(f);
    EXPECT_EQ(at(f, 44, 104), RED);
}

TEST(SpriteTable, MaskNeedsASpriteArmedOnItsOwnLine) {
    Frame f;
    f.begin_sprite_table();
    put_sprite(f, 40, 100, 1, 1, SatWriter::Object, RED);
    put_mask(f, -128, 100, 1);
    for (int i = 0; i < 10; ++i) put_sprite(f, 8 * i, 92, 1, 1, SatWriter::Object, GREEN);  // lines 92..99
    finish(f);
    for (std::size_t line = 100; line < 108; ++line) EXPECT_EQ(at(f, 44, line), RED) << line;
}

TEST(SpriteTable, ScenerySitsBehindEveryObjectInLinkOrder) {
    Frame f;
    f.begin_sprite_table();
    put_mask(f, -128, 60, 1);
    put_mask(f, -127, 60, 1);
    // Recorded last and so painted last, but linked after the objects: the
    // mask pair in front hides it.
    put_sprite(f, 200, 60, 1, 1, SatWriter::Scenery, GREEN);
    // A long table: the console's 80 entries are no limit here.
    for (int i = 0; i < 100; ++i) put_sprite(f, (i % 40) * 8, 120 + (i / 40) * 8, 1, 1, SatWriter::Object, BLUE);
    EXPECT_EQ(f.sprite_count(), 103u);
    finish(f);
    EXPECT_EQ(at(f, 204, 64), BLACK);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(at(f, static_cast<std::size_t>((i % 40) * 8 + 3), static_cast<std::size_t>(123 + (i / 40) * 8)), BLUE)
            << i;
    }
}

// The clip and the high mark in force when a sprite is recorded stay with its entry. After
// painting, the frame's own modes are as the caller last set them.
TEST(SpriteTable, RecordedPriorityAndClipSurviveLaterPasses) {
    Frame f;
    f.begin_sprite_table();
    f.clip_lines(60);
    f.mark_high_sprites(true);
    put_sprite(f, 10, 40, 1, 4, SatWriter::Object, RED);  // lines 40..71, high, clipped at 60
    f.mark_high_sprites(false);
    f.clip_lines(std::nullopt);
    put_sprite(f, 30, 40, 1, 1, SatWriter::Object, GREEN);  // low
    finish(f);
    // The frame's modes are back as the caller left them: no clip, not marking.
    put_sprite(f, 50, 100, 1, 1, SatWriter::Object, WHITE);
    EXPECT_EQ(at(f, 53, 103), WHITE);
    // The red entry was recorded under clip 60: row 59 shows it and rows 60 to 71 stay black.
    EXPECT_EQ(at(f, 13, 59), RED);
    EXPECT_EQ(at(f, 13, 60), BLACK);
    EXPECT_EQ(at(f, 13, 71), BLACK);
    // A high plane pass covers low sprites only.
    f.behind_high_sprites(true);
    for (std::int32_t x : {10, 30, 50}) {
        f.tile(solid_tile(), PaletteRef::Fixed(solid_palette(BLUE)), x, x == 50 ? 100 : 40);
    }
    f.behind_high_sprites(false);
    EXPECT_EQ(at(f, 13, 43), RED);
    EXPECT_EQ(at(f, 33, 43), BLUE);
    EXPECT_EQ(at(f, 53, 103), BLUE);
}

TEST(SpriteTable, WideFrameWindowMasksCutObjectsUnderTheStrip) {
    Frame f(render::WIDE_WIDTH);
    f.begin_sprite_table();
    f.clip_lines(34);
    put_sprite(f, -39, 24, 2, 2, SatWriter::Object, RED);
    put_sprite(f, 343, 24, 2, 2, SatWriter::Object, RED);
    f.clip_lines(std::nullopt);
    for (std::int32_t x : {-128, -127, -128, -127, -128, -127}) put_mask(f, x, -7, 4);
    finish(f);
    const auto row_red = [&](std::size_t line) {
        std::vector<std::size_t> cols;
        for (std::size_t c = 0; c < f.width(); ++c) {
            if (at(f, c, line) == RED) cols.push_back(c);
        }
        return cols;
    };
    std::vector<std::size_t> expected;
    for (std::size_t c = 0; c < 16; ++c) expected.push_back(c);
    for (std::size_t c = 382; c < 398; ++c) expected.push_back(c);
    EXPECT_TRUE(row_red(24).empty());
    for (std::size_t line = 25; line < 34; ++line) EXPECT_EQ(row_red(line), expected) << line;
    EXPECT_TRUE(row_red(34).empty());
}

// An overlay recorded before entry 0 is drawn only by a range starting at 0. One recorded after
// entry 2 is drawn straight after entry 2.
TEST(SpriteTable, OverlaysKeepTheirPlaceInPaintersOrder) {
    Frame f;
    f.begin_sprite_table();
    f.overlay_rect(0, 0, 40, 8, WHITE);  // before any sprite
    put_sprite(f, 0, 0, 1, 1, SatWriter::Object, RED);
    put_sprite(f, 8, 0, 1, 1, SatWriter::Object, RED);
    put_sprite(f, 16, 0, 1, 1, SatWriter::Object, RED);
    f.overlay_rect(0, 0, 24, 8, GREEN);  // after the third sprite
    put_sprite(f, 16, 0, 1, 1, SatWriter::Object, BLUE);
    f.end_sprite_table();
    // A range not starting at 0 leaves the first overlay out.
    f.draw_sprite_table(1, 2);
    // Range [1, 2) draws only the red sprite at x 8, so column 30, reached only by the white
    // overlay, stays black.
    EXPECT_EQ(at(f, 30, 3), BLACK);
    EXPECT_EQ(at(f, 10, 3), RED);
    f.draw_sprite_table(2, 3);
    EXPECT_EQ(at(f, 10, 3), GREEN);  // drawn right after entry 2
    f.draw_sprite_table(3, 4);
    EXPECT_EQ(at(f, 18, 3), BLUE);
    EXPECT_EQ(at(f, 30, 3), BLACK);
    // Range [0, 1) draws the white overlay first and then entry 0 over it.
    f.draw_sprite_table(0, 1);
    EXPECT_EQ(at(f, 30, 3), WHITE);
    EXPECT_EQ(at(f, 3, 3), RED);
}

TEST(SpriteTable, WithoutRecordingSpritesAndOverlaysDrawAtOnce) {
    Frame f;
    put_sprite(f, 0, 0, 1, 1, SatWriter::Object, RED);
    f.overlay_rect(8, 0, 8, 8, GREEN);
    // Outside recording nothing is stored, so the count stays 0 while both shapes are already on
    // the frame.
    EXPECT_EQ(f.sprite_count(), 0u);
    EXPECT_EQ(at(f, 3, 3), RED);
    EXPECT_EQ(at(f, 10, 3), GREEN);
}

TEST(SpriteTable, ClearAndBeginEmptyTheTable) {
    Frame f;
    f.begin_sprite_table();
    put_sprite(f, 0, 0, 1, 1, SatWriter::Object, RED);
    f.begin_sprite_table();
    // begin_sprite_table drops the entry recorded before it. clear drops the table too and also
    // ends recording.
    EXPECT_EQ(f.sprite_count(), 0u);
    put_sprite(f, 0, 0, 1, 1, SatWriter::Object, RED);
    f.clear(BLACK);
    EXPECT_EQ(f.sprite_count(), 0u);
    EXPECT_FALSE(f.recording_sprites());
    put_sprite(f, 0, 0, 1, 1, SatWriter::Object, GREEN);  // drawn at once now
    EXPECT_EQ(at(f, 3, 3), GREEN);
}

TEST(SpriteTable, CramEntriesFollowLaterLineWrites) {
    Frame f;
    f.begin_sprite_table();
    f.sprite(HwSprite{0, 100, 1, 1, SatWriter::Object}, PaletteRef::Cram(2, solid_palette(RED)),
             std::vector<SpriteCell>{SpriteCell{&solid_tile(), 0, 100, {}}});
    finish(f);
    f.change_cram_line(render::CramChange{104, 2, solid_palette(BLUE)});
    EXPECT_EQ(at(f, 3, 103), RED);
    EXPECT_EQ(at(f, 3, 104), BLUE);
}

}  // namespace
