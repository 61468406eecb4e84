/*
 * Drives the launcher kind through KindRun ticks at spawn (200, 120) and checks its window test,
 * its charge timing under different spawn flags, the three-shot volley with recoil and slide back,
 * hurt pauses and the killed fling. Most cases reach a state by ticking from spawn. The rest jump
 * in by writing routine and work words directly, so they rely on routine 12 being the step that
 * fires once work[0] is 0, and on work[2] holding the home x.
 */
#include "enemies/round7/launcher.hpp"

#include <gtest/gtest.h>

#include "enemies/round4/mines.hpp"
#include "support/enemies/kind_run.hpp"
#include "support/enemies/preset_kind.hpp"

#include "sounds.hpp"

namespace {

using round7_sounds::heard;
using round7_sounds::until_sound;

using play::objects::BreakEffect;
using play::objects::Projectile;
using enemies::round7::launcher::Launcher;

// The preset's launcher: acts while camera_x < x <= camera_x + 288; mapping
// 1350, art 0x2600; charges 16 ticks (sound 46), first shot 4 later; volleys
// of 3 shots (mapping 1351, -4 px a tick, ax -0x800, damage 6, sound 48);
// recoil 6 px held 3 ticks, slides back over 8; hurt pause 8; flung at (2,
// -4) px with gravity 0x4000 for 10 ticks, bursts 8 px up (sound 47).
const Launcher& launcher() { return support::enemies::preset_kind<Launcher>(); }

// Spawn flags default to 0x005, which sets the wait before each charge; flags 0 leave no wait, so
// with them the charge sound comes on the first update.
struct LauncherRun : support::enemies::KindRun {
    explicit LauncherRun(std::uint16_t flags = 0x005) : KindRun(launcher(), 200, 120) { spawn.flags = flags; }
};

TEST(Round7Launcher, ActsOnlyInsideItsWindow) {
    struct Case {
        std::int32_t camera_x;
        bool acts;
    };
    // The window is camera_x < x <= camera_x + 288 with x 200: camera 200 fails the strict left
    // edge, camera -88 puts x exactly on the right edge and still acts, and camera -89 puts it one
    // past.
    for (const Case& c : {Case{200, false}, Case{199, true}, Case{200 - 288, true}, Case{200 - 289, false}}) {
        LauncherRun r;
        r.camera_x = c.camera_x;
        r.tick();
        EXPECT_EQ(r.o.routine, c.acts ? 4 : 0) << c.camera_x;
        EXPECT_EQ(r.o.mapping, c.acts ? 1350 : 0) << c.camera_x;
    }
}

TEST(Round7Launcher, ChargesInItsSixthUpdateWithFlags5) {
    // 0xF005 gives the same wait as 0x005, so the top nibble does not change it; the charge ends
    // in routine 8 with work[1] holding that 5.
    for (const std::uint16_t flags : {std::uint16_t{0x005}, std::uint16_t{0xF005}}) {
        LauncherRun r(flags);
        EXPECT_EQ(until_sound(r, 46), 6) << flags;
        EXPECT_EQ(r.o.routine, 8);
        EXPECT_EQ(r.o.work[1], 5);
    }
    LauncherRun now(0x000);
    EXPECT_EQ(until_sound(now, 46), 1);
}

TEST(Round7Launcher, FiresAVolleyRecoilingAndSlidingBackToItsPlace) {
    LauncherRun r;
    until_sound(r, 46);
    std::vector<int> shots;
    std::int32_t rightmost = 200, leftmost = 200;
    // Ticks count from the one after the charge sound; the x range over the whole volley shows the
    // 6 px recoil and a slide that stops at 200.
    for (int t = 1; t <= 54; ++t) {
        const std::size_t before = r.h.projectiles.size();
        r.tick();
        if (r.h.projectiles.size() > before) shots.push_back(t);
        rightmost = std::max(rightmost, r.o.x);
        leftmost = std::min(leftmost, r.o.x);
    }
    // 17 ticks of charge, 4 before the first shot; each later one 11 ticks
    // on: the 3-tick hold, then 8 slide ticks, the last firing.
    EXPECT_EQ(shots, (std::vector<int>{21, 32, 43}));
    EXPECT_EQ(rightmost, 206);
    EXPECT_EQ(leftmost, 200);
    ASSERT_EQ(r.h.projectiles.size(), 3u);
    const Projectile& p = r.h.projectiles[0];
    EXPECT_FALSE(p.owner);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 120);
    EXPECT_EQ(p.vx, -0x40000);
    EXPECT_EQ(p.vy, 0);
    EXPECT_EQ(p.ax, -0x800);
    EXPECT_EQ(p.facing, 1);
    EXPECT_EQ(p.mapping, 1351);
    EXPECT_EQ(p.art_word, 0x2600);
    EXPECT_EQ(p.contact_damage, 6);
    EXPECT_EQ(p.burst, enemies::round4::burst_bytes(r.h.shared.explosion_b));
    EXPECT_EQ(p.break_effect.tag, BreakEffect::EXPLOSION);
    // The volley ended on the third shot's last slide tick.
    EXPECT_EQ(r.o.routine, 4);
    // work[0] is reloaded with the flags' 5, the wait before the next charge.
    EXPECT_EQ(r.o.work[0], 5);
}

TEST(Round7Launcher, TheNextChargeFollowsTheVolleyAfterTheFlagsWait) {
    LauncherRun r;
    until_sound(r, 46);
    int ended = 0;
    for (int t = 1; t <= 80 && ended == 0; ++t) {
        r.tick();
        if (r.o.routine == 4) ended = t;
    }
    // The volley must end within 80 ticks; from routine 4 the next charge again takes six updates,
    // just as it does from spawn.
    ASSERT_GT(ended, 0);
    EXPECT_EQ(until_sound(r, 46), 6);
}

TEST(Round7Launcher, ARefusedShotStillRecoilsSilently) {
    LauncherRun r;
    r.tick();
    // Jumps straight to the firing step; with eight enemy shots already listed the new shot is
    // refused, so the list stays at 8 and no sound plays, yet x still moves to 206 and work[2]
    // keeps the home x 200 for the slide.
    r.o.routine = 12;
    r.o.work[0] = 0;
    r.o.work[3] = 2;
    for (int k = 0; k < 8; ++k) r.h.projectiles.push_back(Projectile::enemy_shot());
    r.h.sounds.clear();
    r.tick();
    EXPECT_EQ(r.h.projectiles.size(), 8u);
    EXPECT_TRUE(r.h.sounds.empty());
    EXPECT_EQ(r.o.x, 206);
    EXPECT_EQ(r.o.work[2], 200);
    EXPECT_EQ(r.o.routine, 16);
}

TEST(Round7Launcher, TheSlideNeverPassesItsPlace) {
    // A copy with a 30-tick slide: even stretched out, the slide ends exactly at x 200 instead of
    // passing it.
    Launcher long_slide = launcher();
    long_slide.return_ticks = 30;
    LauncherRun r;
    r.kind = &long_slide;
    r.tick();
    r.o.routine = 12;
    r.o.work[0] = 0;
    r.o.work[3] = 0;
    std::int32_t leftmost = 1000;
    // One tick to fire, 3 held, 31 sliding.
    for (int t = 0; t < 35; ++t) {
        r.tick();
        leftmost = std::min(leftmost, r.o.x);
    }
    EXPECT_EQ(leftmost, 200);
    EXPECT_EQ(r.o.routine, 4);
}

TEST(Round7Launcher, AHurtPausesItAndResumesTheRoutine) {
    LauncherRun r;
    r.tick();
    r.ticks(2);
    // The countdown saved before the hit must survive the 8-tick hurt pause: routine 28 holds for
    // eight updates, then routine 4 resumes with work[0] unchanged.
    const std::int32_t left = r.o.work[0];
    r.o.hit_result = play::objects::HIT_HURT;
    r.tick();
    EXPECT_EQ(r.o.routine, 28);
    r.ticks(7);
    EXPECT_EQ(r.o.routine, 28);
    r.tick();
    EXPECT_EQ(r.o.routine, 4);
    EXPECT_EQ(r.o.work[0], left);
}

TEST(Round7Launcher, KilledItIsFlungThenBurstsAndExplodesOnTheGround) {
    LauncherRun r;
    r.tick();
    r.o.sparks = 0;
    r.o.hit_result = play::objects::HIT_KILLED;
    // The kill tick sets gravity 0x4000 and an integer vx of 2 px; after ten updates the fling
    // becomes routine 40, the 8 px burst rise, during which sound 47 plays twice in eight ticks.
    r.tick();
    EXPECT_EQ(r.o.routine, 36);
    EXPECT_EQ(r.o.ay, 0x4000);
    EXPECT_EQ(r.o.vx >> 16, 2);
    r.ticks(9);
    EXPECT_EQ(r.o.routine, 36);
    r.h.effects.clear();
    r.h.sounds.clear();
    r.tick();
    EXPECT_EQ(r.o.routine, 40);
    int bursts = 0;
    for (int t = 0; t < 8; ++t) {
        r.h.sounds.clear();
        r.tick();
        bursts += heard(r.h, 47) ? 1 : 0;
    }
    EXPECT_EQ(bursts, 2);
    EXPECT_TRUE(r.o.live());
    // Ground at the launcher's own y ends it with a sound, while off the view with no flash it
    // goes without any effect.
    r.terrain.fill(0, r.o.y, 512, 8, 1);
    r.h.sounds.clear();
    r.tick();
    EXPECT_FALSE(r.o.live());
    EXPECT_FALSE(r.h.sounds.empty());
    // Off the view it is gone without an explosion.
    LauncherRun off;
    off.tick();
    off.o.routine = 40;
    off.o.off_screen = 1;
    off.o.flash_timer = 0;
    off.h.effects.clear();
    off.tick();
    EXPECT_FALSE(off.o.live());
    EXPECT_TRUE(off.h.effects.empty());
}

}  // namespace
