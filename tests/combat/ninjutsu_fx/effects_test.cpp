// The ninjutsu effects: the first tick's loading, each kind's schedule keyed
// by the casting animation's counter, the sprites of every kind, the sparks,
// the object and spark limits, and drawing.

#include "combat/ninjutsu_fx.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/ninjutsu.hpp"

namespace {

using ninjutsu_fx::ColourLines;
using ninjutsu_fx::Effects;
using ninjutsu_fx::Object;
namespace nj = support::ninjutsu;

const std::vector<std::uint8_t>& image() { return support::preset_image("ninjutsu"); }

// Fixed positions handed to every tick. The expectations below are written as offsets from them.
constexpr std::int32_t PX = 200, PY = 150, CX = 64, CY = 32;

ColourLines base_colours() {
    ColourLines lines{};
    for (auto& line : lines) line.fill(0x0246);
    lines[1][3] = 0x000D;
    return lines;
}

// Each cast owns its own copy of the image, so a test can shorten or edit it without touching
// others.
struct Cast {
    Effects fx;
    std::vector<std::uint8_t> rom = image();
    std::uint8_t kind = 0;
    bool facing = false;

    explicit Cast(std::uint8_t k) : kind(k) {}
    // Fresh base colours go in on every tick. Only the first tick keeps them.
    void tick(std::uint16_t counter, bool animating = true) {
        fx.tick(rom, kind, animating, counter, PX, PY, CX, CY, facing, base_colours());
    }
    // Ticks with the animation held until `pred` holds, at most `limit` ticks;
    // the count taken.
    template <typename Pred>
    int until(Pred pred, int limit = 1000) {
        // Returns the tick on which pred first holds, counting from 1, or -1 if it never holds
        // within limit.
        for (int n = 1; n <= limit; ++n) {
            tick(0, false);
            if (pred()) return n;
        }
        return -1;
    }
    // Returns the first object of that kind and throws if there is none.
    const Object& only(std::uint8_t k) const {
        for (const auto& o : fx.objects)
            if (o.kind == k) return o;
        throw std::runtime_error("no object of that kind");
    }
};

// Converts 16.16 fixed point to pixels rounding down on both signs without shifting a negative
// value: -1 gives -1 and 0x18000 gives 1.
std::int32_t px(std::int32_t v) { return v >= 0 ? v >> 16 : -((-v + 0xFFFF) >> 16); }

TEST(NinjutsuEffects, TheFirstTickLoadsTablesArtAndSineOnce) {
    Cast c(1);
    c.tick(0);
    ASSERT_TRUE(c.fx.loaded);
    EXPECT_EQ(c.fx.ticks, 1);
    EXPECT_TRUE(c.fx.art);
    EXPECT_TRUE(c.fx.sine);
    EXPECT_EQ(c.fx.base_palettes, base_colours());
    // Each expectation reads one entry of a table loaded from the image on this first tick.
    EXPECT_EQ(c.fx.tables.lift_steps[3], 7);
    EXPECT_EQ(c.fx.tables.rise_rows[1].step, -2);
    EXPECT_EQ(c.fx.tables.burst_rows[2].vy, -6);
    EXPECT_EQ(c.fx.tables.shard_rows[3].x_offset, -12);
    EXPECT_EQ(c.fx.tables.burst_frames[2].tile_base, 0x30);
    EXPECT_EQ(c.fx.tables.tint_colours[7], 0x00EE);
    EXPECT_EQ(c.fx.tables.spark_mappings[3], 221);
    EXPECT_EQ(c.fx.tables.flash_b[6], 0x0E4E);
    EXPECT_EQ(c.fx.wave[7], nj::wave(7));
    EXPECT_FALSE(c.fx.palette_override);
    // Later ticks keep the first tick's colours.
    const auto art = c.fx.art;
    // Kind, facing and colours differ here, yet base_palettes and the art pointer stay as the
    // first tick left them.
    c.fx.tick(c.rom, 1, true, 0, PX, PY, CX, CY, false, ColourLines{});
    EXPECT_EQ(c.fx.base_palettes, base_colours());
    EXPECT_EQ(c.fx.art, art);
    EXPECT_EQ(c.fx.ticks, 2);
}

TEST(NinjutsuEffects, AShortImageGivesZeroTablesAndNoArtButTheMagicRuns) {
    // Ends in the middle of the pillars' sway bytes: the tables past it read as
    // zeros, the sway bytes before the end are kept.
    Cast c(3);
    // The sine table lies before this point and the other tables after it, which is why sine
    // survives while the tables are all zero.
    c.rom.resize(nj::PILLAR_WAVE + 10);
    c.tick(0x0E00);
    EXPECT_EQ(c.fx.tables, ninjutsu_fx::Tables{});
    EXPECT_FALSE(c.fx.art);
    EXPECT_TRUE(c.fx.sine);
    EXPECT_EQ(c.fx.wave[9], nj::wave(9));
    EXPECT_EQ(c.fx.wave[10], 0);
    // The flash still switches the colours: zero colours.
    EXPECT_TRUE(c.fx.palette_override);
    // Entry 1 takes the zeroed flash colour, while entry 8 keeps the base colour.
    EXPECT_EQ(c.fx.palettes[0][1], 0);
    EXPECT_EQ(c.fx.palettes[0][8], 0x0246);
    // Without the sine table an orbiter of kind 0 sits 72 pixels above.
    Cast k0(0);
    // A 0x9000-byte image also drops the sine table, leaving no horizontal offset.
    k0.rom.resize(0x9000);
    k0.tick(0x0500);
    EXPECT_FALSE(k0.fx.sine);
    ASSERT_EQ(k0.fx.objects.size(), 1u);
    EXPECT_EQ(px(k0.fx.objects[0].x), PX);
    EXPECT_EQ(px(k0.fx.objects[0].y), PY - 72);
    // Drawing without art draws nothing.
    render::Frame frame;
    // The sprite table must be begun before draw adds to it.
    frame.begin_sprite_table();
    k0.fx.draw(frame, {}, CX, CY);
    EXPECT_TRUE(frame.sprite_table().entries.empty());
}

TEST(NinjutsuEffects, Kind0OrbitsFlashesAndFadesThenShowsTheObjectAbove) {
    Cast c(0);
    c.tick(0x0500);
    ASSERT_EQ(c.fx.objects.size(), 1u);
    const Object& o = c.fx.objects[0];
    // Angle 0, radius 31: cos 16384 scaled by 17/16 times 124 is 32 pixels.
    EXPECT_EQ(px(o.x), PX + 32);
    EXPECT_EQ(px(o.y), PY - 72);
    EXPECT_EQ(o.work0, 16);
    EXPECT_EQ(o.mapping, 869 + 3);
    // An orbiter spawned at counter 0x0520 starts with work0 128 above the one from 0x0500.
    c.tick(0x0520);
    EXPECT_EQ(c.fx.objects[1].work0, 128 + 16);

    // Frame 5 for 25 ticks: 20 live at once, the rest refused.
    Cast many(0);
    // 25 spawns on the same frame leave 20 objects; the cap refuses the other five.
    for (int t = 0; t < 25; ++t) many.tick(0x0500);
    EXPECT_EQ(many.fx.objects.size(), 20u);
    // An orbiter lives 31 ticks.
    Cast one(0);
    one.tick(0x0500);
    // The spawn tick plus 30 held ticks makes 31.
    EXPECT_EQ(one.until([&] { return one.fx.objects.empty(); }), 30);

    c.tick(0x0900);
    EXPECT_TRUE(c.fx.palette_override);
    for (const auto& line : c.fx.palettes)
        for (auto v : line) EXPECT_EQ(v, 0x0EEE);
    c.tick(0x0A00);
    EXPECT_EQ(c.fx.palettes[2][5], 0x0DDD);
    EXPECT_EQ(c.fx.palettes[1][3], 0x0DDD);
    c.tick(0x0B00);  // past the fade
    EXPECT_EQ(c.fx.palettes[2][5], 0x0DDD);

    Cast above(0);
    above.tick(0x0D00);
    ASSERT_EQ(above.fx.objects.size(), 1u);
    EXPECT_EQ(above.fx.objects[0].kind, 1);
    EXPECT_EQ(above.fx.objects[0].mapping, 225);
    EXPECT_EQ(above.fx.objects[0].art_tile, 0x0800);
    EXPECT_EQ(px(above.fx.objects[0].y), PY + 8 * 1 - 192);
    // The spawn tick plus 79 more.
    EXPECT_EQ(above.until([&] { return above.fx.objects.empty(); }), 79);
}

TEST(NinjutsuEffects, Kind1TintsBoostsRedAndRaisesFourPillars) {
    Cast c(1);
    c.tick(0x0900);
    ASSERT_TRUE(c.fx.palette_override);
    EXPECT_EQ(c.fx.palettes[0][0], 0x0246);
    // Each nibble moves one step toward 0x000E: blue 2 to 1, green 4 to 3, red 6 to 7.
    EXPECT_EQ(c.fx.palettes[0][1], 0x0137);  // one step toward $000E
    EXPECT_EQ(c.fx.palettes[0][9], 0x0246);
    // A red boost adds 2 to the low nibble: 6 becomes C after three boosts and 8 after one. 0x000D
    // caps at F.
    EXPECT_EQ(c.fx.palettes[1][2], 0x024C);  // three red boosts
    EXPECT_EQ(c.fx.palettes[1][3], 0x000F);  // 13 boosts once, then stays
    EXPECT_EQ(c.fx.palettes[2][8], 0x0248);  // one red boost
    c.tick(0x0E00);
    EXPECT_EQ(c.fx.palettes[0][1], 0x0246);  // back toward the first colours
    c.tick(0x0D20);
    // The boosted red C drops one step to B.
    EXPECT_EQ(c.fx.palettes[1][2], 0x024B);

    Cast p(1);
    p.tick(0x0D00);
    ASSERT_EQ(p.fx.objects.size(), 4u);
    // The last added has work0 0: row 0, no delay, so it rises at once; the
    // first (row 3) waits out its delay of 6.
    const Object& first = p.fx.objects[3];
    // Pillars are placed from CX and CY, not from PX and PY.
    EXPECT_EQ(px(first.x), CX + 40);
    EXPECT_EQ(px(first.y), CY + 352 - 8);
    EXPECT_EQ(first.work1, 1);
    EXPECT_EQ(px(p.fx.objects[0].x), CX + 232);
    EXPECT_EQ(px(p.fx.objects[0].y), CY + 352);
    // 28 rise steps of 8 pixels.
    for (int t = 0; t < 27; ++t) p.tick(0, false);
    EXPECT_EQ(px(p.fx.objects[3].y), CY + 352 - 8 * 28);
    EXPECT_EQ(p.fx.objects[3].routine, 4);
    p.tick(0, false);
    EXPECT_EQ(p.fx.objects[3].routine, 8);
    // On leaving the rise, y is reset to CY + 96 less 8 for each of the low two bits of ticks.
    EXPECT_EQ(px(p.fx.objects[3].y), CY + 96 - 8 * (p.fx.ticks & 3));
    // Hold 3, twelve steps of 2, 64 ticks of sway, 64 steps, then gone.
    std::int32_t sway = 0;
    // sway is the sum of the first 16 wave entries; x gains it four times over the sway phase.
    for (std::size_t i = 0; i < 16; ++i) sway += nj::wave(i);
    const auto& row = nj::RISE[0];
    std::int32_t last_x = 0;
    // Counts held ticks until no pillar has work5 0, keeping the x of the last one seen.
    const int more = p.until([&] {
        for (const auto& o : p.fx.objects)
            if (o.work5 == 0) {
                last_x = px(o.x);
                return false;
            }
        return true;
    });
    EXPECT_EQ(more, (row[2] - 1) + 12 + 1 + 63 + 64 + 1);
    // x adds the row's start, 76 steps of row[3] and four passes of sway.
    EXPECT_EQ(last_x, CX + row[0] + 12 * row[3] + 4 * sway + 64 * row[3]);
    EXPECT_LE(p.fx.sparks.size(), ninjutsu_fx::MAX_SPARKS);
}

TEST(NinjutsuEffects, SparksBeyondThirtyAreNotEmittedAndThePillarStillRises) {
    Cast c(1);
    c.tick(0);
    // 30 live sparks with long timers fill the spark limit before the pillars start.
    c.fx.sparks.assign(30, Object{.routine = 4, .kind = 7});
    for (auto& s : c.fx.sparks) s.timer = 500;
    c.tick(0x0D00);
    for (int t = 0; t < 10; ++t) c.tick(0, false);
    EXPECT_EQ(c.fx.sparks.size(), 30u);
    // The spawn tick and ten held ticks give 11 rise steps, even with no spark emitted.
    EXPECT_EQ(px(c.fx.objects[3].y), CY + 352 - 8 * 11);

    // A spark: a random drop, speed and four mappings over 31 ticks.
    Cast s(1);
    s.tick(0);
    // A fresh spark is set up on the next tick, taking one random draw, so the seed is 1.
    s.fx.sparks.push_back(Object{.x = 10 << 16, .y = 20 << 16, .kind = 7});
    s.tick(0, false);
    const Object& spark = s.fx.sparks[0];
    EXPECT_EQ(s.fx.seed, 1);
    EXPECT_EQ(spark.art_tile, 0x8000);
    EXPECT_EQ(spark.vy, -4 * 65536);
    EXPECT_EQ(spark.ay, 0x3400);
    EXPECT_EQ(spark.mapping, nj::SPARKS[3]);
    EXPECT_EQ(spark.timer, 30);
    // Timer 30 runs out after 30 more held ticks.
    EXPECT_EQ(s.until([&] { return s.fx.sparks.empty(); }), 30);
}

TEST(NinjutsuEffects, Kind2SlidesRisesAndDropsOnThePlayer) {
    Cast c(2);
    c.facing = true;
    c.tick(0x0900);
    ASSERT_EQ(c.fx.objects.size(), 4u);
    // Re-reads objects[0] on each call, because ticks can change the vector.
    const auto& o = [&]() -> const Object& { return c.fx.objects[0]; };  // work0 3
    EXPECT_EQ(o().work0, 3);
    EXPECT_EQ(o().art_tile, 0x0800);
    EXPECT_EQ(px(o().x), PX);
    EXPECT_EQ(o().timer, 183);
    EXPECT_EQ(c.fx.objects[3].work6, 31);
    c.tick(0, false);
    // With facing set, the two objects slide apart by 2 pixels per tick.
    EXPECT_EQ(px(o().x), PX - 2);
    EXPECT_EQ(px(c.fx.objects[3].x), PX + 2);
    EXPECT_EQ(o().blink, 1);
    for (int t = 0; t < 62; ++t) c.tick(0, false);
    EXPECT_EQ(o().vx, 0);
    // After 63 moving ticks of 2 pixels the object stops at 126 pixels.
    EXPECT_EQ(px(o().x), PX - 126);
    for (int t = 0; t < 31; ++t) c.tick(0, false);
    EXPECT_EQ(o().mapping, 8);
    EXPECT_EQ(o().art_tile & 0xFF, 27);
    c.tick(0, false);
    EXPECT_EQ(px(o().y), PY - 8);
    const int left = c.until([&] { return c.fx.objects.empty() || c.fx.objects[0].work0 != 3; });
    // 95 ticks have passed since the spawn tick, so the object stays for the rest of its timer of
    // 183.
    EXPECT_EQ(left, 183 - 95);
}

TEST(NinjutsuEffects, Kind3FlashesLiftsAndBurstsWithinTheObjectLimit) {
    Cast c(7);  // above 3: kind 3
    c.tick(0x0E00);
    // The flash colours cover entries 1 to 7 only; entry 8 keeps the base colour.
    EXPECT_EQ(c.fx.palettes[0][1], nj::FLASH_A_COLOURS[0]);
    EXPECT_EQ(c.fx.palettes[0][8], 0x0246);
    c.tick(0x1000);
    EXPECT_EQ(c.fx.palettes[0][7], nj::FLASH_B_COLOURS[6]);
    c.tick(0x2700);
    EXPECT_EQ(c.fx.palettes[0][7], 0x0246);

    // Counters are ticked in order on one cast, so each lift shows the state accumulated up to
    // that counter.
    const std::vector<std::pair<std::uint16_t, std::int32_t>> lifts{
        {0x1420, -1}, {0x1440, -1}, {0x1460, -3}, {0x1BA0, -nj::lift_step(30)}, {0x1BC0, -nj::lift_step(30)},
        {0x1BE0, -nj::lift_step(31)}, {0x1C00, -nj::lift_step(31)}};
    for (const auto& [counter, lift] : lifts) {
        c.tick(counter);
        EXPECT_EQ(c.fx.lift, lift) << std::hex << counter;
    }

    Cast burst(3);
    burst.tick(0x1400);
    // The first six objects are of kind 3 and the next eight of kind 5.
    ASSERT_EQ(burst.fx.objects.size(), 14u);
    EXPECT_EQ(burst.fx.objects[0].kind, 3);
    EXPECT_EQ(burst.fx.objects[6].kind, 5);
    // Work0 5 takes shard row 5.
    EXPECT_EQ(px(burst.fx.objects[0].x), PX + nj::SHARDS[5][2]);
    EXPECT_EQ(burst.fx.objects[0].mapping, 201 + nj::SHARDS[5][4]);
    // Fragment work0 7 with frame 3 on its first tick.
    EXPECT_EQ(burst.fx.objects[6].mapping, 201 + nj::BURST_FRAMES_ROWS[3][0]);
    EXPECT_EQ(burst.fx.objects[6].art_tile, nj::BURST_FRAMES_ROWS[3][1]);
    EXPECT_EQ(burst.fx.objects[6].ay, 0);
    // Object 6 (work0 7) starts with no downward acceleration, unlike object 7.
    EXPECT_EQ(burst.fx.objects[7].ay, 0x3400);

    Cast full(3);
    full.tick(0);
    // 18 existing objects leave room for only two more under the cap of 20.
    full.fx.objects.assign(18, Object{.x = 0, .kind = 9});
    full.tick(0x1400);
    ASSERT_EQ(full.fx.objects.size(), 20u);
    // The slots that are left go to objects of kind 3.
    EXPECT_EQ(full.fx.objects[19].kind, 3);
}

TEST(NinjutsuEffects, ShardsTurnBackKeepingTheFractionAndLeaveTrails) {
    Cast c(3);
    c.tick(0);
    // vx 0xFFFD8000 is -3 in the integer word with fraction 0x8000.
    Object shard{.vx = static_cast<std::int32_t>(0xFFFD8000u), .vy = 2 << 16, .work0 = 1, .work1 = 1, .timer = 50,
                 .routine = 4, .kind = 3};
    c.fx.objects.push_back(shard);
    c.tick(0, false);
    // The integer word flips from -3 to 3 while the fraction 0x8000 is kept; vy simply negates.
    EXPECT_EQ(c.fx.objects[0].vx, 0x00038000);
    EXPECT_EQ(c.fx.objects[0].vy, -2 << 16);
    EXPECT_EQ(c.fx.objects[0].routine, 8);

    // Trails every 8th tick from a shard with a trail mask; each runs 863..866.
    Cast t(3);
    t.tick(0);
    while ((t.fx.ticks & 7) != 7) t.tick(0, false);
    // On its last tick of flight: one trail, then the shard turns.
    t.fx.objects.push_back(Object{.work0 = 1, .work1 = 1, .timer = 100, .routine = 4, .kind = 3});
    t.tick(0, false);
    ASSERT_EQ(t.fx.objects.size(), 2u);
    const Object& trail = t.fx.objects[1];
    EXPECT_EQ(trail.kind, 4);
    EXPECT_EQ(trail.mapping, 866 - 3);
    std::vector<std::uint16_t> seen;
    // Records each distinct mapping of the trail until it disappears, at most 40 ticks.
    for (int n = 0; n < 40 && t.fx.objects.size() > 1; ++n) {
        if (seen.empty() || seen.back() != t.fx.objects[1].mapping) seen.push_back(t.fx.objects[1].mapping);
        t.tick(0, false);
    }
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{863, 864, 865, 866}));
}

TEST(NinjutsuEffects, DrawsSparksThenObjectsLastToFirst) {
    Effects fx;
    auto art = std::make_shared<ninjutsu_fx::art::Art>();
    render::Tile tile;
    tile.bytes.fill(0x11);
    art->tiles[5] = tile;
    // Mapping 221 has one piece on tile 5; 999 is missing from the art.
    art->mappings[221] = {rom::SpritePiece{0, 0, 5, 1, 1}};
    fx.art = art;
    const auto at = [](std::int32_t x, std::uint16_t mapping) {
        return Object{.x = x << 16, .y = 100 << 16, .mapping = mapping, .art_tile = 0x8000};
    };
    // Drawing skips object 1 because it is blinking and object 2 because its mapping is missing.
    fx.objects = {at(110, 221), at(120, 221), at(130, 999), at(140, 221)};
    fx.objects[1].blink = 1;
    fx.sparks = {at(150, 221), at(160, 221)};
    fx.sparks[0].live = 0;
    render::Frame frame;
    frame.begin_sprite_table();
    fx.draw(frame, {}, 10, 20);
    const auto& entries = frame.sprite_table().entries;
    std::vector<std::int32_t> xs;
    for (const auto& e : entries) xs.push_back(e.sprite.x);
    // Only the live spark at 160 is drawn from the sparks, then objects from last to first: 140
    // and 110. Subtracting 10 gives 150, 130 and 100, and y 100 - 20 gives 80.
    EXPECT_EQ(xs, (std::vector<std::int32_t>{150, 130, 100}));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].sprite.y, 80);
}

}  // namespace
