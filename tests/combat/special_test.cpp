// The riding mode: which stages ride and how it is set up, the scroll, the
// screen clamp, the speeds, the jumps of the board and the horse, the fall
// cap, casting from the mount, the slash request, hurt and landing, the mount
// frames, the board's wake, the rider's death ticks and the death sprites.

#include "combat/special.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "cart/assets/player_animation.hpp"
#include "cart/stage/sections.hpp"
#include "combat/combat.hpp"
#include "movement/player.hpp"
#include "support/cart/presets/riding.hpp"
#include "support/game/game_fixture.hpp"

namespace {

using movement::player::DOWN;
using movement::player::JUMP;
using movement::player::LEFT;
using movement::player::NINJUTSU;
using movement::player::RIGHT;
using movement::player::ATTACK;
using movement::player::Player;
using special::Special;
namespace rd = support::riding;

// Tests the riding mode that Special::for_stage builds for a stage and that Special::tick then
// runs once per frame against the player and the stage's Combat. Ride bundles one fixture: the
// shared image, a Player at (48, 432) with the camera at (0, 288), the loaded Combat and the
// Special. Its tick forwards held buttons, newly pressed buttons and a push value to
// Special::tick. Most tests make a fresh Ride, often spend one empty tick because the first tick
// does not scroll, set fields of s, p or c, and then check them after further ticks. image() loads
// the player animation sequences from the suite's image only once, through a function-local
// static.
const std::vector<std::uint8_t>& image() {
    // The tables the rider's animations read, from the suite's one image.
    static const bool loaded = assets::player_animation::load_sequences(support::game_image()).has_value();
    // The expectation runs on every call, so a failed load is reported in each test that uses the
    // image, not only in the first one.
    EXPECT_TRUE(loaded);
    return support::game_image();
}

// Stage ids count round and substage from 1, while sections() takes zero-based indices. at()
// throws if the part lies past the end of the section list.
stage::sections::Section section_of(const std::vector<std::uint8_t>& im, stage::id::StageId id) {
    auto all = stage::sections::sections(im, id.round - 1u, id.substage - 1u);
    if (!all) throw std::runtime_error(all.error());
    return all->at(id.part);
}

// Members initialise in declaration order, so rom is filled before the constructor body loads
// Combat and the mode from it.
struct Ride {
    std::vector<std::uint8_t> rom = image();
    stage::id::StageId id;
    // Positions are given in pixels and stored in 1/256 pixels, as screen_x's >> 8 and the 48 *
    // 256 + 256 check below show.
    Player p{48, 432};
    combat::Combat c;
    Special s;

    // The camera is set before for_stage because the mode starts scroll_x at camera_x × 256. Each
    // load failure throws, so a test aborts instead of running on an empty mode.
    explicit Ride(stage::id::StageId stage) : id(stage) {
        p.camera_x = 0;
        p.camera_y = 288;
        auto loaded = combat::Combat::load_stage(rom, id);
        if (!loaded) throw std::runtime_error(loaded.error());
        c = std::move(*loaded);
        auto made = Special::for_stage(rom, id, section_of(rom, id), p);
        if (!made) throw std::runtime_error("no riding mode");
        s = std::move(*made);
    }
    // A nonzero push launches the board, as APushLaunchesTheBoard checks.
    special::SpecialEvents tick(std::uint16_t held = 0, std::uint16_t pressed = 0, std::int32_t push = 0) {
        return s.tick(held, pressed, push, p, c);
    }
    // Screen x of the rider.
    std::int32_t screen_x() const { return (p.x >> 8) - p.camera_x; }
};

// Ids are {round, substage, part}.
constexpr stage::id::StageId HORSE{2, 1, 0};
constexpr stage::id::StageId BOARD{4, 1, 0};

TEST(Riding, OnlyTheHorseAndBoardStagesRide) {
    const auto& im = image();
    struct Case {
        stage::id::StageId id;
        bool rides;
        bool board;
        std::int32_t speed;
        std::size_t triggers;
    };
    // Each row holds whether the stage rides, whether it rides the board, the starting scroll
    // speed in 1/256 pixels per tick, and the number of warning triggers. Part 1 of 4-1 uses the
    // late trigger list.
    const std::vector<Case> cases{
        {{2, 1, 0}, true, false, 256, rd::EARLY_TRIGGERS.size()},
        {{4, 1, 1}, true, true, 256, rd::LATE_TRIGGERS.size()},
        {{4, 3, 0}, true, true, 0, 0},  // a boss part: a standing view, no warnings
        {{2, 2, 0}, false, false, 0, 0},
        {{2, 3, 0}, false, false, 0, 0},
        {{4, 2, 0}, false, false, 0, 0},
        {{1, 1, 0}, false, false, 0, 0},
    };
    for (const auto& k : cases) {
        Player p(48, 432);
        // A camera of 5 must give scroll_x = 5 × 256 = 1280.
        p.camera_x = 5;
        const auto s = Special::for_stage(im, k.id, section_of(im, k.id), p);
        ASSERT_EQ(s.has_value(), k.rides) << k.id.round << "-" << k.id.substage;
        if (!s) {
            // A refused stage must leave the player not riding.
            EXPECT_EQ(p.riding, 0);
            continue;
        }
        EXPECT_EQ(p.riding, 1);
        EXPECT_EQ(s->board, k.board);
        EXPECT_EQ(s->mount_sprite, !k.board);
        EXPECT_EQ(s->scroll_speed, k.speed);
        EXPECT_EQ(s->scrolling, k.speed != 0);
        EXPECT_EQ(s->warnings.triggers.size(), k.triggers);
        EXPECT_EQ(s->scroll_x, 5 * 256);
        EXPECT_EQ(s->jump_sound, im[k.board ? 0x5DC6 : 0x5BA6]);
        EXPECT_EQ(s->warning_sound, im[0x5C06]);
        EXPECT_EQ(s->thrown_rider.has_value(), k.board);
        EXPECT_EQ(s->slash_board.has_value(), k.board);
        EXPECT_EQ(s->horse_wreck.has_value(), !k.board);
        EXPECT_EQ(s->animation, k.board ? 57u : 49u);
        // bob[k] = (sine[2 + 16k] >> 12) + 4: the sine's crest gives 8.
        EXPECT_EQ(s->bob[0], 4);
        EXPECT_EQ(s->bob[16], 7);
        // On the board the ground line sits bob[0] = 4 pixels above the start y, at 110592 - 1024.
        // On the horse it is the start y itself.
        EXPECT_EQ(s->ground_y, k.board ? 432 * 256 - 256 * s->bob[0] : 432 * 256);
        EXPECT_EQ(p.animator.frame, k.board ? 183 : 150);
    }
}

TEST(Riding, ALoadFailureMeansNoRiding) {
    const auto& base = image();
    // A warning list without an end reads to the image's end.
    std::vector<std::uint8_t> endless = base;
    // Without an end, the list reads on to the image's end, so the load fails.
    std::fill(endless.begin() + rd::EARLY_WARNINGS, endless.end(), std::uint8_t{0x01});
    // The rider's constants cut off with the image.
    std::vector<std::uint8_t> short_image(base.begin(), base.begin() + 0x26000);
    // The section always comes from the intact image, so only the rider's data differs. Each
    // failure must also leave riding at 0.
    for (const auto* im : {&endless, &short_image}) {
        Player p(48, 432);
        EXPECT_FALSE(Special::for_stage(*im, BOARD, section_of(base, BOARD), p));
        EXPECT_EQ(p.riding, 0);
    }
    EXPECT_FALSE(special::warning::Warnings::load(endless, 1).has_value());
}

TEST(Riding, TheViewScrollsFromTheSecondTickAndTheRiderStaysOnScreen) {
    Ride r(HORSE);
    // The first tick leaves scroll_x, throw_speed and status.riding at 0, yet still carries the
    // rider.
    r.tick();
    EXPECT_EQ(r.s.scroll_x, 0);
    EXPECT_EQ(r.c.weapons.throw_speed, 0);
    EXPECT_EQ(r.c.status.riding, 0);
    EXPECT_EQ(r.p.x, 48 * 256 + 256);  // carried at the scroll speed
    // From the second tick scroll_x gains 256, one pixel, and camera_x follows it.
    r.tick();
    EXPECT_EQ(r.s.scroll_x, 256);
    EXPECT_EQ(r.p.camera_x, 1);
    EXPECT_EQ(r.c.weapons.throw_speed, 256 * 256);

    // Past the right edge: back to 288, then carried one pixel.
    r.p.x = ((r.p.camera_x + 300) << 8) | 0x37;
    r.tick();
    EXPECT_EQ(r.screen_x(), 289);
    EXPECT_EQ(r.p.x & 0xFF, 0x37);
    // Ten pixels from the left edge clamps to 32, and the tick's carry makes 33.
    r.p.x = (r.p.camera_x + 10) << 8;
    r.tick();
    EXPECT_EQ(r.screen_x(), 33);
    // Holding Right keeps the rider by the right edge.
    for (int t = 0; t < 300; ++t) r.tick(RIGHT);
    // The band 288 to 291 allows for the clamp plus one tick's carry.
    EXPECT_GE(r.screen_x(), 288);
    EXPECT_LE(r.screen_x(), 291);
}

TEST(Riding, AQuickDoubleTapRidesFasterButNotOnTheBoardWithDown) {
    struct Case {
        stage::id::StageId id;
        int gap;
        std::uint16_t extra;
        std::int32_t speed;
    };
    // Each row gives the stage, the idle ticks between the two Right presses, an extra held
    // button, and the added speed. A gap of 3 dashes at 768, while a gap of 9 gets only the plain
    // 448. Down on the board cancels the dash.
    for (const auto& k : {Case{HORSE, 3, 0, 768}, Case{HORSE, 9, 0, 448}, Case{BOARD, 3, 0, 768},
                          Case{BOARD, 3, DOWN, 448}}) {
        Ride r(k.id);
        r.tick();  // the first tick does not scroll
        for (int t = 0; t < 3; ++t) r.tick(RIGHT);
        for (int t = 0; t < k.gap; ++t) r.tick();
        r.tick(static_cast<std::uint16_t>(RIGHT | k.extra), RIGHT);
        // Speeds add to the scroll speed, for example 256 + 768 = 1024.
        EXPECT_EQ(r.s.vx, 256 + k.speed) << k.gap << " " << k.extra;
        r.tick(LEFT);
        // Holding Left gives 256 - 448 = -192, whatever the dash was.
        EXPECT_EQ(r.s.vx, 256 - 448);
    }
}

TEST(Riding, ABoardJumpCrouchesFourTicksThenLaunches) {
    Ride r(BOARD);
    r.tick();
    // The board does not leave the ground on the press. It plays its own jump sound and starts a
    // 4-tick crouch.
    const auto e = r.tick(JUMP, JUMP);
    EXPECT_EQ(e.sounds, std::vector<std::uint8_t>{r.s.jump_sound});
    EXPECT_EQ(r.s.crouch, 4);
    EXPECT_EQ(r.p.jump_press, 1);
    std::vector<std::uint8_t> crouch;
    for (int t = 0; t < 3; ++t) {
        r.tick(JUMP);
        crouch.push_back(r.s.crouch);
        EXPECT_FALSE(r.s.airborne);
    }
    EXPECT_EQ(crouch, (std::vector<std::uint8_t>{3, 2, 1}));
    r.tick(JUMP);
    EXPECT_TRUE(r.s.airborne);
    EXPECT_EQ(r.s.jump_sustain, 11);
    // The launch speed is -1200, plus one 52 step of gravity, giving -1148.
    EXPECT_EQ(r.s.vy, -1200 + 52);
    // Held, it rises without gravity while the sustain lasts.
    for (int t = 0; t < 11; ++t) r.tick(JUMP);
    EXPECT_EQ(r.s.vy, -1148);
    EXPECT_EQ(r.s.jump_sustain, 0);
    r.tick(JUMP);
    EXPECT_EQ(r.s.vy, -1096);
}

TEST(Riding, AHeldHorseJumpRisesElevenTicksWithoutGravity) {
    Ride r(HORSE);
    r.tick();
    r.tick(JUMP, JUMP);
    EXPECT_TRUE(r.s.airborne);
    // The horse leaves on the press itself, with no crouch.
    EXPECT_EQ(r.s.vy, -1148);
    for (int t = 0; t < 11; ++t) {
        r.tick(JUMP);
        EXPECT_EQ(r.s.vy, -1148) << t;
    }
    r.tick(JUMP);
    EXPECT_EQ(r.s.vy, -1096);
    // Let go and it falls back to the ground line.
    for (int t = 0; t < 200 && r.s.airborne; ++t) r.tick();
    EXPECT_FALSE(r.s.airborne);
    EXPECT_EQ(r.p.y, r.s.ground_y);
    EXPECT_TRUE(r.s.landed);
    // The landing stops the rider for a tick.
    r.tick(RIGHT);
    // Right is held on the landing tick, yet vx is 0.
    EXPECT_EQ(r.s.vx, 0);

    Ride high(HORSE);
    high.p.high_jump = 1;
    high.tick(JUMP, JUMP);
    // A high jump launches at -1536 instead of -1200.
    EXPECT_EQ(high.s.vy, -1536 + 52);
}

TEST(Riding, TheFallIsCappedAndTheMountShowsItsFrames) {
    Ride r(HORSE);
    r.s.airborne = true;
    r.s.air_ticks = 30;
    r.s.vy = 1800;
    r.p.y = r.s.ground_y - 100 * 256;
    r.tick();
    // The expected 1792 is the cap of 1740 plus one 52 step.
    EXPECT_EQ(r.s.vy, 1740 + 52);
    EXPECT_EQ(r.s.mount_frame, 162u);
    EXPECT_EQ(r.p.animator.frame, 165);

    Ride g(HORSE);
    std::vector<std::uint64_t> frames;
    for (int t = 0; t < 28; ++t) {
        g.tick();
        frames.push_back(g.s.mount_frame);
    }
    // On the ground the mount frame steps through 144 to 149, one frame per 4 ticks. Tick 13, for
    // example, shows 144 + 3 = 147. At tick 24 it wraps back to 144.
    for (int t = 0; t < 24; ++t) EXPECT_EQ(frames[static_cast<std::size_t>(t)], 144u + static_cast<unsigned>(t / 4)) << t;
    EXPECT_EQ(frames[24], 144u);
}

TEST(Riding, CastingFromTheMount) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t stock;
        std::uint8_t shield;
        std::uint8_t high_jump;
        std::uint8_t cast;
        std::uint8_t stock_after;
    };
    // Each row gives the kind, stock, shield and high_jump, then the expected cast (255 means
    // none) and the stock after it. Kind 1 spends a stock, while kind 3 keeps it. An empty stock,
    // a shield or a high jump each stop the cast.
    for (const auto& k : {Case{1, 2, 0, 0, 1, 1}, Case{3, 2, 0, 0, 3, 2}, Case{0, 0, 0, 0, 255, 0},
                          Case{0, 2, 4, 0, 255, 2}, Case{0, 2, 0, 1, 255, 2}}) {
        Ride r(HORSE);
        r.c.weapons.ninjutsu = k.stock;
        r.c.weapons.ninjutsu_kind = k.kind;
        r.c.weapons.shield = k.shield;
        r.p.high_jump = k.high_jump;
        const auto e = r.tick(0, NINJUTSU);
        EXPECT_EQ(e.ninjutsu, k.cast);
        EXPECT_EQ(r.c.weapons.ninjutsu, k.stock_after);
        if (k.cast == 255) continue;
        EXPECT_EQ(r.p.animator.pose, 68u + k.kind);
        EXPECT_EQ(r.c.status.stat_counters.casts, 1u);
        // last_magic is set only for kind 3.
        EXPECT_EQ(r.c.status.stat_counters.last_magic, k.kind == 3 ? 1 : 0);
    }
    Ride b(BOARD);
    b.c.weapons.ninjutsu = 1;
    b.c.weapons.ninjutsu_kind = 2;
    EXPECT_EQ(b.tick(0, NINJUTSU).ninjutsu, 2);
    EXPECT_EQ(b.p.animator.pose, 74u);
}

TEST(Riding, AnAttackHandsTheRideToCombatAndTakesItsSounds) {
    Ride r(HORSE);
    r.s.airborne = true;
    r.s.air_ticks = 20;
    r.s.vy = -1000;
    r.p.y = r.s.ground_y - 80 * 256;
    r.c.weapons.sounds = {0xA5};
    const auto e = r.tick(DOWN, ATTACK);
    // Down in the air asks for the slash, which falls at least at 512.
    EXPECT_EQ(r.s.vy, 512 + 52);
    // Combat takes over the airborne state, and throw_lift keeps the vy from before the slash
    // changed it.
    EXPECT_TRUE(r.c.weapons.airborne);
    EXPECT_EQ(r.c.weapons.throw_lift, -1000);
    // The sound already waiting, then the slash's own.
    EXPECT_EQ(e.sounds, (std::vector<std::uint8_t>{0xA5, 0xBE}));
    // The tick moves combat's queued sounds into its own events and empties the queue.
    EXPECT_TRUE(r.c.weapons.sounds.empty());
}

TEST(Riding, AHurtRiderStopsAndBlinks) {
    for (const auto id : {HORSE, BOARD}) {
        Ride r(id);
        r.tick();
        r.s.hurt_ticks = 3;
        const auto x = r.p.x;
        r.tick(RIGHT);
        // While hurt, held Right does not move the rider.
        EXPECT_EQ(r.p.x, x);
        EXPECT_EQ(r.p.animator.pose, id.round == 2 ? 50u : 58u);
        EXPECT_EQ(r.p.animator.frame, id.round == 2 ? 156 : 191);
        // The hurt tick grants 32 ticks of invulnerability and counts hurt_ticks down by one.
        EXPECT_EQ(r.c.status.invulnerable_ticks, 32);
        EXPECT_EQ(r.s.hurt_ticks, 2);
        r.tick();
        r.tick();
        // Once the last hurt ticks run out, the rider counts as landed.
        EXPECT_TRUE(r.s.landed);
    }
}

TEST(Riding, APushLaunchesTheBoard) {
    Ride r(BOARD);
    r.tick();
    // A push of 1 launches the board without setting kicked, and the value is kept in s.push.
    r.tick(0, 0, 1);
    EXPECT_TRUE(r.s.airborne);
    EXPECT_FALSE(r.s.kicked);
    EXPECT_EQ(r.s.push, 1);
}

TEST(Riding, TheBoardLeavesAWakeOnTheWater) {
    Ride r(BOARD);
    const auto& rules = r.c.loaded.shared.ambient;
    for (int t = 0; t < 70; ++t) r.tick();
    const auto wake = std::find_if(r.c.lists.effects.begin(), r.c.lists.effects.end(), [](const auto& e) { return e.kind == 23; });
    ASSERT_NE(wake, r.c.lists.effects.end());
    // The wake's speed is -0x40000 less the ambient rules' sink_long, and its count is their
    // step_limit.
    EXPECT_EQ(wake->vx, -0x40000 - rules.sink_long);
    EXPECT_EQ(wake->count, rules.step_limit);
    Ride h(HORSE);
    for (int t = 0; t < 70; ++t) h.tick();
    // The horse leaves no kind 23 effect at all.
    EXPECT_TRUE(std::none_of(h.c.lists.effects.begin(), h.c.lists.effects.end(), [](const auto& e) { return e.kind == 23; }));
}

TEST(Riding, TheDyingRiderFallsToTheGroundAndStaysOnScreen) {
    Ride r(HORSE);
    r.s.airborne = true;
    r.s.vy = -300;
    r.s.attack_ticks = 5;
    r.p.x = (r.p.camera_x + 4) << 8;
    r.p.y = r.s.ground_y - 10 * 256;
    // One dying tick does several things at once. It pulls a rider 4 pixels past the left edge
    // back to screen x 32 and adds 52 to vy, taking -300 to -248. It also clears attack_ticks and
    // the player's vx.
    r.s.tick_dying(r.p, r.c);
    EXPECT_EQ(r.screen_x(), 32);
    EXPECT_EQ(r.s.vy, -248);
    EXPECT_EQ(r.s.attack_ticks, 0);
    EXPECT_EQ(r.p.vx, 0);
    // The loop is bounded so that a fall that never ends fails the test.
    for (int t = 0; t < 100 && r.s.airborne; ++t) r.s.tick_dying(r.p, r.c);
    EXPECT_FALSE(r.s.airborne);
    EXPECT_EQ(r.p.y, r.s.ground_y);
}

TEST(Riding, TheRiderIsThrownAndTheHorseWrecked) {
    Ride b(BOARD);
    // The effect takes the pixel part of x, 100, from 25607, and lifts y by DEATH_DROP.
    b.s.throw_rider(100 * 256 + 7, 300 * 256, b.c);
    ASSERT_EQ(b.c.lists.effects.size(), 1u);
    EXPECT_EQ(b.c.lists.effects[0].kind, 26);
    EXPECT_EQ(b.c.lists.effects[0].x, 100);
    EXPECT_EQ(b.c.lists.effects[0].y, 300 - rd::DEATH_DROP);
    EXPECT_EQ(b.c.lists.effects[0].aside, 1);
    Ride h(HORSE);
    // x -256 becomes -1 because the shift keeps the sign. The horse's wreck, kind 27, is lifted
    // further by WRECK_DROP.
    h.s.throw_rider(-256, 300 * 256, h.c);
    ASSERT_EQ(h.c.lists.effects.size(), 1u);
    EXPECT_EQ(h.c.lists.effects[0].kind, 27);
    EXPECT_EQ(h.c.lists.effects[0].x, -1);
    EXPECT_EQ(h.c.lists.effects[0].y, 300 - rd::DEATH_DROP - rd::WRECK_DROP);
}

// Dies in a process of its own, started afresh, where no image filled the
// process's player tables.
TEST(RidingDeathTest, AnAttackLengthNeedsThePlayerTables) {
    // The threadsafe style re-runs the test binary from its start in the child, so no tables
    // loaded by earlier tests are present there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so the message must be exactly this one line with its
    // newline.
    EXPECT_DEATH(special::animation_length(57), "^load PlayerAssets before player tables\n");
}

}  // namespace
