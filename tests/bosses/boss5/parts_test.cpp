/*
 * Checks Boss5's parts: the reader of timed animation lists, how MechPart loads and what it
 * answers, the sweep_after schedule, and the ticks of the upper part (routine 0) and the lower
 * part (routine 48). A PartFixture places the part at snapshot index 1, under a live parent at
 * index 0 that stands at (300, 400) facing right. A test writes command words into the parent's
 * work words with `command`, ticks the part, and reads its mapping, projectiles, effects, sounds
 * and signals.
 */
#include "bosses/boss5/parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/boss5/state.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using bosses::boss5::parts::FrameList;
using bosses::boss5::parts::MechPart;
namespace sb = support::bosses;
using Image = std::vector<std::uint8_t>;

const Image& stage_image() { return support::preset_image("stage"); }

// Turns the preset's frame pairs into the FrameList type the loader returns.
FrameList frames_of(const std::vector<sb::FramePair>& pairs) {
    FrameList out;
    for (const sb::FramePair& p : pairs) out.push_back({p.key, p.mapping});
    return out;
}

// Writes a big-endian word; `at` throws rather than writing past the image.
void put_word(Image& image, std::size_t at, std::uint16_t w) {
    image.at(at) = static_cast<std::uint8_t>(w >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(w);
}

// Up to fifteen pairs before a 0xFFFF key load; sixteen pairs, or no terminator at all, fail with
// the same message.
TEST(Timed, ReadsPairsUpToTheTerminatorAndAtMostFifteen) {
    struct Case {
        const char* name;
        std::size_t pairs;  // written before the terminator
        bool terminated;
        std::string message;  // empty: loads
    };
    const Case cases[] = {
        {"terminator first", 0, true, ""},
        {"one pair", 1, true, ""},
        {"fifteen pairs", 15, true, ""},
        {"sixteen pairs", 16, true, "unterminated animation list"},
        {"no terminator", 40, false, "unterminated animation list"},
    };
    constexpr std::size_t AT = 0xD0000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = stage_image();
        FrameList expected;
        for (std::size_t k = 0; k < c.pairs; ++k) {
            // Keys 0, 10, 20, ... and mappings 0x300 + k keep every written pair distinct and none
            // equal to 0xFFFF.
            const auto key = static_cast<std::uint16_t>(10 * k), mapping = static_cast<std::uint16_t>(0x300 + k);
            put_word(image, AT + 4 * k, key);
            put_word(image, AT + 4 * k + 2, mapping);
            expected.push_back({key, mapping});
        }
        if (c.terminated) put_word(image, AT + 4 * c.pairs, 0xFFFF);
        const auto list = bosses::boss5::parts::timed(image, AT);
        if (c.message.empty()) {
            ASSERT_TRUE(list) << list.error();
            EXPECT_EQ(*list, expected);
        } else {
            ASSERT_FALSE(list);
            EXPECT_EQ(list.error(), c.message);
        }
    }
    // The terminator's own mapping word is never read.
    Image cut = stage_image();
    // One pair at 0xFFFF0 and a terminator key at 0xFFFF4. Cutting the image right after that key
    // still loads one pair.
    put_word(cut, 0xFFFF0, 1);
    put_word(cut, 0xFFFF4, 0xFFFF);
    cut.resize(0xFFFF6);
    const auto list = bosses::boss5::parts::timed(cut, 0xFFFF0);
    ASSERT_TRUE(list) << list.error();
    EXPECT_EQ(list->size(), 1u);
    // Cut to 0xFFFF3, the first pair's mapping word at 0xFFFF2 is only half there, so the read of
    // that word fails.
    cut.resize(0xFFFF3);
    EXPECT_EQ(bosses::boss5::parts::timed(cut, 0xFFFF0).error(), "truncated ROM word at $0ffff2");
}

// Compares each loaded list and table with the preset's default part data.
TEST(MechPart, LoadsEveryValue) {
    const sb::PartData d = sb::default_part_data();
    const auto part = MechPart::load(stage_image());
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->charge_frames, frames_of(d.charge_frames));
    EXPECT_EQ(part->phase_frames, frames_of(d.phase_frames));
    EXPECT_EQ(part->beam_frames, frames_of(d.beam_frames));
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(part->sweep_frames[k], (bosses::boss5::parts::Frame{d.sweep_frames[k].key, d.sweep_frames[k].mapping}));
    EXPECT_EQ(part->idle_mapping, d.idle_mapping);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(part->launch_points[k], (bosses::boss5::parts::LaunchPoint{d.launch_points[k].dx, d.launch_points[k].delay,
                                                                             d.launch_points[k].dy}));
    EXPECT_EQ(part->turn_words, d.turn_words);
    EXPECT_EQ(part->beam_flags, d.beam_flags);
    EXPECT_EQ(part->shot_flags, d.shot_flags);
    EXPECT_EQ(part->slopes, d.slopes);
    // The half-turn table has 64 entries; entry 5 stands in for the rest.
    ASSERT_EQ(part->half_turn.size(), 64u);
    EXPECT_EQ(part->half_turn[5], (bosses::Pair{d.half_turn[5].first, d.half_turn[5].second}));
    // The sound bytes are read in place.
    const Image& image = stage_image();
    EXPECT_EQ(part->sweep_sound, image[0x5E36]);
    EXPECT_EQ(part->phase_sound, image[0x5E86]);
    EXPECT_EQ(part->launch_sound, image[0x5E56]);
    // Fixed values.
    EXPECT_EQ(part->shot_offsets, (std::array<std::int32_t, 2>{72, -56}));
    EXPECT_EQ(part->shot_mappings, (std::array<std::uint16_t, 2>{0x2AC, 0x2AD}));
    EXPECT_EQ(part->beam_damage, 3);
    EXPECT_EQ(part->shot_damage, 1);
}

// Cutting the image inside the sweep frames makes load return that read's error.
TEST(MechPart, TheFirstFailingReadWins) {
    struct Case {
        const char* name;
        std::size_t size;
        std::string message;
    };
    const Case cases[] = {
        {"in the sweep frames", 0x31160, "truncated ROM word at $031160"},
    };
    for (const Case& c : cases) {
        Image cut = stage_image();
        cut.resize(c.size);
        EXPECT_EQ(MechPart::load(cut).error(), c.message) << c.name;
    }
    // The charge list is read before the phase list.
    Image both = stage_image();
    // Both lists get sixteen pairs with key 1 and no 0xFFFF key, so load fails with the list
    // error.
    for (std::size_t k = 0; k < 16; ++k) {
        put_word(both, 0x3058C + 4 * k, 1);
        put_word(both, 0x3054E + 4 * k, 1);
    }
    EXPECT_EQ(MechPart::load(both).error(), "unterminated animation list");
}

TEST(MechPart, AnswersTheContract) {
    const auto part = MechPart::load(stage_image());
    ASSERT_TRUE(part) << part.error();
    EXPECT_EQ(part->label(0x7C), "Enemy7C $30FAC (Boss5 parts)");
    EXPECT_EQ(part->initial_mapping(0x7C), 0);
    EXPECT_FALSE(part->integrates());
    EXPECT_TRUE(part->scores());
    EXPECT_FALSE(part->shocks());
    EXPECT_TRUE(part->touches_player());
    play::objects::Enemy object;
    // The part answers 0 to every hit, whatever the damage.
    for (const std::uint8_t damage : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{9}}) EXPECT_EQ(part->hit_by(object, 0x7C, damage), 0);
    EXPECT_EQ(part->hit(object), 0);
    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    part->activate(ctx, object, play::spawns::Spawn{});
    EXPECT_EQ(object.state, play::objects::ACTIVE);
}

// One part under a parent at (300, 400) whose snapshot the test sets.
struct PartFixture {
    MechPart part = *MechPart::load(stage_image());
    support::enemies::CtxHarness harness;
    support::GridTerrain terrain{1024, 1024};
    play::objects::Enemy object;
    std::int32_t player_x = 0, player_y = 0;

    explicit PartFixture(std::uint16_t routine) {
        object.state = play::objects::ACTIVE;
        object.routine = routine;
        object.parent = 0;
        enemies::ctx::SnapshotEntry parent;
        parent.x = 300;
        parent.y = 400;
        parent.live = true;
        parent.facing = 1;
        // The parent entry is live, at (300, 400), facing right.
        harness.snapshot = {parent, enemies::ctx::SnapshotEntry{}};
    }
    enemies::ctx::SnapshotEntry& parent() { return harness.snapshot[0]; }
    // The boss commands its parts only through the parent's work words, which the part reads from
    // the snapshot.
    void command(std::size_t word, std::int32_t value) { parent().work[word] = value; }
    void tick() {
        enemies::ctx::Ctx ctx = harness.ctx();
        ctx.current = 1;
        ctx.player_x = player_x;
        ctx.player_y = player_y;
        part.update(ctx, object, play::spawns::Spawn{}, terrain);
    }
};

namespace work = bosses::boss5::work;
using play::objects::Projectile;

// Each case breaks one condition for a usable parent. The part then becomes DYING with no
// lingering, no mapping and no motion, and emits no signal.
TEST(MechPartTick, DiesQuietlyWithoutALiveParent) {
    struct Case {
        const char* name;
        void (*change)(PartFixture&);
    };
    const Case cases[] = {
        {"no parent", [](PartFixture& f) { f.object.parent.reset(); }},
        {"a parent beyond the snapshot", [](PartFixture& f) { f.object.parent = 2; }},
        {"the parent's priority 2", [](PartFixture& f) { f.parent().priority = 2; }},
        {"a dead parent", [](PartFixture& f) { f.parent().live = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture f{0};
        f.object.mapping = 0x2A0;
        // Non-zero speed and gravity show that the part zeroes them.
        f.object.vx = f.object.ay = 5;
        c.change(f);
        f.tick();
        EXPECT_EQ(f.object.state, play::objects::DYING);
        EXPECT_EQ(f.object.lingering, 0);
        EXPECT_EQ(f.object.mapping, 0);
        EXPECT_EQ((std::tuple{f.object.vx, f.object.vy, f.object.ax, f.object.ay}), (std::tuple{0, 0, 0, 0}));
        EXPECT_TRUE(f.harness.signals.empty());
    }
}

// On command 0x11 the upper part copies the parent's position and facing and steps through the
// charge frames by its count: 0x2A1 to tick 10, 0x2A2 from 11, 0x2A4 at 59, then the idle 0x2A0
// from 60. It plays no sound.
TEST(MechPartTick, TheUpperPartShowsTheChargeAndThePhaseChange) {
    PartFixture f{0};
    f.command(work::UPPER_COMMAND, 0x11);
    std::vector<std::uint16_t> mappings;
    for (int n = 0; n <= 61; ++n) {
        f.tick();
        mappings.push_back(f.object.mapping);
    }
    EXPECT_EQ((std::tuple{f.object.x, f.object.y, f.object.facing}), (std::tuple{300, 400, std::uint8_t{1}}));
    EXPECT_EQ(f.object.art_word, std::optional<std::uint16_t>{0x2480});
    EXPECT_EQ(mappings[0], 0x2A1);
    EXPECT_EQ(mappings[10], 0x2A1);
    EXPECT_EQ(mappings[11], 0x2A2);
    EXPECT_EQ(mappings[59], 0x2A4);
    EXPECT_EQ(mappings[60], 0x2A0);
    EXPECT_TRUE(f.harness.sounds.empty());

    // A new command word restarts the count: the phase change.
    f.command(work::UPPER_COMMAND, 0x23);
    mappings.clear();
    for (int n = 0; n <= 40; ++n) {
        f.tick();
        mappings.push_back(f.object.mapping);
    }
    EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{f.part.phase_sound});
    EXPECT_EQ(mappings[0], 0x2A5);
    EXPECT_EQ(mappings[10], 0x2A6);
    EXPECT_EQ(mappings[32], 0x2A7);
    EXPECT_EQ(mappings[33], 0);
}

// Command 0x12 starts a sweep with the sweep sound. For 59 ticks the angle holds; from index 59
// the angle follows sweep_after, and a beam fires every fourth step on the way out and over. The
// first beam starts 32 pixels above the parent and takes its speed from sine entries 512 and 256.
TEST(MechPartTick, TheSweepFiresABeamEveryFourthStepUntilItTurnsBack) {
    for (const std::uint8_t facing : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(facing);
        PartFixture f{0};
        f.parent().facing = facing;
        f.command(work::UPPER_COMMAND, 0x12);
        std::vector<Projectile> beams;
        std::vector<std::int32_t> angles;
        for (int n = 0; n < 260; ++n) {
            f.tick();
            beams.insert(beams.end(), f.harness.projectiles.begin(), f.harness.projectiles.end());
            f.harness.projectiles.clear();
            angles.push_back(f.object.work[work::SWEEP_ANGLE]);
        }
        EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{f.part.sweep_sound});
        // Steps 0..142 are on the way out and over: 143 steps, a beam every fourth.
        EXPECT_EQ(beams.size(), 36u);
        EXPECT_EQ(angles[59], 256);
        EXPECT_EQ(angles[59 + 47], facing == 0 ? 68 : 444);
        EXPECT_EQ(angles[59 + 142], facing == 0 ? 444 : 68);
        EXPECT_EQ(f.object.work[work::SWEEP_PHASE], 3);
        EXPECT_EQ(f.object.mapping, 0x2A0);
        const Projectile& first = beams.front();
        const auto& sine = f.harness.shared.sine.values;
        const std::int32_t j = sine[512];
        EXPECT_EQ((std::tuple{first.x, first.y, first.vx, first.vy}),
                  (std::tuple{300, 368, 5 * (4 * j + (j >> 2)), 15 * std::int32_t{sine[256]}}));
        EXPECT_EQ(first.boss_tag, 2);
        EXPECT_EQ((std::pair{first.param_a, first.param_b}), (std::pair{std::uint16_t{0x4000}, std::uint16_t{46}}));
        EXPECT_EQ(first.contact_damage, 3);
        EXPECT_EQ(first.priority, 1);
        // Owner 1 is the part's own snapshot index.
        EXPECT_EQ(first.owner, std::optional<std::size_t>{1});
    }
}

// The angle moves four units per step. Facing 0 goes 256 to 68 by step 47, up to 444 by 142, and
// back to 256 at 190, ending at 191. Facing 1 mirrors this, but the return reaches only 252 at 189
// and ends at 190, one step sooner.
TEST(SweepAfter, SwingsOutOverAndBackInOneHundredNinetyOneOrNinetySteps) {
    using bosses::boss5::parts::sweep_after;
    using bosses::boss5::parts::Sweep;
    EXPECT_EQ(sweep_after(0, 0), (Sweep{256, 0, false}));
    EXPECT_EQ(sweep_after(0, 47), (Sweep{68, 0, false}));
    EXPECT_EQ(sweep_after(0, 48), (Sweep{68, 1, false}));
    EXPECT_EQ(sweep_after(0, 142), (Sweep{444, 1, false}));
    EXPECT_EQ(sweep_after(0, 143), (Sweep{444, 2, false}));
    EXPECT_EQ(sweep_after(0, 190), (Sweep{256, 2, false}));
    EXPECT_TRUE(sweep_after(0, 191).ended);
    EXPECT_EQ(sweep_after(1, 47), (Sweep{444, 0, false}));
    EXPECT_EQ(sweep_after(1, 143), (Sweep{68, 2, false}));
    EXPECT_EQ(sweep_after(1, 189), (Sweep{252, 2, false}));
    EXPECT_TRUE(sweep_after(1, 190).ended);
}

TEST(MechPartTick, BeamsTakeTheirFramesByAgeAndBreakOnTheFloor) {
    PartFixture f{0};
    auto beam = [](std::uint16_t age, std::int32_t y, std::size_t owner) {
        Projectile p = Projectile::enemy_shot();
        p.owner = owner;
        p.age = age;
        p.x = 120;
        p.y = y;
        return p;
    };
    // Four beams: a young and an old beam of this part, a young one at y 456, and an old one owned
    // by index 0 that the part leaves alone.
    f.harness.projectiles = {beam(5, 100, 1), beam(13, 100, 1), beam(5, 456, 1), beam(13, 100, 0)};
    f.tick();
    const auto& p = f.harness.projectiles;
    // The age-5 beam lives with frame 0x2A8. The age-13 beam is removed with no effect. The beam
    // at y 456 breaks and leaves one spark effect eight pixels lower.
    EXPECT_EQ((std::pair{p[0].alive, p[0].mapping}), (std::pair{std::uint8_t{1}, std::uint16_t{0x2A8}}));
    EXPECT_EQ(p[1].alive, 0);
    EXPECT_EQ(p[2].alive, 0);
    EXPECT_EQ(p[3].alive, 1);
    ASSERT_EQ(f.harness.effects.size(), 1u);
    const play::objects::Effect& e = f.harness.effects[0];
    EXPECT_EQ((std::tuple{e.x, e.y, e.vy, e.kind, e.count}), (std::tuple{120, 464, -0x4000, std::uint8_t{38}, 4}));
}

// Command 0x11 puts the lower part 56 pixels below the parent and pushes three held shots at fixed
// offsets. It reports the two hand points, 72 and -56 pixels from the parent's x at y 448, through
// MechHands.
TEST(MechPartTick, TheLowerPartHoldsThreeShotsAndGuardsBothSides) {
    PartFixture f{48};
    f.command(work::LOWER_COMMAND, 0x11);
    f.tick();
    EXPECT_EQ((std::tuple{f.object.x, f.object.y, f.object.mapping}), (std::tuple{300, 456, std::uint16_t{0}}));
    EXPECT_EQ(f.object.art_word, std::optional<std::uint16_t>{0x24C0});
    ASSERT_EQ(f.harness.projectiles.size(), 3u);
    const std::int32_t dx[] = {-16, 0, 16}, dy[] = {-8, -12, -8};
    for (std::size_t k = 0; k < 3; ++k) {
        const Projectile& p = f.harness.projectiles[k];
        // Facing right: two pixels right of the parent.
        EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{302 + dx[k], 456 + dy[k]}));
        EXPECT_EQ(p.phase, k << 8);
        EXPECT_EQ(p.boss_tag, 0);
        EXPECT_EQ(p.bounce, 1);
        EXPECT_EQ((std::pair{p.param_a, p.param_b}), (std::pair{std::uint16_t{0x4000}, std::uint16_t{0xFFFF}}));
        EXPECT_EQ(p.owner, std::optional<std::size_t>{1});
        EXPECT_EQ(p.priority, 0);
    }
    const auto hands = play::hits::read<play::hits::signals::MechHands>(f.harness.signals.back());
    ASSERT_TRUE(hands);
    EXPECT_EQ(hands->positions(), (std::optional{std::array<std::int32_t, 4>{228, 448, 356, 448}}));

    // The same word again pushes nothing; facing left mirrors the guard points.
    f.parent().facing = 0;
    f.tick();
    EXPECT_EQ(f.harness.projectiles.size(), 3u);
    EXPECT_EQ(play::hits::read<play::hits::signals::MechHands>(f.harness.signals.back())->positions(),
              (std::optional{std::array<std::int32_t, 4>{372, 448, 244, 448}}));
    EXPECT_EQ(f.harness.projectiles[0].x, 298 - 16);
}

// A held shot launches when its age reaches the first launch point's delay. Its velocity comes
// from the slope table (the ratio of dy to dx), then the half-turn table, scaled by 64. The sign
// follows the side the player is on.
TEST(MechPartTick, HeldShotsAimAtThePlayerThroughTheTables) {
    struct Case {
        const char* name;
        std::int32_t dx, dy;  // from the first shot to the player's middle
        std::int32_t vx, vy;
    };
    // The preset's tables: slope byte t is t / 2 + 1, half-turn entry i is (256 - 4i, -4i).
    const Case cases[] = {
        {"straight below", 0, 40, -128 * 64, -128 * 64},          // a 32, D 96
        {"level, to the right", 40, 0, 256 * 64, 0},              // a 0, D 128
        {"below and right", 40, 10, -12 * 64, -244 * 64},         // t 4, a 3, D 125
        {"above and left", -20, -100, 108 * 64, 148 * 64},       // t 80, a 27, D 37
        {"above and right, steep", 1, -5000, 132 * 64, 124 * 64}, // t overflows: a 31, D 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture f{48};
        f.command(work::LOWER_COMMAND, 0x11);
        f.tick();
        f.harness.projectiles.resize(1);
        Projectile& shot = f.harness.projectiles[0];
        f.player_x = shot.x + c.dx;
        // The +16 measures dy to the player's middle, 16 pixels above player_y.
        f.player_y = shot.y + c.dy + 16;
        shot.age = 29;  // the first point's delay is 30
        f.harness.sounds.clear();
        f.tick();
        EXPECT_EQ((std::pair{shot.vx, shot.vy}), (std::pair{c.vx, c.vy}));
        EXPECT_EQ(shot.boss_tag, 1);
        EXPECT_EQ(shot.launch_age, 29);
        EXPECT_EQ(shot.contact_damage, 1);
        EXPECT_EQ(shot.bounce, 0);
        EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{f.part.launch_sound});
    }
}

// Before launch a held shot puts out one charge spark at certain ages. Once launched it leaves a
// trail each tick and breaks at x 448 with four sparks.
TEST(MechPartTick, LaunchedShotsLeaveTrailsAndBreakAtTheArenaEdge) {
    PartFixture f{48};
    f.command(work::LOWER_COMMAND, 0x11);
    f.tick();
    f.harness.projectiles.resize(1);
    Projectile& shot = f.harness.projectiles[0];
    shot.age = 22;  // eight ticks before the launch: a charge point
    f.harness.effects.clear();
    f.tick();
    ASSERT_EQ(f.harness.effects.size(), 1u);
    EXPECT_EQ((std::tuple{f.harness.effects[0].kind, f.harness.effects[0].stage, f.harness.effects[0].priority}),
              (std::tuple{std::uint8_t{38}, std::uint8_t{1}, std::uint8_t{1}}));

    // Tag 1 marks the shot as launched; param_a 7 becomes the trail's first timer.
    shot.boss_tag = 1;
    shot.launch_age = 20;
    shot.age = 24;
    shot.param_a = 7;
    shot.x = 440;
    f.harness.effects.clear();
    f.tick();
    ASSERT_EQ(f.harness.effects.size(), 1u);
    const play::objects::Effect& trail = f.harness.effects[0];
    EXPECT_EQ((std::tuple{trail.x, trail.mapping, trail.flags, trail.art_word}),
              (std::tuple{440, std::uint16_t{0x368}, std::uint16_t{1}, std::int16_t{-0x8000}}));
    EXPECT_EQ(trail.timers, (std::array<std::uint16_t, 2>{7, 0xFFFF}));
    EXPECT_EQ(shot.alive, 1);
    EXPECT_EQ(shot.mapping, 0x2AC);

    shot.x = 448;
    shot.age = 26;  // age mod 3 is 2: the second frame
    f.harness.effects.clear();
    f.harness.sounds.clear();
    f.tick();
    EXPECT_EQ(shot.alive, 0);
    EXPECT_EQ(shot.mapping, 0x2AD);
    EXPECT_EQ(f.harness.effects.size(), 4u);  // the impact's sparks
    // The camera at 0 hears nothing 448 pixels away.
    EXPECT_TRUE(f.harness.sounds.empty());
}

}  // namespace
