/*
 * Tests for the sixth boss's loader, its hit contract, its doorway choice, its needle fans and its
 * decoy clean-up, each run against the "boss6" preset image or a patched or cut copy of it.
 * Loading is checked first, because every other test builds its Boss6 from the same preset and
 * relies on the table values pinned there. The choice and needle tests drive the boss through a
 * CtxHarness, which supplies the random state, camera, player position and current enemy index.
 * They then read the harness's projectile list and random word back to see what each call did.
 */
#include "bosses/boss6/boss6.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/bosses.hpp"
#include "support/cart/boss_presets/boss6.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using bosses::boss6::Boss6;
using play::objects::Enemy;
using play::objects::Projectile;
using Image = std::vector<std::uint8_t>;

const Image& boss_image() { return support::preset_image("boss6"); }

// Unwraps the loader's result or throws its error text, so a preset that no longer loads fails the
// calling test with the loader's own message.
Boss6 load(const Image& image = boss_image()) {
    auto boss = Boss6::load(image);
    if (!boss) throw std::runtime_error(boss.error());
    return *boss;
}

// The "boss-palettes" preset's colours: palette(seed)[c] = (seed + 2c) & 0x0EEE.
bosses::boss6::Colours palette(std::uint16_t seed) {
    bosses::boss6::Colours p{};
    // The mask drops the low bit of each nibble, so with seed 0x0A00 entry 1 is 0x0A02, while
    // entry 8 (0x0A10) masks back to 0x0A00.
    for (std::size_t c = 0; c < p.size(); ++c) p[c] = static_cast<std::uint16_t>((seed + 2 * c) & 0x0EEE);
    return p;
}

TEST(Boss6Load, ReadsTheTablesOfTheImage) {
    const Boss6 b = load();
    EXPECT_EQ(b.base_mapping, 600);
    EXPECT_EQ(b.stations[0], (bosses::Pair{48, 176}));
    EXPECT_EQ(b.stations[5], (bosses::Pair{160, 160}));
    EXPECT_EQ(b.choices[10], 1);
    EXPECT_EQ(b.choices[29], 1);
    EXPECT_EQ(b.needle_mappings[0], 840);
    EXPECT_EQ(b.needle_mappings[15], 855);
    EXPECT_EQ(b.rock_frames, (std::array<std::uint16_t, 6>{920, 921, 922, 923, 924, 925}));
    EXPECT_EQ(b.entry_palettes[8][3], 0x806);
    EXPECT_EQ(b.station_facing[1], 0xFF);
    ASSERT_EQ(b.rise_frames.size(), 88u);
    ASSERT_EQ(b.turn_frames.size(), 24u);
    ASSERT_EQ(b.emerge_frames.size(), 36u);
    ASSERT_EQ(b.needle_frames.size(), 44u);
    ASSERT_EQ(b.throw_frames.size(), 56u);
    EXPECT_EQ(b.rise_frames[87], 687);
    // The turn list starts on the rise list's last eight bytes.
    EXPECT_EQ(b.turn_frames[0], 680);
    EXPECT_EQ(b.turn_frames[23], 703);
    EXPECT_EQ(b.emerge_frames[0], 712);
    EXPECT_EQ(b.needle_frames[43], 791);
    EXPECT_EQ(b.throw_frames[55], 847);
    EXPECT_EQ(b.next_routines, (std::array<std::uint16_t, 6>{36, 24, 36, 32, 24, 32}));
    EXPECT_EQ(b.needle_plan[7], 14);
    EXPECT_EQ(b.needle_flags[6], 2);
    EXPECT_EQ(b.needle_offsets[0], (bosses::Pair{-6, 4}));
    EXPECT_EQ(b.needle_offsets[3], (bosses::Pair{6, -4}));
    ASSERT_EQ(b.half_turn.size(), 64u);
    EXPECT_EQ(b.half_turn[8], (bosses::Pair{224, -32}));
    EXPECT_EQ(b.slopes[24], 13);
    EXPECT_EQ(b.health_base, 6);
    EXPECT_EQ(b.phase_health, 12);
    ASSERT_EQ(b.health_palette.palettes.size(), 3u);
    EXPECT_EQ(b.health_palette.palettes[1], palette(0x0A00));
    EXPECT_EQ(b.health_palette.line, 1);
    EXPECT_EQ(b.flash_colours, palette(0x0200));
    EXPECT_EQ(b.flash_ticks, 8);
    EXPECT_EQ(b.rise_ticks, 40);
    EXPECT_EQ(b.rise_speed, -1);
    ASSERT_EQ(b.blast_offsets.size(), 13u);
    EXPECT_EQ(b.needle_damage, 3);
    EXPECT_EQ(b.rock_damage, 4);
    EXPECT_EQ(b.spike_damage, 5);
    EXPECT_EQ(b.spike_mapping, 887);
    // Effect rows 10..18: the sound preset's commands 0x9D + row.
    EXPECT_EQ(b.sounds, (std::array<std::uint8_t, 9>{0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}));
    EXPECT_EQ(b.death_colours[1], 0x0DFE);
}

// Patches one word and one byte of the preset and pins the resulting phase_health and health_base,
// so any change in the width of the loader's arithmetic on these values shows up here.
TEST(Boss6Load, PhaseHealthIsSixteenBitArithmetic) {
    Image image = boss_image();
    support::put_word(image, 0x364DE, 0x4000);
    image[0x1DF33] = 0xFF;
    const Boss6 b = load(image);
    EXPECT_EQ(b.phase_health, 4);
    EXPECT_EQ(b.health_base, 256);
}

// Each size ends the image just short of one value, and the message names that value's address in
// lowercase six-digit hex. For example, size 0x364DF keeps only the first byte of the word at
// $0364de.
TEST(Boss6Load, FailuresNameTheFirstUnreadableValue) {
    struct Case {
        const char* name;
        std::size_t size;
        std::string message;
    };
    const Case cases[] = {
        {"no base mapping", 0x1E835, "truncated ROM word at $01e834"},
        {"choices cut", 0x32790, "truncated ROM byte at $032790"},
        {"entry palettes cut", 0x33000, "truncated ROM word at $033000"},
        {"the half turn cut", 0x34A10, "truncated ROM word at $034a10"},
        {"no phase health", 0x364DF, "truncated ROM word at $0364de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = boss_image();
        // Each case cuts a fresh copy of the preset, so the cuts never add up across cases.
        image.resize(c.size);
        const auto b = Boss6::load(image);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error(), c.message);
    }
}

TEST(Boss6Load, AHealthSetPointerOutsideTheImageFailsWithTheReadersMessage) {
    Image image = boss_image();
    // The word set to 0x100 selects the long at 0x362A4 + 4 * 0x100 = 0x366A4, and that long
    // points far past the image. The load then fails with the reader's message at that address.
    support::put_word(image, 0x32F96, 0x0100);
    support::put_long(image, 0x362A4 + 4 * 0x100, 0x00FFFFF0);
    const auto b = Boss6::load(image);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "truncated ROM word at $fffff0");
}

// Round index 5 of the "boss-entry" preset yields this boss's behaviour. Ninjutsu damage passes
// through unchanged (9 in, 9 out), and activation moves a WAITING enemy to ACTIVE.
TEST(Boss6Load, RoundIndexFiveFightsWithTheDoorwayFigure) {
    const auto fight = bosses::fight(support::preset_image("boss-entry"), 5);
    ASSERT_TRUE(fight) << fight.error();
    const enemies::Behavior& b = **fight;
    EXPECT_EQ(b.label(0x100), "Boss6 $31BB0");
    EXPECT_FALSE(b.touches_player());
    EXPECT_TRUE(b.integrates());
    EXPECT_TRUE(b.scores());
    EXPECT_FALSE(b.shocks());
    EXPECT_EQ(b.initial_mapping(0x100), 0);
    EXPECT_EQ(b.ninjutsu_damage(0x100, 9), 9);
    Enemy e;
    e.state = play::objects::WAITING;
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    b.activate(ctx, e, play::spawns::Spawn{});
    EXPECT_EQ(e.state, play::objects::ACTIVE);
}

// The table reads as follows. In step 1, routines 8 and 24 answer 3, while 12 and 32 answer 0. In
// step 2, routines 8, 32, 36 and 40 answer 3, routine 24 answers 2, and 12 and 20 answer 0.
// Mapping 0 or a nonzero guard answers 0 in either step.
TEST(Boss6Contract, HitAnswersByPhaseRoutineGuardAndMapping) {
    const Boss6 b = load();
    struct Case {
        std::uint8_t step;
        std::uint16_t routine;
        std::uint16_t mapping;
        std::int32_t guard;
        std::uint8_t answer;
    };
    const Case cases[] = {
        {1, 8, 600, 0, 3},  {1, 24, 600, 0, 3}, {0, 24, 600, 0, 3}, {1, 32, 600, 0, 0}, {1, 12, 600, 0, 0},
        {1, 8, 0, 0, 0},    {1, 8, 600, 1, 0},  {2, 8, 600, 0, 3},  {2, 32, 600, 0, 3}, {2, 36, 600, 0, 3},
        {2, 40, 600, 0, 3}, {2, 24, 600, 0, 2}, {2, 12, 600, 0, 0}, {2, 20, 600, 0, 0}, {2, 36, 600, 5, 0},
    };
    for (const Case& c : cases) {
        // The step is widened to int so the trace prints a number rather than a character.
        SCOPED_TRACE(::testing::Message() << int{c.step} << " " << c.routine << " " << c.mapping << " " << c.guard);
        Enemy e;
        e.step = c.step;
        e.routine = c.routine;
        e.mapping = c.mapping;
        e.work[bosses::boss6::work::GUARD] = c.guard;
        EXPECT_EQ(b.hit(e), c.answer);
        // hit_by must give the same answer as hit whatever attack code and damage it is handed.
        EXPECT_EQ(b.hit_by(e, 0x12, 8), c.answer);
    }
}

TEST(Boss6Choose, RowByPlayerXHalfByPlayerYAndOneRepeatAvoided) {
    const Boss6 b = load();
    struct Case {
        const char* name;
        std::int32_t sx, sy;
        std::uint16_t random;
        std::int32_t previous;
        std::uint8_t choice;
    };
    // The state 0 steps to 1 (k = 1); 0x3333 wraps to 0 (k = 0), 0x6667 to 4
    // (k = 4), 0x999A to 3 (k = 3).
    const Case cases[] = {
        {"112 right of the camera: row 0", 112, 0, 0, -1, 1},
        {"111: row 1", 111, 0, 0, -1, 3},
        {"208: row 2", 208, 0, 0, -1, 4},
        {"left of the camera: row 1", -5, 0, 0, -1, 3},
        {"lower half", 112, 112, 0, -1, 0},
        {"111 down is the upper half", 112, 111, 0, -1, 1},
        {"a wrapped state", 112, 0, 0x3333, -1, 0},
        {"k = 4", 112, 0, 0x6667, -1, 4},
        {"k = 3, lower half, row 2", 300, 200, 0x999A, -1, 0},
        {"a repeat takes the next entry", 112, 0, 0, 1, 2},
        {"a repeat at k = 4 wraps to entry 0", 112, 0, 0x6667, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::enemies::CtxHarness h;
        h.random = c.random;
        auto ctx = h.ctx();
        // With the camera at (1000, 200), each case's sx and sy are the player's offset on screen.
        ctx.camera_x = 1000;
        ctx.camera_y = 200;
        ctx.player_x = 1000 + c.sx;
        ctx.player_y = 200 + c.sy;
        EXPECT_EQ(b.choose(ctx, c.previous), c.choice);
        // One call advances the random word once by 5r + 1 modulo 65536. For example, 0x3333 gives
        // 0xFFFF + 1, which wraps to 0.
        EXPECT_EQ(h.random, static_cast<std::uint16_t>(5 * c.random + 1));
    }
}

// When every entry of the row equals the previous choice, skipping the repeat finds nothing else,
// so the repeat comes back.
TEST(Boss6Choose, ARowOfEqualEntriesGivesThePreviousChoiceBack) {
    Boss6 b = load();
    for (std::size_t i = 0; i < 10; ++i) b.choices[i] = 2;
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    ctx.player_x = 150;
    EXPECT_EQ(b.choose(ctx, 2), 2);
}

// One direction's expected needle: its speed, the base point's offset, its art word and its mirror
// flag.
struct NeedleCase {
    std::uint8_t direction;
    std::int32_t vx, vy;
    // The base point relative to (x, y).
    std::int32_t px, py;
    std::int16_t art;
    std::uint8_t mirror;
};

TEST(Boss6Needles, FansOfFourFromTheBasePoint) {
    const Boss6 b = load();
    // half_turn[8i] = (256 - 32i, -32i), times 16 and times 8 for the speed.
    const NeedleCase cases[] = {
        {0, 0x8000, 0, 0, -46, 0x2000, 0},
        {8, -0x8000, 0, -3, -46, 0x2000, 1},
        {3, 20480, 12288, 0, -46, 0x3000, 1},
        {11, -20480, -12288, -3, -49, 0x3000, 0},
        {2, 24576, 8192, 0, -46, 0x2000, 1},
        {13, -12288, -20480, -3, -49, 0x3000, 1},
    };
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(int{c.direction});
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        // Every needle records this index as its owner.
        ctx.current = 2;
        b.needles(ctx, 300, 200, c.direction);
        ASSERT_EQ(h.projectiles.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const Projectile& p = h.projectiles[i];
            // Needle i takes offset 3 - i, so the fan walks the offsets table backwards.
            EXPECT_EQ(p.x, 300 + c.px + b.needle_offsets[3 - i].first) << i;
            EXPECT_EQ(p.y, 200 + c.py + b.needle_offsets[3 - i].second) << i;
            EXPECT_EQ(p.vx, c.vx);
            EXPECT_EQ(p.vy, c.vy);
            EXPECT_EQ(p.mapping, 840 + (c.direction & 15));
            EXPECT_EQ(p.art_word, c.art);
            EXPECT_EQ(p.facing, c.mirror);
            EXPECT_EQ(p.lifetime, 180);
            EXPECT_EQ(p.contact_damage, 3);
            EXPECT_EQ(p.hostile, 1);
            EXPECT_EQ(p.alive, 1);
            EXPECT_EQ(p.owner, std::optional<std::size_t>{2});
            // Only the fourth needle carries the break sound, and its command is 0xAE, which is
            // sounds[7].
            EXPECT_EQ(p.break_sound.on, i == 3 ? 1 : 0);
        }
        EXPECT_EQ(h.projectiles[3].break_sound.command, 0xAE);
    }
}

// With 29 shots already live, the list reaches 31 after two needles and the fan stops there.
// Neither needle gets the sound, because only the fourth needle carries it.
TEST(Boss6Needles, TheCapEndsTheFanAndTheLastNeedlesSound) {
    const Boss6 b = load();
    support::enemies::CtxHarness h;
    h.projectiles.resize(29, Projectile::enemy_shot());
    auto ctx = h.ctx();
    b.needles(ctx, 300, 200, 0);
    ASSERT_EQ(h.projectiles.size(), 31u);
    for (std::size_t i = 29; i < 31; ++i) EXPECT_EQ(h.projectiles[i].break_sound.on, 0);
}

TEST(Boss6Needles, ADirectionPastTheHalfTurnFliesStraight) {
    Boss6 b = load();
    // Cutting the table to 8 entries leaves direction 9 with no entry of its own.
    b.half_turn.resize(8);
    support::enemies::CtxHarness h;
    auto ctx = h.ctx();
    b.needles(ctx, 300, 200, 9);
    ASSERT_EQ(h.projectiles.size(), 4u);
    // (65536, 0) negated on x: (-65536 >> 13) = -8.
    EXPECT_EQ(h.projectiles[0].vx, -0x80000);
    EXPECT_EQ(h.projectiles[0].vy, 0);
    EXPECT_EQ(h.projectiles[0].x, 300 - 24 + 6);
}

TEST(Boss6Needles, AimedFansTurnTowardThePlayer) {
    const Boss6 b = load();
    struct Case {
        std::int32_t dx, dy;
        std::uint8_t direction;
    };
    // dy is measured from 24 above the source to 16 above the player.
    const Case cases[] = {
        {64, 0, 0},    {-64, 0, 8},   {0, -40, 4},   {0, 40, 12},  {20, -30, 1},
        {-20, -30, 6}, {-20, 30, 9},  {20, 30, 14},  {1, -100, 3},
        // |dy| x 16 / 1 overflows the divide: the ratio is 65552 mod 65536.
        {1, -4097, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        ctx.player_x = 200 + c.dx;
        // Subtracting 8 makes dy the raw gap between the two aim points: (150 - 8 + dy - 16) -
        // (150 - 24) = dy.
        ctx.player_y = 150 - 8 + c.dy;
        b.aimed_fan(ctx, 200, 150);
        ASSERT_EQ(h.projectiles.size(), 4u);
        // The fan's direction shows in the first needle's mapping, which is 840 plus the
        // direction.
        EXPECT_EQ(h.projectiles[0].mapping, 840 + c.direction);
    }
}

// clean_up drops only the current enemy's projectiles whose lifetime is 0xFFFC.
TEST(Boss6CleanUp, RemovesOnlyTheBosssDecoysAndKeepsTheOrder) {
    support::enemies::CtxHarness h;
    auto make = [](std::optional<std::size_t> owner, std::uint16_t life, std::int32_t x) {
        Projectile p = Projectile::enemy_shot();
        p.owner = owner;
        p.lifetime = life;
        p.x = x;
        return p;
    };
    // The shots at x 0 and 4 are owned by index 1 with lifetime 0xFFFC, so they go. The others
    // stay: x 1 has lifetime 180, x 2 belongs to owner 2, x 3 has no owner and x 5 has lifetime
    // 2020.
    h.projectiles = {make(1, 0xFFFC, 0), make(1, 180, 1), make(2, 0xFFFC, 2), make(std::nullopt, 0xFFFC, 3),
                     make(1, 0xFFFC, 4), make(1, 2020, 5)};
    auto ctx = h.ctx();
    ctx.current = 1;
    Boss6::clean_up(ctx);
    ASSERT_EQ(h.projectiles.size(), 4u);
    EXPECT_EQ(h.projectiles[0].x, 1);
    EXPECT_EQ(h.projectiles[1].x, 2);
    EXPECT_EQ(h.projectiles[2].x, 3);
    EXPECT_EQ(h.projectiles[3].x, 5);
}

}  // namespace
