/*
 * Tests how StageEffects::load and ForestEvent::load read a stage's effects out of a built
 * cartridge image. image_of writes the preset effects with fx::write_effects, then fills the
 * per-stage palette, animation and scenery pointer tables, so each test chooses which routines and
 * scenery table a stage uses. An optional callback sees the written addresses before the image is
 * copied out. The cases then check the loaded palette routine, tile animation, sine table, scenery
 * entries and forest event, and the exact error text when a routine, record, stream or colour line
 * cannot be read.
 */
#include "cart/stage/effects.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cart/rom_regions.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/effects.hpp"

namespace {

using namespace stage::effects;
namespace fx = support::effects;
using Image = std::vector<std::uint8_t>;

// Bases of the three per-stage tables that image_of fills: palette routine words, tile animation
// pointers and scenery table pointers.
constexpr std::uint32_t PALETTE_ROUTINES = 0x9C0;
constexpr std::uint32_t ANIMATION_TABLES = 0x39602;
constexpr std::uint32_t SCENERY_TABLES = 0x39CD0;

// One stage's entries for image_of: the palette routine address, the tile animation routine
// address and which of the written scenery tables to point at.
struct Stage {
    unsigned round, substage;  // from 1
    std::uint16_t palette;
    std::uint32_t animation;
    std::size_t scenery_table;  // index into the effects's tables
};

// The effects of `effects` with the routines of each stage written in the
// per-stage tables.
Image image_of(const fx::Effects& effects, const std::vector<Stage>& stages,
               const std::function<void(support::Cartridge&, const fx::Written&)>& extra = {}) {
    support::Cartridge cart;
    const fx::Written written = fx::write_effects(cart, effects);
    for (const Stage& s : stages) {
        // The strides are 8 per round and 2 per substage for palette words, 8 and 4 for animation
        // pointers, and 16 and 4 for scenery pointers. For 2-2 (r = b = 1) that gives $9CA, $3960E
        // and $39CE4.
        const unsigned r = s.round - 1, b = s.substage - 1;
        cart.word(PALETTE_ROUTINES + 8 * r + 2 * b, s.palette);
        cart.pointer(ANIMATION_TABLES + 8 * r + 4 * b, s.animation);
        cart.pointer(SCENERY_TABLES + 16 * r + 4 * b, written.scenery_tables.at(s.scenery_table));
    }
    // The callback runs after the stage tables are written, so it can overwrite them or record
    // written addresses before the image is copied out.
    if (extra) extra(cart, written);
    return cart.image();
}

// Most tests load parts of these two stages. 1-1 points at scenery table 0, and 2-2 points at
// table 1, which yields no scenery.
const std::vector<Stage> STAGES = {{1, 1, 0xBC8, fx::TWO_LISTS, 0}, {2, 2, 0xD38, fx::ASSEMBLED, 1}};

TEST(StageEffectsLoad, GathersEveryEffectOfThePart) {
    const fx::Effects effects = fx::default_effects();
    const Image image = image_of(effects, STAGES);
    const auto e = StageEffects::load(image, {1, 1, 0}, false);
    ASSERT_TRUE(e.has_value()) << e.error();
    EXPECT_EQ(e->palette_effect.routine, 0xBC8);
    ASSERT_TRUE(e->tile_animation.has_value());
    EXPECT_EQ(e->tile_animation->routine, fx::TWO_LISTS);
    EXPECT_EQ(e->sine.values[256], 16384);
    EXPECT_EQ(e->sine.values[768], -16384);

    // Table 0 of the default effects yields three entries. Only the last takes its mapping from
    // the record; the others take it from the routine code.
    ASSERT_EQ(e->scenery.size(), 3u);
    const auto& kind0 = e->scenery[0];
    EXPECT_EQ(kind0.kind, 0);
    EXPECT_FALSE(kind0.anchored);
    EXPECT_EQ(kind0.mapping, 901);
    EXPECT_EQ(kind0.anchor_x, 0x10);
    EXPECT_EQ(kind0.anchor_y, 0);
    EXPECT_EQ(kind0.positions[1], (std::pair<std::int32_t, std::int32_t>{0x140, 0x150}));
    EXPECT_EQ(kind0.positions[3], (std::pair<std::int32_t, std::int32_t>{0x340, 0x350}));
    ASSERT_EQ(kind0.pieces.size(), 1u);
    EXPECT_EQ(kind0.pieces[0], (rom::SpritePiece{-8, -16, 0x2010, 1, 3}));
    const auto& kind4 = e->scenery[1];
    EXPECT_TRUE(kind4.anchored);
    EXPECT_EQ(kind4.anchor_x, -0x20);  // sign-extended
    EXPECT_EQ(kind4.anchor_y, 0x150);
    EXPECT_EQ(kind4.mapping, 902);
    EXPECT_EQ(kind4.pieces.size(), 2u);
    const auto& kind12 = e->scenery[2];
    EXPECT_TRUE(kind12.anchored);
    EXPECT_EQ(kind12.anchor_y, 0x160);
    EXPECT_EQ(kind12.mapping, 903);  // from the record

    ASSERT_TRUE(e->forest_event.has_value());
    EXPECT_EQ(e->forest_event->tiles[0], 0x4080);
    // Each cell becomes $4080 plus its background byte, so with the default background the last of
    // the 400 cells is $4080 + 399 % 97 = $408B.
    EXPECT_EQ(e->forest_event->tiles[399], 0x4080 + 399 % 97);
    EXPECT_EQ(e->forest_event->lines[2], effects.colour_lines.at(12));
}

TEST(StageEffectsLoad, ArenasAnimateNoTilesAndOnlyTheForestHasAnEvent) {
    const Image image = image_of(fx::default_effects(), STAGES);
    struct Case {
        stage::id::StageId stage;
        bool arena, animation, event;
    };
    // Arena loads drop the tile animation whatever the part. The forest event appears for both
    // round 1 parts and for neither round 2 part, whether arena or not.
    const Case cases[] = {
        {{1, 1, 0}, false, true, true},
        {{1, 1, 3}, true, false, true},
        {{2, 2, 1}, false, true, false},
        {{2, 2, 0}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fmt::format("{}", c.stage) << " arena " << c.arena);
        const auto e = StageEffects::load(image, c.stage, c.arena);
        ASSERT_TRUE(e.has_value()) << e.error();
        EXPECT_EQ(e->tile_animation.has_value(), c.animation);
        EXPECT_EQ(e->forest_event.has_value(), c.event);
    }
    // The part picks the $393CA channel.
    EXPECT_EQ(StageEffects::load(image, {2, 2, 1}, false)->tile_animation->channels[0].frames.size(), 2u);
    // Part 2 of 2-2 picks a different channel, with 8 frames instead of 2.
    EXPECT_EQ(StageEffects::load(image, {2, 2, 2}, false)->tile_animation->channels[0].frames.size(), 8u);
    // An empty scenery table.
    EXPECT_TRUE(StageEffects::load(image, {2, 2, 0}, false)->scenery.empty());
}

TEST(StageEffectsLoad, SceneryTables) {
    struct Case {
        const char* what;
        fx::SceneryTable table;
        std::size_t count;
    };
    // Seventeen kind-12 records with a valid mapping, so only the count limit can stop the load.
    std::vector<fx::SceneryRecord> seventeen(17, {12, 0, 903});
    // A set empty flag wins over any records. Without an end record, the load stops after 16
    // entries.
    const Case cases[] = {
        {"empty flag wins over records", {true, {{0, 1, 0}, {4, 2, 0}}, true}, 0},
        {"end record at once", {false, {}, true}, 0},
        {"seventeen without an end", {false, seventeen, false}, 16},
        {"two, then an end", {false, {{4, 1, 0}, {12, 2, 903}}, true}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Effects effects = fx::default_effects();
        effects.scenery_tables = {c.table};
        // Stage 1-2 uses palette $A00 and no animation, so only the scenery table can change the
        // result.
        const Image image = image_of(effects, {{1, 2, 0xA00, fx::NO_ANIMATION, 0}});
        const auto e = StageEffects::load(image, {1, 2, 0}, false);
        ASSERT_TRUE(e.has_value()) << e.error();
        EXPECT_EQ(e->scenery.size(), c.count);
    }

    // Kinds 0 and 4 take their sprite from the routine's code, so all kind-4 records look alike.
    fx::Effects effects = fx::default_effects();
    effects.scenery_tables = {{false, {{4, 1, 903}, {4, 2, 901}, {12, 3, 901}}, true}};
    const auto e = StageEffects::load(image_of(effects, {{1, 2, 0xA00, fx::NO_ANIMATION, 0}}), {1, 2, 0}, false);
    ASSERT_TRUE(e.has_value()) << e.error();
    EXPECT_EQ(e->scenery[0].mapping, 902);
    EXPECT_EQ(e->scenery[1].mapping, 902);
    EXPECT_EQ(e->scenery[2].mapping, 901);
}

TEST(StageEffectsLoad, CorruptSceneryRoutinesEndInAMessage) {
    struct Case {
        const char* what;
        std::vector<fx::SceneryRecord> records;
        std::function<void(Image&)> patch;
        std::string message;
    };
    // Builds a patch that writes w big-endian at offset at, used to overwrite single instructions
    // of the scenery routines.
    const auto put = [](std::uint32_t at, std::uint16_t w) {
        return [=](Image& b) {
            b[at] = static_cast<std::uint8_t>(w >> 8);
            b[at + 1] = static_cast<std::uint8_t>(w);
        };
    };
    // Each case makes the last record of the table fail. The messages containing {:06x} get that
    // record's address. 960 is $3C0, past the sprite mapping table. In the anchor-first case both
    // words are cleared, yet $39D9A is named, so the anchor is checked before the mapping at
    // $39D94.
    const Case cases[] = {
        {"kind 8", {{0, 0, 0}, {8, 0, 0}}, {}, "scenery update $08 at ${:06x} is not interpreted"},
        {"kind $7F00", {{0x7F00, 0, 0}}, {}, "scenery update $7f00 at ${:06x} is not interpreted"},
        {"kind 0 without its LEA", {{0, 0, 0}}, put(0x39D56, 0x41F9), "expected LEA of the $39D40 table"},
        {"kind 0 without its MOVE", {{0, 0, 0}}, put(0x39D50, 0x317C),
         "expected MOVE.W #imm,d(A1) at $039d50, found $317c"},
        {"kind 4 anchor first", {{4, 0, 0}}, [&](Image& b) { put(0x39D9A, 0)(b), put(0x39D94, 0)(b); },
         "expected MOVE.W #imm,d(A1) at $039d9a, found $0000"},
        {"kind 4 mapping", {{4, 0, 0}}, put(0x39D94, 0x4E75), "expected MOVE.W #imm,d(A1) at $039d94, found $4e75"},
        {"kind 12 anchor", {{12, 0, 903}}, put(0x39DD6, 0x337D), "expected MOVE.W #imm,d(A1) at $039dd6, found $337d"},
        {"mapping outside the table", {{12, 0, 960}}, {}, "sprite mapping $3c0 outside the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Effects effects = fx::default_effects();
        effects.scenery_tables = {{false, c.records, true}};
        std::uint32_t table = 0;
        Image image = image_of(effects, {{1, 2, 0xA00, fx::NO_ANIMATION, 0}},
                               [&](support::Cartridge&, const fx::Written& w) { table = w.scenery_tables[0]; });
        if (c.patch) c.patch(image);
        const auto e = StageEffects::load(image, {1, 2, 0}, false);
        ASSERT_FALSE(e.has_value());
        // The record's address: the last record of the table.
        const std::uint32_t record = table + 4 + 8 * static_cast<std::uint32_t>(c.records.size() - 1);
        EXPECT_EQ(e.error(), fmt::format(fmt::runtime(c.message), record));
    }
}

TEST(StageEffectsLoad, RoutinesAndTablesThatFailPassTheirMessageOn) {
    struct Case {
        const char* what;
        Stage stage;
        std::string message;
    };
    // $A00 and NO_ANIMATION load, while $0A02 and $39000 are refused. When both are bad the
    // palette message is the one returned, so the palette routine is checked first.
    const Case cases[] = {
        {"palette routine", {1, 2, 0x0A02, fx::NO_ANIMATION, 0}, "palette routine $0a02 is not interpreted"},
        {"animation routine", {1, 2, 0xA00, 0x39000, 0}, "tile animation routine $039000 is not interpreted"},
        {"palette before animation", {1, 2, 0x0A02, 0x39000, 0}, "palette routine $0a02 is not interpreted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Effects effects = fx::default_effects();
        // An empty, ended scenery table, so only the routines can fail.
        effects.scenery_tables = {{false, {}, true}};
        const Image image = image_of(effects, {c.stage});
        const auto e = StageEffects::load(image, {1, 2, 0}, false);
        ASSERT_FALSE(e.has_value());
        EXPECT_EQ(e.error(), c.message);
    }
}

// A corlith stream of 48 literal groups and one group of 7 literals and a
// back-reference of 8: 399 bytes.
fx::Bytes stream_of_399() {
    fx::Bytes s{0x00, 0x30};
    // 48 groups, each a zero flag byte and 8 literals, produce 384 bytes.
    for (int g = 0; g < 48; ++g) {
        s.push_back(0x00);
        for (int i = 0; i < 8; ++i) s.push_back(static_cast<std::uint8_t>(g + i));
    }
    // The last group's 7 literals and the 8-byte back-reference bring the total to 384 + 15 = 399.
    s.push_back(0x01);
    for (int i = 0; i < 7; ++i) s.push_back(0x7F);
    s.push_back(0x06);  // distance 1, length 8
    return s;
}

TEST(ForestEventLoad, BackgroundAndPalettes) {
    struct Case {
        const char* what;
        std::function<void(fx::Effects&)> edit;
        std::function<void(Image&)> patch;
        std::string message;  // empty: loads
    };
    // The background must decode to 400 bytes, so 392 and 399 are refused. Colour lines are 32
    // bytes from $42062, so palette 200's line starts at $43962. Cutting the image 30 bytes into
    // that line leaves its last word, at $43980, unreadable.
    const Case cases[] = {
        {"400 bytes", {}, {}, ""},
        {"392 bytes", [](fx::Effects& s) { s.event_background.resize(392); }, {}, "short event background"},
        {"399 bytes", [](fx::Effects& s) { s.event_background.clear(); },
         [](Image& b) {
             const fx::Bytes s = stream_of_399();
             std::copy(s.begin(), s.end(), b.begin() + fx::EVENT_BACKGROUND);
         },
         "short event background"},
        {"palette number cut", {}, [](Image& b) { b.resize(fx::EVENT_PALETTES + 2); }, "truncated ROM byte at $043080"},
        {"colour line cut", [](fx::Effects& s) { s.event_palettes[3] = 200; }, [](Image& b) { b.resize(0x42062 + 32 * 200 + 30); },
         "truncated ROM word at $043980"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx::Effects effects = fx::default_effects();
        if (c.edit) c.edit(effects);
        support::Cartridge cart;
        fx::write_effects(cart, effects);
        Image image = cart.image();
        if (c.patch) c.patch(image);
        const auto e = ForestEvent::load(image);
        // An empty expected message means the image must load.
        if (c.message.empty()) {
            ASSERT_TRUE(e.has_value()) << e.error();
        } else {
            ASSERT_FALSE(e.has_value());
            EXPECT_EQ(e.error(), c.message);
        }
    }
}

TEST(ForestEventLoad, BytesBecomeNameTableWords) {
    fx::Effects effects = fx::default_effects();
    // 408 bytes, more than the 400 cells that are read.
    effects.event_background.assign(408, 0x7F);
    effects.event_background[1] = 0x00;
    effects.event_background[399] = 0xFF;
    effects.event_background[400] = 0x01;  // past the 400 cells: unused
    support::Cartridge cart;
    fx::write_effects(cart, effects);
    const auto e = ForestEvent::load(cart.image());
    ASSERT_TRUE(e.has_value()) << e.error();
    // Each tile word is $4080 plus the byte: $7F gives $40FF, $00 gives $4080 and $FF gives $417F.
    EXPECT_EQ(e->tiles[0], 0x40FF);
    EXPECT_EQ(e->tiles[1], 0x4080);
    EXPECT_EQ(e->tiles[399], 0x417F);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(e->lines[k], effects.colour_lines.at(effects.event_palettes[k]));
}

}  // namespace

namespace {

// On a converted Japanese image the event stream is read where the Japanese
// dump keeps it; the palette numbers stay at their North-American address.
TEST(ForestEventLoad, ConvertedJapaneseImagesReadTheStreamFromTheDump) {
    fx::Effects effects = fx::default_effects();
    effects.event_background.assign(400, 0x01);  // what the first MiB holds
    support::Cartridge cart;
    fx::write_effects(cart, effects);
    Image image = cart.image();
    // The image is padded to 2 MiB. With byte $1F0 set, rom::regions::source maps EVENT_BACKGROUND
    // to an offset at or past $100000, which the assertion checks.
    image.resize(0x200000, 0);
    image[0x1F0] = 0x4A;
    const std::size_t at = rom::regions::source(image, fx::EVENT_BACKGROUND);
    ASSERT_GE(at, 0x100000u);
    fx::Bytes moved(400);
    // The bytes i % 50 + 2 differ from the $01 bytes left in the first MiB, so the tiles show
    // which copy was read.
    for (std::size_t i = 0; i < moved.size(); ++i) moved[i] = static_cast<std::uint8_t>(i % 50 + 2);
    const fx::Bytes stream = support::encode_corlith(moved);
    ASSERT_LE(at + stream.size(), image.size());
    std::copy(stream.begin(), stream.end(), image.begin() + static_cast<std::ptrdiff_t>(at));

    const auto e = ForestEvent::load(image);
    ASSERT_TRUE(e.has_value()) << e.error();
    EXPECT_EQ(e->tiles[0], 0x4080 + 2);
    EXPECT_EQ(e->tiles[399], 0x4080 + 399 % 50 + 2);
    EXPECT_EQ(e->lines[1], effects.colour_lines.at(effects.event_palettes[1]));
}

}  // namespace
