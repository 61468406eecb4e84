/*
 * Tests the Boss2 flying boss routine by routine. A fixture drives one Enemy over a CtxHarness,
 * one tick at a time, in the driver's order: clear the tick's outputs, call update or dying, then
 * integrate the motion. Each test puts the enemy into a routine with enter or hover and runs
 * ticks, often through run_while until the routine changes. It then checks positions, work slots,
 * effects, projectiles, sounds and signal tags. The boss is loaded once from the preset image and
 * shared read-only, while gtest builds a fresh fixture for each test.
 */
#include "bosses/boss2/boss2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "play/hits.hpp"
#include "support/cart/boss_presets/boss2.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using namespace bosses::boss2;
using play::hits::PaletteOp;
using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
namespace sig = play::hits::signals;
namespace b2 = support::boss2;

// Loads the boss once, on first use, through a function-local static. A failed load throws
// runtime_error with the loader's message, which fails whichever test calls this first. Later
// calls return the same object.
const Boss2& flyer() {
    static const Boss2 boss = [] {
        auto b = Boss2::load(support::preset_image("enemy-data"));
        if (!b) throw std::runtime_error(b.error());
        return *std::move(b);
    }();
    return boss;
}

// Reads the sound command stored in the preset image's effects table at a given position, so tests
// compare sounds against the image's own data rather than literal numbers. The result is
// dereferenced without a check.
std::uint8_t effect_row(std::uint32_t at) {
    return *sound_events::Table::command_at(sound_events::Table::Effects, support::preset_image("enemy-data"), at);
}

// The boss run tick by tick over a harness, as the enemy driver runs it: the
// tick's outputs are cleared first, and the motion integrated after.
class Flyer : public ::testing::Test {
protected:
    // Starts the boss active at 272,88 with 21 health, and its home equal to its position.
    Flyer() {
        e.state = play::objects::ACTIVE;
        e.x = e.home_x = 272;
        e.y = e.home_y = 88;
        e.health = 21;
        // The body's box for every frame, and the player's.
        for (std::uint16_t id = b2::BASE_MAPPING; id < b2::BASE_MAPPING + 64; ++id)
            h.mappings[id] = combat::mapping::Mapping{{}, 0, -8, 16, 16};
        // Set after the loop, so mapping 1 keeps the player's 8-wide, 16-tall box even if the boss
        // range were to include it.
        h.mappings[1] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
    }

    // Each call builds a fresh ctx from the harness and overlays the fixture's player and camera
    // fields, so a test can move the player or camera between ticks.
    enemies::ctx::Ctx context() {
        enemies::ctx::Ctx ctx = h.ctx();
        ctx.player_x = player_x;
        ctx.player_y = player_y;
        ctx.camera_x = camera_x;
        ctx.camera_y = camera_y;
        return ctx;
    }

    // Only signals and sounds are cleared each tick. Effects and projectiles pile up across ticks,
    // which is why several tests clear h.effects or h.projectiles themselves.
    void tick() {
        h.signals.clear();
        h.sounds.clear();
        enemies::ctx::Ctx ctx = context();
        if (e.state == play::objects::DYING)
            boss.dying(ctx, e, {}, terrain);
        else
            boss.update(ctx, e, {}, terrain);
        // The ctx is local to this tick, so the forced event is copied out before it goes away.
        forced = ctx.boss.forced_event;
        // Cleared after the call, so a hit set up by a test counts for exactly one tick.
        e.damage_taken = 0;
        if (e.live()) support::enemies::move(e);
    }

    // Ticks while `going` holds, at most `limit` times; the ticks run.
    int run_while(const std::function<bool()>& going, int limit = 2000) {
        int n = 0;
        // The condition is checked before each tick, so a false condition runs no ticks. The limit
        // stops a loop that never ends and is then returned as the count.
        while (going() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    // Puts the boss into a state as its routine leaves it.
    void enter(std::uint16_t routine) {
        e.routine = routine;
        e.hit_routine = HIT;
        e.kill_routine = WRECK;
        e.work[ANIM] = 0;
        // The home y is kept in 16.16 fixed point, the same form the start tick writes. For
        // example, y 330 becomes 330 << 16 = 21626880.
        e.home_y = e.y << 16;
    }

    // The hit and kill routines are set after hover() returns, so they hold whatever hover itself
    // leaves there.
    void hover() {
        enemies::ctx::Ctx ctx = context();
        boss.hover(ctx, e);
        e.hit_routine = HIT;
        e.kill_routine = WRECK;
    }

    // Gathers the palette operations of the current tick in emission order; read yields nothing
    // for other signal kinds.
    std::vector<PaletteOp> palette_ops() const {
        std::vector<PaletteOp> ops;
        for (const auto& s : h.signals)
            if (const auto p = play::hits::read<sig::Palette>(s)) ops.push_back(p->op);
        return ops;
    }
    // The tags of the tick's signals other than palette operations.
    std::vector<std::uint8_t> tags() const {
        std::vector<std::uint8_t> out;
        for (const auto& s : h.signals)
            if (s.tag() != sig::Palette::TAG) out.push_back(s.tag());
        return out;
    }
    // Counts a command only among the sounds of the latest tick, since tick() clears the list.
    std::size_t count_sound(std::uint8_t command) const {
        return static_cast<std::size_t>(std::ranges::count(h.sounds, command));
    }
    // The pointers point into h.projectiles and must be used before anything pushes more
    // projectiles into it.
    std::vector<const Projectile*> shots(std::uint16_t mapping) const {
        std::vector<const Projectile*> out;
        for (const Projectile& p : h.projectiles)
            if (p.mapping == mapping && p.alive != 0) out.push_back(&p);
        return out;
    }

    const Boss2& boss = flyer();
    const Data& d = flyer().data();
    support::enemies::CtxHarness h;
    support::GridTerrain terrain{512, 512};
    Enemy e;
    // By default the player is at 200,400, which is right of and below most starting positions the
    // tests use.
    std::int32_t player_x = 200, player_y = 400, camera_x = 0, camera_y = 256;
    // The forced event of the latest tick.
    std::uint8_t forced = 0;
};

TEST_F(Flyer, StartsCameraRelativeAndSpiralsIntoTheHover) {
    // The first tick leaves START: it sets the spiral, health one above the start value, the hit
    // and kill routines 1 and 2, and a home relative to the camera.
    tick();
    EXPECT_EQ(e.routine, SPIRAL);
    EXPECT_EQ(e.health, b2::START_HEALTH + 1);
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ((std::tuple{e.hit_routine, e.kill_routine}), (std::tuple{std::uint16_t{1}, std::uint16_t{2}}));
    EXPECT_EQ(e.home_x, camera_x + b2::HOME_X);
    EXPECT_EQ(e.home_y, (camera_y + b2::HOME_Y) << 16);
    EXPECT_EQ(e.work[SPEED], b2::SPIRAL_RADIUS);
    EXPECT_EQ(e.art_word, std::optional<std::uint16_t>{0});
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{effect_row(0x2B2F5)}));

    const std::int32_t cx = e.home_x;
    // The centre y is taken unshifted, because home_y now holds it shifted by 16.
    const std::int32_t cy = camera_y + b2::HOME_Y;
    std::int32_t spin = 0;
    int spiral = 0;
    // The loop is capped at 100 ticks so a spiral that never ends still stops the test.
    while (e.routine == SPIRAL && spiral < 100) {
        EXPECT_EQ(e.work[SPIN], spin);
        tick();
        ++spiral;
        spin += 8;
        // On the circle, whose radius shrinks by 2 a tick.
        EXPECT_LE(std::abs(e.x - cx), b2::SPIRAL_RADIUS * 17 / 16 + 1);
        EXPECT_LE(std::abs(e.y - cy), b2::SPIRAL_RADIUS);
    }
    // The spin rises by 8 each tick, and the spiral ends when it reaches SPIRAL_END, so the tick
    // count is SPIRAL_END / 8.
    EXPECT_EQ(spiral, b2::SPIRAL_END / 8);
    EXPECT_EQ(e.state, play::objects::ACTIVE);
    EXPECT_EQ(e.routine, HOVER);
    EXPECT_EQ(e.work[ARG], b2::HOVER_TIME);
    // The sign of the drift depends on the player's side: a player at or right of the boss gives
    // -4.
    EXPECT_EQ(e.work[SPEED], player_x >= e.x ? -4 : 4);
    EXPECT_EQ(e.work[BOB_PHASE], 24 << 16);
    EXPECT_EQ(e.work[BOB_SIZE], 6);
    EXPECT_EQ(e.home_x, e.x);
    EXPECT_EQ(e.flash_timer, 2);
}

TEST_F(Flyer, TheHoverWaitsForShotsRefreshesItsAnchorAndThenWarps) {
    hover();
    const std::int32_t arg = e.work[ARG];
    // A shot still in flight: the hover only bobs.
    Projectile flying = Projectile::enemy_shot();
    h.projectiles.push_back(flying);
    tick();
    EXPECT_EQ(e.work[ARG], arg);
    EXPECT_TRUE(h.effects.empty());
    h.projectiles.clear();

    // 0x0105: five ticks to 0x0100, a sixth that wraps to 0x0020 and takes
    // the anchor, then 32 more.
    int puffs = 0;
    int anchors = 0;
    std::int32_t anchor = e.work[ANCHOR];
    // An anchor change is counted only when the next check runs, so a change made by the tick that
    // leaves HOVER would not be counted.
    const int ticks = run_while([&] {
        if (e.routine != HOVER) return false;
        if (e.work[ANCHOR] != anchor) ++anchors;
        anchor = e.work[ANCHOR];
        return true;
    });
    // 38 ticks in all: 5 down to 0x0100, 1 that wraps and takes the anchor, and 32 more.
    EXPECT_EQ(ticks, 5 + 1 + 32);
    EXPECT_EQ(anchors, 1);
    // Every puff is kind 12 with the same mapping, art word and count of 8.
    for (const Effect& fx : h.effects) {
        EXPECT_EQ((std::tuple{fx.kind, fx.mapping, fx.art_word, fx.count}),
                  (std::tuple{std::uint8_t{12}, std::uint16_t{0x0300}, std::int16_t{0x2400}, 8}));
        ++puffs;
    }
    // Ticks 4, 8, ... 36 of the boss's count.
    EXPECT_EQ(puffs, 9);
    EXPECT_EQ(e.routine, WARP);
    // The warp starts from rest: velocities and accelerations are all zero.
    EXPECT_EQ((std::tuple{e.vx, e.vy, e.ax, e.ay}), (std::tuple{0, 0, 0, 0}));
}

TEST_F(Flyer, TheAttackChoiceSkipsDrawsOf6) {
    struct Case {
        std::uint16_t seed;
        std::int32_t choice;
        std::uint16_t random_after;
    };
    // 1 draws 6 and 31 (both skipped), then 156.
    for (const Case& c : {Case{0, 0, 1}, Case{2, 2, 11}, Case{1, 4, 156}}) {
        SCOPED_TRACE(c.seed);
        // Each case starts a new hover with a count of 1, so the very next tick chooses. The seed
        // is set explicitly because the harness persists across cases.
        hover();
        e.work[ARG] = 1;
        h.random = c.seed;
        tick();
        EXPECT_EQ(e.routine, WARP);
        EXPECT_EQ(e.work[ARG], c.choice);
        // The harness's random state after the draws shows how many draws were taken: seed 1 needs
        // three.
        EXPECT_EQ(h.random, c.random_after);
    }
}

TEST_F(Flyer, TheWarpMovesTheBossBetweenBeamsAndStartsTheChosenAttack) {
    struct Case {
        std::int32_t choice;
        std::uint16_t seed;
        std::int32_t x;
        std::uint16_t routine;
        Bob bob;
        bool warp_sound;
    };
    const std::vector<Case> cases = {
        {0, 0, camera_x + 0x150, BOMB_APPROACH, {10, 4}, true},
        // A negative draw takes the low byte of $2BC16.
        {0, 0x2000, camera_x + 0x50, BOMB_APPROACH, {10, 4}, true},
        {2, 0, player_x, GUN_APPROACH, {12, 5}, false},
        {4, 0, camera_x + 250, DIVE, {14, 3}, false},
    };
    // Each case restarts from 150,330 with cleared effects, because the fixture is shared by the
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        h.effects.clear();
        h.random = c.seed;
        e.x = 150;
        e.y = 330;
        enter(WARP);
        e.work[ARG] = c.choice;
        tick();
        EXPECT_EQ(e.state, 1);
        // The departure tick spawns two effects at the old position, moving 6 pixels a tick in
        // opposite vertical directions, as 16.16 values.
        ASSERT_EQ(h.effects.size(), 2u);
        EXPECT_EQ((std::tuple{h.effects[0].x, h.effects[0].y, h.effects[0].vy}), (std::tuple{150, 330, 6 << 16}));
        EXPECT_EQ(h.effects[1].vy, -(6 << 16));
        EXPECT_EQ(h.effects[1].mapping, 0x0320);
        EXPECT_EQ(h.effects[1].count, 10);
        // Runs until the second byte of ANIM reaches 3, the point at which the boss stands at its
        // target x with y 320.
        run_while([&] { return ((e.work[ANIM] >> 8) & 0xFF) != 3; });
        EXPECT_EQ((std::tuple{e.x, e.y}), (std::tuple{c.x, 320}));
        ASSERT_EQ(h.effects.size(), 4u);
        // The arrival effects sit 24 pixels either side of the new x, again moving in opposite
        // directions.
        EXPECT_EQ((std::tuple{h.effects[2].x, h.effects[2].vy}), (std::tuple{c.x + 24, -(6 << 16)}));
        EXPECT_EQ((std::tuple{h.effects[3].x, h.effects[3].vy}), (std::tuple{c.x - 24, 6 << 16}));
        // Only the bombing choice plays the warp sound, per the cases above.
        bool warp_sound = false;
        run_while([&] {
            warp_sound = warp_sound || count_sound(d.sounds.warp) != 0;
            return e.routine == WARP;
        });
        EXPECT_EQ(e.routine, c.routine);
        EXPECT_EQ(e.home_x, c.x);
        // The bob speed is stored shifted by 16, the size as is.
        EXPECT_EQ(e.work[BOB_PHASE], c.bob.speed << 16);
        EXPECT_EQ(e.work[BOB_SIZE], c.bob.size);
        EXPECT_EQ(warp_sound, c.warp_sound);
    }
}

TEST_F(Flyer, TheBombingRunDropsOneBombEachPassAndReturnsToTheHover) {
    e.x = 150;
    e.y = 330;
    enter(BOMB_APPROACH);
    // The player is left of the boss, so the bombing run moves the boss left.
    player_x = 100;
    int sparks = 0;
    run_while([&] {
        if (e.routine != BOMB_APPROACH) return false;
        return true;
    });
    for (const Effect& fx : h.effects) {
        // Only kind 33 effects are the sparks; the others are left out of the check.
        if (fx.kind != 33) continue;
        ++sparks;
        // The sparks follow the boss.
        EXPECT_EQ(fx.origin_x, e.x);
        // The tile word at $262CE, shared with the laser rooms' orbiting sparks.
        EXPECT_EQ(fx.mapping, 493);
    }
    EXPECT_GT(sparks, 0);
    EXPECT_EQ(e.routine, BOMB_RUN);
    EXPECT_EQ(e.work[ARG], -2);
    EXPECT_EQ((std::tuple{e.work[SPEED], e.work[SPIN]}), (std::tuple{0x0608, 2}));
    // Flashing: strikes are turned aside, the flash frames show and the own box is set.
    EXPECT_EQ(boss.hit_by(e, 0x100, 1), 7);

    const std::int32_t start_x = e.x;
    int bomb_sounds = 0;
    int whistles = 0;
    const int ticks = run_while([&] {
        bomb_sounds += static_cast<int>(count_sound(d.sounds.bomb));
        whistles += static_cast<int>(count_sound(d.sounds.whistle));
        return e.routine == BOMB_RUN;
    });
    // The first run takes 8 steps and 6 phases, the second 16 steps and 6 phases.
    EXPECT_EQ(ticks, 8 + 6 + 16 + 6);
    EXPECT_EQ(e.x, start_x - 2 * (8 + 16));
    EXPECT_EQ(e.routine, HOVER);
    EXPECT_EQ(bomb_sounds, 2);
    EXPECT_EQ(whistles, 2);
    const auto bombs = shots(b2::BOMB_MAPPING);
    ASSERT_EQ(bombs.size(), 2u);
    // A bomb starts at rest with a lifetime of 5, owner 0, and is dropped where the first pass of
    // 8 steps ends.
    EXPECT_EQ(bombs[0]->lifetime, 5);
    EXPECT_EQ((std::tuple{bombs[0]->vx, bombs[0]->vy}), (std::tuple{0, 0}));
    EXPECT_EQ(bombs[0]->owner, std::optional<std::size_t>{0});
    EXPECT_EQ(bombs[0]->x, start_x - 2 * 8);
}

TEST_F(Flyer, FlashingShowsTheFlashFramesAndItsOwnBox) {
    e.x = 150;
    e.y = 330;
    enter(BOMB_APPROACH);
    for (int k = 0; k < 4; ++k) {
        tick();
        // The flash frame cycles with timer_b modulo 4, and each frame carries the same stored
        // box.
        EXPECT_EQ(e.mapping, b2::BASE_MAPPING + b2::FLASH_MAPPINGS[e.timer_b % 4]);
        ASSERT_TRUE(e.stored_box);
        EXPECT_EQ(*e.stored_box, (combat::mapping::Box{0, -8, 20, 12}));
    }
    hover();
    tick();
    // Once in the hover, the stored box is cleared and the mapping returns to the routine's base
    // frame, 4 frames per routine.
    EXPECT_FALSE(e.stored_box);
    EXPECT_EQ(e.mapping, b2::BASE_MAPPING + 4 * HOVER);
}

TEST_F(Flyer, TheGunApproachStartsTheSweepAtPosition4) {
    e.x = 150;
    e.y = 330;
    enter(GUN_APPROACH);
    tick();
    tick();
    // The first two approach ticks emit no tagged signals.
    EXPECT_TRUE(tags().empty());
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{34, 33, 9}));
    const auto ops = palette_ops();
    ASSERT_GE(ops.size(), 4u);
    for (std::uint8_t line = 0; line < 4; ++line) EXPECT_EQ(ops[line], PaletteOp::fill_line(b2::FILL_COLOUR, line));
    EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{effect_row(0x2B7C1)}));
    // Index 6 counts the palette signals as well as the tagged ones.
    EXPECT_EQ(*play::hits::read<sig::PlaneOffset>(h.signals[6]), (sig::PlaneOffset{0, 0}));

    // Above 4: the health colours fade back, the planes wave and grow.
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{34, 32, 9}));
    EXPECT_EQ(palette_ops()[0], PaletteOp::step_to_stage(0));
    // After the sweep start, the size is 2 and the spin 0x0300; both keep changing as the approach
    // continues.
    EXPECT_EQ((std::tuple{e.work[SPEED], e.work[SPIN]}), (std::tuple{2, 0x0300}));
    EXPECT_EQ(boss.hit_by(e, 0x100, 1), 7);

    // A player on the left makes the lead negative when the run begins.
    player_x = 100;
    run_while([&] { return e.routine == GUN_APPROACH; });
    EXPECT_EQ(e.routine, GUN_RUN);
    EXPECT_EQ(e.work[ARG], -30);
    // The size stops at the limit.
    EXPECT_EQ(e.work[SPEED], 16);
}

TEST_F(Flyer, TheGunRunFiresInOddFramesUnderTheCapAndEndsWithTheSweep) {
    e.x = 100;
    e.y = 300;
    enter(GUN_RUN);
    e.work[ARG] = 30;
    int gun_sounds = 0;
    int waves = 0;
    const int ticks = run_while([&] {
        gun_sounds += static_cast<int>(count_sound(d.sounds.gun));
        // A wave tick is one whose non-palette signals are exactly 32 then 9. Ticks with no
        // signals are skipped.
        if (!h.signals.empty()) waves += static_cast<int>(tags() == std::vector<std::uint8_t>{32, 9});
        return e.routine == GUN_RUN;
    });
    // The run lasts 65 ticks, and every one of them waves.
    EXPECT_EQ(ticks, 4 * 16 + 1);
    EXPECT_EQ(waves, 4 * 16 + 1);
    // Frames 1 and 3 fire at positions 0, 32, ... 224: 16 shots, 6 under the cap.
    EXPECT_EQ(gun_sounds, 16);
    const auto bullets = shots(b2::BULLET_MAPPING);
    // Only CAP_BYTE + 1 bullets stay alive, because launches stop at the cap even though the gun
    // sound plays for all 16.
    ASSERT_EQ(bullets.size(), b2::CAP_BYTE + 1u);
    // Frame 0 turned the lead to -30: the boss eases to the player's right and fires left.
    EXPECT_EQ(bullets[0]->vx, -(3 << 16));
    EXPECT_EQ(bullets[0]->vy, 1 << 16);
    EXPECT_EQ(e.routine, SWEEP_END);
    // One casing effect appears for each of the 16 shots, including the ones that never launched.
    const auto casings = std::ranges::count_if(h.effects, [](const Effect& fx) { return fx.mapping == 0x0340; });
    EXPECT_EQ(casings, 16);
}

TEST_F(Flyer, TheSweepEndWaitsForShotsThenCalmsAndHovers) {
    e.x = 100;
    e.y = 300;
    enter(SWEEP_END);
    Projectile flying = Projectile::enemy_shot();
    h.projectiles.push_back(flying);
    for (int k = 0; k < 5; ++k) {
        tick();
        // While a shot is in flight, the animation stays at 2 and each tick only waves.
        EXPECT_EQ(e.work[ANIM], 2);
        EXPECT_EQ(tags(), (std::vector<std::uint8_t>{32, 9}));
    }
    h.projectiles.clear();
    tick();
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{34, 33, 9, 32, 9}));
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{34, 9}));
    run_while([&] { return e.routine == SWEEP_END; });
    EXPECT_EQ(e.routine, HOVER);
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{10}));
    // The new hover drifts at -4, because the player at 200 is right of the boss at 100.
    EXPECT_EQ(e.work[SPEED], -4);
}

TEST_F(Flyer, TheDiveFiresTheSpreadClimbsFlashesAndRests) {
    e.x = 100;
    e.y = 300;
    enter(DIVE);
    const int diving = run_while([&] { return ((e.work[ANIM] >> 8) & 0xFF) == 0; });
    // The dive lasts 8 ticks with ANIM's second byte at 0, and each tick spawns one 0x0310 effect
    // while the boss moves right.
    EXPECT_EQ(diving, 8);
    EXPECT_EQ(std::ranges::count_if(h.effects, [](const Effect& fx) { return fx.mapping == 0x0310; }), 8);
    EXPECT_GT(e.x, 100);
    // Runs until the spread launches; by then the dive sound has played once and the home y sits
    // at DIVE_DEPTH.
    run_while([&] { return shots(b2::SHELL_MAPPING).empty(); });
    EXPECT_EQ(count_sound(d.sounds.dive), 1u);
    EXPECT_EQ(e.home_y >> 16, b2::DIVE_DEPTH);
    const auto shells = shots(b2::SHELL_MAPPING);
    ASSERT_EQ(shells.size(), 4u);
    // Up, left, down and right, at 2, 3, 4 and 5 pixels a tick.
    EXPECT_EQ((std::tuple{shells[0]->vx, shells[0]->vy}), (std::tuple{0, -(2 << 16)}));
    EXPECT_EQ((std::tuple{shells[1]->vx, shells[1]->vy}), (std::tuple{-(3 << 16), 0}));
    EXPECT_EQ((std::tuple{shells[2]->vx, shells[2]->vy}), (std::tuple{0, 4 << 16}));
    EXPECT_EQ((std::tuple{shells[3]->vx, shells[3]->vy}), (std::tuple{5 << 16, 0}));
    // The spread delay has already taken one tick from its count.
    EXPECT_EQ(e.work[ARG], b2::SPREAD_DELAY - 1);

    // Waits for a tick that leads with tag 34 and has at least four palette operations, which
    // happens during the climb.
    run_while([&] { return tags().empty() || tags()[0] != 34 || palette_ops().size() < 4; });
    const auto ops = palette_ops();
    ASSERT_GE(ops.size(), 4u);
    // During this flash, the first palette line gets fill_first rather than fill_line.
    EXPECT_EQ(ops[0], PaletteOp::fill_first(0x0B00, 0, 0));
    for (std::uint8_t line = 1; line < 4; ++line) EXPECT_EQ(ops[line], PaletteOp::fill_line(b2::FILL_COLOUR, line));
    EXPECT_LT(e.home_y >> 16, b2::DIVE_TOP);
    EXPECT_EQ(e.work[ARG], b2::DIVE_REST - 1);
    // Resting: no colour cycling while the health colours fade back.
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{34}));
    EXPECT_TRUE(std::ranges::none_of(palette_ops(), [](const PaletteOp& op) { return op.number == PaletteOp::SET_COLOUR; }));
    const int rest = run_while([&] { return e.routine == DIVE; });
    // The count was DIVE_REST - 1 and the check tick above took one more, so DIVE_REST - 2 ticks
    // remain.
    EXPECT_EQ(rest, b2::DIVE_REST - 2);
    EXPECT_EQ(e.routine, HOVER);
}

TEST_F(Flyer, LaunchesStopAtTheCap) {
    struct Case {
        int live_enemy_shots;
        int dead_shots;
        int player_shots;
        bool launched;
    };
    // Dead enemy shots and the player's shots (a default projectile marked alive) are not counted
    // toward the cap: five live enemy shots still allow a launch, six do not.
    for (const Case& c : {Case{5, 0, 0, true}, Case{6, 0, 0, false}, Case{5, 3, 4, true}, Case{0, 0, 0, true}}) {
        SCOPED_TRACE(c.live_enemy_shots);
        h.projectiles.clear();
        for (int k = 0; k < c.live_enemy_shots; ++k) h.projectiles.push_back(Projectile::enemy_shot());
        for (int k = 0; k < c.dead_shots; ++k) {
            h.projectiles.push_back(Projectile::enemy_shot());
            h.projectiles.back().alive = 0;
        }
        for (int k = 0; k < c.player_shots; ++k) {
            Projectile p;
            p.alive = 1;
            h.projectiles.push_back(p);
        }
        const std::size_t before = h.projectiles.size();
        enemies::ctx::Ctx ctx = context();
        // Each case adds at most one projectile, after the list is rebuilt from scratch.
        boss.fire(ctx, d.bullet, 10, 20, 3, 4);
        EXPECT_EQ(h.projectiles.size(), before + (c.launched ? 1u : 0u));
    }
}

TEST_F(Flyer, BulletsBurstAtTheirLineAndShellsSwayThenBurstInTheHover) {
    // Copies a template, places it and gives it owner 0, the owner the boss's own bombs carry.
    auto owned = [](const Projectile& templ, std::int32_t x, std::int32_t y) {
        Projectile p = templ;
        p.x = x;
        p.y = y;
        p.owner = 0;
        return p;
    };
    e.x = 100;
    e.y = 300;
    enter(GUN_RUN);
    h.projectiles = {owned(d.bullet, 10, b2::BULLET_LINE), owned(d.bullet, 20, b2::BULLET_LINE - 1),
                     owned(d.shell, 30, b2::SHELL_LINE), owned(d.shell, 40, b2::SHELL_LINE - 1)};
    // This bullet is past its line but has owner 3, so it is left alone.
    h.projectiles.push_back(owned(d.bullet, 50, b2::BULLET_LINE + 5));
    h.projectiles.back().owner = 3;
    h.projectiles[2].vx = 1 << 16;
    h.projectiles[3].age = 17;
    tick();
    // Only the bullet exactly at its line bursts; the one a pixel short flies on.
    EXPECT_EQ(h.projectiles[0].alive, 0);
    EXPECT_EQ(h.projectiles[1].alive, 1);
    EXPECT_EQ(h.projectiles[4].alive, 1);
    // The burst is a kind 0 effect at the bullet's x of 10.
    const auto bursts = std::ranges::count_if(h.effects, [](const Effect& fx) { return fx.kind == 0 && fx.x == 10; });
    EXPECT_EQ(bursts, 1);
    // At its line the shell stops and starts to sway about it.
    EXPECT_EQ(h.projectiles[2].sway, (play::objects::Sway{1, b2::SHELL_LINE, 0}));
    EXPECT_EQ(h.projectiles[2].vx, 0);
    EXPECT_EQ(h.projectiles[3].sway.on, 0);
    // Age 17 with a period of 8 ticks: frame 2 of 3, four tiles a frame.
    EXPECT_EQ(h.projectiles[3].art_word, 8);

    tick();
    // The sway phase rises by 16 a tick, and the shell's y is its line plus the sine entry shifted
    // right by 10.
    EXPECT_EQ(h.projectiles[2].sway.phase, 16);
    EXPECT_EQ(h.projectiles[2].y, b2::SHELL_LINE + (h.shared.sine.values[0] >> 10));
    EXPECT_EQ(h.projectiles[2].alive, 1);

    // Back in the hover the swaying shell bursts into bomb shrapnel: one
    // clone per pair while the live shots weigh less than the cap.
    h.effects.clear();
    hover();
    tick();
    EXPECT_EQ(h.projectiles[2].alive, 0);
    EXPECT_EQ(count_sound(d.sounds.shell_burst), 1u);
    ASSERT_EQ(std::ranges::count_if(h.effects, [](const Effect& fx) { return fx.kind == 36; }), 1);
    const auto bombs = shots(b2::BOMB_MAPPING);
    // Live: bullet 1, shell 3, the other's bullet, and three clones.
    ASSERT_EQ(bombs.size(), b2::CAP_BYTE + 1u - 3u);
    // The first clone starts at the burst shell's x of 30 with velocity -2, -3.
    EXPECT_EQ((std::tuple{bombs[0]->x, bombs[0]->vx, bombs[0]->vy}), (std::tuple{30, -2, -3}));
}

TEST_F(Flyer, ColoursCycleEveryTickAndEveryFourth) {
    hover();
    h.projectiles.push_back(Projectile::enemy_shot());
    // With timer_b at 3, this tick is the fourth, which adds the every-fourth-tick colour work to
    // the every-tick colour.
    e.timer_b = 3;
    tick();
    const auto ops = palette_ops();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0], PaletteOp::set_colour(0xE0, 2, 9));
    // The fourth tick moves the colour cycle to its position 1 (tick / 4):
    // record 3, pair 1.
    const std::array<std::uint16_t, 8> eight = {0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x0A01};
    EXPECT_EQ(ops[1], PaletteOp::set_eight(eight, 3, 5));
    EXPECT_EQ(ops[2], PaletteOp::set_colour(0x0B01, 3, 13));
    tick();
    // On the next tick, only the every-tick colour is set, now with value 0xC0.
    EXPECT_EQ(palette_ops(), (std::vector<PaletteOp>{PaletteOp::set_colour(0xC0, 2, 9)}));
}

TEST_F(Flyer, AHitInTheHoverStartsTheNextAttackAfterTheReaction) {
    struct Case {
        std::uint16_t from;
        std::uint16_t after;
    };
    for (const Case& c : {Case{HOVER, WARP}, Case{GUN_APPROACH, HOVER}, Case{BOMB_RUN, HOVER}}) {
        SCOPED_TRACE(c.from);
        h.effects.clear();
        hover();
        // The hover setup is kept, but the routine is swapped to the case's, so previous_routine
        // records where the hit landed.
        e.routine = c.from;
        e.health = 9;
        e.damage_taken = 3;
        e.hit_result = play::objects::HIT_HURT;
        tick();
        EXPECT_EQ(e.routine, HIT);
        EXPECT_EQ(e.previous_routine, c.from);
        // The colours of the health before the hit, then the reaction's first step.
        const auto ops = palette_ops();
        ASSERT_GE(ops.size(), 5u);
        EXPECT_EQ(ops[0], PaletteOp::set_line(d.health.palettes[10], 1));
        EXPECT_EQ(ops[1], PaletteOp::restore_stage(0));
        EXPECT_EQ(ops[2], PaletteOp::set_line(d.health.palettes[9], 1));
        EXPECT_EQ(ops[3], PaletteOp::restore_stage(2));
        // The hurt guard has started, and while it lasts strikes get answer 0.
        EXPECT_EQ(e.flash_timer, b2::HURT_GUARD - 1);
        EXPECT_EQ(boss.hit_by(e, 0x100, 1), 0);

        tick();
        // 9 mod 3 is 0: hit sound B.
        EXPECT_EQ(h.sounds, (std::vector<std::uint8_t>{effect_row(0x2B341)}));
        EXPECT_EQ(tags(), (std::vector<std::uint8_t>{10}));
        // 3 + 2 pieces and a puff besides the hit spark.
        EXPECT_EQ(std::ranges::count_if(h.effects, [](const Effect& fx) { return fx.kind == 12; }), 6);
        // Only a hit taken in the hover goes on to the warp; the other cases return to the hover.
        EXPECT_EQ(e.routine, c.after);
        EXPECT_EQ(e.flash_timer, b2::RECOVERY_GUARD);
    }
}

TEST_F(Flyer, AnswersStrikesByRoutineFlashAndGuard) {
    struct Case {
        std::uint16_t routine;
        std::int32_t flags;
        std::uint16_t flash_timer;
        std::uint8_t answer;
    };
    const std::vector<Case> cases = {
        {START, FLASHING, 0, 0}, {WRECK, 0, 0, 0},   {END, 0, 0, 0},      {HOVER, 0, 0, 3},
        {HOVER, 0, 1, 0},        {GUN_RUN, FLASHING, 5, 7}, {DIVE, 0, 0, 3},
    };
    for (const Case& c : cases) {
        e.routine = c.routine;
        e.work[FLAGS] = c.flags;
        e.flash_timer = c.flash_timer;
        // hit_by and hit must give the same answer. START and the wreck routines answer 0, a guard
        // blocks the hover's 3, and flashing gives 7.
        EXPECT_EQ(boss.hit_by(e, 0x100, 4), c.answer) << c.routine;
        EXPECT_EQ(boss.hit(e), c.answer) << c.routine;
    }
}

TEST_F(Flyer, TheBodyStrikesThePlayerItTouches) {
    e.x = player_x = 100;
    e.y = player_y = 300;
    hover();
    e.mapping = b2::BASE_MAPPING;
    h.projectiles.push_back(Projectile::enemy_shot());
    tick();
    // The body strike is pushed as a projectile with the player-box mapping 1.
    const auto strike = std::ranges::find_if(h.projectiles, [](const Projectile& p) { return p.mapping == 1; });
    ASSERT_NE(strike, h.projectiles.end());
    EXPECT_EQ(strike->contact, 1);
    EXPECT_EQ(strike->contact_damage, b2::CONTACT);
    // The strike sits at 100,340, 40 below the boss's position.
    EXPECT_EQ((std::tuple{strike->x, strike->y}), (std::tuple{100, 340}));

    // Flashing at the start of the tick: the lighter damage.
    h.projectiles = {Projectile::enemy_shot()};
    e.work[FLAGS] = FLASHING;
    tick();
    EXPECT_EQ(std::ranges::find_if(h.projectiles, [](const Projectile& p) { return p.mapping == 1; })->contact_damage,
              b2::FLASH_CONTACT);

    // Far away, or wrecked: nothing.
    h.projectiles = {Projectile::enemy_shot()};
    // At x 300, the player is out of reach and no strike is added.
    player_x = 300;
    tick();
    EXPECT_EQ(h.projectiles.size(), 1u);
}

TEST_F(Flyer, TheFatalHitWrecksTheBossWhichFallsBouncesAndEndsThePart) {
    hover();
    e.x = 150;
    e.y = 330;
    player_x = 100;
    e.health = 0;
    e.damage_taken = 2;
    e.hit_result = play::objects::HIT_KILLED;
    // The DYING state sends this tick to dying(), which starts the wreck.
    e.state = play::objects::DYING;
    e.lingering = 1;
    tick();
    EXPECT_EQ(e.routine, WRECK);
    EXPECT_EQ(palette_ops()[0], PaletteOp::set_line(d.health.palettes[0], 1));
    EXPECT_EQ(h.sounds[0], d.sounds.destroyed);
    // The wreck count starts at 100, and the part's forced event is 6.
    EXPECT_EQ(e.work[ARG], 100);
    EXPECT_EQ(forced, 6);
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{10}));
    EXPECT_EQ(boss.hit_by(e, 0x100, 1), 0);

    int debris = 0;
    int wreck_sounds = 0;
    bool landed = false;
    run_while([&] {
        debris += static_cast<int>(count_sound(d.sounds.debris));
        wreck_sounds += static_cast<int>(count_sound(d.sounds.wreck));
        // While falling, the boss stays within two pixels of the wreck bounds and never goes more
        // than 8 below the floor.
        EXPECT_GE(e.x, b2::WRECK_LEFT - 2);
        EXPECT_LE(e.x, b2::WRECK_RIGHT + 2);
        EXPECT_LE(e.y, b2::WRECK_FLOOR + 8);
        landed = landed || e.y == b2::WRECK_FLOOR;
        return e.routine == WRECK;
    });
    // The fall starts at position 4 of each of the wreck animation's two frames.
    EXPECT_EQ(wreck_sounds, 2);
    EXPECT_GT(debris, 0);
    EXPECT_TRUE(landed);
    EXPECT_EQ(e.vy, 0);
    EXPECT_EQ(e.routine, END);
    // The END tick emits only tag 13 and no palette work, keeps forcing event 6, and clears
    // lingering and the mapping, so the enemy is no longer live.
    tick();
    EXPECT_EQ(tags(), (std::vector<std::uint8_t>{13}));
    EXPECT_TRUE(palette_ops().empty());
    EXPECT_EQ(forced, 6);
    EXPECT_EQ(e.state, play::objects::DYING);
    EXPECT_EQ(e.lingering, 0);
    EXPECT_EQ(e.mapping, 0);
    EXPECT_FALSE(e.live());
}

}  // namespace
