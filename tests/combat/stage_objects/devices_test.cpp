// The devices and traps: the mounted object, the trigger, the fused block,
// falling debris with its smoke and burst pieces, the moving trap, the
// crusher and the mechanical hands.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <initializer_list>
#include <vector>

#include "combat/stage_objects.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using stage_objects::Object;
using support::objects_world::on;
using support::objects_world::sound;
using support::objects_world::World;

// Tests the stage devices as support::objects_world::World drives them. Each test places a record
// of an object kind at (200, 150), ticks the world, and checks the objects, particles, smoke,
// flames and burst pieces it makes, plus the player and combat fields it writes. with() returns a
// world whose record has already gone live and run once. trap() and run_crusher() set up the
// moving trap and trace the crusher. The kinds tested are 4, 5, 9, 10, 11 and 12, under the names
// of their tests, while place_mech_hands adds kind 28 objects directly. X and Y are the placement
// spot in pixels.
constexpr std::int32_t X = 200;
constexpr std::int32_t Y = 150;

// A world whose record 0 of `kind` went live at (200, 150) and ran once.
World with(std::uint16_t kind, std::uint16_t param = 0) {
    World w;
    w.record(kind, X, Y, param);
    // That one tick is what turns record 0 into the live object at index 0.
    w.tick();
    return w;
}

// The player's box is (0, -16, 8, 16) about its feet.
constexpr std::int32_t PLAYER_HALF_WIDTH = 8;

// at() throws once no object is live, so reading a removed object fails loudly.
Object& first(World& w) { return w.objects.objects.at(0); }

TEST(MountedObject, RunsLeftFor512TicksThenGoes) {
    World w = with(4);
    // One pixel is 65536 here, so the object runs 8 pixels left per tick, and its first tick
    // already moved it to X - 8.
    EXPECT_EQ(first(w).vx, -0x80000);
    EXPECT_EQ(first(w).x, X - 8);
    // These 510 ticks bring it through its 511th, with timer 1 left.
    for (int i = 0; i < 510; ++i) w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u) << "alive through its 511th tick";
    EXPECT_EQ(first(w).timer, 1);
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty()) << "gone on its 512th tick, in view or not";
    w.tick();
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty()) << "its record stays spent";
}

TEST(MountedObject, RiderHitsThePlayerItRunsInto) {
    struct Row {
        std::int32_t dx;  // player x - (object x - 8)
        std::int32_t feet;  // object y - player y
        std::uint32_t pose;
        bool hit;
    };
    // Hits need dx within -15 to 15 and feet from 0 to 32 pixels. Poses 41 and 62 are never hit.
    const Row rows[] = {{0, 0, 1, true},     {15, 0, 1, true},   {-15, 32, 1, true}, {16, 0, 1, false},
                        {-16, 0, 1, false},  {0, 33, 1, false},  {0, -1, 1, false},  {0, 0, 41, false},
                        {0, 0, 62, false}};
    for (const Row& row : rows) {
        World w = with(4, 0x00FF);
        const std::int32_t d = first(w).x - 8;
        w.put(d + row.dx, Y - row.feet);
        w.player.animator.pose = row.pose;
        EXPECT_EQ(w.tick().mounted_hit, row.hit) << row.dx << " " << row.feet << " pose " << row.pose;
    }
}

TEST(MountedObject, BreakableOneBreaksOnOverlapIntoSixParticles) {
    World w;
    // Mapping 243 gets a box, so the overlap checks have something to test against.
    w.boxed_mapping(243, 0, -8, 8, 8);
    w.record(4, X, Y, 0x0100);
    w.tick();
    const std::int32_t d = first(w).x - 8;
    // Overlapping, but the player is on the other layer.
    w.put(d + 10, Y);
    w.combat().weapons.priority = 1;
    w.tick();
    EXPECT_EQ(first(w).state, 0);
    w.combat().weapons.priority = 0;

    // The position is read again because the object kept moving during the previous tick.
    const std::int32_t at = first(w).x - 8;
    w.put(at + 10, Y);
    const auto events = w.tick();
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(37)});
    EXPECT_FALSE(events.mounted_hit);
    // Breaking leaves marker 11 pending and makes the object a non-solid, unmapped state 1.
    EXPECT_EQ(w.combat().pending.object_marker, 11);
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(first(w).mapping, 0);
    EXPECT_FALSE(first(w).solid);
    ASSERT_EQ(w.objects.particles.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& p = w.objects.particles[i];
        // Made at (x - 8, y) in the update, then one motion step.
        EXPECT_EQ(p.vy, -(6 - static_cast<std::int32_t>(i)) * 65536 + 0x3400) << i;
        EXPECT_EQ(p.vx, 0x8000);
        EXPECT_EQ(p.x, at);
        EXPECT_EQ(p.fx, 0x8000);
        EXPECT_EQ(p.mapping, 245);
        EXPECT_EQ(p.life, 31);
    }
    EXPECT_TRUE(w.tick().sounds.empty()) << "breaks once";
    // The pieces were made with life 31, so 1 + 29 ticks keep all six. The next tick removes them.
    for (int i = 0; i < 29; ++i) w.tick();
    EXPECT_EQ(w.objects.particles.size(), 6u);
    w.tick();
    EXPECT_TRUE(w.objects.particles.empty()) << "32 ticks of life";
}

TEST(Trigger, EnteredWithUpThenReportsEveryTick) {
    World w = with(5, 3);
    auto& c = w.combat();
    // Touched without an Up press (Up held is not one), then Up pressed
    // without a touch: nothing.
    EXPECT_EQ(w.tick(on(0)).trigger, 0);
    w.player.up_held = 1;
    EXPECT_EQ(w.tick(on(0)).trigger, 0);
    w.player.up_held = 0;
    w.player.up_pressed = 1;
    EXPECT_EQ(w.tick().trigger, 0);
    EXPECT_EQ(c.pending.object_marker, 0);

    // Only a touch together with an Up press enters. Entering reports param 3, leaves marker 5
    // pending and grants 16 invulnerable ticks.
    const auto entered = w.tick(on(0));
    EXPECT_EQ(entered.trigger, 1);
    EXPECT_EQ(entered.trigger_param, 3);
    EXPECT_EQ(c.pending.object_marker, 5);
    EXPECT_EQ(c.status.invulnerable_ticks, 16);
    // From then on every tick, touched or not.
    w.player.up_pressed = 0;
    for (int i = 0; i < 3; ++i) {
        // These fields are cleared each time to show that the tick writes them again.
        c.pending.object_marker = 0;
        c.status.invulnerable_ticks = 0;
        const auto again = w.tick();
        EXPECT_EQ(again.trigger, 1) << i;
        EXPECT_EQ(again.trigger_param, 3);
        EXPECT_EQ(c.pending.object_marker, 5);
        EXPECT_EQ(c.status.invulnerable_ticks, 16);
    }

    World inert = with(5, 0x0100);
    inert.player.up_pressed = 1;
    EXPECT_EQ(inert.tick(on(0)).trigger, 0) << "a param past $FF never triggers";
}

TEST(FusedBlock, LitByATouchBurstsWhenTheFuseRunsOut) {
    // A fuse of 0 bursts on the lighting tick itself. A fuse of 2 waits two more ticks.
    for (const std::uint16_t fuse : std::initializer_list<std::uint16_t>{0, 2}) {
        World w = with(9, fuse);
        w.tick();
        EXPECT_EQ(first(w).state, 0) << "waits for a touch";
        // Lit with the player's feet 10 pixels below its top: they go onto it.
        w.put(X, Y + 10);
        auto events = w.tick(on(0));
        // During each fuse tick the block stays lit as state 1, with no flames yet.
        for (std::uint16_t i = 0; i < fuse; ++i) {
            ASSERT_EQ(w.objects.objects.size(), 1u) << fuse;
            EXPECT_EQ(first(w).state, 1);
            EXPECT_TRUE(w.objects.flames.empty());
            events = w.tick();
        }
        EXPECT_TRUE(w.objects.objects.empty()) << fuse;
        // The burst removes the block and leaves three flames based at X on layer 0, together with
        // the explosion sound from its tables.
        ASSERT_EQ(w.objects.flames.size(), 3u) << fuse;
        EXPECT_EQ(w.objects.flames[0].layer, 0);
        EXPECT_EQ(w.objects.flames[0].base_x, X);
        EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{w.objects.tables.explosion_sound}) << fuse;
    }
}

TEST(FusedBlock, BurningItHoldsAPlayerStandingWithin16Pixels) {
    for (const std::int32_t feet : {15, 16}) {
        World w = with(9, 5);
        w.put(X, Y + feet);
        w.tick(on(0));
        // Feet 15 pixels below the top are pulled onto it at Y × 256, while feet 16 below stay
        // where they are.
        EXPECT_EQ(w.player.y, feet < 16 ? Y * 256 : (Y + feet) * 256) << feet;
    }
}

TEST(FallingDebris, SmokesOnceTouchedThenBursts) {
    World w;
    w.boxed_mapping(248, 0, -8, 16, 8);
    w.record(10, X, Y, 2);
    w.tick();
    // Untouched, the debris shows no mapping yet.
    EXPECT_EQ(first(w).mapping, 0);
    EXPECT_EQ(first(w).state, 0);
    // r = 5r + 1 from $1A gives $83: its low byte, signed, over 4 is -32.
    w.combat().random = 0x001A;
    w.put(X, Y + 15);
    auto events = w.tick(on(0));
    EXPECT_TRUE(events.sounds.empty());
    EXPECT_EQ(first(w).state, 1);
    EXPECT_EQ(first(w).mapping, 248);
    EXPECT_EQ(first(w).timer, 1);
    // This is the one step of the generator: 5 × 26 + 1 = 131 = $83.
    EXPECT_EQ(w.combat().random, 0x0083);
    EXPECT_EQ(w.player.y, Y * 256) << "the feet go onto its top";
    ASSERT_EQ(w.objects.smoke.size(), 1u);
    // The puff took its first mapping and rose a pixel in the same tick.
    EXPECT_EQ(w.objects.smoke[0].x, X - 32);
    // A puff starts 16 below y and had risen one pixel by this check.
    EXPECT_EQ(w.objects.smoke[0].y, Y + 16 - 1);
    EXPECT_EQ(w.objects.smoke[0].mapping, 440);
    // The next puff: $83 gives $290, whose low byte over 4 is -28.
    w.tick();
    ASSERT_EQ(w.objects.smoke.size(), 2u);
    EXPECT_EQ(w.combat().random, 0x0290);
    // Here 5 × $83 + 1 = $290. Its low byte $90 is -112 signed, so the offset is -28.
    EXPECT_EQ(w.objects.smoke[1].x, X + (0x90 - 256) / 4);

    // With two puffs made, the third tick bursts it. That sets state 2, count 31 and a -4 pixel
    // hop plus one 0x3400 step.
    events = w.tick();
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(56)});
    EXPECT_EQ(first(w).state, 2);
    EXPECT_EQ(first(w).count, 31);
    EXPECT_EQ(first(w).vy, -0x40000 + 0x3400);
    ASSERT_EQ(w.objects.bursts.size(), 6u);
    // Each piece starts at X plus its row's offset. The launch, cycles and period are copied from
    // the same row.
    const auto& rows = w.objects.tables.burst_pieces;
    for (std::size_t k = 0; k < 6; ++k) {
        const auto& b = w.objects.bursts[k];
        EXPECT_EQ(b.start_x, X + rows[k][0]) << k;
        EXPECT_EQ(b.start_y, Y);
        EXPECT_EQ(b.launch_vx, rows[k][1]);
        EXPECT_EQ(b.launch_vy, rows[k][2]);
        EXPECT_EQ(b.cycles, rows[k][3]);
        EXPECT_EQ(b.period, rows[k][4]);
        EXPECT_EQ(b.mapping, 0);
    }
    for (int i = 0; i < 30; ++i) w.tick();
    ASSERT_EQ(w.objects.objects.size(), 1u);
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty()) << "31 ticks after the burst";
}

TEST(FallingDebris, WithoutPuffsItBurstsOnTheFirstTouch) {
    // With param 0 there are no puffs to wait for.
    World w = with(10, 0);
    const auto events = w.tick(on(0));
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(56)});
    EXPECT_TRUE(w.objects.smoke.empty());
    EXPECT_EQ(w.objects.bursts.size(), 6u);
}

TEST(BarrelSmoke, StepsThroughItsAnimationRisingAPixelATick) {
    World w;
    w.objects.smoke.push_back({.step = 0, .x = 10, .y = 100});
    std::vector<std::uint16_t> mappings;
    std::vector<std::int32_t> ys;
    while (!w.objects.smoke.empty()) {
        w.tick();
        if (w.objects.smoke.empty()) break;
        mappings.push_back(w.objects.smoke[0].mapping);
        ys.push_back(w.objects.smoke[0].y);
    }
    // After the five mappings 440 to 444 the puff is removed.
    EXPECT_EQ(mappings, (std::vector<std::uint16_t>{440, 441, 442, 443, 444}));
    EXPECT_EQ(ys, (std::vector<std::int32_t>{99, 98, 97, 96, 95}));
}

// One piece of row (0, launch (1, -2), cycles, period) at (100, 100).
std::vector<std::uint16_t> burst_mappings(std::int32_t cycles, std::int32_t period) {
    World w;
    w.objects.bursts.push_back({.start_x = 100, .start_y = 100, .launch_vx = 1, .launch_vy = -2, .x = 100,
                                .y = 100, .cycles = cycles, .period = period});
    std::vector<std::uint16_t> out;
    // The 20-tick cap ends the loop even if a piece never goes.
    for (int i = 0; i < 20 && !w.objects.bursts.empty(); ++i) {
        w.tick();
        if (!w.objects.bursts.empty()) out.push_back(w.objects.bursts[0].mapping);
    }
    return out;
}

TEST(BarrelBurst, CyclesRestartAt924AndStepOnEvenTimers) {
    EXPECT_EQ(burst_mappings(3, 1), (std::vector<std::uint16_t>{925, 925})) << "a cycle a tick, then gone";
    EXPECT_EQ(burst_mappings(1, 1), (std::vector<std::uint16_t>{})) << "one cycle left: gone on its next tick";
    // With period 4 each cycle shows 924 once and then 925 twice.
    EXPECT_EQ(burst_mappings(2, 4), (std::vector<std::uint16_t>{924, 925, 925, 924, 925, 925}));
    EXPECT_EQ(burst_mappings(1, 2), (std::vector<std::uint16_t>{924})) << "period 2: timer 1, odd";
}

TEST(BarrelBurst, RestartFliesFromTheStartWithTheLaunchVelocity) {
    World w;
    w.objects.bursts.push_back({.start_x = 100, .start_y = 100, .launch_vx = 3, .launch_vy = -2, .x = 140,
                                .y = 90, .cycles = 2, .period = 8});
    // The restart puts the piece back at its start plus the launch. x goes from 140 back to 100 +
    // 3 = 103, and y from 100 moves by -2.5 pixels to 97.
    w.tick();
    const auto& b = w.objects.bursts.at(0);
    EXPECT_EQ(b.vx, 3 * 65536);
    EXPECT_EQ(b.vy, -2 * 65536 - 0x8000) << "pulled up by -$8000";
    EXPECT_EQ(b.ay, -0x8000);
    EXPECT_EQ(b.x, 103);
    EXPECT_EQ(b.y, 97);
    EXPECT_EQ(b.previous_mapping, 0);
}

TEST(BarrelBurst, HurtsByThePreviousMapping) {
    struct Row {
        const char* what;
        std::uint8_t player_layer;
        std::uint8_t contact_kind;
        bool hurts;
    };
    const Row rows[] = {{"reaches the player", 0, 2, true},
                        {"the player is on the priority layer", 1, 2, false},
                        {"a contact is already waiting", 0, 0, false}};
    for (const Row& row : rows) {
        World w;
        // Both burst mappings get the same 32 × 32 box, so the hurt depends only on which mapping
        // is the previous one.
        w.boxed_mapping(924, 0, 0, 32, 32);
        w.boxed_mapping(925, 0, 0, 32, 32);
        w.put(150, 120);
        w.objects.bursts.push_back({.start_x = 150, .start_y = 100, .x = 150, .y = 100, .cycles = 4, .period = 8});
        auto& c = w.combat();
        w.tick();
        EXPECT_EQ(c.pending.object_contact.kind, 2) << "no previous mapping on the restart tick";
        c.weapons.priority = row.player_layer;
        c.pending.object_contact.kind = row.contact_kind;
        w.tick();
        if (row.hurts) {
            // value carries 2 in its high 32 bits and the burst's x, 150, in its low 32 bits.
            EXPECT_EQ(c.pending.object_contact.value, (std::uint64_t{2} << 32) | 150u) << row.what;
            EXPECT_EQ(c.pending.object_contact.damage, 1);
            EXPECT_EQ(c.pending.object_contact.kind, 0);
        } else {
            // When it does not hurt, the preset kind is left untouched.
            EXPECT_EQ(c.pending.object_contact.kind, row.contact_kind) << row.what;
        }
    }
}

// A moving trap (box 16 x 16 above its position) held at (200, 150) in the
// camera's band, standing still.
World trap(std::uint16_t param = 0) {
    World w;
    // Mappings 267 and 259 get the same 16 × 16 box above the position.
    w.boxed_mapping(267, 0, -16, 16, 16);
    w.boxed_mapping(259, 0, -16, 16, 16);
    w.record(11, X, Y, param);
    w.camera_y = 30;
    w.tick();
    first(w).y = Y;
    // aux1 is set to y - camera_y + 128 for this camera: 150 - 30 + 128 = 248.
    first(w).aux1 = Y - 30 + 128;
    return w;
}

TEST(MovingTrap, FollowsTheCameraBandWithinItsWindow) {
    World w = trap();
    std::vector<std::int32_t> ys;
    w.camera_y = 0;
    for (int i = 0; i < 4; ++i) {
        w.tick();
        ys.push_back(first(w).y);
    }
    // y - camera y + 128 was 248 (in the band), then 278, 246: it stops.
    EXPECT_EQ(ys, (std::vector<std::int32_t>{150, 118, 118, 118}));
    w.camera_y = -200;
    ys.clear();
    for (int i = 0; i < 4; ++i) {
        w.tick();
        ys.push_back(first(w).y);
    }
    // It rises 32 pixels per tick and stops at 50.
    EXPECT_EQ(ys, (std::vector<std::int32_t>{118, 86, 54, 50})) << "never above y0";
    w.camera_y = 400;
    ys.clear();
    for (int i = 0; i < 8; ++i) {
        w.tick();
        ys.push_back(first(w).y);
    }
    // Lowered without limit, it ends at 250.
    EXPECT_EQ(ys.back(), 250) << "never below y1";
}

TEST(MovingTrap, StopsAtItsWindowWithASound) {
    World w = trap(0x00F0);  // -16/32 pixel per tick
    // Starting 2 pixels inside the 100 edge with no fraction, it must stop at that edge, not pass
    // it.
    first(w).x = 102;
    first(w).fx = 0;
    int sounds = 0;
    for (int i = 0; i < 12; ++i) {
        const auto events = w.tick();
        sounds += static_cast<int>(events.sounds.size());
        EXPECT_GE(first(w).x, 100) << i;
        if (!events.sounds.empty()) {
            EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(37)});
        }
    }
    EXPECT_EQ(first(w).vx, 0);
    // Exactly one sound plays over the 12 ticks, and vx ends at 0.
    EXPECT_EQ(sounds, 1);
}

TEST(MovingTrap, CrushesPushesAndShovesByDistance) {
    constexpr std::int32_t W = PLAYER_HALF_WIDTH;
    struct Row {
        std::int32_t hx;  // trap x - player x
        std::uint32_t pose;
        bool solid_behind;
        bool crushed, pushed, shoved;
    };
    // Offsets up to W + 7 crush, unless the pose is 30. Offsets W + 8 to W + 17 push and shove, W
    // + 18 to W + 23 only push, and W + 24 does nothing. A solid tile behind also crushes at W +
    // 8, and the left side at -(W + 12) pushes and shoves.
    const Row rows[] = {
        {W + 7, 1, false, true, false, false},   {W + 7, 30, false, false, false, false},
        {W + 8, 1, false, false, true, true},    {W + 17, 1, false, false, true, true},
        {W + 18, 1, false, false, true, false},  {W + 23, 1, false, false, true, false},
        {W + 24, 1, false, false, false, false}, {W + 8, 1, true, true, true, true},
        {-(W + 12), 1, false, false, true, true},
    };
    for (const Row& row : rows) {
        World w = trap();
        w.put(X - row.hx, Y);
        w.player.x |= 0x40;  // a sub-pixel the shove keeps
        w.player.animator.pose = row.pose;
        // Solid 47 pixels left of the trap, 16 above the feet.
        if (row.solid_behind) w.part.terrain.fill(X - 47, Y - 16, 1, 1, 1);
        const std::int32_t before = w.player.x;
        const auto events = w.tick();
        const std::string what = fmt::format("hx {} pose {}", row.hx, row.pose);
        EXPECT_EQ(events.crushed, row.crushed) << what;
        EXPECT_EQ(w.player.pushed, row.pushed ? 1 : 0) << what;
        EXPECT_EQ(w.player.push_marks, (std::array<std::uint8_t, 3>{row.pushed, row.pushed, row.pushed})) << what;
        // The shove puts the player at X - 33 pixels and keeps the 0x40 sub-pixel.
        EXPECT_EQ(w.player.x, row.shoved ? (X - 33) * 256 + 0x40 : before) << what;
        if (row.crushed) {
            EXPECT_EQ(w.combat().status.health, 0) << what;
            EXPECT_EQ(w.combat().status.player_dead, 1);
            // A crush zeroes health, marks the player dead and sets pose 41.
            EXPECT_EQ(w.player.animator.pose, 41u);
        }
    }
}

TEST(MovingTrap, Pose25IsPushedOnlyLateInTheMoveWithJumpBudgetLeft) {
    struct Row {
        std::uint16_t counter;
        std::uint8_t budget;
        bool pushed;
    };
    // A counter of 256 is not yet late enough. At 257 the push needs jump budget left.
    const Row rows[] = {{256, 5, false}, {257, 5, true}, {257, 0, false}};
    for (const Row& row : rows) {
        World w = trap();
        // The player is W + 20 pixels from the trap, inside the range that pushes without shoving.
        w.put(X - PLAYER_HALF_WIDTH - 20, Y);
        w.player.animator.pose = 25;
        w.player.animator.counter = row.counter;
        w.player.jump_budget = row.budget;
        w.tick();
        EXPECT_EQ(w.player.pushed, row.pushed ? 1 : 0) << row.counter << " " << int{row.budget};
    }
}

TEST(MovingTrap, OtherLayersAndOtherRowsAreLeftAlone) {
    World w = trap();
    w.put(X - 10, Y);
    // On the other layer, even a touch neither crushes nor marks the trap touched.
    w.combat().weapons.priority = 1;
    EXPECT_FALSE(w.tick(on(0)).crushed);
    EXPECT_FALSE(first(w).touched);
    w.combat().weapons.priority = 0;
    w.put(X - 10, Y + 32);  // the boxes 32 apart vertically
    EXPECT_FALSE(w.tick().crushed);
    w.put(X - 10, Y + 31);
    // At 31 pixels the boxes overlap, so the trap crushes.
    EXPECT_TRUE(w.tick().crushed);
}

// The crusher's y, its sounds and the laser damage it deals, tick by tick.
struct Stroke {
    std::vector<std::int32_t> ys;
    std::vector<std::size_t> sound_ticks;
};

Stroke run_crusher(World& w, int ticks) {
    Stroke s;
    for (int i = 0; i < ticks; ++i) {
        // Each entry records the index of a tick that produced any sound.
        if (!w.tick().sounds.empty()) s.sound_ticks.push_back(static_cast<std::size_t>(i));
        s.ys.push_back(first(w).y);
    }
    return s;
}

TEST(Crusher, FastStrokeSoundPauseAndSlowReturn) {
    for (const std::uint16_t param : std::initializer_list<std::uint16_t>{0, 1}) {
        World w;
        w.record(12, X, Y, param);
        const bool down = param == 0;
        // Fast toward the far end at 6, pause 64, back at 1, pause 64.
        const Stroke s = run_crusher(w, 18 + 64 + 200 + 64);
        const std::int32_t far = down ? 250 : 50;
        const std::int32_t near = down ? 50 : 250;
        // The first tick moves 6 pixels from 150.
        EXPECT_EQ(s.ys[0], down ? 156 : 144) << param;
        EXPECT_EQ(s.ys[16], down ? 252 : 48);
        // The 18th step would reach 258, past 250, so the crusher snaps to 250 and the only sound
        // plays.
        EXPECT_EQ(s.ys[17], far) << "snaps to the end";
        EXPECT_EQ(s.sound_ticks, std::vector<std::size_t>{17}) << "only the fast stroke's end sounds";
        for (std::size_t i = 17; i <= 17 + 64; ++i) EXPECT_EQ(s.ys[i], far) << i;
        EXPECT_EQ(s.ys[82], far + (down ? -1 : 1)) << "the slow return";
        // The return moves one pixel per tick for 200 ticks, landing on the near end at index 281,
        // and the crusher then pauses.
        EXPECT_EQ(s.ys[281], near);
        EXPECT_EQ(s.ys[282], near);
        EXPECT_EQ(s.ys.back(), near) << "paused again";
    }
}

TEST(Crusher, HarmsOnlyDuringTheFastStroke) {
    World w;
    // A 24 × 16 box above the crusher's position gives it something to strike with.
    w.boxed_mapping(261, 0, -16, 24, 16);
    w.record(12, X, Y, 0);
    w.put(X, 240);
    auto& c = w.combat();
    std::vector<int> harmful;
    for (int i = 0; i < 18 + 64 + 10; ++i) {
        // The damage is cleared before each tick, so every harmful tick is caught on its own.
        c.pending.laser_damage = 0;
        w.tick();
        if (c.pending.laser_damage != 0) {
            EXPECT_EQ(c.pending.laser_damage, 2);
            harmful.push_back(i);
        }
    }
    // While it strikes down through the player's box, not once it stops.
    ASSERT_FALSE(harmful.empty());
    // The last harmful tick comes before the snap at index 17.
    EXPECT_LE(harmful.back(), 16);
    // Raised damage stays.
    World big;
    big.boxed_mapping(261, 0, -16, 24, 16);
    big.record(12, X, Y, 0);
    big.put(X, Y + 20);
    big.combat().pending.laser_damage = 5;
    big.tick();
    // A pending 5 is not lowered to the crusher's 2.
    EXPECT_EQ(big.combat().pending.laser_damage, 5);
}

TEST(Crusher, CarriesThePlayerOnItsDeck80PixelsUp) {
    World w;
    w.record(12, X, Y, 0);
    w.tick();
    const std::int32_t y = first(w).y;
    // The feet are 15 pixels below the deck, which stands 80 pixels above y.
    w.put(X, y - 80 + 15);
    w.tick(on(0));
    // The deck moved 6 pixels that tick. The player rides to its new top in 8.8 units, where
    // 0x5000 is 80 pixels.
    EXPECT_EQ(w.player.y, ((y * 65536 + 6 * 65536) >> 8) - 0x5000);
    // These feet are 16 pixels below the moved deck, one pixel too far to be carried.
    w.put(X, y + 6 - 80 + 16);
    const std::int32_t before = w.player.y;
    w.tick(on(0));
    EXPECT_EQ(w.player.y, before) << "more than 15 pixels below the deck";
}

TEST(MechanicalHands, PlacedMovedAndRemoved) {
    World w;
    w.boxed_mapping(709, 1, -2, 12, 6);
    // Record 0 stands in as an unrelated object at index 0, which the hands must leave in place.
    w.record(0, X, Y);
    w.tick();
    // The array holds the left hand's x and y, then the right hand's.
    w.objects.place_mech_hands(std::array<std::int32_t, 4>{100, 110, 300, 310}, w.combat());
    ASSERT_EQ(w.objects.objects.size(), 3u);
    const Object& left = w.objects.objects[1];
    EXPECT_EQ(left.kind, 28);
    // The hands take records 30 and 31, kind 28, material 7, the layer and solid flags, and x0 and
    // x1 of 0.
    EXPECT_EQ(left.record, 30u);
    EXPECT_EQ(left.mapping, 709);
    EXPECT_EQ(left.hitbox, (std::array<std::int32_t, 4>{1, -2, 12, 6}));
    EXPECT_EQ(left.material, 7);
    EXPECT_TRUE(left.layer);
    EXPECT_TRUE(left.solid);
    EXPECT_EQ(left.x0, 0);
    EXPECT_EQ(left.x1, 0);
    const Object& right = w.objects.objects[2];
    EXPECT_EQ(right.record, 31u);
    EXPECT_EQ(right.mapping, 710);
    // Mapping 710 was given no box, so the right hand's hitbox stays all zero.
    EXPECT_EQ(right.hitbox, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(right.x, 300);
    EXPECT_EQ(right.y, 310);

    // Placed again: moved, not doubled; no update moves them.
    w.objects.place_mech_hands(std::array<std::int32_t, 4>{120, 130, 320, 330}, w.combat());
    w.tick();
    ASSERT_EQ(w.objects.objects.size(), 3u);
    EXPECT_EQ(w.objects.objects[1].x, 120);
    EXPECT_EQ(w.objects.objects[1].y, 130);
    EXPECT_EQ(w.objects.objects[2].x, 320);

    // nullopt removes both hands and leaves record 0's object.
    w.objects.place_mech_hands(std::nullopt, w.combat());
    ASSERT_EQ(w.objects.objects.size(), 1u);
    EXPECT_EQ(w.objects.objects[0].kind, 0);
}

}  // namespace
