/*
 * Tests the round-6 dart trap through TrapRun, which places it at (200, 150) with the given spawn
 * flags; age() stands in for the projectile update by ageing every projectile once. The trap lays
 * a held, harmless dart on a timer set from its flags, then launches it once the dart is old
 * enough, in the direction given by bit 8. The tests check the laying interval, the launch and a
 * dart refused at the projectile cap.
 */
#include "enemies/round6/dart_trap.hpp"

#include <gtest/gtest.h>

#include "support/enemies/enemy_harness.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

namespace {

using play::objects::Projectile;
using enemies::round6::dart_trap::DartTrap;

// The preset's trap: darts of mapping 1140 flying 4 px a tick, damage 3,
// sound 38.
const DartTrap& trap() { return support::enemies::preset_kind<DartTrap>(); }

struct TrapRun : support::enemies::KindRun {
    explicit TrapRun(std::uint16_t flags) : KindRun(trap(), 200, 150) { spawn.flags = flags; }
    // The projectile update's ageing.
    void age() {
        for (Projectile& p : h.projectiles) ++p.age;
    }
};

// With flags 3 the interval is 4 × 3 - 1 = 11 ticks, so darts appear at ticks 0, 11 and 22.
TEST(Round6DartTrap, LaysAHeldDartEveryFourNMinusOneTicks) {
    TrapRun r(0x0003);
    std::vector<int> laid;
    for (int t = 0; t < 30; ++t) {
        const std::size_t before = r.h.projectiles.size();
        r.tick();
        if (r.h.projectiles.size() > before) laid.push_back(t);
        // Clearing each tick frees the slot so the next dart can be laid.
        r.h.projectiles.clear();
    }
    EXPECT_EQ(laid, (std::vector<int>{0, 11, 22}));
    TrapRun once(0x0000);
    // With flags 0 only one dart appears in 40 ticks.
    once.ticks(40);
    EXPECT_EQ(once.h.projectiles.size(), 1u);
}

TEST(Round6DartTrap, AHeldDartIsHarmlessUntilItsAgeThenFliesTowardBitEight) {
    for (const std::uint16_t flags : {std::uint16_t{0x0003}, std::uint16_t{0x0103}}) {
        TrapRun r(flags);
        r.tick();
        ASSERT_EQ(r.h.projectiles.size(), 1u);
        {
            const Projectile& p = r.h.projectiles[0];
            EXPECT_EQ(p.owner, 0u);
            EXPECT_EQ(p.x, 200);
            EXPECT_EQ(p.mapping, 1140);
            EXPECT_EQ(p.contact_damage, 0);
            EXPECT_EQ(p.step_x, 0);
            // A held dart takes its facing from bit 8 of the flags.
            EXPECT_EQ(p.facing, flags >> 8);
            EXPECT_EQ(p.pass_through, 1);
            EXPECT_EQ(p.no_contact, 1);
            EXPECT_EQ(p.lifetime, 0xFFFF);
        }
        for (int t = 0; t < 5; ++t) {
            r.age();
            r.tick();
        }
        // After five ageings the dart is still held.
        EXPECT_EQ(r.h.projectiles[0].step_x, 0) << "age 5";
        r.age();
        r.tick();
        const Projectile& p = r.h.projectiles[0];
        // On the sixth ageing it launches at 4 px a tick, right with bit 8 set and left without.
        EXPECT_EQ(p.step_x, (flags & 0x100) != 0 ? 4 : -4);
        EXPECT_EQ(p.facing, 1);
        EXPECT_EQ(p.pass_through, 0);
        EXPECT_EQ(p.no_contact, 0);
        EXPECT_EQ(p.contact_damage, 3);
        EXPECT_EQ(r.h.sounds, (std::vector<std::uint8_t>{r.h.shared.sound_table[38]}));
    }
}

TEST(Round6DartTrap, ADartRefusedAtTheCapIsLost) {
    TrapRun r(0x0003);
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    // A refused dart still resets the timer to 11, so the next dart comes 11 ticks later.
    EXPECT_EQ(r.o.work[0], 11);
    r.h.projectiles.clear();
    r.ticks(11);
    EXPECT_EQ(r.h.projectiles.size(), 1u);
}

}  // namespace
