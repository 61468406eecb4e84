/*
 * Tests the round-6 karura bird through BirdRun, which places the camera at (1000, 200) and the
 * player at (1160, 400) and ages the object before each tick. The bird runs through routines:
 * APPEAR with a closing ring, eighteen SWOOP passes, VANISH, DESCEND shedding feathers, HOVER
 * drifting to an edge, TURN and DIVE at the player, and RECOIL, BURST and FALL when hurt or
 * killed. Work words carry its timers and state, and the tests often set them directly to reach a
 * routine. The helpers orbit, shed and turn_at are also called directly with chosen inputs.
 */
#include "enemies/round6/karura.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/enemies.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using enemies::round6::karura::Karura;
using enemies::round6::karura::Turn;
using Image = std::vector<std::uint8_t>;

// The preset's bird with a true half-turn table (the image holds the
// bosses' linear one): two segments, bob offsets
// 2 (i mod 5), flap frames 10 + i mod 3, dive frames 13 + i mod 4 turning 1
// a step, shudder +2 / -2, ring frames 20 + p / 16 with selector p / 32,
// sounds (the sound preset's rows) $D2 appear, $B1 flap, $AA dive, $DF
// recoil, $DC death, $97 end, tile word $2470, health palette set 2
// (three palettes), flash length 8. The particle rules shed at angles 8 i and
// spray at 18 i with gravity $1800.
const Karura& preset() { return support::enemies::preset_kind<Karura>(); }
// The table is built once: entry i holds 4096 times the cosine and sine of πi / 64, so entry 32 is
// (0, 4096) and entry 64 is (-4096, 0).
const Karura& bird() {
    static const Karura k = [] {
        Karura out = preset();
        for (std::size_t i = 0; i < out.turns.size(); ++i) {
            const double a = std::numbers::pi * static_cast<double>(i) / 64.0;
            out.turns[i] = {static_cast<std::int32_t>(std::lround(4096.0 * std::cos(a))),
                            static_cast<std::int32_t>(std::lround(4096.0 * std::sin(a)))};
        }
        return out;
    }();
    return k;
}
const Image& image() { return support::preset_image("enemy-data"); }

// This equals the preset's mapping_base, so frames are written as BASE plus an offset.
constexpr std::uint16_t BASE = 631;

struct BirdRun : support::enemies::KindRun {
    explicit BirdRun(const Karura& k = bird()) : KindRun(k) {
        camera_x = 1000;
        camera_y = 200;
        player_x = 1160;
        player_y = 400;
    }
    // One tick as the object loop gives it: the age counts first.
    void step() {
        // The age counts before the tick, as the object loop does.
        ++o.age;
        tick();
    }
    void steps(int n) {
        for (int t = 0; t < n; ++t) step();
    }
    // Returns the ticks taken; it also stops when the bird dies or at the limit, so a count of
    // limit means the routine never came.
    int until_routine(std::uint16_t routine, int limit = 2000) {
        int t = 0;
        while (o.routine != routine && o.live() && t < limit) {
            step();
            ++t;
        }
        return t;
    }
    std::size_t count(std::uint8_t effect_kind) const {
        return static_cast<std::size_t>(std::count_if(h.effects.begin(), h.effects.end(),
                                                      [&](const Effect& e) { return e.kind == effect_kind; }));
    }
    // The bird hovering at screen x l with the cycle at step i.
    void hovering(std::int32_t l, std::int32_t i, std::int32_t flags) {
        step();
        o.routine = Karura::HOVER;
        o.work[0] = 0;
        o.work[3] = flags;
        o.work[4] = l;
        o.work[7] = i;
    }
    void hit(std::uint8_t result, std::uint16_t damage) {
        // Health is reduced before the step, wrapping as a 16-bit value.
        o.health = static_cast<std::uint16_t>(o.health - damage);
        o.hit_result = result;
        step();
    }
};

TEST(Karura, LoadsItsTablesAndTheHealthColours) {
    const auto& def = support::enemies::default_enemy_data().round6.karura;
    const Karura& k = preset();
    const auto shared = support::bosses::default_part_data().half_turn;
    for (std::size_t i = 0; i < shared.size(); ++i)
        ASSERT_EQ(k.turns[i], (Turn{shared[i].first, shared[i].second})) << i;
    // Entry 64 is a half turn: cosine -4096, sine 0.
    EXPECT_EQ(k.turns[64], (Turn{-4096, 0}));
    EXPECT_EQ(k.bob_offsets, def.bob_offsets);
    EXPECT_EQ(k.flap_frames, def.flap_frames);
    EXPECT_EQ(k.dive_frames, def.dive_frames);
    EXPECT_EQ(k.dive_turns, def.dive_turns);
    EXPECT_EQ(k.death_shudder, def.death_shudder);
    EXPECT_EQ(k.ring_frames, def.ring_frames);
    EXPECT_EQ(k.ring_tiles, def.ring_tiles);
    EXPECT_EQ(k.segments, 2);
    EXPECT_EQ(k.tile_word, 0x2470);
    EXPECT_EQ(k.flash_length, 8);
    EXPECT_EQ(k.mapping_base, 631);
    EXPECT_EQ((std::array{k.appear_sound, k.flap_sound, k.dive_sound, k.recoil_sound, k.death_sound, k.end_sound}),
              (std::array<std::uint8_t, 6>{0xD2, 0xB1, 0xAA, 0xDF, 0xDC, 0x97}));
    EXPECT_EQ(k.segment_palettes.palettes.size(), 3u);
    EXPECT_EQ(k.segment_palettes.line, 1);
    const auto sets = support::bosses::default_entry().palette_sets;
    EXPECT_EQ(k.segment_palettes.palettes[2], sets[2][2]);
    EXPECT_EQ(k.flasher.colours, sets[0][0]);

    // The segment word is 16-bit: $FFFF gives none.
    Image wrapped = image();
    support::put_word(wrapped, 0x3645C, 0xFFFF);
    // With the word at $FFFF, load gives no segments.
    EXPECT_EQ(Karura::load(wrapped)->segments, 0);
}

TEST(Karura, ShortOrBadImagesEndInTheFirstReadersMessage) {
    struct Case {
        const char* name;
        std::size_t length;
        // A palette set index written at $3563C, or 0 to keep the preset's.
        std::uint16_t set;
        const char* message;
    };
    const Case cases[] = {
        {"half-turn table", 0x34A06, 0, "truncated ROM word at $034a06"},
        {"bob offsets", 0x35860, 0, "truncated ROM byte at $035860"},
        {"dive turns", 0x35910, 0, "truncated ROM byte at $035910"},
        {"shudder", 0x35A00, 0, "truncated ROM byte at $035a00"},
        // The ring frames are read before the tiles below them.
        {"ring frames", 0x38200, 0, "truncated ROM byte at $03827c"},
        // Set $1000's pointer lies at $3A2A4, past an image cut at $38300.
        {"palette pointer", 0x38300, 0x1000, "truncated ROM word at $03a2a4"},
    };
    for (const Case& c : cases) {
        Image cut(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(c.length));
        // The set is written after the cut, so the cut image still carries it.
        if (c.set != 0) support::put_word(cut, 0x3563C, c.set);
        const auto r = Karura::load(cut);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // A set pointer leading past the image fails at its count word.
    Image past = image();
    ASSERT_EQ(past.size(), 0x100000u);
    // Set pointers are longs at $362A4 plus 4 times the set, so set 3's lies at $362B0 and set
    // $1000's at $3A2A4.
    support::put_word(past, 0x3563C, 3);
    support::put_long(past, 0x362A4 + 4 * 3, static_cast<std::uint32_t>(past.size()));
    const auto r = Karura::load(past);
    ASSERT_FALSE(r);
    // The pointer leads to $100000, the image size, so the count word there is the first missing
    // read.
    EXPECT_EQ(r.error(), "truncated ROM word at $100000");
}

TEST(Karura, AnglesAboveHalfATurnMirrorTheSine) {
    const auto& t = bird().turns;
    // A full turn is 128 steps: an angle a past 64 reads t[128 - a] with the sine negated, so 96
    // reads t[32] and gives (0, -4096).
    EXPECT_EQ(enemies::round6::karura::turn_at(t, 96), (Turn{0, -4096}));
    EXPECT_EQ(enemies::round6::karura::turn_at(t, 100), (Turn{t[28].c, -t[28].s}));
    // Angles wrap at 128, so 160 reads t[32] directly and 0xFFFFFFFE, 126 after wrapping, mirrors
    // t[2].
    EXPECT_EQ(enemies::round6::karura::turn_at(t, 128 + 32), (Turn{0, 4096}));
    EXPECT_EQ(enemies::round6::karura::turn_at(t, 0xFFFFFFFEu), (Turn{t[2].c, -t[2].s}));
}

TEST(Karura, StrikesLandOnlyWhileItSwoopsHoversOrDives) {
    struct Case {
        std::uint16_t routine;
        std::int32_t guard;
        std::int32_t flags;
        std::uint8_t answer;
    };
    // Only routines 4, 12 and 20 answer 3; a positive guard in work word 1, flag 16 in work word 3
    // or any other routine answers 0, while a negative guard still lets the hit land.
    const Case cases[] = {
        {0, 0, 0, 0},   {4, 0, 0, 3},  {8, 0, 0, 0},  {12, 0, 0, 3},  {16, 0, 0, 0},   {20, 0, 0, 3},
        {24, 0, 0, 0},  {28, 0, 0, 0}, {32, 0, 0, 0}, {40, 0, 0, 0},  {13, 0, 0, 0},   {12, 1, 0, 0},
        {12, -1, 0, 3}, {20, 0, 16, 0}, {4, 20, 0, 0}, {128, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Enemy o;
        o.routine = c.routine;
        o.work[1] = c.guard;
        o.work[3] = c.flags;
        EXPECT_EQ(bird().hit_by(o, Karura::CODE, 2), c.answer) << c.routine << " " << c.guard;
        // hit_by and hit agree on every case.
        EXPECT_EQ(bird().hit(o), c.answer) << c.routine;
    }
}

TEST(Karura, StartsAtTheViewCentreWithHealthBySegments) {
    struct Case {
        std::uint16_t segments;
        std::uint16_t health;
        std::int32_t left;
    };
    // Health is 24 for up to two segments and 30 for five; work word 8 counts the segments left
    // after the first, never below 0.
    for (const Case& c : {Case{2, 24, 1}, Case{0, 24, 0}, Case{5, 30, 4}, Case{1, 24, 0}}) {
        Karura k = bird();
        k.segments = c.segments;
        BirdRun r(k);
        r.step();
        // The bird starts at the view centre: camera x 1000 plus 160, camera y 200 plus 112.
        EXPECT_EQ(r.o.x, 1160);
        EXPECT_EQ(r.o.y, 312);
        EXPECT_EQ(r.o.health, c.health) << c.segments;
        EXPECT_EQ(r.o.work[8], c.left) << c.segments;
        // Work word 2 packs the start row in its high half and the health at the last reaction in
        // its low half.
        EXPECT_EQ(r.o.work[2], (312 << 16) | c.health);
        EXPECT_EQ(r.o.work[3], 9);
        EXPECT_EQ(r.o.routine, Karura::APPEAR);
        EXPECT_EQ(r.o.art_word, std::uint16_t{0x2470});
        EXPECT_EQ(r.o.hit_routine, 128);
        EXPECT_EQ(r.o.kill_routine, 132);
        EXPECT_EQ(r.h.sounds, std::vector<std::uint8_t>{0xD2});
        EXPECT_EQ(r.o.stored_box, (combat::mapping::Box{0, -40, 8, 8}));
    }
}

TEST(Karura, TheFirstRingClosesForALongerTimeThenThePassesBegin) {
    BirdRun r;
    r.step();
    // n = G / 7 pieces: none in the first 7 ticks, at most 16.
    std::vector<std::size_t> pieces;
    // The first ring lasts 176 ticks; piece counts are t / 7 capped at 16, so tick 111 gives 15
    // and tick 175 gives 16.
    for (int t = 0; t < 176; ++t) {
        r.h.effects.clear();
        r.step();
        pieces.push_back(r.count(12));
        if (t < 175) {
            ASSERT_EQ(r.o.routine, Karura::APPEAR) << t;
        }
    }
    EXPECT_EQ(pieces[6], 0u);
    EXPECT_EQ(pieces[7], 1u);
    EXPECT_EQ(pieces[111], 15u);
    EXPECT_EQ(pieces[175], 16u);
    EXPECT_EQ(r.o.routine, Karura::SWOOP);
    // Eighteen passes of 66 ticks, then the bird vanishes over 104 ticks and
    // reappears within 128 into the hover phase, turned round.
    EXPECT_EQ(r.until_routine(Karura::VANISH), 18 * 66);
    EXPECT_EQ(r.o.sub_state, 18);
    const std::uint8_t facing = r.o.facing;
    EXPECT_EQ(r.until_routine(Karura::APPEAR), 104);
    EXPECT_EQ(r.o.facing, facing ^ 1);
    // The two low bits of work word 3 read 2 after the first vanish.
    EXPECT_EQ(r.o.work[3] & 3, 2);
    EXPECT_EQ(r.o.y, 312);
    EXPECT_EQ(r.until_routine(Karura::DESCEND), 128);
    EXPECT_EQ(r.until_routine(Karura::HOVER), 94);
}

TEST(Karura, ASwoopGoesFromTheBirdToItsTargetPoint) {
    struct Case {
        std::int32_t screen_x;
        std::uint16_t random;
        std::int32_t across;  // signed horizontal travel
        std::int32_t down;    // target row - 112
        std::uint16_t random_after;
    };
    // Edges decide the side; between them the odd or even next state.
    const Case cases[] = {
        {60, 0, 1, 6 + 8, 6},       // right, m = 1 mod 260, t = 6
        {-20, 0, 1, 6 + 8, 6},      // right, span 340
        {250, 0, -1, 6 + 8, 6},     // left, span 250
        {79, 3, 16, 81 % 80 + 8, 81},
        {160, 0, 6, 31 + 8, 31},    // state 1 is odd: right; m = 6, t = 31
        {160, 1, -31, 76 + 8, 156}, // state 6 is even: left; m = 31, t = 76
    };
    // Each draw sets random to 5r + 1. Near an edge the bird draws m then t; between the edges it
    // draws once more first and takes the side from its parity, so random 1 runs 6, 31, 156. The
    // row offset is t mod 80 plus 8, as 81 gives 9, and m is taken modulo the room toward that
    // side: 320 - x going right, x going left.
    for (const Case& c : cases) {
        BirdRun r;
        r.step();
        // A timer of 175 makes the next step end the ring and start the first pass.
        r.o.work[0] = 175;
        r.o.work[4] = c.screen_x;
        r.h.random = c.random;
        r.step();
        ASSERT_EQ(r.o.routine, Karura::SWOOP) << c.screen_x;
        // Work word 6 packs the signed horizontal travel in its high half and the row offset in
        // its low half.
        EXPECT_EQ(r.o.work[6] >> 16, c.across) << c.screen_x << " " << c.random;
        EXPECT_EQ(static_cast<std::int16_t>(r.o.work[6] & 0xFFFF), c.down) << c.screen_x;
        EXPECT_EQ(r.h.random, c.random_after) << c.screen_x;
        // Bit 2 of work word 3 is set during a pass and clear once the target is reached.
        EXPECT_EQ(r.o.work[3] & 4, 4);
        // The 66th tick reaches the target exactly.
        r.steps(66);
        EXPECT_EQ(r.o.x - r.camera_x, c.screen_x + c.across) << c.screen_x;
        EXPECT_EQ(r.o.y - r.camera_y, 112 + c.down) << c.screen_x;
        EXPECT_EQ(r.o.sub_state, 1);
        // The next target is above row 120.
        EXPECT_LT(static_cast<std::int16_t>(r.o.work[6] & 0xFFFF) + (r.o.y - r.camera_y), 120 + 1);
        EXPECT_EQ(r.o.work[3] & 4, 0);
    }
}

TEST(Karura, TheRingCirclesTheBirdAndShrinks) {
    struct Case {
        std::uint64_t age;
        std::int32_t n;
        std::size_t pieces;
        std::int32_t dx, dy;  // the first piece from (x, y - 40)
        std::uint16_t mapping;
        std::int16_t art;
    };
    const Case cases[] = {
        {0, 16, 16, 32, 0, BASE + 20, 0x2000},    // angle 0, radius 32
        {16, 3, 3, 0, -32, BASE + 22, 0x3000},    // angle 160 -> 32
        {15, 40, 16, 0, 0, 0, 0},                 // at most 16; checked below
        {0, 0, 0, 0, 0, 0, 0},
        {0, -4, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Enemy o;
        o.x = 500;
        o.y = 300;
        o.age = c.age;
        std::vector<Effect> effects;
        Karura::orbit(bird(), effects, o, c.n);
        ASSERT_EQ(effects.size(), c.pieces) << c.age;
        if (c.pieces == 0 || c.age == 15) continue;
        EXPECT_EQ(effects[0].x, 500 + c.dx) << c.age;
        EXPECT_EQ(effects[0].y, 260 + c.dy) << c.age;
        EXPECT_EQ(effects[0].mapping, c.mapping) << c.age;
        EXPECT_EQ(effects[0].art_word, c.art) << c.age;
        EXPECT_EQ(effects[0].kind, 12);
        EXPECT_EQ(effects[0].count, 1);
        EXPECT_EQ(effects[0].vx, 0);
    }
    // Age 15: radius 32 - (15 * 20 >> 4) = 14; the angle starts at 15 * 122
    // & 0xFF = 38, pieces 8 apart: 38 & 0x7E, 46, ...
    Enemy o;
    o.x = 500;
    o.y = 300;
    o.age = 15;
    std::vector<Effect> effects;
    Karura::orbit(bird(), effects, o, 1);
    const Turn t = bird().turns[38];
    EXPECT_EQ(effects[0].x, 500 + ((t.c * 14) >> 12));
    EXPECT_EQ(effects[0].y, 260 - ((t.s * 14) >> 12));
    EXPECT_EQ(effects[0].art_word, 0x3000);  // selector 38 / 32 = 1
}

TEST(Karura, ShedFeathersTakeTheRulesAnglesFromTheLast) {
    enemies::karura_fx::Rules rules;
    rules.shed_gravity = 0x0C00;
    // Read at 15, 11, 7 and 3 for four feathers.
    rules.shed_angles = {0, 0, 0, 96, 0, 0, 0, 4, 0, 0, 0, 64, 0, 0, 0, 32};
    struct Expect {
        std::int32_t x, y, vx, vy;
    };
    Enemy o;
    o.x = 500;
    o.y = 300;
    o.routine = Karura::DESCEND;
    std::vector<Effect> effects;
    // The feather with a rightward speed starts 40 px right of x and the others 40 px left, all 48
    // px above y.
    Karura::shed(bird().turns, rules, effects, o, 4);
    // cos 11.25 deg = 4017 / 4096: (4017 << 6) = $3EC40 -> $30000; sin 799 *
    // 96 = $12BA0 -> $10000.
    const Expect expected[] = {
        {460, 252, 0, -0x80000},
        {460, 252, -0x40000, 0},
        {540, 252, 0x30000, -0x10000},
        {460, 252, 0, 0x80000},
    };
    ASSERT_EQ(effects.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(effects[i].x, expected[i].x) << i;
        EXPECT_EQ(effects[i].y, expected[i].y) << i;
        EXPECT_EQ(effects[i].vx, expected[i].vx) << i;
        EXPECT_EQ(effects[i].vy, expected[i].vy) << i;
        EXPECT_EQ(effects[i].ay, 0x0C00);
        EXPECT_EQ(effects[i].kind, 15);
        EXPECT_EQ(effects[i].art_word, 0x2000);
        EXPECT_EQ(effects[i].stage, 0);
    }
    // Outside the descent no offsets; sixteen take every angle.
    o.routine = Karura::FALL;
    effects.clear();
    Karura::shed(bird().turns, rules, effects, o, 16);
    ASSERT_EQ(effects.size(), 16u);
    EXPECT_EQ(effects[0].x, 500);
    // Outside the descent every feather starts at x, 32 px above y.
    EXPECT_EQ(effects[0].y, 268);
    EXPECT_EQ(effects[15].vx, 0x40000);
}

TEST(Karura, DescendsShowsItselfAndShedsFourFeathers) {
    BirdRun r;
    r.step();
    r.o.work[3] = 0;
    r.o.work[4] = 150;
    // Bit 0 of work word 3 clear sends the bird from APPEAR into DESCEND, here after 128 ticks.
    EXPECT_EQ(r.until_routine(Karura::DESCEND), 128);
    std::vector<std::uint16_t> mappings;
    std::size_t feathers = 0;
    for (int t = 0; t < 94; ++t) {
        r.step();
        mappings.push_back(r.o.mapping);
        feathers = std::max(feathers, r.count(15));
    }
    // The bird is hidden for the first 48 descent ticks, shows frame 3 for 16 ticks, then frame 4.
    EXPECT_EQ(mappings[47], 0);
    EXPECT_EQ(mappings[48], BASE + 3);
    EXPECT_EQ(mappings[63], BASE + 3);
    EXPECT_EQ(mappings[64], BASE + 4);
    EXPECT_EQ(feathers, 4u);
    // The descent ends at the camera x plus the screen x of 150 set in work word 4.
    EXPECT_EQ(r.o.x, 1150);
    EXPECT_EQ(r.o.routine, Karura::HOVER);
}

TEST(Karura, HoversDriftingToAnEdgeThenTurnsAndDivesAtThePlayer) {
    BirdRun r;
    // Drifting left from 97 at hover-cycle position 10: stops at 96 (under 96
    // is the edge).
    r.hovering(97, 10, 0);
    r.step();
    // The first step moves from 97 to 96; cycle step 10 gives flap frame 10 + 10 mod 3 = 11.
    EXPECT_EQ(r.o.x, 1096);
    EXPECT_EQ(r.o.y, 312 + 0);  // bob offset 2 (10 mod 5) = 0
    EXPECT_EQ(r.o.mapping, BASE + 11);
    r.step();
    EXPECT_EQ(r.o.x, 1095);
    r.h.sounds.clear();
    // Steps 12 .. 19, the flap at 20, the turn at 22 while at the edge.
    r.steps(11);
    // At screen x 95 the bird has passed the left edge and no longer drifts.
    EXPECT_EQ(r.o.x, 1095);
    EXPECT_EQ(r.h.sounds, std::vector<std::uint8_t>{0xB1});
    EXPECT_EQ(r.o.routine, Karura::TURN);
    // Work word 6 is the heading and work word 7 the cycle step at which the turn began.
    EXPECT_EQ(r.o.work[6], 64);
    EXPECT_EQ(r.o.work[7], 22);
    // The turn: 32 ticks, the dive frame at G = 16.
    r.steps(17);
    EXPECT_EQ(r.o.mapping, BASE + 2);
    // The heading advances 2 a tick during the turn: 17 steps add 34.
    EXPECT_EQ(r.o.work[6], 64 + 34);
    r.steps(15);
    EXPECT_EQ(r.o.routine, Karura::DIVE);
    // The dive records the player's screen x and the drop from 40 px below the bird to the player.
    EXPECT_EQ(r.o.work[4], 160);  // the player's screen x
    EXPECT_EQ(r.o.work[5], r.player_y - r.o.y - 40);
    EXPECT_EQ(r.o.work[6], 64);
    // 109 steps, the dive sound at 32, flaps at 55 and 87, then hovering.
    r.h.sounds.clear();
    r.steps(109);
    EXPECT_EQ(r.o.routine, Karura::DIVE);
    // During the dive the heading falls by one a step.
    EXPECT_EQ(r.o.work[6], 64 - 108);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{0xAA, 0xB1, 0xB1}));
    r.step();
    EXPECT_EQ(r.o.routine, Karura::HOVER);
    // Back in the hover, work word 4 takes the bird's screen x.
    EXPECT_EQ(r.o.work[4], r.o.x - r.camera_x);
}

TEST(Karura, HoverEdgesAndTheDiveCondition) {
    struct Case {
        std::int32_t l;
        std::int32_t flags;
        std::int32_t player_y;
        std::int32_t x;
        std::uint16_t routine;
    };
    const Case cases[] = {
        {214, 2, 400, 215, Karura::HOVER},   // rightward: 214 still moves
        {215, 2, 400, 215, Karura::TURN},    // at the right edge
        {95, 0, 400, 95, Karura::TURN},      // at the left edge
        {95, 0, 314 + 40, 95, Karura::HOVER},   // bob offset 4 / 2: only 40 below
        {95, 0, 314 + 41, 95, Karura::TURN},
        {150, 0, 400, 149, Karura::HOVER},   // not at an edge
    };
    // At cycle step 22 the bob offset is 2 × (22 mod 5) = 4, half of which puts the bird at row
    // 314; the bird turns to dive only when the player is more than 40 below that.
    for (const Case& c : cases) {
        BirdRun r;
        r.player_y = c.player_y;
        r.hovering(c.l, 22, c.flags);
        r.step();
        EXPECT_EQ(r.o.x - r.camera_x, c.x) << c.l;
        EXPECT_EQ(r.o.routine, c.routine) << c.l << " " << c.player_y;
    }
}

TEST(Karura, AHurtWhileSwoopingRestoresHealthAndVanishes) {
    BirdRun r;
    r.step();
    r.o.work[0] = 175;
    r.step();
    // Ten steps into the first pass, the bird is swooping when hit.
    r.steps(10);
    r.h.sounds.clear();
    r.h.effects.clear();
    r.hit(play::objects::HIT_HURT, 3);
    // A hurt while swooping undoes the damage, taking health back from 21 to 24.
    EXPECT_EQ(r.o.health, 24);
    EXPECT_EQ(r.o.routine, Karura::VANISH);
    EXPECT_EQ(r.o.work[0], 1);
    // The hit sets a 20-tick guard in work word 1.
    EXPECT_EQ(r.o.work[1], 20);
    EXPECT_EQ(r.o.work[9], 0);  // no flash
    EXPECT_EQ(r.o.work[8], 1);
    EXPECT_EQ(r.o.work[4], r.o.x - r.camera_x);
    EXPECT_EQ(r.h.sounds, std::vector<std::uint8_t>{0xD2});
    // The vanish opens with a full ring of 16 pieces.
    EXPECT_EQ(r.count(12), 16u);
    EXPECT_TRUE(r.h.signals.empty());
    // G = 1 on the next tick: 16 - 0 pieces; none from G = 64 on.
    r.h.effects.clear();
    r.step();
    EXPECT_EQ(r.count(12), 16u);
    r.steps(62);
    r.h.effects.clear();
    r.step();
    // By timer 65 the ring has closed to no pieces.
    EXPECT_EQ(r.o.work[0], 65);
    EXPECT_EQ(r.count(12), 0u);
    EXPECT_EQ(r.until_routine(Karura::APPEAR), 39);

    // A killing hit while swooping reacts.
    BirdRun k;
    k.step();
    k.o.work[0] = 175;
    k.step();
    k.hit(play::objects::HIT_KILLED, 24);
    EXPECT_EQ(k.o.routine, Karura::RECOIL);
    // A killing hit during a pass goes to RECOIL with the KILLED bit in work word 3.
    EXPECT_EQ(k.o.work[3] & Karura::KILLED, Karura::KILLED);
}

TEST(Karura, SixDamageSinceTheLastReactionMakesItRecoil) {
    BirdRun r;
    r.hovering(150, 0, 0);
    r.o.x = 1150;
    r.h.effects.clear();
    r.hit(play::objects::HIT_HURT, 3);
    EXPECT_EQ(r.o.routine, Karura::HOVER);
    EXPECT_EQ(r.o.work[1], 20);
    // A hurt below the threshold keeps the hover, sets the guard and an 8-tick flash, and leaves
    // the reaction health at 24.
    EXPECT_EQ(r.o.work[9] & 0xFFFF, 8);
    EXPECT_EQ(r.o.work[2] & 0xFFFF, 24);
    EXPECT_EQ(r.o.work[8], 1);
    EXPECT_EQ(r.o.x, 1149);  // the hover went on
    // Guarded for 20 ticks.
    r.steps(19);
    // The guard still blocks after 19 ticks and lifts on the 20th.
    EXPECT_EQ(bird().hit_by(r.o, Karura::CODE, 3), 0);
    r.step();
    EXPECT_EQ(bird().hit_by(r.o, Karura::CODE, 3), 3);
    r.h.effects.clear();
    r.h.random = 0;
    r.o.x = 1100;  // left of the player
    // This second 3-point hit makes 6 since the reaction health of 24, so the bird recoils.
    r.hit(play::objects::HIT_HURT, 3);
    EXPECT_EQ(r.o.routine, Karura::RECOIL);
    EXPECT_EQ(r.o.work[0], 1);
    // The reaction health drops to 18 and one segment is used up.
    EXPECT_EQ(r.o.work[2] & 0xFFFF, 18);
    EXPECT_EQ(r.o.work[8], 0);
    EXPECT_EQ(r.o.mapping, BASE + 8);
    // The bird is left of the player, so it recoils left at 2 px a tick.
    EXPECT_EQ(r.o.vx, -0x20000);
    EXPECT_EQ(r.o.ay, 0x5000);
    // Two feathers: states 1 (right) and 6 (left).
    std::vector<Effect> feathers;
    for (const Effect& e : r.h.effects)
        if (e.kind == 12) feathers.push_back(e);
    ASSERT_EQ(feathers.size(), 2u);
    // With random 0 the draws are 1, odd, going right, then 6, even, going left.
    EXPECT_EQ(feathers[0].vx, 0x10000);
    EXPECT_EQ(feathers[1].vx, -0x10000);
    EXPECT_EQ(feathers[0].count, 90);
    EXPECT_EQ(feathers[0].mapping, BASE + 19);
    EXPECT_EQ(feathers[0].vy, 0x40000);
    EXPECT_EQ(feathers[0].ay, 0x3000);
    EXPECT_EQ(feathers[0].x, 1100);
    // Feathers start at the bird's x, 32 px above its y after the tick's move.
    EXPECT_EQ(feathers[0].y, r.updated_y - 32);
}

TEST(Karura, AHurtRecoilGlidesBackToTheCentreAndReappears) {
    BirdRun r;
    r.hovering(100, 0, 0);
    r.o.health = 10;
    // The reaction health of 16 against health 10 makes 6 damage, so a zero-damage hurt is enough
    // to recoil.
    r.o.work[2] = (312 << 16) | 16;
    r.hit(play::objects::HIT_HURT, 0);
    ASSERT_EQ(r.o.routine, Karura::RECOIL);
    r.h.sounds.clear();
    std::vector<std::uint16_t> mappings;
    for (int t = 0; t < 147; ++t) {
        r.step();
        mappings.push_back(r.o.mapping);
    }
    // The recoil sound at G = 10; flaps at M = 20: G = 55, 93 and 131.
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{0xDF, 0xB1, 0xB1, 0xB1}));
    EXPECT_EQ(r.o.vx, 0);
    EXPECT_EQ(mappings[34], 0);          // G = 35: odd, blinking
    EXPECT_EQ(mappings[35], BASE + 11);  // G = 36: frame 1
    // The glide ends within a pixel of the view centre at (1160, 312).
    EXPECT_LE(std::abs(r.o.x - 1160), 1);
    EXPECT_LE(std::abs(r.o.y - 312), 1);
    EXPECT_EQ(r.o.routine, Karura::RECOIL);
    r.step();
    EXPECT_EQ(r.o.routine, Karura::APPEAR);
    // Bit 0 of work word 3 is set, which sends the next APPEAR into the passes rather than the
    // descent.
    EXPECT_EQ(r.o.work[3] & 1, 1);  // the pass phase next
}

TEST(Karura, AKilledBirdShuddersBurstsFallsAndEndsThePart) {
    BirdRun r;
    r.hovering(100, 0, 0);
    r.o.x = 1100;
    r.o.health = 0;
    r.o.hit_result = play::objects::HIT_KILLED;
    r.step();
    ASSERT_EQ(r.o.routine, Karura::RECOIL);
    // Flag 16 in work word 3 marks the bird killed, and hit_by answers 0 from then on.
    EXPECT_EQ(r.o.work[3] & 16, 16);
    EXPECT_EQ(bird().hit_by(r.o, Karura::CODE, 3), 0);
    EXPECT_EQ(r.until_routine(Karura::BURST), 262);
    r.h.effects.clear();
    r.h.sounds.clear();
    r.step();
    EXPECT_EQ(r.o.routine, Karura::FALL);
    EXPECT_EQ(r.o.mapping, BASE + 3);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{0xDC, 0xFC}));
    // Seven sparks from the last angle (108) to the first (0).
    ASSERT_EQ(r.count(14), 7u);
    // The first of the seven sparks, at angle 108, mirrors turns[20].
    const Turn t = bird().turns[128 - 108];
    // The last spark is at angle 0, a pure horizontal speed of 48 × 4096.
    EXPECT_EQ(r.h.effects.back().vx, 48 * 4096);
    EXPECT_EQ(r.h.effects.back().vy, 0);
    EXPECT_EQ(r.h.effects[r.h.effects.size() - 7].vx, 48 * t.c);
    EXPECT_EQ(r.h.effects[r.h.effects.size() - 7].vy, 64 * t.s);
    EXPECT_EQ(r.h.effects.back().ay, 0x1800);
    EXPECT_EQ(r.h.effects.back().y, r.o.y - 32);

    r.h.effects.clear();
    r.h.sounds.clear();
    r.steps(10);
    // Ten ticks into the fall, 16 feathers have been shed and the bird is hidden under gravity
    // 0x1000.
    EXPECT_EQ(r.count(15), 16u);
    EXPECT_EQ(r.count(16), 0u);
    EXPECT_EQ(r.o.ay, 0x1000);
    EXPECT_EQ(r.o.mapping, 0);
    r.steps(1);
    EXPECT_EQ(r.count(16), 1u);
    r.h.signals.clear();
    r.steps(254);
    EXPECT_TRUE(r.o.live());
    // The end sound plays during the last 254 ticks while the bird stays live and sends no signal.
    EXPECT_EQ(r.h.sounds, std::vector<std::uint8_t>{0x97});
    EXPECT_TRUE(r.h.signals.empty());
    r.step();  // F = 266
    EXPECT_FALSE(r.o.live());
    EXPECT_EQ(r.o.state, play::objects::DYING);
    EXPECT_EQ(r.h.signals.size(), 1u);
    // One puff a tick from G = 10 on, following the bird when stage 1.
    EXPECT_EQ(r.count(16), 256u);
}

TEST(Karura, TheFallStopsOnSolidGroundAndPuffsFollowTheBird) {
    BirdRun r;
    r.camera_x = 0;
    r.step();
    r.o.routine = Karura::FALL;
    // A timer of 9 makes the next step start the fall without a puff yet.
    r.o.work[0] = 9;
    r.step();
    EXPECT_EQ(r.o.ay, 0x1000);
    EXPECT_EQ(r.count(16), 0u);
    // Clamped to 8 px a tick either way.
    r.o.x = 200;
    r.o.y = 300;
    r.o.vx = 0x90000;
    r.o.vy = -0x90000;
    r.step();
    EXPECT_EQ(r.o.vx, 0x80000);
    // Both speeds are clamped to 8 px a tick before gravity 0x1000 is added to the vertical one.
    EXPECT_EQ(r.o.vy, -0x80000 + 0x1000);
    r.terrain.fill(0, 0, 512, 512, 1);
    r.h.effects.clear();
    Effect puff = Effect::pushed(16);
    puff.stage = 1;
    puff.origin_x = 3;
    puff.origin_y = -5;
    r.h.effects.push_back(puff);
    Effect still = puff;
    still.stage = 0;
    r.h.effects.push_back(still);
    // Solid ground all around stops the fall: speeds and gravity drop to zero.
    r.step();
    EXPECT_EQ(r.o.vx, 0);
    EXPECT_EQ(r.o.vy, 0);
    EXPECT_EQ(r.o.ay, 0);
    // A puff at stage 1 moves with the bird by its origin offsets; a stage-0 puff stays where it
    // is.
    EXPECT_EQ(r.h.effects[0].x, r.o.x + 3);
    EXPECT_EQ(r.h.effects[0].y, r.o.y - 5);
    EXPECT_EQ(r.h.effects[1].x, 0);
    ASSERT_EQ(r.count(16), 3u);
    const Effect& fresh = r.h.effects[2];
    // A fresh puff takes a random origin between 64 px and 1 px above the bird.
    EXPECT_GE(fresh.origin_y, -64);
    EXPECT_LE(fresh.origin_y, -1);
    EXPECT_EQ(fresh.x, r.o.x + fresh.origin_x);
    // No more puffs once the fall has stopped.
    r.step();
    EXPECT_EQ(r.count(16), 3u);
}

TEST(Karura, TheFlashAlternatesThenShowsTheSegmentsColours) {
    BirdRun r;
    r.hovering(150, 0, 0);
    r.h.signals.clear();
    r.hit(play::objects::HIT_HURT, 2);
    std::size_t ticks = 1;
    while (r.o.work[9] != 0 && ticks < 20) {
        r.step();
        ++ticks;
    }
    // The hit tick counts as the first of the 8 flash ticks.
    EXPECT_EQ(ticks, 8u);
    // Each flash tick sends one signal; the tick after the flash sends none.
    EXPECT_EQ(r.h.signals.size(), 8u);
    r.step();
    EXPECT_EQ(r.h.signals.size(), 8u);
}

TEST(Karura, AnUnknownRoutineBecomesTheHover) {
    for (std::uint16_t routine : {std::uint16_t{6}, std::uint16_t{44}, std::uint16_t{200}}) {
        BirdRun r;
        r.step();
        r.o.routine = routine;
        r.o.work[0] = 30;
        r.step();
        // Any unhandled routine falls back to the hover with its timer cleared.
        EXPECT_EQ(r.o.routine, Karura::HOVER) << routine;
        EXPECT_EQ(r.o.work[0], 0) << routine;
    }
}

}  // namespace
