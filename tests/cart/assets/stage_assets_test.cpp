#include "cart/assets/stage_assets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/effects.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/common/alloc_count.hpp"

namespace {

using assets::StageAssets;
using assets::TileRange;
namespace cs = support::stage;
namespace fx = support::effects;
using Image = std::vector<std::uint8_t>;
using cs::long_at;

const Image& preset_image() { return support::preset_image("stage"); }

// The stage preset's image, patched and forced back to the release's CRC.
Image patched(const std::function<void(Image&)>& patch) {
    Image image = preset_image();
    patch(image);
    support::force_release_crc(image);
    return image;
}

TEST(StageAssetsLoad, EveryPartOfThePresetLoads) {
    const Image& image = preset_image();
    const auto all = stage::id::all_substages(image);
    ASSERT_TRUE(all.has_value()) << all.error();
    std::size_t loaded = 0;
    for (stage::id::StageId id : *all) {
        const auto first = StageAssets::load_stage(image, id);
        ASSERT_TRUE(first.has_value()) << first.error();
        for (id.part = 1; id.part < first->data.parts; ++id.part) {
            const auto a = StageAssets::load_stage(image, id);
            ASSERT_TRUE(a.has_value()) << a.error();
        }
        loaded += first->data.parts;
    }
    std::size_t parts = 0;
    for (const auto& round : cs::default_stages().rounds)
        for (const auto& sub : round.substages) parts += sub.parts.size();
    EXPECT_EQ(loaded, parts);
}

TEST(StageAssetsLoad, PartsOfEachKind) {
    const Image& image = preset_image();
    using O = stage::data::Orientation;
    using M = stage::flags::SpecialMode;
    struct Case {
        const char* what;
        stage::id::StageId stage;
        O orientation;
        M mode;
        std::int32_t width, height;
        bool animation, event;
    };
    const Case cases[] = {
        {"forest", {1, 1, 0}, O::Horizontal, M::Normal, 1024, 512, true, true},
        {"forest, second part", {1, 1, 1}, O::Horizontal, M::Normal, 1024, 512, true, true},
        {"vertical", {1, 2, 0}, O::Vertical, M::Normal, 512, 1024, true, false},
        {"arena", {1, 3, 0}, O::Horizontal, M::BossArena, 512, 512, false, false},
        {"riding on a pattern layout", {2, 1, 0}, O::Horizontal, M::Horse, 4096, 512, true, false},
        {"surfing", {4, 1, 1}, O::Horizontal, M::Surf, 4096, 512, true, false},
        {"vertical arena", {6, 3, 0}, O::Vertical, M::BossArena, 512, 512, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = StageAssets::load_stage(image, c.stage);
        ASSERT_TRUE(a.has_value()) << a.error();
        EXPECT_EQ(a->data.orientation, c.orientation);
        EXPECT_EQ(a->data.special_mode, c.mode);
        EXPECT_EQ(a->width(), c.width);
        EXPECT_EQ(a->height(), c.height);
        EXPECT_EQ(a->effects.tile_animation.has_value(), c.animation);
        EXPECT_EQ(a->effects.forest_event.has_value(), c.event);
        EXPECT_EQ(a->report(), a->data.report());
        EXPECT_EQ(a->report().substr(0, 34), fmt::format("Native ROM view - round {}", c.stage).substr(0, 34));
        EXPECT_EQ(a->cram, a->data.cram);
        EXPECT_EQ(a->palettes, render::cram_palettes(a->data.cram));
    }
}

TEST(StageAssetsLoad, ForestEventComesFromItsStream) {
    const fx::Effects effects = fx::default_effects();
    const auto a = StageAssets::load_stage(preset_image(), {1, 1, 0});
    ASSERT_TRUE(a.has_value()) << a.error();
    ASSERT_TRUE(a->effects.forest_event.has_value());
    for (std::size_t i : {0u, 1u, 250u, 399u})
        EXPECT_EQ(a->effects.forest_event->tiles[i], 0x4080 + effects.event_background[i]);
    // The event's colour lines are the stage's own colour lines 10..13.
    EXPECT_EQ(a->effects.forest_event->lines[0], cs::default_stages().colour_lines[10]);
}

TEST(StageAssetsLoad, TileZeroIsClearAndPreloadedFramesAreWrittenIn) {
    // The foreground art of 1-1, first in the table at $80010, writes tile 0.
    const Image image = patched([](Image& b) { support::put_word(b, long_at(b, long_at(b, 0x80010)), 0); });
    const fx::Effects effects = fx::default_effects();
    const auto a = StageAssets::load_stage(image, {1, 1, 0});
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_NE(a->data.tiles[0], render::Tile{});
    EXPECT_EQ(a->tiles[0], render::Tile{});
    EXPECT_EQ(a->tiles[1], a->data.tiles[1]);
    EXPECT_EQ(a->tiles.size(), 2048u);

    // $390F4 preloads its first list: 20 frames of 4 tiles at $100, the first frame winning.
    render::Tile first;
    std::memcpy(first.bytes.data(), effects.foreground_art.at(12).data(), 32);
    EXPECT_EQ(a->tiles[0x100], first);
    EXPECT_EQ(a->data.tiles[0x100], render::Tile{});
    // The foreground range reaches over the frames; its start stays with the art.
    EXPECT_EQ(a->foreground_tiles, (TileRange{0, 0x104}));
}

TEST(StageAssetsLoad, TileRangesOfEachKind) {
    // An arena part, 2-3 part 1, with object records as well as boss art: its
    // first object slot, through round 2's object lists at $41EFA, holds (0, 2, 0, $10).
    const Image image = patched([](Image& b) {
        const std::uint32_t objects = long_at(b, long_at(b, long_at(b, 0x41EFA + 4) + 4 * 2) + 4 * 1);
        const std::array<std::uint16_t, 4> record{0, 2, 0, 0x10};
        for (std::uint32_t k = 0; k < 4; ++k) support::put_word(b, objects + 2 * k, record[k]);
    });
    struct Case {
        stage::id::StageId stage;
        TileRange foreground, background, object;
    };
    const Case cases[] = {
        {{1, 2, 0}, {0x001, 0x021}, {0x300, 0x308}, {0x400, 0x410}},  // no preload
        {{1, 3, 0}, {0x001, 0x021}, {0x300, 0x308}, {0x500, 0x510}},  // boss art only
        {{2, 3, 1}, {0x001, 0x021}, {0x300, 0x308}, {0x400, 0x510}},  // objects and boss art merged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}", c.stage));
        const auto a = StageAssets::load_stage(image, c.stage);
        ASSERT_TRUE(a.has_value()) << a.error();
        EXPECT_EQ(a->foreground_tiles, c.foreground);
        EXPECT_EQ(a->background_tiles, c.background);
        EXPECT_EQ(a->object_tiles, c.object);
    }
}

TEST(StageAssetsLoad, FailuresPassThroughUnchanged) {
    struct Case {
        const char* what;
        stage::id::StageId stage;
        Image image;
        std::string message;
    };
    Image unidentified = preset_image();
    unidentified[0x1000] ^= 1;
    const Case cases[] = {
        {"unidentified image", {1, 1, 0}, unidentified, "Unsupported ROM (CRC32 "},
        {"part past the last", {1, 1, 2}, preset_image(), "1-1 part 2: substage has 2 parts"},
        {"palette routine", {1, 2, 0}, patched([](Image& b) { support::put_word(b, 0x9C0 + 2, 0x0A02); }),  // 1-2's
         "palette routine $0a02 is not interpreted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = StageAssets::load_stage(c.image, c.stage);
        ASSERT_FALSE(a.has_value());
        EXPECT_EQ(a.error().substr(0, c.message.size()), c.message);
    }
}

// A stage terrain made from a layout and collision table directly.
StageAssets terrain(stage::data::Orientation orientation, std::size_t rows,
                    std::initializer_list<std::pair<std::size_t, std::uint8_t>> cells) {
    StageAssets a;
    a.data.orientation = orientation;
    a.data.layout.assign(rows * 32, 0);
    for (const auto& [at, metatile] : cells) a.data.layout.at(at) = metatile;
    // Metatile m has collision byte m for the materials 1..15; 0x85 and 0x4E blank quadrants.
    for (unsigned m = 0; m < 16; ++m) a.data.collision[m] = static_cast<std::uint8_t>(m);
    a.data.collision[0x85] = 0x85;
    a.data.collision[0x4E] = 0x4E;
    a.data.collision[0xF1] = 0xF1;
    return a;
}

TEST(StageTerrain, PointsOverBoundariesBlankingAndMaterials) {
    using O = stage::data::Orientation;
    // Horizontal: 64 columns (1024 pixels) of 32 metatiles; a layout row is a column.
    const StageAssets wide = terrain(O::Horizontal, 64,
                                     {{0, 0x85}, {31, 1}, {63 * 32, 8}, {32, 9}, {64, 10}, {96, 11}, {128, 13},
                                      {160, 0x4E}, {192, 0xF1}, {224, 2}, {256, 14}, {33, 3}, {34, 4}});
    // Vertical: 4 rows (64 pixels) of 32 metatiles across 512 pixels.
    const StageAssets tall = terrain(O::Vertical, 4, {{31, 1}, {96, 5}, {1, 9}});
    ASSERT_EQ(wide.width(), 1024);
    ASSERT_EQ(wide.height(), 512);
    ASSERT_EQ(tall.width(), 512);
    ASSERT_EQ(tall.height(), 64);

    // Queries in contract order after material and metatile: solid, object solid on the normal
    // and the priority layer, stands on, blocks moving left / still / right, ceiling, clingable
    // moving left / still / right, hurts.
    constexpr const char* NONE = "000000000000";
    struct Case {
        const StageAssets* t;
        std::int32_t x, y;
        std::uint8_t material;
        std::optional<std::uint8_t> metatile;
        const char* answers;
    };
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        // Outside the layout: every answer empty, no metatile.
        {&wide, -1, 0, 0, std::nullopt, NONE},
        {&wide, 0, -1, 0, std::nullopt, NONE},
        {&wide, 0, 512, 0, std::nullopt, NONE},
        {&wide, 1024, 0, 0, std::nullopt, NONE},
        {&wide, MAX, 0, 0, std::nullopt, NONE},
        {&wide, 0, MIN, 0, std::nullopt, NONE},
        {&tall, 512, 0, 0, std::nullopt, NONE},
        {&tall, 0, 64, 0, std::nullopt, NONE},
        {&tall, -1, 63, 0, std::nullopt, NONE},
        // The last pixels inside.
        {&wide, 0, 511, 1, 1, "111111111110"},
        {&wide, 1023, 0, 8, 8, "110111100000"},
        {&tall, 511, 0, 1, 1, "111111111110"},
        {&tall, 0, 63, 5, 5, "111111111111"},
        // Quadrant blanking: $85 blanks the top-left 8x8 of a harmful metatile, $4E the top-right.
        {&wide, 0, 0, 0, 0x85, NONE},
        {&wide, 7, 7, 0, 0x85, NONE},
        {&wide, 8, 0, 5, 0x85, "111111111111"},
        {&wide, 0, 8, 5, 0x85, "111111111111"},
        {&wide, 15, 15, 5, 0x85, "111111111111"},
        {&wide, 80, 0, 14, 0x4E, "111100000000"},
        {&wide, 88, 7, 0, 0x4E, NONE},
        {&wide, 88, 8, 14, 0x4E, "111100000000"},
        {&wide, 96, 0, 0, 0xF1, NONE},  // every quadrant blanked
        {&wide, 111, 15, 0, 0xF1, NONE},
        // Materials: 8 blocks without being a ceiling or clingable; 9 and 13 only one way;
        // 10 solid but not standable; 11 solid only with priority.
        {&wide, 16, 0, 9, 9, "001000100010"},
        {&tall, 16, 0, 9, 9, "001000100010"},
        {&wide, 32, 0, 10, 10, "110000000000"},
        {&wide, 48, 0, 11, 11, "001000000000"},
        {&wide, 64, 0, 13, 13, "000010001000"},
        {&wide, 112, 0, 2, 2, "111100000000"},
        {&wide, 128, 0, 14, 14, "111100000000"},
        {&wide, 16, 16, 3, 3, "111111111110"},
        {&wide, 16, 32, 4, 4, "111111111110"},
        // An empty cell inside the layout still has its metatile.
        {&wide, 200, 200, 0, 0, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.t == &wide ? "horizontal " : "vertical ") << c.x << "," << c.y);
        const game::terrain::Terrain& t = *c.t;
        EXPECT_EQ(t.material_at(c.x, c.y), c.material);
        EXPECT_EQ(t.wall_material_at(c.x, c.y), c.material);
        EXPECT_EQ(t.metatile_at(c.x, c.y), c.metatile);
        EXPECT_FALSE(t.object_at(c.x, c.y));
        const bool got[] = {t.solid_at(c.x, c.y),         t.object_solid_at(c.x, c.y, false),
                            t.object_solid_at(c.x, c.y, true), t.stands_on(c.x, c.y),
                            t.blocks_horizontal(c.x, c.y, -5), t.blocks_horizontal(c.x, c.y, 0),
                            t.blocks_horizontal(c.x, c.y, 7), t.blocks_ceiling(c.x, c.y),
                            t.clingable(c.x, c.y, -1),       t.clingable(c.x, c.y, 0),
                            t.clingable(c.x, c.y, 1),        t.hurts(c.x, c.y)};
        std::string answers;
        for (bool b : got) answers += b ? '1' : '0';
        EXPECT_EQ(answers, c.answers);
    }
}

TEST(StageTerrain, QueriesAllocateNothing) {
    const StageAssets t = terrain(stage::data::Orientation::Horizontal, 64, {{0, 1}});
    const support::AllocationCount count;
    int hits = 0;
    for (std::int32_t y = -16; y < 600; y += 7)
        for (std::int32_t x = -16; x < 1100; x += 5) hits += t.solid_at(x, y) + t.metatile_at(x, y).value_or(0);
    EXPECT_EQ(count.count(), 0u);
    EXPECT_GT(hits, 0);
}

}  // namespace
