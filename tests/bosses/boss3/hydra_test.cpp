#include "bosses/boss3/boss3.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bosses/bosses.hpp"
#include "support/cart/boss_presets/boss3.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/combat/signal_list.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using bosses::boss3::Hydra;
using bosses::boss3::HydraState;
using play::hits::PaletteOp;
using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
namespace b3 = bosses::boss3;
using Image = std::vector<std::uint8_t>;

constexpr std::int32_t PX = 0x10000;

const Image& boss_image() { return support::preset_image("boss3"); }

Hydra load(const Image& image = boss_image()) {
    auto hydra = Hydra::load(image);
    if (!hydra) throw std::runtime_error(hydra.error());
    return *hydra;
}

template <class P>
std::vector<P> all(const std::vector<play::hits::Signal>& list) {
    return support::payloads<P>(list);
}
using support::palette_ops;

std::vector<std::int32_t> plane_commands(const std::vector<play::hits::Signal>& list) {
    std::vector<std::int32_t> out;
    for (const auto& p : all<signals::PlaneWordMap>(list)) out.push_back(p.address);
    return out;
}

std::int32_t sine(std::uint32_t i) { return support::enemies::preset_shared().sine.values[i & 1023u]; }

// One Hydra object and the lists its ticks fill.
struct Fight {
    Hydra hydra = load();
    support::enemies::CtxHarness harness;
    support::GridTerrain terrain{1024, 512};
    Enemy object;
    std::int32_t player_x = 100, camera_x = 0, camera_y = 0;
    std::uint8_t level = 0;
    std::size_t live_count = 0;
    // The boss mode byte the last tick left.
    std::uint8_t mode = 0;

    Fight() {
        object.state = play::objects::ACTIVE;
        harness.random = 0x1234;
    }
    void clear() {
        harness.signals.clear();
        harness.sounds.clear();
        harness.effects.clear();
        harness.children.clear();
        harness.projectiles.clear();
    }
    enemies::ctx::Ctx ctx() {
        enemies::ctx::Ctx c = harness.ctx();
        c.player_x = player_x;
        c.camera_x = camera_x;
        c.camera_y = camera_y;
        c.boss.level = level;
        c.live_count = live_count;
        return c;
    }
    void tick() {
        enemies::ctx::Ctx c = ctx();
        hydra.update(c, object, play::spawns::Spawn{}, terrain);
        mode = c.boss.forced_event;
    }
    HydraState state() const { return HydraState::load(object); }
    void set(const HydraState& s) { s.store(object); }
    // The first tick, then the lists emptied.
    void start() {
        tick();
        clear();
    }
    // After a first tick on the image's scripts: in `routine` at the start
    // of script A, with the body at rest x.
    void at_rest(std::uint16_t routine) {
        const auto wanted = hydra.scripts;
        hydra.scripts = load().scripts;
        start();
        hydra.scripts = wanted;
        object.routine = routine;
        HydraState s = state();
        s.body_x = hydra.rest_x;
        s.cursor = 0;
        set(s);
    }
};

TEST(HydraLoad, ReadsTheConstantsOfTheImage) {
    const Image& image = boss_image();
    const support::boss3::Data d = support::boss3::default_data();
    const Hydra h = load();
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(h.scripts[k], d.scripts[k]) << k;
    EXPECT_EQ(h.patch_lists[0], (std::vector<std::uint32_t>{0x2D700, 0x2D704}));
    EXPECT_EQ(h.patch_lists[1], (std::vector<std::uint32_t>{0x2D708}));
    EXPECT_EQ(h.body.extra, 9);
    EXPECT_EQ(h.body.mapping, 953);
    EXPECT_EQ(h.segments[2].dx, -56);
    EXPECT_EQ(h.segments[2].dy, 48);
    EXPECT_EQ(h.fireball.mapping, 0x1C3);
    EXPECT_EQ(h.fireball.damage, 3);
    EXPECT_EQ(h.drool_art.art, 0xA480);
    // The body's mapping header: offsets are signed bytes.
    EXPECT_EQ(h.hit_box, (combat::mapping::Box{0, -32, 40, 32}));
    EXPECT_EQ(h.start_x, 300 * PX);
    EXPECT_EQ(h.start_y, -16 * PX);
    // The stage's own values, from which it draws the plane.
    EXPECT_EQ(h.rest_x, 0x0040FFFF);
    EXPECT_EQ(h.rise_y, -16 * PX);
    EXPECT_EQ(h.death_shake[4], (bosses::Pair{3, -2}));
    EXPECT_EQ(h.wait_by_level, (std::array<std::uint32_t, 4>{30, 24, 18, 12}));
    EXPECT_EQ(h.puppet_launches[1], (b3::PieceLaunch{-PX, -5 * PX, 16, 0x2000, -32, -8}));
    EXPECT_EQ(h.bands, d.bands);
    EXPECT_EQ(h.fire_colours, d.fire_colours);
    EXPECT_EQ(h.calm_colours, d.calm_colours);
    EXPECT_EQ(h.lunge_vx, -4096);
    EXPECT_EQ(h.puppet_dy, 0xFFE8);  // a word taken unsigned
    EXPECT_EQ(h.chase_min, 16u);
    EXPECT_EQ(h.head_rest_y, -60 * PX);
    EXPECT_EQ(h.plane_cues, (std::array<std::uint32_t, 3>{0x2D800, 0x2D810, 0x2D820}));
    // Counts keep only the low bytes of their words; the drool offset only the
    // high word of its long.
    EXPECT_EQ(h.breath_delay, 6);
    EXPECT_EQ(h.fire_ticks, 8);
    EXPECT_EQ(h.fire_life, 16);
    EXPECT_EQ(h.band_start, 5);
    EXPECT_EQ(h.head_hold_ticks, 3);
    EXPECT_EQ(h.head_drool, -16);
    // The voices table's rows 5 and 7.
    EXPECT_EQ(h.sound_hurt, image[0x5F76 + 16 * 5]);
    EXPECT_EQ(h.sound_fall, image[0x5F76 + 16 * 7]);
    // Palette i is colour line 70 + i, on line 1.
    ASSERT_EQ(h.health_palette.palettes.size(), 16u);
    EXPECT_EQ(h.health_palette.line, 1);
    for (std::uint32_t i : {0u, 7u, 15u})
        for (std::uint32_t c = 0; c < 16; ++c) {
            const std::uint32_t at = 0x42062 + 32 * (70 + i) + 2 * c;
            EXPECT_EQ(h.health_palette.palettes[i][c], image[at] << 8 | image[at + 1]) << i;
        }
}

TEST(HydraLoad, ScriptsEndAfterTheirEndByteOrAtThirtyThreeBytes) {
    Image image = boss_image();
    const std::uint32_t at = 0xD2000;
    for (std::uint32_t i = 0; i < 40; ++i) image[at + i] = static_cast<std::uint8_t>(i % 10 * 4);
    support::put_long(image, 0x2C17E, at);  // script B: no end byte
    image[at + 40] = 0x85;
    support::put_long(image, 0x2C182, at + 40);  // script C: the end byte first
    const Hydra h = load(image);
    ASSERT_EQ(h.scripts[1].size(), 33u);
    EXPECT_EQ(h.scripts[1].back(), 8);
    EXPECT_EQ(h.scripts[2], (std::vector<std::uint8_t>{0x85}));
}

TEST(HydraLoad, PatchListsHoldAtMostSixteenAddresses) {
    for (const std::size_t n : {16u, 17u}) {
        Image image = boss_image();
        const std::uint32_t at = 0xD2100;
        for (std::uint32_t i = 0; i < n; ++i) support::put_long(image, at + 4 * i, 0x2D700 + 4 * i);
        support::put_long(image, static_cast<std::uint32_t>(at + 4 * n), 0);
        support::put_long(image, 0x2CE92, at);
        const auto h = Hydra::load(image);
        if (n == 16) {
            ASSERT_TRUE(h) << h.error();
            EXPECT_EQ(h->patch_lists[1].size(), 16u);
            EXPECT_EQ(h->patch_lists[1].back(), 0x2D700u + 60);
        } else {
            ASSERT_FALSE(h);
            EXPECT_EQ(h.error(), "unterminated Hydra patch list");
        }
    }
}

TEST(HydraLoad, BadImagesFailWithTheFirstFailingReadsMessage) {
    struct Case {
        const char* name;
        std::function<void(Image&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"a script past the end",
         [](Image& i) {
             support::put_long(i, 0x2C17A, 0xFFFFE);
             i[0xFFFFE] = i[0xFFFFF] = 0;
         },
         "truncated ROM byte at $100000"},
        {"the hit box's mapping beyond the verified ones", [](Image& i) { support::put_word(i, 0x2C13E, 959); },
         "combat mapping outside verified table"},
        {"a patch list running off the end", [](Image& i) { support::put_long(i, 0x2CE7E, 0xFFFFC); },
         "truncated ROM word at $100000"},
        {"fire colours running off the end", [](Image& i) { support::put_long(i, 0x2D27A, 0xFFFF0); },
         "truncated ROM word at $100000"},
        {"the image cut before the script pointers", [](Image& i) { i.resize(0x2C150); },
         "truncated ROM word at $02c17a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = boss_image();
        c.change(image);
        const auto h = Hydra::load(image);
        ASSERT_FALSE(h);
        EXPECT_EQ(h.error(), c.message);
        // The round's boss slot fails the same way.
        EXPECT_EQ(bosses::fight(image, 2).error(), c.message);
    }
}

TEST(HydraLoad, RoundIndexTwoFightsWithTheHydra) {
    const auto fight = bosses::fight(support::preset_image("boss-entry"), 2);
    ASSERT_TRUE(fight) << fight.error();
    const enemies::Behavior& b = **fight;
    EXPECT_EQ(b.label(0x100), "Boss3_Hydra $2BFF2");
    EXPECT_FALSE(b.touches_player());
    EXPECT_FALSE(b.integrates());
    EXPECT_TRUE(b.scores());
    EXPECT_FALSE(b.shocks());
    EXPECT_EQ(b.initial_mapping(0x100), 0);
}

TEST(HydraState, PacksIntoTheObjectAndBack) {
    HydraState s;
    s.body_x = 0x12345678;
    s.body_y = -0x789A;
    s.angle = 0xFFF8;
    s.wobble = 0x8002;
    s.head_x = -5;
    s.head_y = 0x7FFF0000;
    s.head_state = 72;
    s.head_hold = 0xFE;
    s.head_drool_timer = -3;
    s.mouth_state = 88;
    s.mouth_open = 0x81;
    s.fire_timer = 7;
    s.attack = true;
    s.fireball_live = true;
    s.hit_lock = 0x90;
    s.pace = -4096;
    s.fall_speed = 0x8000;
    s.drool_timer = -1;
    s.breath_timer = 63;
    s.cursor = 0xC005;
    s.hurt_timer = -2;
    s.flash_timer = 9;
    s.band = 0xFF;
    s.shake = 14;
    s.patch_tick = 0x80;
    s.throw_timer = 47;
    s.cycle_tick = 0xF0;
    Enemy o;
    o.home_y = 0x5A5A0000;
    s.store(o);
    EXPECT_EQ(HydraState::load(o), s);
    // The words the parts read.
    EXPECT_EQ(o.work[0], 0x12345678);
    EXPECT_EQ(static_cast<std::uint32_t>(o.work[2]), 0x8002FFF8u);
    EXPECT_EQ(static_cast<std::uint32_t>(o.work[5]), 0xFFFDFE48u);
    EXPECT_EQ(o.work[6], 0x078158);
    EXPECT_EQ(o.work[7], 0x9005);
    EXPECT_EQ(static_cast<std::uint32_t>(o.home_x), 0xFFFEC005u);
    // Home y's high half is not the fight's.
    EXPECT_EQ(o.home_y, 0x5A5AFF09);
    EXPECT_EQ(static_cast<std::uint32_t>(o.extra), 0xF02F800Eu);
}

TEST(HydraContract, TakesStrikesOnlyWhileOpenAndUnlocked) {
    const Hydra h = load();
    struct Case {
        std::uint16_t routine;
        std::int32_t drool;
        std::uint8_t hit_lock;
        std::uint8_t answer;
    };
    const Case cases[] = {{4, 0, 0, 3},  {16, 5, 0, 3}, {32, 0, 0, 3}, {20, 0, 0, 0},  {20, -1, 0, 3},
                          {8, 0, 0, 0},  {12, 0, 0, 0}, {24, 0, 0, 0}, {28, -1, 0, 0}, {36, 0, 0, 0},
                          {4, 0, 1, 0},  {20, -1, 8, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        Enemy o;
        o.routine = c.routine;
        HydraState s;
        s.drool_timer = c.drool;
        s.hit_lock = c.hit_lock;
        s.store(o);
        EXPECT_EQ(h.hit_by(o, 0x100, 1), c.answer) << c.routine << " " << c.drool << " " << int{c.hit_lock};
        EXPECT_EQ(h.hit(o), c.answer) << c.routine;
    }
}

TEST(HydraTick, TheFirstTickSetsUpTheFightAndSpawnsFourParts) {
    Fight f;
    f.tick();
    const HydraState s = f.state();
    EXPECT_EQ(f.object.health, 10);
    EXPECT_EQ(f.object.hit_routine, 24);
    EXPECT_EQ(f.object.kill_routine, 28);
    EXPECT_EQ(f.object.stored_box, f.hydra.hit_box);
    EXPECT_EQ(f.object.mapping, 0);
    // Script A's first byte rests; the body is right of rest x, so it stops.
    EXPECT_EQ(f.object.routine, 4);
    EXPECT_EQ(s.cursor, 1);
    EXPECT_EQ(s.head_state, 60);
    EXPECT_EQ(s.mouth_state, 76);
    EXPECT_EQ(s.band, 0xFF);
    EXPECT_EQ(s.wobble, 24);
    // Two common calls advanced the phase; the object sits on the body.
    EXPECT_EQ(s.angle, 16);
    // The rest routine already walked a pixel left.
    EXPECT_EQ(f.object.x, 299);
    EXPECT_EQ(f.object.y, -16 + 272);
    ASSERT_EQ(f.harness.children.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const Enemy& part = f.harness.children[k].enemy;
        EXPECT_EQ(f.harness.children[k].code, 0x78);
        EXPECT_EQ(part.work[0], static_cast<std::int32_t>(k + 1));
        EXPECT_EQ(part.routine, 4);
        EXPECT_EQ(part.art_word, 0x2000);
    }

    // With ten objects live only two more fit: parts 1 and 2.
    Fight crowded;
    crowded.live_count = 10;
    crowded.tick();
    ASSERT_EQ(crowded.harness.children.size(), 2u);
    EXPECT_EQ(crowded.harness.children[1].enemy.work[0], 2);
}

TEST(HydraScript, ReadsByteByByteAndRestartsAtScriptA) {
    struct Case {
        const char* name;
        std::array<std::vector<std::uint8_t>, 4> scripts;
        std::uint16_t cursor;
        bool at_rest;
        std::uint16_t routine;  // after the call
        std::uint16_t cursor_after;
    };
    const Case cases[] = {
        {"a wait", {{{32, 0xFF}, {}, {}, {}}}, 0, false, 32, 1},
        {"rests chain while at rest", {{{4, 0, 4, 32, 0xFF}, {}, {}, {}}}, 0, true, 32, 4},
        {"a rest away from rest x stops", {{{4, 32, 0xFF}, {}, {}, {}}}, 0, false, 4, 1},
        {"script D through the cursor's high bits", {{{32, 0xFF}, {}, {}, {36, 0xFF}}}, 0xC000, false, 36, 0xC001},
        {"off the end of script C restarts A", {{{12, 0xFF}, {}, {4}, {}}}, 0x8001, false, 12, 1},
        {"an end byte restarts A", {{{36, 0xFF}, {32, 0x80}, {}, {}}}, 0x4001, false, 36, 1},
        {"A with its end byte first stops", {{{0x80}, {}, {}, {}}}, 0, false, 99, 0},
        {"byte 5 stops with nothing changed", {{{5, 32, 0xFF}, {}, {}, {}}}, 0, false, 99, 1},
        {"byte 40 stops with nothing changed", {{{40, 32, 0xFF}, {}, {}, {}}}, 0, false, 99, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        f.hydra.scripts = c.scripts;
        f.object.routine = 99;
        HydraState s;
        s.cursor = c.cursor;
        s.body_x = c.at_rest ? f.hydra.rest_x : f.hydra.rest_x + 1;
        enemies::ctx::Ctx ctx = f.ctx();
        f.hydra.next(ctx, f.object, s);
        EXPECT_EQ(f.object.routine, c.routine);
        EXPECT_EQ(s.cursor, c.cursor_after);
    }
}

TEST(HydraScript, TakesAtMostSixteenBytesACall) {
    Fight f;
    f.hydra.scripts = {{std::vector<std::uint8_t>(30, 4), {}, {}, {}}};
    f.hydra.scripts[0].push_back(0xFF);
    HydraState s;
    s.body_x = f.hydra.rest_x;
    enemies::ctx::Ctx ctx = f.ctx();
    f.hydra.next(ctx, f.object, s);
    EXPECT_EQ(s.cursor, 16);
    EXPECT_EQ(f.object.routine, 4);
}

TEST(HydraScript, EachActionStartsItsRoutine) {
    Fight f;
    f.level = 2;
    f.player_x = 100;
    f.camera_x = 10;
    const auto run = [&](std::uint8_t action) {
        f.hydra.scripts = {{{action, 0xFF}, {}, {}, {}}};
        f.clear();
        HydraState s;
        s.body_x = 70 * PX + 0x1234;
        f.object.x = 70;
        enemies::ctx::Ctx ctx = f.ctx();
        f.hydra.next(ctx, f.object, s);
        return s;
    };
    HydraState s = run(16);
    EXPECT_EQ(f.object.routine, 16);
    EXPECT_EQ(s.pace, -4096);
    EXPECT_EQ(s.fall_speed, 0x8000);
    EXPECT_EQ(s.drool_timer, 24 - 1);  // level 2's count, less the first drool
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[3]}));

    // The chase keeps 48 pixels behind the player, in view coordinates.
    s = run(20);
    EXPECT_EQ(f.object.routine, 20);
    EXPECT_EQ(s.body_x, (100 - 48 - 10) * PX + 0x1234);
    f.player_x = 30;  // nearer the edge than 48: the fixed target 16
    s = run(20);
    EXPECT_EQ(s.body_x, (16 - 10) * PX + 0x1234);
    f.player_x = 400;  // never beyond rest x (64)
    s = run(20);
    EXPECT_EQ(s.body_x, (64 - 10) * PX + 0x1234);

    s = run(32);
    EXPECT_EQ(f.object.routine, 32);
    EXPECT_EQ(s.pace, 18 - 1);
    s = run(36);
    EXPECT_EQ(f.object.routine, 36);
    EXPECT_TRUE(s.breathe);
    s = run(12);
    EXPECT_EQ(f.object.routine, 12);
    EXPECT_TRUE(s.attack);
}

TEST(HydraScript, AThrowLaunchesThreePiecesAndReadsOn) {
    Fight f;
    f.hydra.scripts = {{{8, 32, 0xFF}, {}, {}, {}}};
    HydraState s;
    s.body_x = f.hydra.rest_x + PX;
    f.object.x = 200;
    f.object.y = 100;
    enemies::ctx::Ctx ctx = f.ctx();
    f.hydra.next(ctx, f.object, s);
    EXPECT_EQ(f.object.routine, 32);
    EXPECT_EQ(s.throw_timer, 47);
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{f.harness.shared.sound_table[4]}));
    ASSERT_EQ(f.harness.children.size(), 3u);
    const Enemy& second = f.harness.children[1].enemy;
    EXPECT_EQ(f.harness.children[1].code, 0x78);
    // (200 - 32, 100 + 0xFFE8 - 8): the offset word is taken unsigned.
    EXPECT_EQ(second.x, 168);
    EXPECT_EQ(second.y, 100 + 0xFFE8 - 8);
    EXPECT_EQ(second.work[0], 5);
    EXPECT_EQ(second.work[1], 32);
    EXPECT_EQ(second.routine, 4);
    EXPECT_EQ(second.art_word, 0x2450);
    EXPECT_EQ(second.mapping, 0x1C2);
    EXPECT_EQ(second.priority, 1);
    EXPECT_EQ(second.vx, -PX);
    EXPECT_EQ(second.vy, -5 * PX);
    EXPECT_EQ(second.ax, 16);
    EXPECT_EQ(second.ay, 0x2000);

    // A refused piece ends the throw.
    Fight crowded;
    crowded.live_count = 10;
    crowded.hydra.scripts = f.hydra.scripts;
    HydraState t;
    enemies::ctx::Ctx c2 = crowded.ctx();
    crowded.hydra.next(c2, crowded.object, t);
    EXPECT_EQ(crowded.harness.children.size(), 2u);
}

TEST(HydraDrool, DropsEveryFourthCount) {
    Fight f;
    // 9 -> 8 drops; 8 -> 7 does not.
    std::int32_t counter = 9;
    f.harness.random = 0x1234;
    enemies::ctx::Ctx ctx = f.ctx();
    f.hydra.drool(ctx, counter, 100, 64);
    EXPECT_EQ(counter, 8);
    ASSERT_EQ(f.harness.effects.size(), 1u);
    EXPECT_EQ(f.harness.random, 0x5B05);
    f.hydra.drool(ctx, counter, 100, 64);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(f.harness.effects.size(), 1u);
    EXPECT_EQ(f.harness.random, 0x5B05);

    // 5 x 0x1234 is even: a small drop. e = 0x5B05: sine index 5 + 384,
    // speed entry (0x5B05 >> 2) & 7 = 1, that is 4.
    const play::objects::Effect& small = f.harness.effects[0];
    const std::int32_t a = sine(389), b = sine(645);
    EXPECT_EQ(small.kind, 0);
    EXPECT_EQ(small.x, 100 + 64 + (0x5B05 >> 10));
    EXPECT_EQ(small.y, 496);
    EXPECT_EQ(small.vx, (16 * a) >> 2);
    EXPECT_EQ(small.vy, ((4 * b + (b >> 2)) * 4) >> 2);
    EXPECT_EQ(small.ax, static_cast<std::int32_t>((-std::int64_t{small.vx} * 1024) >> 16));
    EXPECT_EQ(small.ay, 0x4000);
    EXPECT_EQ(small.mapping, 0x1D0);
    EXPECT_EQ(static_cast<std::uint16_t>(small.art_word), 0x8000);
    EXPECT_EQ(small.priority, 1);
    EXPECT_EQ(small.count, 20);
    EXPECT_EQ(small.stage, 0x0C);
    EXPECT_EQ(small.layer, 1);
    EXPECT_EQ(small.alive, 1);

    // From state 0x3333, 5d = 0xFFFF is odd: the drool art's large drop; e
    // wraps to 0 (index 384, speed 4, no x jitter).
    f.harness.random = 0x3333;
    counter = 5;
    f.hydra.drool(ctx, counter, -10, -16);
    ASSERT_EQ(f.harness.effects.size(), 2u);
    const play::objects::Effect& large = f.harness.effects[1];
    EXPECT_EQ(f.harness.random, 0);
    EXPECT_EQ(large.x, -26);
    EXPECT_EQ(large.vx, 16 * sine(384));
    EXPECT_EQ(large.mapping, 0x1C4);
    EXPECT_EQ(static_cast<std::uint16_t>(large.art_word), 0xA480);
    EXPECT_EQ(large.priority, 1);
    EXPECT_EQ(large.count, 255);
}

TEST(HydraRoutines, RestLungeAndWait) {
    // Rest walks left a pixel a tick until rest x.
    Fight f;
    f.start();
    EXPECT_EQ(f.state().body_x, 299 * PX);

    // The lunge falls under gravity and lands at x 200, keeping the fraction.
    Fight l;
    l.hydra.scripts = {{{16, 32, 0xFF}, {}, {}, {}}};
    l.at_rest(4);
    HydraState s = l.state();
    s.body_x = 60 * PX + 0x4000;
    l.set(s);
    int ticks = 0;
    while (l.object.routine != 32 && ticks < 100) {
        l.tick();
        ++ticks;
    }
    ASSERT_EQ(l.object.routine, 32);
    s = l.state();
    // Seventeen steps of a pixel left kept the fraction; the landing sets x.
    EXPECT_EQ(s.body_x, 200 * PX + 0x4000);
    EXPECT_GE(s.body_y, l.hydra.lunge_floor);
    // 80 pixels from -16 at a speed rising by half a pixel a tick: the sum
    // 0.5 (1 + 2 + ... + k) reaches 80 at k = 18, after the script's tick.
    EXPECT_EQ(ticks, 19);

    // The wait runs `wait_by_level` ticks.
    Fight w;
    w.hydra.scripts = {{{32, 36, 0xFF}, {}, {}, {}}};
    w.at_rest(4);
    w.tick();
    EXPECT_EQ(w.object.routine, 32);
    for (int t = 0; t < 29; ++t) w.tick();
    EXPECT_EQ(w.object.routine, 36);
}

TEST(HydraRoutines, DroolAndReturnClimbsBackToRest) {
    Fight f;
    f.hydra.scripts = {{{20, 32, 0xFF}, {}, {}, {}}};
    f.player_x = 90;
    f.at_rest(4);
    f.tick();
    ASSERT_EQ(f.object.routine, 20);
    HydraState s = f.state();
    EXPECT_EQ(s.body_x >> 16, 42);
    s.body_y = f.hydra.rise_y + 2 * PX;
    f.set(s);
    // 40 drool counts (one taken by the script's drool), then up two pixels
    // with x following, then right until rest x.
    for (int t = 0; t < 39; ++t) f.tick();
    EXPECT_EQ(f.state().body_y, f.hydra.rise_y + 2 * PX);
    f.tick();  // the count reaches -1
    f.tick();
    f.tick();
    EXPECT_EQ(f.state().body_y, f.hydra.rise_y);
    EXPECT_EQ(f.state().body_x >> 16, 44);
    for (int t = 0; t < 20; ++t) f.tick();
    EXPECT_EQ(f.object.routine, 20);
    f.tick();
    EXPECT_EQ(f.object.routine, 32);
}

TEST(HydraHead, DroolsRisesStrikesAndRetreats) {
    Fight f;
    f.hydra.scripts = {{{12, 32, 0xFF}, {}, {}, {}}};
    f.at_rest(4);
    f.tick();
    ASSERT_EQ(f.object.routine, 12);
    HydraState s = f.state();
    // It comes out at the reach, at its resting height, and drools first.
    EXPECT_EQ(s.head_state, 68);
    EXPECT_EQ(s.head_x, 200 * PX);
    EXPECT_EQ(s.head_y, -20 * PX);
    EXPECT_EQ(s.head_drool_timer, 40);
    EXPECT_EQ(f.harness.sounds.front(), f.harness.shared.sound_table[0]);

    std::vector<std::uint8_t> states;
    for (int t = 0; t < 400 && f.object.routine == 12; ++t) {
        const std::uint8_t before = f.state().head_state;
        f.clear();
        f.tick();
        s = f.state();
        if (states.empty() || states.back() != s.head_state) states.push_back(s.head_state);
        // The head's box goes out while it is out, as a shot that keeps its
        // touch of the player.
        const auto head = std::find_if(f.harness.projectiles.begin(), f.harness.projectiles.end(),
                                       [](const Projectile& p) { return p.keep_contact == 1; });
        EXPECT_EQ(head != f.harness.projectiles.end(), before != 60);
        if (head != f.harness.projectiles.end()) {
            EXPECT_EQ(head->mapping, 952);
            EXPECT_EQ(head->contact, 0);
            EXPECT_EQ(head->vx, -1);  // the head's art is mirrored
            EXPECT_EQ(head->lifetime, 1);
        }
    }
    EXPECT_EQ(states, (std::vector<std::uint8_t>{68, 64, 72, 60}));
    EXPECT_EQ(f.object.routine, 32);
    EXPECT_FALSE(f.state().attack);
    EXPECT_EQ(f.state().head_y, -20 * PX);
}

TEST(HydraHead, StrikesOutForItsHoldThenRetreats) {
    Fight f;
    f.start();
    HydraState s = f.state();
    s.head_state = 64;
    s.head_hold = 3;
    s.head_x = 200 * PX;
    s.head_drool_timer = 100;
    s.attack = true;
    f.set(s);
    f.object.routine = 12;
    // Hold 3 -> 2 -> 1 -> 0: the third tick saw 1 and turns back.
    std::int32_t x = 200 * PX;
    for (int t = 0; t < 3; ++t) {
        f.clear();
        f.tick();
        x -= (x - 64) >> 5;
        EXPECT_EQ(f.state().head_x, x);
    }
    EXPECT_EQ(f.state().head_state, 72);
    EXPECT_EQ(f.state().head_hold, 0);
    EXPECT_NE(std::find(f.harness.sounds.begin(), f.harness.sounds.end(), f.harness.shared.sound_table[0]),
              f.harness.sounds.end());
}

std::size_t count_fills(const std::vector<play::hits::Signal>& list, std::uint16_t colour) {
    const auto ops = palette_ops(list);
    return static_cast<std::size_t>(std::count_if(ops.begin(), ops.end(), [&](const PaletteOp& op) {
        return op.number == PaletteOp::FILL_LINE && op.colour == colour && op.line == 1;
    }));
}

TEST(HydraMouth, OpensBreathesAndSpitsTheFireball) {
    Fight f;
    f.hydra.scripts = {{{36, 32, 0xFF}, {}, {}, {}}};
    f.at_rest(4);
    f.player_x = 0;  // left of the breath: it blows him back
    f.tick();
    ASSERT_EQ(f.object.routine, 36);
    // The mouth opens a step a tick until `breath_delay`.
    EXPECT_EQ(f.state().mouth_state, 80);
    EXPECT_EQ(f.state().mouth_open, 1);
    for (int t = 0; t < 5; ++t) f.tick();
    EXPECT_EQ(f.state().mouth_open, 6);
    f.clear();
    f.tick();
    HydraState s = f.state();
    EXPECT_EQ(s.mouth_state, 84);
    EXPECT_EQ(s.breath_timer, 89);
    EXPECT_EQ(plane_commands(f.harness.signals).front(), 0x2D8D6);
    EXPECT_EQ(all<signals::ShovePlayer>(f.harness.signals).size(), 1u);

    // 89 more breath ticks: fills on the even counts below 64, sparkles
    // every fourth count, the breath sound at 50.
    std::size_t fills = 0, shoves = 0;
    bool breath_sound = false;
    for (int t = 0; t < 88; ++t) {
        f.clear();
        f.tick();
        fills += count_fills(f.harness.signals, 0x0FA7);
        shoves += all<signals::ShovePlayer>(f.harness.signals).size();
        if (f.state().breath_timer == 50)
            breath_sound = std::find(f.harness.sounds.begin(), f.harness.sounds.end(),
                                     f.harness.shared.sound_table[5]) != f.harness.sounds.end();
    }
    EXPECT_EQ(fills, 31u);  // m = 62, 60, ..., 2
    EXPECT_EQ(shoves, 88u);
    EXPECT_TRUE(breath_sound);
    EXPECT_EQ(f.state().breath_timer, 1);

    // The last count ends the breath: health colours, the calm pictures, the
    // fireball and its plane work.
    f.clear();
    f.tick();
    s = f.state();
    EXPECT_EQ(s.mouth_state, 40);
    EXPECT_TRUE(s.fireball_live);
    EXPECT_EQ(s.flash_timer, 16 - 1);  // the flicker ran once
    EXPECT_EQ(s.band, 5);
    const auto commands = plane_commands(f.harness.signals);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], 0x2D920);
    EXPECT_EQ(commands[1], 0x2D770);  // health 10: entry 9
    const auto fireball = std::find_if(f.harness.projectiles.begin(), f.harness.projectiles.end(),
                                       [](const Projectile& p) { return p.mapping == 0x1C3; });
    ASSERT_NE(fireball, f.harness.projectiles.end());
    EXPECT_EQ(fireball->x, 120);
    EXPECT_EQ(fireball->y, 150);
    EXPECT_EQ(fireball->contact_damage, 3);
    EXPECT_EQ(fireball->lifetime, 16);
    EXPECT_EQ(fireball->hostile, 1);
    EXPECT_EQ(all<signals::PlaneFill>(f.harness.signals),
              (std::vector<signals::PlaneFill>{{0x20, 4, 0x6000, 0xDAC0}}));
    // The start band: bands[5] = 13 lines from ((32 - 13) >> 1) - 112.
    EXPECT_EQ(all<signals::PlaneLines>(f.harness.signals),
              (std::vector<signals::PlaneLines>{{0x90, 0x20, 0, 0}, {153, 13, 0, 0xFF00}}));
    const auto ops = palette_ops(f.harness.signals);
    EXPECT_NE(std::find(ops.begin(), ops.end(), PaletteOp::set_line(f.hydra.fire_colours, 2)), ops.end());
    EXPECT_TRUE(std::find(f.harness.sounds.begin(), f.harness.sounds.end(), f.harness.shared.sound_table[6]) !=
                f.harness.sounds.end());

    // The recoil pushes the body right 8 pixels a tick for 8 ticks, while
    // the breath routine pulls it a pixel left once it is right of rest x.
    const std::int32_t x0 = s.body_x;
    std::vector<std::vector<signals::PlaneLines>> bands;
    const auto collect = [&] {
        f.clear();
        f.tick();
        const auto lines = all<signals::PlaneLines>(f.harness.signals);
        if (!lines.empty()) bands.push_back(lines);
    };
    for (int t = 0; t < 8; ++t) collect();
    EXPECT_EQ(f.state().body_x - x0, (8 + 7 * 7) * PX);
    for (int t = 0; t < 40 && f.state().fireball_live; ++t) collect();
    // After the flash, bands 5..0 step down; band 4's height is 0: no band.
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_EQ(bands[0], (std::vector<signals::PlaneLines>{{0x90, 0x20, 0, 0}, {153, 13, 0, 0xFF00}}));
    EXPECT_EQ(bands[1], (std::vector<signals::PlaneLines>{{0x90, 0x20, 0, 0}}));
    // bands[3] = 9: ((32 - 9) >> 1) - 112 = -101.
    EXPECT_EQ(bands[2], (std::vector<signals::PlaneLines>{{0x90, 0x20, 0, 0}, {155, 9, 0, 0xFF00}}));
    EXPECT_FALSE(f.state().fireball_live);

    // The fireball phase closes the plane and cools down, then the mouth shuts.
    f.clear();
    f.tick();
    EXPECT_EQ(f.state().mouth_state, 88);
    EXPECT_EQ(all<signals::PlaneRestore>(f.harness.signals),
              (std::vector<signals::PlaneRestore>{{0x40, 4, 0xDA80}}));
    for (int t = 0; t < 7; ++t) f.tick();
    EXPECT_EQ(f.state().mouth_state, 76);
    EXPECT_FALSE(f.state().breathe);
    f.tick();
    EXPECT_EQ(f.object.routine, 32);
}

TEST(HydraMouth, ARefusedFireballCoolsDownAtOnce) {
    Fight f;
    f.start();
    for (int i = 0; i < 8; ++i) f.harness.projectiles.push_back(Projectile::enemy_shot());
    HydraState s = f.state();
    s.mouth_state = 84;
    s.breath_timer = 1;
    s.breathe = true;
    f.set(s);
    f.tick();
    s = f.state();
    EXPECT_EQ(s.mouth_state, 88);
    EXPECT_FALSE(s.fireball_live);
    EXPECT_TRUE(all<signals::PlaneFill>(f.harness.signals).empty());
}

TEST(HydraCommon, ScrollsTheNeckAndSettlesTheWobbleDownward) {
    Fight f;
    f.camera_x = 40;
    f.camera_y = -30;
    HydraState s;
    s.body_x = 300 * PX + 0x8000;
    s.body_y = -200 * PX;
    s.angle = 0x0123;
    s.wobble = 30;
    s.hit_lock = 0;
    f.object.routine = 4;
    enemies::ctx::Ctx ctx = f.ctx();
    f.hydra.common(ctx, f.object, s, 0);
    const auto raster = all<signals::PlaneRaster>(f.harness.signals);
    ASSERT_EQ(raster.size(), 1u);
    EXPECT_EQ(raster[0].plane, 1);
    const auto value = [&](std::size_t i) {
        return static_cast<std::int16_t>(raster[0].block[2 * i] << 8 | raster[0].block[2 * i + 1]);
    };
    // The wobble stepped 30 -> 28 before the rows were drawn.
    for (std::size_t i : {0u, 1u, 27u})
        EXPECT_EQ(value(i), 300 - 40 + (sine(((0x123 + 28 * i) >> 1) & 0x3FF) >> 12)) << i;
    for (std::size_t j : {0u, 19u})
        EXPECT_EQ(value(28 + j), -30 + 200 - 272 + (sine((0x123 + 128 + 32 * j) & 0x3FF) >> 12)) << j;
    EXPECT_EQ(s.angle, 0x12B);
    EXPECT_EQ(f.object.x, 300);
    EXPECT_EQ(f.object.y, 72);

    // 28 -> 24 in two more calls; then it stays.
    for (int i = 0; i < 5; ++i) f.hydra.common(ctx, f.object, s, 0);
    EXPECT_EQ(s.wobble, 24);
    // An odd distance never settles: it passes rest and keeps falling.
    s.wobble = 25;
    for (int i = 0; i < 3; ++i) f.hydra.common(ctx, f.object, s, 0);
    EXPECT_EQ(s.wobble, 19);
    // Below rest it never climbs back.
    s.wobble = 20;
    f.hydra.common(ctx, f.object, s, 0);
    EXPECT_EQ(s.wobble, 18);
}

TEST(HydraCommon, FadesAfterAHitThenRecoversAndCyclesWhenIdle) {
    Fight f;
    // Every health colour 0x0EEE: level 7 in each channel, n = 1, so the
    // lock lets go once hit_lock >> 3 reaches 2.
    for (auto& p : f.hydra.health_palette.palettes) p.fill(0x0EEE);
    HydraState s;
    s.wobble = 24;
    s.hit_lock = 1;
    s.pace = 9;
    f.object.routine = 32;
    enemies::ctx::Ctx ctx = f.ctx();
    std::size_t fades = 0;
    for (int i = 0; i < 15; ++i) {
        f.hydra.common(ctx, f.object, s, 4);
        for (const PaletteOp& op : palette_ops(f.harness.signals))
            if (op.number == PaletteOp::STEP_LINE) {
                ++fades;
                EXPECT_EQ(op.line, 1);
            }
        f.harness.signals.clear();
    }
    // hit_lock 2..16: fades at 8 and 16; at 16 the lock ends.
    EXPECT_EQ(fades, 2u);
    EXPECT_EQ(s.hit_lock, 0);
    EXPECT_EQ(s.pace, 1);

    // Health 4 (entry 3) picks the middle picture.
    s.hit_lock = 15;
    f.hydra.common(ctx, f.object, s, 3);
    EXPECT_EQ(plane_commands(f.harness.signals), (std::vector<std::int32_t>{0x2D920, 0x2D782}));

    // Idle outside rest: the colour cycle every 8th call; never at rest.
    f.harness.signals.clear();
    s.cycle_tick = 0;
    std::size_t cycles = 0;
    for (int i = 0; i < 16; ++i) {
        f.hydra.common(ctx, f.object, s, 3);
        for (const PaletteOp& op : palette_ops(f.harness.signals)) {
            EXPECT_EQ(op, PaletteOp::rotate(1, 4, 12));
            ++cycles;
        }
        f.harness.signals.clear();
    }
    EXPECT_EQ(cycles, 2u);
    f.object.routine = 4;
    for (int i = 0; i < 16; ++i) f.hydra.common(ctx, f.object, s, 3);
    EXPECT_TRUE(palette_ops(f.harness.signals).empty());
    EXPECT_EQ(s.cycle_tick, 16);
}

TEST(HydraCommon, ThrowCuesCountDownThroughTheThreePictures) {
    Fight f;
    HydraState s;
    s.throw_timer = 47;
    f.object.routine = 4;
    enemies::ctx::Ctx ctx = f.ctx();
    std::vector<std::int32_t> cues;
    for (int i = 0; i < 50; ++i) f.hydra.common(ctx, f.object, s, 0);
    cues = plane_commands(f.harness.signals);
    ASSERT_EQ(cues.size(), 47u);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x2D820), 16);  // 47..32
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x2D810), 16);  // 31..16
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x2D800), 15);  // 15..1
    EXPECT_EQ(s.throw_timer, 0);
}

TEST(HydraTick, SendsSegmentBoxesContactsAndPatches) {
    Fight f;
    for (const std::uint16_t id : {std::uint16_t{950}, std::uint16_t{951}}) f.harness.mappings.emplace(id, *combat::mapping::Mapping::load(boss_image(), id));
    f.start();
    f.tick();
    // Segment 0 (950: offset 0, -16, half 16 x 12), 1 (951: 4, -8, 20 x 10)
    // and 2 (950 again) from the object at (298, 256).
    EXPECT_EQ(f.object.x, 298);
    EXPECT_EQ(f.object.y, 256);
    EXPECT_EQ(all<signals::PushBox>(f.harness.signals),
              (std::vector<signals::PushBox>{{298 - 24, 256 + 16 - 16, 16, 12},
                                            {298 - 40 + 4, 256 + 32 - 8, 20, 10},
                                            {298 - 56, 256 + 48 - 16, 16, 12}}));
    ASSERT_EQ(f.harness.projectiles.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Projectile& p = f.harness.projectiles[k];
        EXPECT_EQ(p.contact, 1);
        EXPECT_EQ(p.lifetime, 1);
        EXPECT_EQ(p.hostile, 1);
        EXPECT_EQ(p.keep_contact, 0);
    }
    EXPECT_EQ(f.harness.projectiles[2].x, 298 - 56);
    EXPECT_EQ(f.harness.projectiles[2].contact_damage, 5);
    // The patch counter reached 2: list 0 went out between the two common calls.
    EXPECT_EQ(plane_commands(f.harness.signals), (std::vector<std::int32_t>{0x2D700, 0x2D704}));
    EXPECT_EQ(all<signals::PlaneRaster>(f.harness.signals).size(), 2u);
    // A missing mapping sends a zero box.
    Fight g;
    g.start();
    g.tick();
    EXPECT_EQ(all<signals::PushBox>(g.harness.signals)[0], signals::PushBox{});
}

TEST(HydraStrikes, AHurtFlashesBitesAndSoundsLater) {
    Fight f;
    f.at_rest(32);
    HydraState s = f.state();
    s.pace = 20;
    f.set(s);
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    s = f.state();
    EXPECT_EQ(f.object.routine, 24);
    EXPECT_EQ(f.object.previous_routine, 32);
    EXPECT_EQ(palette_ops(f.harness.signals).front(), PaletteOp::fill_line(0x0FFF, 1));
    EXPECT_EQ(plane_commands(f.harness.signals).front(), 0x2D8D6);
    // The hurt sets the lock at 1; one common call a tick in routine 24.
    EXPECT_EQ(s.hit_lock, 2);
    EXPECT_TRUE(s.attack);
    EXPECT_EQ(s.head_state, 68);
    EXPECT_EQ(s.wobble, 38);
    EXPECT_EQ(s.hurt_timer, 5);
    EXPECT_EQ(f.hydra.hit_by(f.object, 0x100, 1), 0);
    // Five more ticks to the hurt sound.
    std::size_t hurt_sounds = 0;
    for (int t = 0; t < 5; ++t) {
        f.clear();
        f.tick();
        hurt_sounds += static_cast<std::size_t>(std::count(f.harness.sounds.begin(), f.harness.sounds.end(), f.hydra.sound_hurt));
    }
    EXPECT_EQ(hurt_sounds, 1u);
    // When the head is back, the wait resumes with one tick left.
    for (int t = 0; t < 400 && f.object.routine == 24; ++t) f.tick();
    EXPECT_EQ(f.object.routine, 32);
    EXPECT_EQ(f.state().pace, 1);
}

TEST(HydraDeath, RisesDroolsShakesDownAndEndsThePart) {
    Fight f;
    f.hydra.scripts = {{{32, 0xFF}, {}, {}, {}}};
    f.at_rest(32);
    f.object.hit_result = play::objects::HIT_KILLED;
    HydraState s = f.state();
    s.body_y = -6 * PX;
    f.set(s);
    f.tick();
    s = f.state();
    EXPECT_EQ(f.object.routine, 28);
    EXPECT_EQ(s.drool_timer, 20 - 1);
    EXPECT_EQ(s.shake, 0);
    EXPECT_EQ(s.head_state, 100);
    EXPECT_EQ(s.mouth_state, 56);
    EXPECT_EQ(f.harness.projectiles.size(), 0u);
    // Routine 28: one common call, no patches.
    EXPECT_EQ(all<signals::PlaneRaster>(f.harness.signals).size(), 1u);

    EXPECT_EQ(f.mode, 6);

    // The drool runs out on tick 21: the drool sound and the fall.
    int ticks = 1, fell_at = 0;
    while (f.object.state != play::objects::DYING && ticks < 400) {
        f.clear();
        f.tick();
        ++ticks;
        EXPECT_EQ(f.mode, 6);
        if (f.harness.sounds == std::vector<std::uint8_t>{f.harness.shared.sound_table[3], f.hydra.sound_fall})
            fell_at = ticks;
        if (f.object.state != play::objects::DYING) {
            EXPECT_EQ(f.harness.projectiles.size(), 0u);
        }
    }
    EXPECT_EQ(fell_at, 21);
    ASSERT_EQ(f.object.state, play::objects::DYING);
    EXPECT_EQ(f.object.lingering, 0);
    EXPECT_EQ(f.object.vx, 0);
    EXPECT_EQ(f.object.ay, 0);
    EXPECT_EQ(all<signals::NextSubstage>(f.harness.signals).size(), 1u);
    EXPECT_EQ(all<signals::PlaneFill>(f.harness.signals), (std::vector<signals::PlaneFill>{{0x40, 0x40, 0, 0xE000}}));
    // It rose 10 pixels to rise y while drooling, then sank from -16 a
    // pixel a tick plus the shake's y (-1, +1, 0, 0, -2, +2, +1, -1) from
    // tick 21: after 82 such ticks it is at 66, below the floor at 64, and
    // tick 103 ends it.
    EXPECT_EQ(ticks, 103);
}

}  // namespace
