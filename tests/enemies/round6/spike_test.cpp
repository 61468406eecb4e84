/*
 * Drives the two preset spike kinds through the KindRun harness and checks one full cycle as it
 * shows in o.y, o.routine and the harness's recorded sounds: a first tick that places and times
 * the spike, then extend, hold, retract, pause and rest. SpikeRun fixes every spike at (300, 200)
 * with the camera at (100, 100) and the player at x 500, so each test changes only the flags, the
 * camera or the player before ticking. Both kinds are loaded once from the preset image and shared
 * by all tests.
 */
#include "enemies/round6/spike.hpp"

#include <gtest/gtest.h>

#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"

namespace {

using enemies::round6::spike::Spike;

// The preset's spikes: $17E02 shows 1100, starts 24 px down, extends 4 px a
// tick up, holds 10 ticks, retracts 2 px a tick, rests 20 + bits 8-11 x 32
// ticks, sound 34; $17F28 shows 1101, starts 16 down, extends 8 up, holds 6,
// retracts 4, rests 30 + ..., sound 36, and waits for the player within 64.
const Spike& spike(std::size_t routine) {
    // Function-local statics load each kind on first use; the load result is dereferenced
    // directly, so the preset image must hold both kinds.
    static const Spike floor = *Spike::load(support::preset_image("enemy-data"), Spike::FLOOR);
    static const Spike waiting = *Spike::load(support::preset_image("enemy-data"), Spike::WAITING);
    // Any routine other than FLOOR gets the waiting kind.
    return routine == Spike::FLOOR ? floor : waiting;
}

struct SpikeRun : support::enemies::KindRun {
    explicit SpikeRun(std::size_t routine, std::uint16_t flags) : KindRun(spike(routine), 300, 200) {
        spawn.flags = flags;
        camera_x = 100;
        camera_y = 100;
        player_x = 500;
    }
    // The y after each of n ticks.
    std::vector<std::int32_t> ys(int n) {
        // One y per tick, in order, so the vector always has n entries.
        std::vector<std::int32_t> out;
        for (int t = 0; t < n; ++t) {
            tick();
            out.push_back(o.y);
        }
        return out;
    }
};

TEST(Round6Spike, ExtendsHoldsRetractsAndRests) {
    // Bits 8-11 of 0x0230 are 2, which is where the rest of 2 * 32 + 20 = 84 ticks below comes
    // from.
    SpikeRun r(Spike::FLOOR, 0x0230);
    r.tick();
    EXPECT_EQ(r.o.mapping, 1100);
    EXPECT_TRUE(r.o.art_word);
    // 200 + 24: the floor spike starts 24 px below its spawn point.
    EXPECT_EQ(r.o.y, 224);
    EXPECT_EQ(r.o.work[1], 3);
    EXPECT_EQ(r.o.work[2], 2 * 32 + 20);
    r.tick();
    EXPECT_EQ(r.o.routine, Spike::EXTEND);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[34]}));
    // Four ticks at 4 px up take it from 224 to 208, after which it holds.
    EXPECT_EQ(r.ys(4), (std::vector<std::int32_t>{220, 216, 212, 208}));
    EXPECT_EQ(r.o.routine, Spike::HOLD);
    r.ticks(11);
    EXPECT_EQ(r.o.routine, Spike::RETRACT);
    // Retracting 2 px a tick takes it from 208 back to its start of 224 in eight ticks.
    EXPECT_EQ(r.ys(8), (std::vector<std::int32_t>{210, 212, 214, 216, 218, 220, 222, 224}));
    EXPECT_EQ(r.o.routine, Spike::PAUSE);
    // 84 ticks of pause match the flags' rest of 84; one more tick moves it to REST.
    r.ticks(84);
    EXPECT_EQ(r.o.routine, Spike::PAUSE);
    r.tick();
    EXPECT_EQ(r.o.routine, Spike::REST);
}

TEST(Round6Spike, FlagBitZeroTurnsItTheOtherWay) {
    // With bit 0 set it starts 24 px above at 176 and extends downward; bits 8-11 of 0x0031 are 0,
    // so the pause is the bare 20.
    SpikeRun r(Spike::FLOOR, 0x0031);
    r.ticks(2);
    EXPECT_EQ(r.o.work[5], 176);
    EXPECT_EQ(r.ys(4), (std::vector<std::int32_t>{180, 184, 188, 192}));
    r.ticks(11);
    EXPECT_EQ(r.ys(8), (std::vector<std::int32_t>{190, 188, 186, 184, 182, 180, 178, 176}));
    EXPECT_EQ(r.o.routine, Spike::PAUSE);
    EXPECT_EQ(r.o.work[0], 20);
}

TEST(Round6Spike, TheSecondWaitsForThePlayerAndSoundsOnlyInView) {
    SpikeRun r(Spike::WAITING, 0);
    r.camera_x = 0;
    r.ticks(20);
    EXPECT_EQ(r.o.routine, Spike::REST);
    // 63 px from the spike's x of 300 is inside the 64 px reach, so the next tick starts it.
    r.player_x = 300 + 63;
    r.tick();
    EXPECT_EQ(r.o.routine, Spike::EXTEND);
    EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[36]}));
    // With the camera at -100 it still extends toward the player at its own x, but no sound is
    // recorded.
    SpikeRun far(Spike::WAITING, 0);
    far.camera_x = -100;
    far.player_x = 300;
    far.ticks(2);
    EXPECT_EQ(far.o.routine, Spike::EXTEND);
    EXPECT_TRUE(far.h.sounds.empty());
}

TEST(Round6Spike, AKillNeverInterruptsIt) {
    SpikeRun r(Spike::FLOOR, 0);
    r.ticks(3);
    const std::uint16_t routine = r.o.routine;
    // The kill leaves the routine unchanged: kill_routine is set to the current routine, so the
    // cycle carries on and the object stays live.
    EXPECT_EQ(spike(Spike::FLOOR).hit_by(r.o, 0x8C, 4), 1);
    r.o.hit_result = play::objects::HIT_KILLED;
    r.tick();
    EXPECT_EQ(r.o.kill_routine, r.o.routine);
    EXPECT_EQ(r.o.routine, routine);
    EXPECT_TRUE(r.o.live());
}

}  // namespace
