/*
 * Tests the round-2 pickup scheduler. A spawn's flags shifted right by 2 choose a schedule. Each
 * tick update releases at most one Pickup signal, for the next entry whose x the camera has
 * passed, placed lead px further right and moving at the kind's speed. The object dies when its
 * schedule runs out or when the spawn names no schedule. approaching_drops predicts, for a player
 * moving right, the x where each remaining entry will be met, starting from the entry the object
 * would release next.
 */
#include "enemies/round2/pickups.hpp"

#include <gtest/gtest.h>

#include "play/hits.hpp"
#include "play/spawns.hpp"
#include "support/cart/enemy_presets/round2.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using play::objects::Enemy;
using enemies::round2::pickups::PickupScheduler;
using enemies::round2::pickups::Scheduled;

// The preset's schedule 0: x 0x100 (kind 3, y 120), 0x180 on layer 1
// (kind 5, y 100), 0x180 (kind 6, y 90), 0x300 (kind 2, y 140); schedule 1:
// 0x200 (kind 1, y 110); lead 352, speed -2 px.
const PickupScheduler& scheduler() { return support::enemies::round2::preset_kind<PickupScheduler>(); }

// Puts the schedule index at bit 2 and up of the spawn flags; 0x3FF still fits, as 0xFFC.
play::spawns::Spawn with_schedule(std::uint16_t index) {
    play::spawns::Spawn s;
    s.flags = static_cast<std::uint16_t>(index << 2);
    return s;
}

TEST(Round2Pickups, Loads) {
    EXPECT_EQ(scheduler().schedules[0], (std::vector<Scheduled>{{0x100, 120, 3, 0}, {0x180, 100, 5, 1}, {0x180, 90, 6, 0},
                                                                  {0x300, 140, 2, 0}}));
    EXPECT_EQ(scheduler().schedules[1], (std::vector<Scheduled>{{0x200, 110, 1, 0}}));
    EXPECT_EQ(scheduler().lead, 352);
    EXPECT_EQ(scheduler().speed, -0x20000);
}

TEST(Round2Pickups, ReleasesOneATickOnceTheCameraHasPassed) {
    support::enemies::CtxHarness h;
    const support::GridTerrain terrain(64, 64);
    const auto spawn = with_schedule(0);
    Enemy o;
    const auto tick = [&](std::int32_t camera_x) {
        h.signals.clear();
        auto ctx = h.ctx();
        ctx.camera_x = camera_x;
        scheduler().update(ctx, o, spawn, terrain);
    };
    // The camera has to be strictly past an entry's x: 0x100 releases nothing, while 0x101
    // releases the first entry.
    tick(0x100);  // not yet past
    EXPECT_EQ(o.routine, 4);
    EXPECT_TRUE(h.signals.empty());
    tick(0x101);
    ASSERT_EQ(h.signals.size(), 1u);
    play::hits::signals::Pickup expected;
    expected.x = 0x100 + 352;
    expected.y = 120;
    expected.value = -0x20000;
    expected.type = 3;
    expected.flag = 0;
    EXPECT_EQ(h.signals[0].bytes, play::hits::build(expected).bytes);
    // Two entries at 0x180: two successive ticks.
    tick(0x200);
    ASSERT_EQ(h.signals.size(), 1u);
    expected.x = 0x180 + 352;
    expected.y = 100;
    expected.type = 5;
    expected.flag = 1;
    EXPECT_EQ(h.signals[0].bytes, play::hits::build(expected).bytes);
    tick(0x200);
    ASSERT_EQ(h.signals.size(), 1u);
    EXPECT_EQ(o.work[1], 3);
    tick(0x200);
    EXPECT_TRUE(h.signals.empty());
    // The last entry goes out at 0x301, leaving the object WAITING; the next tick finds nothing
    // left, so it dies with lingering 0.
    tick(0x301);
    EXPECT_EQ(h.signals.size(), 1u);
    EXPECT_EQ(o.state, play::objects::WAITING);
    tick(0x400);  // exhausted
    EXPECT_TRUE(h.signals.empty());
    EXPECT_EQ(o.state, play::objects::DYING);
    EXPECT_EQ(o.lingering, 0);
}

TEST(Round2Pickups, NoScheduleRemovesItAtOnce) {
    const support::GridTerrain terrain(64, 64);
    // Indices 2, 3 and 0x3FF name no schedule, since only 0 and 1 exist: the object dies at once,
    // its mapping cleared, with no signal and no predictions.
    for (const std::uint16_t index : {std::uint16_t{2}, std::uint16_t{3}, std::uint16_t{0x3FF}}) {
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        ctx.camera_x = 0x7000;
        Enemy o;
        o.state = play::objects::ACTIVE;
        o.mapping = 9;
        scheduler().update(ctx, o, with_schedule(index), terrain);
        EXPECT_EQ(o.state, play::objects::DYING) << index;
        EXPECT_EQ(o.mapping, 0);
        EXPECT_TRUE(h.signals.empty());
        EXPECT_TRUE(scheduler().approaching_drops(Enemy{}, with_schedule(index), 0, 256).empty()) << index;
    }
    // An empty schedule.
    PickupScheduler empty = scheduler();
    empty.schedules[1].clear();
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    Enemy o;
    empty.update(ctx, o, with_schedule(1), terrain);
    EXPECT_EQ(o.state, play::objects::DYING);
    EXPECT_TRUE(empty.approaching_drops(Enemy{}, with_schedule(1), 0, 256).empty());
}

TEST(Round2Pickups, PredictsWhereEachComes) {
    // A player at x 0x100 px moving 2 px a tick.
    const std::int32_t x = 0x100 * 256, dx = 512;
    const auto drops = scheduler().approaching_drops(Enemy{}, with_schedule(0), x, dx);
    ASSERT_EQ(drops.size(), 4u);
    // Ticks: ceil(256 / 512) = 1; ceil((0x181 - 0x100) * 256 / 512) = 65;
    // the same x again, forced to 66; ceil(0x201 * 256 / 512) = 257.
    const std::int32_t ticks[] = {1, 65, 66, 257};
    const std::uint32_t xs[] = {0x100, 0x180, 0x180, 0x300};
    for (std::size_t k = 0; k < drops.size(); ++k) {
        // Worked example for entry 1: 0x180 + 352 + 2 * 64 = 384 + 352 + 128 = 864.
        const std::int32_t expected_x = static_cast<std::int32_t>(xs[k]) + 352 + 2 * (ticks[k] - 1);
        EXPECT_EQ(drops[k].x, expected_x) << k;
        EXPECT_EQ(drops[k].speed, -0x20000);
    }
    EXPECT_EQ(drops[1].layer, 1);
    EXPECT_EQ(drops[3].kind, 2);
    EXPECT_EQ(drops[3].y, 140);
    // From the next entry the object will release.
    Enemy o;
    o.routine = 4;
    o.work[0] = 0;
    o.work[1] = 3;
    const auto rest = scheduler().approaching_drops(o, with_schedule(1), x, dx);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].kind, 2);
    EXPECT_EQ(rest[0].x, 0x300 + 352 + 2 * 256);
    // A player standing still or going back sees nothing coming.
    EXPECT_TRUE(scheduler().approaching_drops(Enemy{}, with_schedule(0), x, 0).empty());
    EXPECT_TRUE(scheduler().approaching_drops(Enemy{}, with_schedule(0), x, -256).empty());
    // A negative entry index gives no predictions.
    o.work[1] = -1;
    EXPECT_TRUE(scheduler().approaching_drops(o, with_schedule(0), x, dx).empty());
}

}  // namespace
