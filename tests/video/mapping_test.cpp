/*
 * Tests for combat sprite mappings. draw_pieces turns each piece's tile word into 8x8 cells,
 * taking them from a recording Store and placing them into a Frame, mirrored by facing and by the
 * word's flip bits. Mapping::load reads a box and its pieces from a cartridge image, but only for
 * entries inside the verified table. Box::overlaps and mapping_hitbox test hit boxes and place
 * them. The colour() helper recomputes what lines() stores, so expected pixels can be written as
 * (line, index) pairs.
 */
#include "video/mapping.hpp"
#include "support/video/frame_probe.hpp"

#include "support/cart/cartridge.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

using combat::mapping::Box;
using combat::mapping::draw_pieces;
using render::Color;
using render::Frame;
using render::Palette;
using render::PaletteRef;
using render::SatWriter;
using render::Tile;
using rom::SpritePiece;

using support::at;

// Tile i of the store is solid in colour index (i & 15) | 1, except that its
// top-left pixel is index 15: the corner tells flips apart.
struct Store {
    std::array<Tile, 128> tiles{};
    // Every tile index the source is asked for, in call order, including indices that return no
    // tile, so tests can check fetch order.
    std::vector<std::uint32_t> asked;

    Store() {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const auto v = static_cast<std::uint8_t>((i & 15) | 1);
            tiles[i].bytes.fill(static_cast<std::uint8_t>(v << 4 | v));
            // For tile 100, v is (100 & 15) | 1 = 5, so every byte is 0x55 except byte 0, which is
            // 0xF5: pixel (0,0) is index 15 and pixel (1,0) is 5.
            tiles[i].bytes[0] = static_cast<std::uint8_t>(0xF0 | v);
        }
    }
    auto source() {
        return [this](std::uint32_t t) -> const Tile* {
            asked.push_back(t);
            // An index past the 128 tiles yields nullptr, which draw_pieces must treat as a
            // missing cell.
            return t < tiles.size() ? &tiles[t] : nullptr;
        };
    }
};

// Colour i of line l is (i * 16, l * 60, 0).
render::Lines lines() {
    render::Lines out;
    for (std::uint8_t l = 0; l < 4; ++l) {
        Palette p{};
        for (std::uint8_t i = 0; i < 16; ++i) p[i] = Color{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(l * 60), 0};
        out[l] = PaletteRef::Fixed(p);
    }
    return out;
}

Color colour(std::uint8_t line, std::uint8_t index) {
    return Color{static_cast<std::uint8_t>(index * 16), static_cast<std::uint8_t>(line * 60), 0};
}

TEST(MappingDraw, CellsRunDownTheColumnsAndMirror) {
    struct Case {
        std::uint16_t word;
        bool facing;
        // Screen x of the columns holding tiles 100..102 and 103..105.
        std::int32_t first_column_x, second_column_x;
        bool hflip, vflip;
    };
    // Worked row: with the object at x 60, a 2-wide piece at x 0 has columns at 60 and 68, and the
    // top row is at y 100 - 24 = 76. Facing mirrors the piece to span 44..59, and bit 0x0800 swaps
    // the columns again, so facing with the flip bit set gives unflipped cells.
    const Case cases[] = {
        {100, false, 60, 68, false, false},
        {100 | 0x0800, false, 68, 60, true, false},
        {100, true, 52, 44, true, false},
        {100 | 0x0800, true, 44, 52, false, false},
        {100 | 0x1000, false, 60, 68, false, true},
    };
    for (const Case& c : cases) {
        Frame f;
        Store store;
        const std::array<SpritePiece, 1> pieces{SpritePiece{.x = 0, .y = -24, .tile = c.word, .width = 2, .height = 3}};
        draw_pieces(f, pieces, lines(), 0, 60, 100, c.facing, std::nullopt, store.source());
        // Tiles are fetched down each column, 100..105, whatever the flips.
        EXPECT_EQ(store.asked, (std::vector<std::uint32_t>{100, 101, 102, 103, 104, 105}));
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::int32_t col = k < 3 ? c.first_column_x : c.second_column_x;
            // A vertical flip reverses each column, so tile k % 3 lands in row 2 - k % 3.
            const std::uint32_t row = c.vflip ? 2 - k % 3 : k % 3;
            // The index-15 corner moves to offset 7 on any flipped axis, and its unflipped
            // neighbour then lies at cx - 1 rather than cx + 1.
            const auto cx = static_cast<std::size_t>(col + (c.hflip ? 7 : 0));
            const auto cy = static_cast<std::size_t>(76 + 8 * row + (c.vflip ? 7 : 0));
            const auto index = static_cast<std::uint8_t>(((100 + k) & 15) | 1);
            EXPECT_EQ(at(f, cx, cy), colour(0, 15)) << c.word << " tile " << k;
            EXPECT_EQ(at(f, c.hflip ? cx - 1 : cx + 1, cy), colour(0, index)) << c.word << " tile " << k;
        }
    }
}

TEST(MappingDraw, BaseWordAddsToTilesAndPicksLinesAndMirrorsY) {
    Frame f;
    Store store;
    // Line 2 plus base $2000 = line 3; base bit 12 flips the piece about y.
    const std::array<SpritePiece, 1> pieces{SpritePiece{.x = 4, .y = 2, .tile = 0x4000 | 7, .width = 1, .height = 1}};
    draw_pieces(f, pieces, lines(), 0x3000, 100, 100, false, std::nullopt, store.source());
    // y offset -2 - 8: rows 90..97, vertically flipped by the word's bit 12.
    EXPECT_EQ(store.asked, std::vector<std::uint32_t>{7});
    EXPECT_EQ(at(f, 104, 97), colour(3, 15));
    EXPECT_EQ(at(f, 105, 97), colour(3, 7));
    // Color{} is the untouched frame; nothing is drawn above row 90.
    EXPECT_EQ(at(f, 104, 89), Color{});
}

TEST(MappingDraw, MissingCellsAreLeftOutAndPiecesDrawLastFirst) {
    Frame f;
    f.begin_sprite_table();
    Store store;
    const std::array<SpritePiece, 2> pieces{
        SpritePiece{.x = 0, .y = 0, .tile = 126, .width = 1, .height = 4},  // 128, 129 are missing
        SpritePiece{.x = 0, .y = 0, .tile = 3, .width = 1, .height = 1},
    };
    draw_pieces(f, pieces, lines(), 0, 10, 10, false, std::nullopt, store.source());
    // Tile 3 is asked for first because pieces are drawn in reverse order. Indices 128 and 129 are
    // still requested even though they yield no tile.
    EXPECT_EQ(store.asked, (std::vector<std::uint32_t>{3, 126, 127, 128, 129}));
    // Each piece records one sprite, even when some of its cells are missing.
    EXPECT_EQ(f.sprite_count(), 2u);
    f.end_sprite_table();
    f.draw_sprite_table(0, 2);
    // The first piece is painted last, on top.
    EXPECT_EQ(at(f, 11, 11), colour(0, (126 & 15) | 1));
    EXPECT_EQ(at(f, 11, 19), colour(0, (127 & 15) | 1));
    // Row 27 falls in the third cell (tile 128), which was left out.
    EXPECT_EQ(at(f, 11, 27), Color{});
}

TEST(MappingDraw, ObjectsAreCulledAroundTheView) {
    struct Case {
        std::size_t width;
        std::uint16_t base;
        std::int32_t x, y;
        // Overrides the writer draw_pieces would choose; recorded is the writer expected in the
        // sprite table.
        std::optional<SatWriter> writer;
        std::optional<SatWriter> recorded;  // none: culled
    };
    // With width 320, a one-cell piece is kept for x in -95..415 and y in -143..367. Base 0xFFFF
    // records as Exact, and an explicit Scenery writer records, even at positions far outside
    // those ranges.
    const Case cases[] = {
        {320, 0, -95, 100, std::nullopt, SatWriter::Object},
        {320, 0, -96, 100, std::nullopt, std::nullopt},
        {320, 0, 415, 100, std::nullopt, SatWriter::Object},
        {320, 0, 416, 100, std::nullopt, std::nullopt},
        {320, 0, 100, 367, std::nullopt, SatWriter::Object},
        {320, 0, 100, 368, std::nullopt, std::nullopt},
        {320, 0, 100, -143, std::nullopt, SatWriter::Object},
        {320, 0, 100, -144, std::nullopt, std::nullopt},
        // A 398-pixel frame's view runs from -39 to 359.
        {398, 0, -134, 100, std::nullopt, SatWriter::Object},
        {398, 0, -135, 100, std::nullopt, std::nullopt},
        {398, 0, 454, 100, std::nullopt, SatWriter::Object},
        {398, 0, 455, 100, std::nullopt, std::nullopt},
        {320, 0xFFFF, 5000, -5000, std::nullopt, SatWriter::Exact},
        {320, 0, 5000, 100, SatWriter::Scenery, SatWriter::Scenery},
    };
    for (const Case& c : cases) {
        Frame f(c.width);
        f.begin_sprite_table();
        Store store;
        const std::array<SpritePiece, 1> pieces{SpritePiece{.x = 0, .y = 0, .tile = 1, .width = 1, .height = 1}};
        draw_pieces(f, pieces, lines(), c.base, c.x, c.y, false, c.writer, store.source());
        // Culled pieces add nothing to the sprite table.
        EXPECT_EQ(f.sprite_count(), c.recorded ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST(MappingLoad, ReadsPiecesAndBoxUpToTheVerifiedTable) {
    support::Cartridge c;
    const std::uint32_t m = c.allocate(32, rom::SPRITE_MAPPINGS + 0x1000, rom::SPRITE_MAPPINGS + 0x10000);
    // Box (-3, 5) with half sizes 200 and 7; two pieces.
    c.bytes(m, {0xFD, 0x05, 0xC8, 0x07, 0xF8, 0x10, 0x20, 0x05, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    // Table entries are 16-bit offsets from SPRITE_MAPPINGS, two bytes per mapping index.
    c.word(rom::SPRITE_MAPPINGS + 2 * 958, static_cast<std::uint16_t>(m - rom::SPRITE_MAPPINGS));
    // Entry 959 points at the same data as 958, yet load rejects it, so the verified table ends
    // before 959.
    c.word(rom::SPRITE_MAPPINGS + 2 * 959, static_cast<std::uint16_t>(m - rom::SPRITE_MAPPINGS));
    const auto image = c.image();
    const auto m958 = combat::mapping::Mapping::load(image, 958);
    ASSERT_TRUE(m958) << m958.error();
    EXPECT_EQ(m958->box_x, -3);
    EXPECT_EQ(m958->box_y, 5);
    EXPECT_EQ(m958->box_half_width, 200u);
    EXPECT_EQ(m958->box_half_height, 7u);
    ASSERT_EQ(m958->pieces.size(), 2u);
    EXPECT_EQ(m958->pieces[0], (SpritePiece{.x = -8, .y = 16, .tile = 0x2005, .width = 2, .height = 2}));
    EXPECT_EQ(m958->pieces[1], (SpritePiece{.x = 0, .y = 0, .tile = 0x0001, .width = 1, .height = 1}));
    const auto m959 = combat::mapping::Mapping::load(image, 959);
    ASSERT_FALSE(m959);
    EXPECT_EQ(m959.error(), "combat mapping outside verified table");
    // The reader's own messages pass through.
    const auto cut = combat::mapping::Mapping::load(std::span(image).first(rom::SPRITE_MAPPINGS + 7), 3);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "truncated ROM word at $043228");
}

TEST(MappingBox, OverlapIsStrict) {
    struct Case {
        Box a, b;
        bool overlap;
    };
    // Overlap needs the centre distance to be strictly below the sum of half sizes: 4 + 4 = 8, so
    // 7 overlaps and 8 does not. The INT32 extremes check that the distance does not wrap into a
    // false overlap.
    const Case cases[] = {
        {{0, 0, 4, 4}, {7, 0, 4, 4}, true},
        {{0, 0, 4, 4}, {8, 0, 4, 4}, false},
        {{0, 0, 4, 4}, {0, -8, 4, 4}, false},
        {{0, 0, 0, 0}, {0, 0, 1, 1}, true},
        {{0, 0, 0, 0}, {1, 0, 1, 1}, false},
        {{INT32_MIN, 0, 1, 1}, {INT32_MAX, 0, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlap);
        // The test checks overlap both ways round.
        EXPECT_EQ(c.b.overlaps(c.a), c.overlap);
    }
}

TEST(MappingBox, PlacedBoxMirrorsWithFacing) {
    combat::mapping::Mappings maps;
    maps[5] = combat::mapping::Mapping{.pieces = {}, .box_x = -6, .box_y = 3, .box_half_width = 8, .box_half_height = 12};
    // box_x -6 is added to x (100 → 94), and facing negates it (→ 106). box_y is added unmirrored
    // (50 → 53). Index 6 has no mapping and yields an all-zero box.
    EXPECT_EQ(combat::mapping::mapping_hitbox(maps, 5, 100, 50, false), (Box{94, 53, 8, 12}));
    EXPECT_EQ(combat::mapping::mapping_hitbox(maps, 5, 100, 50, true), (Box{106, 53, 8, 12}));
    EXPECT_EQ(combat::mapping::mapping_hitbox(maps, 6, 100, 50, true), (Box{0, 0, 0, 0}));
}

}  // namespace
