// The gunboat's tick, routines, attacks and parts on hand-set constants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "bosses/boss4/boss4.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using bosses::boss4::Boss4;
using play::hits::PaletteOp;
using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
namespace work = bosses::boss4::work;
using bosses::boss4::part_flash;
using bosses::boss4::part_state;

// Each Fight loads its boss from the boss4 preset. A failed load throws with the loader's message,
// so a test cannot run on a missing boss.
Boss4 load() {
    auto boss = Boss4::load(support::preset_image("boss4"));
    if (!boss) throw std::runtime_error(boss.error());
    return *boss;
}

// The shared data with a true sine table (16384 = 1) and a tangent table of
// 256 tan(k/256 turn), so aims and arcs can be worked out by hand.
const enemies::shared::Shared& shared() {
    // Built once on first call by an immediately run lambda in a static, and shared by every
    // Fight.
    static const enemies::shared::Shared s = [] {
        enemies::shared::Shared d = support::enemies::preset_shared();
        const double pi = std::acos(-1.0);
        // 1024 entries span one turn, so entry 256, a quarter turn, is 16384.
        for (std::size_t i = 0; i < 1024; ++i)
            d.sine.values[i] = static_cast<std::int16_t>(std::lround(16384.0 * std::sin(2 * pi * double(i) / 1024.0)));
        // 64 entries span a quarter turn; entry 32, an eighth turn, is 256 × tan 45° = 256.
        for (std::size_t k = 0; k < 64; ++k)
            d.atan_table[k] = static_cast<std::uint16_t>(std::lround(256.0 * std::tan(2 * pi * double(k) / 256.0)));
        // Sound entries are 100 + i, so a played sound can be traced back to its table index.
        for (std::size_t i = 0; i < d.sound_table.size(); ++i) d.sound_table[i] = static_cast<std::uint8_t>(100 + i);
        return d;
    }();
    return s;
}

// Keeps, in order, the signals whose payload read<P> can read as P and drops the rest.
template <class P>
std::vector<P> all(const std::vector<play::hits::Signal>& list) {
    std::vector<P> out;
    for (const auto& s : list)
        if (auto p = play::hits::read<P>(s)) out.push_back(*p);
    return out;
}

// Palette operations in the order their signals were sent.
std::vector<PaletteOp> ops(const std::vector<play::hits::Signal>& list) {
    std::vector<PaletteOp> out;
    for (const auto& p : all<signals::Palette>(list)) out.push_back(p.op);
    return out;
}

bool has(const std::vector<PaletteOp>& list, const PaletteOp& op) {
    return std::find(list.begin(), list.end(), op) != list.end();
}

// A part piece as the chains build them.
bosses::boss4::parts::Spec spec(std::uint8_t role, std::int32_t dx = 0, std::int32_t dy = 0,
                                std::uint16_t mapping = 5) {
    // The third word is left at zero. The 0x8800 spec in BuildingRemovesEveryOldPiece shows that
    // word setting facing and priority.
    return {dx, dy, 0, mapping, role};
}

// A boss from the preset, a harness whose lists catch signals, sounds, effects and projectiles, a
// 1024 by 512 terrain and one body at (300, 400) in routine 8. Tests change fields, then tick,
// build or call boss methods directly with ctx().
struct Fight {
    Boss4 boss = load();
    support::enemies::CtxHarness harness{shared()};
    support::GridTerrain terrain{1024, 512};
    Enemy object;
    // The player starts left of and above the body; the bomb test's velocities rely on the player
    // being to the left.
    std::int32_t player_x = 100, player_y = 300;
    // With no player box, contact finds no overlap until a test sets one.
    std::optional<combat::mapping::Box> player_box{};

    Fight() {
        object.state = play::objects::ACTIVE;
        object.x = object.home_x = 300;
        object.y = object.home_y = 400;
        object.routine = 8;
        // The hand-set mapping every part uses: a 16 x 8 box 4 pixels right.
        combat::mapping::Mapping m;
        m.box_x = 4;
        m.box_y = -2;
        m.box_half_width = 16;
        m.box_half_height = 8;
        // Stored as mapping 5, the default of spec(). Every piece built here takes this box, which
        // is where the hit-box test's 304, 398 and half width 16 come from.
        harness.mappings[5] = m;
    }
    // A reference into the body's work array, so tests set and read it in place.
    std::int32_t& w(std::size_t word) { return object.work[word]; }
    // clear empties all four lists. clear_lists leaves effects and projectiles alone, since they
    // hold the pieces and shots that tests go on watching.
    void clear() {
        harness.signals.clear();
        harness.sounds.clear();
        harness.effects.clear();
        harness.projectiles.clear();
    }
    void clear_lists() {
        harness.signals.clear();
        harness.sounds.clear();
    }
    // Copies the player fields into a fresh Ctx, so a Ctx made earlier keeps its old values.
    // current 0 makes the body object 0, the owner the missile tests give their shots and that the
    // launch test expects.
    enemies::ctx::Ctx ctx() {
        enemies::ctx::Ctx c = harness.ctx();
        c.player_x = player_x;
        c.player_y = player_y;
        c.player_box = player_box;
        c.current = 0;
        return c;
    }
    void tick() {
        enemies::ctx::Ctx c = ctx();
        // Each tick passes a default Spawn; nothing here depends on spawn data.
        boss.update(c, object, play::spawns::Spawn{}, terrain);
    }
    void build(const std::vector<bosses::boss4::parts::Spec>& chain) {
        enemies::ctx::Ctx c = ctx();
        boss.build_parts(c, object, chain);
    }
    // A routine that waits while a shot of the player's foes is out.
    void hold() {
        object.routine = 68;
        // Marked hostile, the shot counts as out, which keeps routine 68 waiting while the pieces
        // are stepped.
        Projectile p = Projectile::enemy_shot();
        p.hostile = 1;
        harness.projectiles.push_back(p);
    }
    // The i-th part piece among the effects. Callers dereference it, so the piece must exist.
    Effect* part(std::size_t i) { return bosses::boss4::parts::part(harness.effects, i); }
    std::size_t count_kind(std::uint8_t kind) const {
        return static_cast<std::size_t>(std::count_if(harness.effects.begin(), harness.effects.end(),
                                                      [&](const Effect& e) { return e.kind == kind; }));
    }
    // Only projectiles with a trail count as missiles here, in list order.
    std::vector<std::uint16_t> missile_ids() const {
        std::vector<std::uint16_t> out;
        for (const Projectile& p : harness.projectiles)
            if (p.trail) out.push_back(p.missile_id);
        return out;
    }
};

// -- the routines --------------------------------------------------------

TEST(Boss4Routines, RoutineZeroInstallsTheFirstHullAndItsParts) {
    Fight f;
    // Four pieces with roles 0, 4, 20 and 8. Of the two pieces checked below, only the role-4 one
    // ends up shielded.
    f.boss.parts.hull = {spec(0), spec(4, 10, 0), spec(20), spec(8)};
    f.boss.bytes[1] = 77;
    f.boss.signed_words[0] = 500;
    f.boss.signed_words[1] = 390;
    f.boss.signed_words[4] = 60;
    // The two bytes pack into SWAY_X as 0x02FD: 2 in the high byte and -3 as 0xFD in the low byte.
    f.boss.byte_byte_words[0] = {2, -3, 0x0100};
    f.object.routine = 0;
    // The build must remove this piece: four kind-37 pieces remain afterwards, not five.
    f.harness.effects.push_back(Effect::pushed(37));  // an old part
    // One tick from routine 0 runs the whole install and leaves routine 4.
    f.tick();
    EXPECT_EQ(f.object.routine, 4);
    EXPECT_EQ(f.object.health, 0x4000);
    EXPECT_TRUE(f.object.art_word.has_value());
    EXPECT_EQ(f.object.step, 0);
    EXPECT_EQ(f.w(work::POOL), 77);
    EXPECT_EQ(f.object.home_x, 500);
    EXPECT_EQ(f.w(work::SWAY_X), 0x02FD);
    EXPECT_EQ(f.w(work::TIMER), 60);
    const auto fills = all<signals::PlaneFill>(f.harness.signals);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0], (signals::PlaneFill{0x40, 0x40, 0xC000, 0}));
    EXPECT_EQ(all<signals::PlaneLzMap>(f.harness.signals), std::vector<signals::PlaneLzMap>{{0x2DC18}});
    EXPECT_EQ(f.count_kind(37), 4u);
    EXPECT_NE(f.part(1)->flags & bosses::boss4::SHIELDED, 0);
    EXPECT_EQ(f.part(0)->flags & bosses::boss4::SHIELDED, 0);
}

TEST(Boss4Routines, TheFirstBurstFiresThreeShellsNotFour) {
    Fight f;
    f.boss.words[1] = 0x155;
    f.boss.signed_words[5] = -6;
    f.object.routine = 12;
    f.w(work::TIMER) = 0x400;
    f.w(work::PHASE) = 1;
    std::vector<std::int32_t> fired_at;
    // Stops when PHASE leaves 1, or after 64 ticks so that a stuck routine cannot hang the test.
    for (int n = 0; n < 64 && f.w(work::PHASE) == 1; ++n) {
        const std::int32_t old = f.w(work::TIMER);
        const std::size_t before = f.harness.projectiles.size();
        f.tick();
        // A tick counts as firing when the projectile list grew. The timer is recorded from before
        // the tick, so the three values are 256 apart, each with low byte 0x10.
        if (f.harness.projectiles.size() > before) fired_at.push_back(old);
    }
    EXPECT_EQ(fired_at, (std::vector<std::int32_t>{784, 528, 272}));
    EXPECT_EQ(f.w(work::TIMER), 31);
    EXPECT_EQ(f.w(work::PHASE), 0);
    // The first shell takes its mapping from words[1] and its step from signed_words[5], both set
    // above.
    const Projectile& shell = f.harness.projectiles.front();
    EXPECT_EQ(shell.mapping, 0x155);
    EXPECT_EQ(shell.step_x, -6);
    EXPECT_EQ(shell.kind, 2);
    EXPECT_EQ(f.count_kind(12), 3u);  // a muzzle flash with each
}

TEST(Boss4Routines, TheMuzzleFlashOnlyComesWithAnAcceptedShell) {
    Fight f;
    // With eight hostile shots out, cannon adds no ninth and so pushes no flash, but it still
    // plays its sound.
    for (int k = 0; k < 8; ++k) f.harness.projectiles.push_back(Projectile::enemy_shot());
    f.harness.projectiles.back().hostile = 1;
    for (auto& p : f.harness.projectiles) p.hostile = 1;
    enemies::ctx::Ctx c = f.ctx();
    f.boss.cannon(c, f.object);
    EXPECT_EQ(f.harness.projectiles.size(), 8u);
    EXPECT_EQ(f.count_kind(12), 0u);
    EXPECT_EQ(f.harness.sounds.size(), 1u);  // the cannon still sounds
}

TEST(Boss4Routines, TheSecondBurstLeadsToTheRetreatAndTheVolley) {
    Fight f;
    f.object.routine = 12;
    f.w(work::TIMER) = 16;
    f.w(work::PHASE) = -1;
    // With PHASE -1, one tick ends the burst: routine 16 with a timer of 32.
    f.tick();
    EXPECT_EQ(f.object.routine, 16);
    EXPECT_EQ(f.w(work::TIMER), 32);
    // Thirty-two ticks spend that timer. Routine 20 then starts the volley at 528, the value the
    // next test starts from.
    for (int n = 0; n < 32; ++n) f.tick();
    EXPECT_EQ(f.object.routine, 20);
    EXPECT_EQ(f.w(work::TIMER), 528);
}

TEST(Boss4Routines, TheVolleyLaunchesIndexesTwoOneZeroThenWaitsAndPicksByRandom) {
    struct Case {
        std::uint16_t random;
        std::uint16_t next;
    };
    // 5r + 1: 0 gives 1 (odd), 1 gives 6 (even).
    for (const Case c : {Case{0, 8}, Case{1, 24}}) {
        Fight f;
        f.object.routine = 20;
        f.w(work::TIMER) = 528;
        std::vector<std::int32_t> launched_at;
        // Over 66 ticks the timer falls from 528 to 0, eight a tick; launches come on the ticks
        // that began at 520, 264 and 8.
        for (int n = 0; n < 66; ++n) {
            const std::int32_t old = f.w(work::TIMER);
            const std::size_t before = f.harness.projectiles.size();
            f.tick();
            if (f.harness.projectiles.size() > before) launched_at.push_back(old);
        }
        EXPECT_EQ(launched_at, (std::vector<std::int32_t>{520, 264, 8}));
        // Launched in index order 2, 1, 0, each id being 0x8000 plus the index.
        EXPECT_EQ(f.missile_ids(), (std::vector<std::uint16_t>{0x8002, 0x8001, 0x8000}));
        EXPECT_EQ(f.w(work::TIMER), 0);
        // The shots are out: the routine waits.
        f.tick();
        EXPECT_EQ(f.object.routine, 20);
        // Emptying the list lets the waiting routine move on, and the random value set next picks
        // where it goes.
        f.harness.projectiles.clear();
        f.harness.random = c.random;
        f.tick();
        EXPECT_EQ(f.object.routine, c.next);
        // Both branches restart the timer at 512.
        EXPECT_EQ(f.w(work::TIMER), 512);
        if (c.next == 24) {
            EXPECT_EQ(f.w(work::SWAY_X), 32);
        }
    }
}

TEST(Boss4Routines, RoutineFortyEightPicksByHitMode) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t random;
        std::uint16_t next;
    };
    // Modes 0 and 1 lead to 52 and mode 3 to 68 whatever the random value. Mode 2 splits: random 0
    // gives 100 and random 1 gives 116.
    for (const Case c : {Case{0, 0, 52}, Case{1, 1, 52}, Case{2, 0, 100}, Case{2, 1, 116}, Case{3, 0, 68}}) {
        Fight f;
        f.object.routine = 48;
        f.object.step = c.mode;
        f.w(work::TIMER) = 24;
        f.harness.random = c.random;
        // Keep the hit-mode step from moving the mode: parts 0 and 1 stand.
        f.build({spec(16), spec(12)});
        part_state(*f.part(1)) = 4;
        f.part(1)->count = 50;
        f.tick();
        EXPECT_EQ(f.object.routine, c.next) << int(c.mode) << " " << c.random;
    }
}

TEST(Boss4Routines, TheSinkingEndsInTheSecondHull) {
    Fight f;
    f.boss.parts.second_hull = {spec(24), spec(24), spec(0)};
    f.boss.parts.signed_words[3] = 90;  // $2FE6C
    f.boss.signed_words[2] = 260;
    f.boss.signed_words[3] = 380;
    f.build({spec(0), spec(20)});
    f.object.routine = 44;
    // A timer of 1 makes this tick the last of the sinking.
    f.w(work::TIMER) = 1;
    // A steered missile of the body's (id 0x8001, trail set, owner 0) must be retired by the
    // change of hull.
    Projectile steered = Projectile::enemy_shot();
    steered.owner = 0;
    steered.missile_id = 0x8001;
    steered.trail = std::array<std::int32_t, 5>{};
    f.harness.projectiles.push_back(steered);
    f.tick();
    EXPECT_EQ(f.object.routine, 48);
    EXPECT_EQ(f.object.step, 1);
    // The epilogue hands the pool over to part 1, the target of mode 1.
    EXPECT_EQ(f.w(work::POOL), f.part(1)->count);
    EXPECT_EQ(f.w(work::PHASE), 80);
    EXPECT_EQ(f.object.home_x, 260);
    EXPECT_EQ(f.harness.projectiles[0].alive, 0);
    EXPECT_EQ(all<signals::PlaneLzMap>(f.harness.signals), std::vector<signals::PlaneLzMap>{{0x2E20C}});
    EXPECT_TRUE(has(ops(f.harness.signals), PaletteOp::fill_line(0x0EEE, 3)));
    // The two old pieces are gone and the three second-hull pieces stand.
    EXPECT_EQ(f.count_kind(37), 3u);
}

TEST(Boss4Routines, DyingDriftsThenWaitsAndRequestsTheNextSubstage) {
    Fight f;
    f.object.routine = 132;
    f.object.home_x = -70;
    // From x -70 with drift -4, the second tick ends the drift and starts routine 136 with a
    // 128-tick wait.
    f.w(work::DRIFT) = -4;
    f.tick();
    EXPECT_EQ(f.object.routine, 132);
    f.tick();
    EXPECT_EQ(f.object.routine, 136);
    EXPECT_EQ(f.w(work::TIMER), 128);
    EXPECT_TRUE(has(ops(f.harness.signals), PaletteOp::fill_line(0x0EEE, 2)));
    // Set as for a dead object, so that the end of routine 136's wait can be seen clearing
    // lingering and vx.
    f.object.state = play::objects::DYING;
    f.object.lingering = 1;
    f.object.vx = 5;
    int ticks = 0;
    while (all<signals::NextSubstage>(f.harness.signals).empty() && ticks < 200) {
        // Clearing the signals each tick lets the loop stop on the first NextSubstage and count
        // the ticks up to it.
        f.clear_lists();
        f.tick();
        ++ticks;
    }
    // The request comes on the 128th tick, the wait's full length.
    EXPECT_EQ(ticks, 128);
    EXPECT_EQ(f.object.lingering, 0);
    EXPECT_EQ(f.object.vx, 0);
    // Routine 136 turns the mid-frame reload off.
    EXPECT_TRUE(has(ops(f.harness.signals), PaletteOp::split_off()));
}

// -- hits ---------------------------------------------------------------------

TEST(Boss4Hits, TheReactionFollowsRoutineModeBoxAndFlash) {
    struct Case {
        std::uint16_t routine;
        std::uint8_t mode;
        std::int32_t from_part, flash;
        std::uint8_t answer;
    };
    // Routines 0 and 44, and 132 in mode 3, answer 0. Routine 52 answers 2, or 1 when the box
    // comes from a part or in mode 0; a flash of 5 alone leaves it at 2. Routine 48 answers 2 in
    // modes 0 and 3 and 3 in mode 1 with a part box; routines 12 and 131 answer 3.
    const Case cases[] = {
        {0, 0, 0, 0, 0},  {44, 0, 0, 0, 0},  {132, 3, 0, 0, 0}, {52, 1, 0, 0, 2}, {52, 2, 0, 5, 2},
        {52, 1, 1, 3, 1}, {52, 0, 0, 2, 1},  {48, 0, 0, 0, 2},  {48, 3, 0, 0, 2}, {48, 1, 1, 0, 3},
        {12, 0, 0, 0, 3}, {131, 3, 0, 0, 3},
    };
    for (const Case& c : cases) {
        Fight f;
        f.object.routine = c.routine;
        f.object.step = c.mode;
        f.w(work::BOX_FROM_PART) = c.from_part;
        f.w(work::FLASH) = c.flash;
        EXPECT_EQ(f.boss.hit(f.object), c.answer) << c.routine << " " << int(c.mode);
        // hit_by with the arguments 3 and 1 must agree with hit in every case.
        EXPECT_EQ(f.boss.hit_by(f.object, 3, 1), c.answer);
    }
    Fight f;
    EXPECT_FALSE(f.boss.integrates());
    EXPECT_FALSE(f.boss.touches_player());
    EXPECT_EQ(f.boss.label(0x100), "Boss4 $2D9E8");
}

TEST(Boss4Hits, AFirstHullHitFlashesAndSpendsThePoolUntilTheHullSinks) {
    Fight f;
    f.build({spec(0)});
    f.object.routine = 12;
    f.w(work::TIMER) = 100;
    f.w(work::PHASE) = 0;
    f.w(work::POOL) = 5;
    // The damage is the shortfall from 0x4000, here 3.
    f.object.health = 0x4000 - 3;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    // The pool drops 5 − 3 = 2 while health is set back to 0x4000, so the hull's damage is kept in
    // the pool, not in health.
    EXPECT_EQ(f.w(work::POOL), 2);
    EXPECT_EQ(f.object.health, 0x4000);
    EXPECT_EQ(f.w(work::FLASH), 3);  // 4, less this tick's epilogue
    EXPECT_TRUE(has(ops(f.harness.signals), PaletteOp::fill_line(0x0EEE, 1)));
    EXPECT_EQ(f.object.routine, 12);

    f.clear_lists();
    f.object.health = 0x4000 - 3;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    // 2 − 3 = −1: the pool has run out, the hull sinks and the body moves to routine 44.
    EXPECT_EQ(f.w(work::POOL), -1);
    EXPECT_EQ(f.object.routine, 44);
    EXPECT_EQ(f.w(work::TIMER), 511);  // 512, and the sinking's first tick
    EXPECT_EQ(f.w(work::SWAY_X), 0);
    EXPECT_EQ(f.object.x, f.object.home_x);
    const auto list = ops(f.harness.signals);
    EXPECT_TRUE(has(list, PaletteOp::restore_stage(2)));
    EXPECT_TRUE(has(list, PaletteOp::restore_stage(3)));
    EXPECT_TRUE(has(list, PaletteOp::set_line(f.boss.palette, 1)));
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const PaletteOp& op) { return op.number == PaletteOp::SET_COLOUR && op.line == 0; }),
              12);
    // Once sinking, a hit answers 0, as routine 44 does in the reaction table.
    EXPECT_EQ(f.boss.hit(f.object), 0);
}

TEST(Boss4Hits, ASecondHullHitStrikesTheTargetPart) {
    struct Case {
        std::uint8_t mode;
        std::size_t target;
    };
    // Mode 1 strikes part 1 and mode 2 strikes part 0; the struck part's count drops by the six
    // points of damage, 20 − 6 = 14.
    for (const Case c : {Case{1, 1}, Case{2, 0}}) {
        Fight f;
        f.build({spec(16), spec(12)});
        f.part(0)->count = 20;
        f.part(1)->count = 20;
        part_state(*f.part(1)) = 12;  // out of the mode step's way
        f.object.routine = 52;
        f.object.step = c.mode;
        f.harness.projectiles.push_back(Projectile::enemy_shot());  // routine 52 waits
        f.harness.projectiles[0].hostile = 1;
        f.object.health = 0x4000 - 6;
        f.object.hit_result = play::objects::HIT_HURT;
        f.tick();
        const Effect& p = *f.part(c.target);
        EXPECT_EQ(p.count, 14);
        EXPECT_EQ(static_cast<std::uint16_t>(p.art_word) & 0x6000, 0x4000);
        EXPECT_TRUE(has(ops(f.harness.signals), PaletteOp::fill_line(0x0EEE, 3)));
        EXPECT_EQ(f.object.health, 0x4000);
    }
}

TEST(Boss4Hits, TheBodyBurnsItsPartsByThePoolsLowByte) {
    Fight f;
    // Four burns with rising thresholds 10 to 40, each with its own plane address.
    f.boss.parts.burns = {{{10, 0x1000}, {20, 0x2000}, {30, 0x3000}, {40, 0x4000}}};
    f.build({spec(0), spec(0), spec(0), spec(0), spec(8), spec(8), spec(8), spec(8)});
    f.object.routine = 68;
    f.object.step = 3;
    f.w(work::POOL) = 30;
    f.harness.projectiles.push_back(Projectile::enemy_shot());
    f.harness.projectiles[0].hostile = 1;
    // The damage is 5 because health sits 5 below pool + 1 = 31.
    f.object.health = 31 - 5;  // pool + 1 less the damage
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    // The pool falls 30 → 25 and health stays at 26, which is the new pool plus one.
    EXPECT_EQ(f.w(work::POOL), 25);
    EXPECT_EQ(f.object.health, 26);
    EXPECT_EQ(part_state(*f.part(6)) & 4, 4);  // 25: below threshold 2
    // Dropping below 30 sends only that burn's address, 0x3000.
    EXPECT_EQ(all<signals::PlaneByteMap>(f.harness.signals), std::vector<signals::PlaneByteMap>{{0x3000}});
    // Burning already: no second signal.
    f.clear_lists();
    f.object.health = 26 - 1;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    // 25 → 24 crosses no further threshold, and the burn already under way is not sent again.
    EXPECT_EQ(f.w(work::POOL), 24);
    EXPECT_TRUE(all<signals::PlaneByteMap>(f.harness.signals).empty());
}

TEST(Boss4Hits, AKillRetiresSteeredMissilesWhileReleasedOnesFly) {
    Fight f;
    f.object.routine = 20;
    f.w(work::TIMER) = 0;
    f.object.x = 250;
    f.object.y = 410;
    f.object.step = 3;
    // 0xFFFF is the id a missile takes on release, as the steering test shows; the other two still
    // carry steered ids.
    for (const std::uint16_t id : {std::uint16_t{0x8000}, std::uint16_t{0xFFFF}, std::uint16_t{0x8006}}) {
        Projectile p = Projectile::enemy_shot();
        p.owner = 0;
        p.missile_id = id;
        p.hostile = 1;
        p.trail = std::array<std::int32_t, 5>{};
        p.y = 100;
        f.harness.projectiles.push_back(p);
    }
    f.harness.projectiles[1].vy = -0x40000;
    f.object.hit_result = play::objects::HIT_KILLED;
    f.tick();
    EXPECT_EQ(f.object.routine, 132);
    EXPECT_EQ(f.w(work::DRIFT), 4);
    EXPECT_EQ(f.harness.projectiles[0].alive, 0);
    EXPECT_EQ(f.harness.projectiles[1].alive, 1);
    EXPECT_EQ(f.harness.projectiles[2].alive, 0);
    // home_x ends at the body's x plus the new drift, 250 + 4.
    EXPECT_EQ(f.object.home_x, 250 + 4);
}

// -- the epilogue ---------------------------------------------------------------

TEST(Boss4Epilogue, TheSwayNeverTakesXPast432) {
    Fight f;
    f.object.routine = 28;
    f.object.home_x = 420;
    f.w(work::SWAY_X) = 0x107F;  // speed 16, amplitude 127
    std::int32_t highest = 0;
    for (int n = 0; n < 300; ++n) {
        f.tick();
        highest = std::max(highest, f.object.x);
        // Put back to 28 after each tick, so the body stays in the routine under test.
        f.object.routine = 28;
    }
    // A sway of 127 from 420 would reach 547, but x reaches exactly 432 and never passes it.
    EXPECT_EQ(highest, 432);
}

TEST(Boss4Epilogue, ThePickupComesEvery512TicksAndTheHullScrolls) {
    Fight f;
    f.object.routine = 28;
    f.boss.signed_words[10] = 111;
    f.boss.signed_words[13] = 222;
    f.boss.bytes[0] = 9;
    f.boss.hull_offsets[0] = {10, 20};
    // One short of 1024: this tick reaches a multiple of 512 and drops the pickup, and the next
    // tick drops none.
    f.object.timer_b = 511 + 512;
    f.tick();
    const auto pickups = all<signals::Pickup>(f.harness.signals);
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0].x, 111);
    EXPECT_EQ(pickups[0].y, 222);  // (1024 >> 9) & 3 = 2
    EXPECT_EQ(pickups[0].type, 9);
    const auto raster = all<signals::PlaneRaster>(f.harness.signals);
    ASSERT_EQ(raster.size(), 1u);
    // h = 300 - 10 - camera 0; v = 20 + 0 - 400 = -380 (0xFE84).
    EXPECT_EQ(raster[0].block[0], 0x01);
    EXPECT_EQ(raster[0].block[1], 0x22);
    EXPECT_EQ(raster[0].block[55], 0x22);
    EXPECT_EQ(raster[0].block[56], 0xFE);
    EXPECT_EQ(raster[0].block[95], 0x84);
    f.clear_lists();
    f.tick();
    EXPECT_TRUE(all<signals::Pickup>(f.harness.signals).empty());
}

TEST(Boss4Epilogue, HitModesStepWhenTheTargetPartsAreDestroyed) {
    Fight f;
    f.boss.bytes[2] = 40;  // $2E277
    f.build({spec(16), spec(12)});
    // Routine 52 with a hostile shot out keeps the body waiting, so only the mode step acts on
    // these ticks.
    f.object.routine = 52;
    f.object.step = 1;
    f.harness.projectiles.push_back(Projectile::enemy_shot());
    f.harness.projectiles[0].hostile = 1;
    f.part(0)->count = 30;
    f.part(1)->count = 12;
    part_state(*f.part(1)) = 4;
    f.tick();
    EXPECT_EQ(f.object.step, 1);
    // In mode 1 the pool follows the count of its target, part 1.
    EXPECT_EQ(f.w(work::POOL), 12);
    EXPECT_EQ(f.w(work::BOX_FROM_PART), 1);  // part 1 is exposed
    f.part(1)->flags = bosses::boss4::DESTROYED;
    f.tick();
    EXPECT_EQ(f.object.step, 2);
    // Mode 2 targets part 0, whose count 30 becomes the pool.
    EXPECT_EQ(f.w(work::POOL), 30);
    f.part(0)->flags = bosses::boss4::DESTROYED;
    f.tick();
    EXPECT_EQ(f.object.step, 3);
    // Mode 3 takes its pool from bytes[2], here 40, and sets health to pool + 1, the same relation
    // the burn test shows.
    EXPECT_EQ(f.w(work::POOL), 40);
    EXPECT_EQ(f.object.health, 41);
    EXPECT_EQ(f.w(work::BOX_FROM_PART), 0);
}

// -- contact ---------------------------------------------------------------------

TEST(Boss4Contact, TheRuleStrikesByPoseAndYLimitElseClashes) {
    struct Case {
        std::optional<std::size_t> pose;
        std::uint16_t y_limit;
        bool struck;
    };
    // Without a pose, a y of 400 strikes against a limit of 500 but not against 0. With limit 0,
    // poses 30, 41, 54, 62 and 64 strike, while 0, 44 and 63 clash.
    const Case cases[] = {
        {std::nullopt, 0, false}, {std::nullopt, 500, true},  // y 400 below the limit
        {30, 0, true},   {41, 0, true},  {44, 0, false}, {54, 0, true}, {62, 0, true},
        {63, 0, false},  {64, 0, true},  {0, 0, false},
    };
    for (const Case& c : cases) {
        Fight f;
        f.player_box = combat::mapping::Box{0, 0, 8, 16};
        f.player_x = 305;
        f.player_y = 398;
        f.harness.random = 0x00C0;  // -64 >> 6 = -1
        enemies::ctx::Ctx ctx = f.ctx();
        ctx.pose = c.pose;
        ctx.boss.strike_y_limit = c.y_limit;
        // A box at (300, 400) with half sizes 10 by 10; the last argument, 6, comes back as the
        // shot's contact damage.
        f.boss.contact(ctx, 300, 400, 10, 10, 400, 6);
        EXPECT_EQ(ctx.boss.struck, c.struck ? 1 : 0) << (c.pose ? int(*c.pose) : -1);
        // A strike adds exactly one projectile, and a clash adds none.
        EXPECT_EQ(f.harness.projectiles.size(), c.struck ? 1u : 0u);
        if (c.struck) {
            EXPECT_EQ(f.harness.projectiles[0].contact_damage, 6);
        } else {
            EXPECT_EQ(ctx.boss.clash, 1);
            EXPECT_EQ(ctx.boss.clash_value, -1);
        }
    }
}

TEST(Boss4Contact, NoTestWithoutOverlapWhenStruckOrInvulnerable) {
    Fight f;
    f.player_box = combat::mapping::Box{0, 0, 8, 16};
    f.player_x = 300 + 18;  // 10 + 8: just apart
    f.player_y = 400;
    enemies::ctx::Ctx ctx = f.ctx();
    ctx.pose = 30;
    f.boss.contact(ctx, 300, 400, 10, 10, 400, 6);
    EXPECT_EQ(ctx.boss.struck, 0);
    EXPECT_EQ(ctx.boss.clash, 0);
    ctx.player_x = 300;
    // Already struck: a second overlapping contact adds no shot.
    ctx.boss.struck = 1;
    f.boss.contact(ctx, 300, 400, 10, 10, 400, 6);
    EXPECT_TRUE(f.harness.projectiles.empty());
    ctx.boss.struck = 0;
    // Without a player box there is nothing to overlap, so no shot is added.
    ctx.player_box.reset();
    f.boss.contact(ctx, 300, 400, 10, 10, 400, 6);
    EXPECT_TRUE(f.harness.projectiles.empty());
}

// -- attacks ---------------------------------------------------------------------

TEST(Boss4Missiles, ALaunchCarriesItsIdRecordPlaceAndAim) {
    Fight f;
    // Group 1 index 2: offset (-10, -20), angle 0, radius (8, 4), drift (1, 2).
    f.boss.missiles[1][2].words = {-10, -20, 0, 0, 8, 4, 5, 5, 1, 2};
    f.boss.words_2f8e2[8] = 0x300;
    // The missile's x is 300 − 10 + 8, offset plus x radius at angle 0, so the player stands
    // straight above it.
    f.player_x = 300 - 10 + 8;
    f.player_y = 0;  // straight above the missile
    enemies::ctx::Ctx c = f.ctx();
    f.boss.launch_missile(c, f.object, 1, 2);
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    const Projectile& p = f.harness.projectiles[0];
    EXPECT_EQ(p.missile_id, 0x8006);
    EXPECT_EQ(p.x, 300 - 10 + 8 + 1);  // cos 0 = 1 on the x radius
    EXPECT_EQ(p.y, 400 - 20 + 0 + 2);
    // The launch aims at once: 1536 of the 2048 in a turn points straight up.
    EXPECT_EQ(p.heading, 1536);  // already pointing at the player
    EXPECT_EQ(p.mapping, 0x300);  // 1536 >> 6 = 24, & 15 = 8
    EXPECT_TRUE(p.trail.has_value());
    EXPECT_EQ(p.owner, 0u);
}

TEST(Boss4Missiles, AimTurnsThirtyTwoATickTowardThePlayer) {
    struct Case {
        std::int32_t dx, dy;
        std::uint16_t heading;
        std::uint16_t next;
    };
    // 2048 to a turn: 0 is right, 512 down, 1024 left and 1536 up, and each call turns at most 32
    // toward the player.
    const Case cases[] = {
        {0, -100, 1536, 1536},  // straight up: 192 × 8, no turn
        {0, -100, 1024, 1056},  // from left, turning up clockwise
        {0, -100, 0, 2016},     // from right, turning up the short way
        {100, 0, 1536, 1568},   // to the right of up
        {-100, 0, 512, 544},    // left, from down
        {100, 100, 0, 32},      // 45 degrees below right: 32 × 8 = 256
    };
    for (const Case& c : cases) {
        Fight f;
        Projectile p;
        p.x = 200;
        p.y = 200;
        p.heading = c.heading;
        // A heading marked as set is turned from; an unset one starts at straight up, as the end
        // of this test shows.
        p.heading_set = 1;
        f.player_x = 200 + c.dx;
        f.player_y = 200 + c.dy;
        enemies::ctx::Ctx ctx = f.ctx();
        f.boss.aim_missile(ctx, p);
        EXPECT_EQ(p.heading, c.next) << c.dx << "," << c.dy << " from " << c.heading;
    }
    // An unset heading starts from straight up.
    Fight f;
    Projectile p;
    f.player_x = 0;
    f.player_y = -100;
    enemies::ctx::Ctx ctx = f.ctx();
    f.boss.aim_missile(ctx, p);
    EXPECT_EQ(p.heading, 1536);
    EXPECT_EQ(p.heading_set, 1);
}

TEST(Boss4Missiles, WithNoArcTicksAMissileSteersThenReleasesAtFourPixels) {
    Fight f;
    f.boss.missiles[0][0].words = {0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
    f.player_x = 200;
    f.player_y = 0;
    enemies::ctx::Ctx c = f.ctx();
    f.boss.launch_missile(c, f.object, 0, 0);
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    Projectile& p = f.harness.projectiles[0];
    // Moved by hand after launch: with the player at (200, 0) straight above and heading 1024
    // (left), each steer adds 32.
    p.x = 200;
    p.y = 300;
    p.heading = 1024;
    for (std::uint16_t age = 1; age <= 2; ++age) {
        p.age = age;
        enemies::ctx::Ctx k = f.ctx();
        f.boss.steer_shots(k);
        EXPECT_EQ(p.heading, 1024 + 32 * age);
    }
    p.age = 3;
    enemies::ctx::Ctx k = f.ctx();
    f.boss.steer_shots(k);
    // The release sets id 0xFFFF, the id the kill test leaves flying.
    EXPECT_EQ(p.missile_id, 0xFFFF);
    EXPECT_EQ(p.heading, 1088);  // ages 1 and 2 below 0 + 4 - 1 steer, then release
    // cos/sin of 1088 (1088 / 2048 of a turn), times 16.
    const double a = 2 * std::acos(-1.0) * 1088.0 / 2048.0;
    // The release speed is 16 times the table's 16384-scaled cosine and sine, matched exactly
    // because shared() builds a true table.
    EXPECT_EQ(p.vx, 16 * std::lround(16384 * std::cos(a)));
    EXPECT_EQ(p.vy, 16 * std::lround(16384 * std::sin(a)));
    // The fourth counted tick (age & 3 = 3) leaves exhaust.
    EXPECT_EQ(f.count_kind(0), 1u);
}

TEST(Boss4Missiles, ShotsMeetingTheWaterAreRetired) {
    struct Case {
        std::uint8_t kind;
        bool trail;
        std::uint8_t effect;  // 255 none
    };
    // y 456 meets the water in every case. Kind 0 retires with no effect, kind 1 with effect 23,
    // and a missile (kind 2 with a trail) with effect 24; kind 2 without a trail flies on.
    for (const Case c : {Case{0, false, 255}, Case{1, false, 23}, Case{2, true, 24}, Case{2, false, 255}}) {
        Fight f;
        Projectile p = Projectile::enemy_shot();
        p.owner = 0;
        p.kind = c.kind;
        p.x = 150;
        p.y = 456;
        if (c.trail) p.trail = std::array<std::int32_t, 5>{};
        f.harness.projectiles.push_back(p);
        enemies::ctx::Ctx k = f.ctx();
        f.boss.steer_shots(k);
        const bool retired = c.kind != 2 || c.trail;
        EXPECT_EQ(f.harness.projectiles[0].alive, retired ? 0 : 1) << int(c.kind);
        if (c.effect == 255) {
            EXPECT_TRUE(f.harness.effects.empty());
        } else {
            ASSERT_EQ(f.harness.effects.size(), 1u);
            EXPECT_EQ(f.harness.effects[0].kind, c.effect);
            EXPECT_EQ(f.harness.effects[0].x, 150);
            EXPECT_EQ(f.harness.effects[0].y, 456);
        }
    }
}

TEST(Boss4Attacks, BombsDropOneEveryEightCallsWithASoundEveryFourth) {
    Fight f;
    f.w(work::TIMER) = 0;
    std::size_t sounds = 0;
    for (int n = 0; n < 64; ++n) {
        enemies::ctx::Ctx c = f.ctx();
        f.boss.bombs(c, f.object);
        // Holds the running total, so the final value counts sounds over all 64 calls.
        sounds = f.harness.sounds.size();
        for (auto& p : f.harness.projectiles) p.hostile = 0;  // keep under the cap
    }
    // One bomb per eight calls, 64 / 8 = 8, and a sound with every fourth bomb, so two.
    EXPECT_EQ(f.harness.projectiles.size(), 8u);
    EXPECT_EQ(sounds, 2u);
    for (const Projectile& p : f.harness.projectiles) {
        EXPECT_EQ(p.kind, 1);
        // Every bomb starts at y 360, 40 above the body's y of 400.
        EXPECT_EQ(p.y, 360);
        EXPECT_TRUE(p.vx == -2 * 65536 || p.vx == -4 * 65536);  // the player is left
    }
}

TEST(Boss4Attacks, TheSpreadReleasesTheLauncherAndFourShotsAtOld146) {
    Fight f;
    f.object.routine = 124;
    f.object.home_y = 416;
    // A timer of 1 lets one tick end routine 124 and start 128.
    f.w(work::TIMER) = 1;
    f.tick();
    EXPECT_EQ(f.object.routine, 128);
    const auto launcher = std::find_if(f.harness.effects.begin(), f.harness.effects.end(),
                                       [](const Effect& e) { return e.kind == 35; });
    ASSERT_NE(launcher, f.harness.effects.end());
    EXPECT_EQ(launcher->count, 256 - 145);  // 112, held from the same tick's epilogue
    EXPECT_EQ(launcher->kind_arg, 4);
    int ticks = 0;
    while (f.harness.projectiles.empty() && ticks < 200) {
        f.tick();
        ++ticks;
    }
    // The shots appear after 111 ticks, the launcher's count of 256 − 145.
    EXPECT_EQ(ticks, 256 - 146 + 1);
    EXPECT_GE(f.count_kind(34), 1u);
    // Five projectiles: the first with its own x acceleration, the next taking spreads[0]'s
    // velocity and acceleration.
    ASSERT_EQ(f.harness.projectiles.size(), 5u);
    EXPECT_EQ(f.harness.projectiles[0].ax, -0x5000);
    const bosses::boss4::Spread& s = f.boss.spreads[0];
    EXPECT_EQ(f.harness.projectiles[1].vx, s.vx * 65536);
    EXPECT_EQ(f.harness.projectiles[1].ay, s.ay);
    // The 400-tick bound guards the wait for routine 128 to end, which it must do by returning to
    // 48.
    while (f.object.routine == 128 && ticks < 400) {
        f.tick();
        ++ticks;
    }
    EXPECT_EQ(f.object.routine, 48);
    // Every other effect of the spread (shots' flashes, splashes, the bow
    // wave) carries 1 after its kind.
    for (const Effect& e : f.harness.effects) {
        if (e.kind != 35) {
            EXPECT_EQ(e.kind_arg, 1) << int{e.kind};
        }
    }
}

TEST(Boss4Attacks, TheChargeEndPushesCellsTheBowWaveAndSixteenSplashes) {
    Fight f;
    f.boss.effects.low_2f096 = 0x100;
    // The zero fourth pointer yields no fills, so three pointers give six.
    f.boss.effects.pointers = {0x12345, 0x22222, 0x33333, 0};
    enemies::ctx::Ctx c = f.ctx();
    f.boss.charge_end_step(c, f.object);
    const auto fills = all<signals::PlaneFill>(f.harness.signals);
    // Each nonzero pointer gives two fills carrying its low 16 bits, at destinations 0x40 apart
    // from low_2f096: 0x100 and 0x140, then 0x180 and 0x1C0.
    const std::vector<signals::PlaneFill> expected = {{5, 1, 0x100, 0x2345},    {0x20, 1, 0x140, 0x2345},
                                                      {5, 1, 0x180, 0x2222},    {0x20, 1, 0x1C0, 0x2222},
                                                      {5, 1, 0x200, 0x3333},    {0x20, 1, 0x240, 0x3333}};
    EXPECT_EQ(fills, expected);
    EXPECT_EQ(f.count_kind(23), 16u);
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    EXPECT_EQ(f.harness.projectiles[0].motion_kind, 2);
    // From the next epilogue on the wave rides at the body's y.
    f.object.routine = 28;
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].y, f.object.y);
}

// -- parts -----------------------------------------------------------------------

TEST(Boss4Parts, BuildingRemovesEveryOldPieceAndApproachMovesOnlyListedParts) {
    Fight f;
    Effect link = Effect::pushed(37);
    link.role = 20;
    f.harness.effects.push_back(link);
    // An unrelated kind-12 effect must survive the build and stay first.
    f.harness.effects.push_back(Effect::pushed(12));
    f.build({spec(0, 3, 4), spec(8, -3, 0), {0, 0, 0x8800, 5, 4}});
    ASSERT_EQ(f.harness.effects.size(), 4u);
    EXPECT_EQ(f.harness.effects[0].kind, 12);
    const Effect& third = *f.part(2);
    EXPECT_EQ(third.facing, 1);
    EXPECT_EQ(third.priority, 1);
    EXPECT_EQ(static_cast<std::uint16_t>(third.art_word), 0x8000);
    // A piece's x is the body's x plus its dx, 300 + 3.
    EXPECT_EQ(f.part(0)->x, 303);
    const std::vector<bosses::boss4::parts::Pair> offsets = {{5, 4}};
    // approach moves only as many parts as offsets lists, so part 1 keeps -3. It returns true
    // while a part still moves and false once all have arrived, here on the third call.
    EXPECT_TRUE(Boss4::approach(f.harness.effects, offsets, 3));
    EXPECT_EQ(f.part(0)->origin_x, 4);
    EXPECT_EQ(f.part(1)->origin_x, -3);
    EXPECT_TRUE(Boss4::approach(f.harness.effects, offsets, 3));
    EXPECT_FALSE(Boss4::approach(f.harness.effects, offsets, 3));
}

TEST(Boss4Parts, ARole12PartWrecksFallsAndOnlyThenCountsAsDestroyed) {
    Fight f;
    f.boss.parts.signed_words[7] = 430;  // $2FEAE
    f.boss.parts.longs[0] = 0x8000;      // x velocity
    f.boss.parts.signed_words[2] = 0x4000;  // y acceleration
    f.boss.parts.words[0] = 0x1AB;  // debris mapping
    f.build({spec(12, 0, 10)});
    f.hold();
    f.tick();  // state 0: hit points
    Effect& p = *f.part(0);
    EXPECT_EQ(part_state(p), 4);
    // A count below zero puts the part out of hit points for the next tick.
    p.count = -1;
    f.clear_lists();
    f.tick();
    EXPECT_EQ(std::count_if(f.harness.effects.begin(), f.harness.effects.end(),
                            [](const Effect& e) { return e.kind == 12 && e.mapping == 0x1AB; }),
              8);
    EXPECT_EQ(all<signals::Pickup>(f.harness.signals).size(), 1u);
    Effect& w = *f.part(0);
    EXPECT_EQ(part_state(w), 8);
    EXPECT_EQ(w.vx, 0x8000);
    EXPECT_EQ(w.flags & bosses::boss4::DESTROYED, 0);
    int ticks = 0;
    // The wreck falls until y reaches 430 from signed_words[7]; only then does DESTROYED appear.
    while ((f.part(0)->flags & bosses::boss4::DESTROYED) == 0 && ticks < 200) {
        f.tick();
        ++ticks;
    }
    EXPECT_GE(f.part(0)->y, 430);
    EXPECT_EQ(part_state(*f.part(0)), 12);
    EXPECT_EQ(f.part(0)->flags, bosses::boss4::DESTROYED | bosses::boss4::SHIELDED);
}

TEST(Boss4Parts, ARole4PartRecoilsBackToItsRest) {
    Fight f;
    f.boss.parts.quicks[2] = 3;
    f.build({spec(4, 10, 0)});
    f.hold();
    f.tick();
    EXPECT_EQ(f.part(0)->count, 10);
    enemies::ctx::Ctx c = f.ctx();
    f.boss.cannon(c, f.object);
    // cannon kicks the part back by quicks[2]: 10 + 3 = 13.
    EXPECT_EQ(f.part(0)->origin_x, 13);
    std::vector<std::int32_t> seen;
    for (int n = 0; n < 4; ++n) {
        f.tick();
        seen.push_back(f.part(0)->origin_x);
    }
    // The part comes back one pixel a tick and rests at 10.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{12, 11, 10, 10}));
    EXPECT_EQ(part_state(*f.part(0)), 4);
}

TEST(Boss4Parts, HitBoxesMarkTheBodyOnlyForHullPartsInModesZeroAndThree) {
    struct Case {
        std::uint8_t mode;
        std::uint16_t routine;
        std::vector<std::uint64_t> kinds;
    };
    const Case cases[] = {
        {0, 28, {0, 0, 1, 1}}, {3, 68, {0, 0, 1, 1}}, {1, 68, {1, 1, 1, 1}}, {0, 0, {}}, {0, 44, {}}, {3, 132, {}},
    };
    for (const Case& c : cases) {
        Fight f;
        f.build({spec(0), spec(8, 0, 0, 5), spec(20), spec(24), spec(12), spec(4, 0, 0, 99)});
        part_state(*f.part(3)) = 12;  // the role-12 part stays out of it
        f.object.routine = c.routine;
        f.object.step = c.mode;
        f.object.priority = 1;
        f.harness.projectiles.push_back(Projectile::enemy_shot());
        f.harness.projectiles[0].hostile = 1;
        f.part(0)->flags = 0;
        enemies::ctx::Ctx k = f.ctx();
        f.boss.step_parts(k, f.object);
        std::vector<std::uint64_t> kinds;
        for (const combat::WeaponContact& w : f.harness.weapon_parts) kinds.push_back(w.kind);
        EXPECT_EQ(kinds, c.kinds) << int(c.mode) << " " << c.routine;
        if (!kinds.empty()) {
            const combat::WeaponContact& w = f.harness.weapon_parts[0];
            // From the shared mapping, 300 + 4 and 400 − 2 with half width 16; the priority comes
            // from the body.
            EXPECT_EQ(w.x, 304);
            EXPECT_EQ(w.y, 398);
            EXPECT_EQ(w.half_width, 16);
            EXPECT_EQ(w.priority, 1);
        }
    }
    // Shielded and destroyed parts are no targets.
    Fight f;
    f.build({spec(0), spec(0)});
    f.part(0)->flags = bosses::boss4::SHIELDED;
    f.part(1)->flags = bosses::boss4::DESTROYED;
    f.object.routine = 28;
    enemies::ctx::Ctx k = f.ctx();
    f.boss.step_parts(k, f.object);
    EXPECT_TRUE(f.harness.weapon_parts.empty());
}

TEST(Boss4Parts, AFlickeringPartDrawsAFreshTileEveryTick) {
    Fight f;
    // Eight tile words, one for each value of (random >> 1) & 7.
    f.boss.parts.tail_words = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    f.boss.parts.words[5] = 0x321;
    f.build({spec(28)});
    part_state(*f.part(0)) = 4;
    f.harness.random = 0x0200;  // 5 × 0x200 + 1 = 0x0A01
    f.hold();
    f.tick();
    const Effect& p = *f.part(0);
    // 0x0A01 & 0x1800 = 0x0800; (0x0A01 >> 1) & 7 = 0 -> 0x10; bit 11 set: flipped.
    EXPECT_EQ(p.facing, 1);
    EXPECT_EQ(static_cast<std::uint16_t>(p.art_word), 0xA010);
    EXPECT_EQ(p.mapping, 0x321);
    EXPECT_EQ(p.priority, 1);
}

TEST(Boss4Effects, TheHullInstallAndCellsAreTagFiveThenTagFour) {
    Fight f;
    enemies::ctx::Ctx c = f.ctx();
    // A static call that needs only the Ctx: the install signal comes first, then the LZ map.
    Boss4::draw_hull(c, 0x2E20C);
    ASSERT_EQ(f.harness.signals.size(), 2u);
    EXPECT_EQ(f.harness.signals[0].tag(), 5);
    EXPECT_EQ(f.harness.signals[1].tag(), 4);
    EXPECT_EQ(play::hits::read<signals::PlaneLzMap>(f.harness.signals[1])->address, 0x2E20C);
}

TEST(Boss4Routines, ShellingFiresFromPartOneOnlyWhileItStands) {
    struct Case {
        std::uint16_t state;
        std::size_t shells;
        std::uint16_t next;
    };
    for (const Case c : {Case{4, 1, 56}, Case{12, 0, 60}}) {
        Fight f;
        // When the part fires, its offset (5, 6) recoils to (5 + 2, 6 − 1) = (7, 5).
        f.boss.parts.signed_words[11] = 2;  // recoil x
        f.boss.parts.neg_2e65e = -1;        // recoil y
        f.boss.words[3] = 0x77;
        f.build({spec(16), spec(12, 5, 6)});
        // State 4 stands and fires. State 12 does not fire, and the routine moves on to 60 with a
        // timer of 64.
        part_state(*f.part(1)) = c.state;
        f.part(1)->count = 10;
        f.object.routine = 56;
        f.object.step = 1;
        f.w(work::TIMER) = 0x111;  // the new t's low byte is 16
        f.tick();
        EXPECT_EQ(f.harness.projectiles.size(), c.shells) << c.state;
        EXPECT_EQ(f.object.routine, c.next);
        if (c.shells == 1) {
            EXPECT_EQ(f.harness.projectiles[0].mapping, 0x77);
            EXPECT_EQ(f.harness.projectiles[0].kind, 0);
            EXPECT_EQ(f.part(1)->origin_x, 7);
            EXPECT_EQ(f.part(1)->origin_y, 5);
        } else {
            EXPECT_EQ(f.w(work::TIMER), 64);
        }
    }
}

TEST(Boss4Attacks, TheStrafePushesItsFlashAndAShotOnTheWater) {
    Fight f;
    f.boss.w_2eb8c = 0x44;
    f.object.home_x = 500;
    enemies::ctx::Ctx c = f.ctx();
    // Both the flash and the shot come from this one call. The shot starts at y 456, the water
    // line that the water test also uses.
    f.boss.strafe(c, f.object);
    ASSERT_EQ(f.harness.effects.size(), 1u);
    const Effect& e = f.harness.effects[0];
    EXPECT_EQ(e.kind, 12);
    EXPECT_EQ(e.count, 6);
    EXPECT_EQ(e.x, 412);
    EXPECT_EQ(e.y, 436);
    EXPECT_EQ(e.vx, -11 * 65536);
    EXPECT_EQ(e.mapping, 0x44);
    ASSERT_EQ(f.harness.projectiles.size(), 1u);
    const Projectile& p = f.harness.projectiles[0];
    EXPECT_EQ(p.x, 180);
    EXPECT_EQ(p.y, 456);
    EXPECT_EQ(p.mapping, 213);
    EXPECT_EQ(p.contact_damage, 1);
    EXPECT_EQ(p.missile_id, 16);
    EXPECT_EQ(p.motion, (std::array<std::int32_t, 4>{0, -16, 16, 16}));
}

TEST(Boss4Parts, ARisingPartClimbsOnItsLinksTakesItsMappingAndSettles) {
    Fight f;
    f.boss.parts.pairs_words = {-40, 0x2AB, 0, 0};  // part 0 rises to y - 40, then shows 0x2AB
    f.boss.parts.signed_words[4] = 3;               // $30040: ticks of each half
    f.boss.parts.moveq_3005c_plus_one = 2;
    f.boss.parts.words[3] = 0x66;  // link mapping
    f.boss.parts.words[4] = 0x99;  // mapping while rising
    f.boss.parts.signed_words[0] = 1000;  // no splashes
    f.build({spec(24, 0, 16)});
    f.hold();
    {
        enemies::ctx::Ctx c = f.ctx();
        f.boss.start_rise(c, f.object, 0);
    }
    // 400 − 40: the target y counts from the body's y, not from the part's 416.
    EXPECT_EQ(f.w(work::REACH_Y), 360);
    EXPECT_EQ(f.w(work::REACH_VALUE), 0x2AB);
    f.tick();
    EXPECT_EQ(f.part(0)->mapping, 0x99);
    EXPECT_EQ(part_state(*f.part(0)), 8);
    // While the part rises, two link pieces with the link mapping appear.
    EXPECT_EQ(std::count_if(f.harness.effects.begin(), f.harness.effects.end(),
                            [](const Effect& e) { return e.kind == 37 && e.role == 20 && e.mapping == 0x66; }),
              2);
    EXPECT_LT(f.part(0)->y, 416);  // easing up toward 360
    f.tick();
    f.tick();
    // After three ticks, the first half's length from signed_words[4], the part shows its final
    // mapping.
    EXPECT_EQ(f.part(0)->mapping, 0x2AB);
    EXPECT_EQ(part_state(*f.part(0)), 12);
    // Three more ticks finish the second half and remove the links.
    for (int n = 0; n < 3; ++n) f.tick();
    EXPECT_EQ(part_state(*f.part(0)), 0);
    EXPECT_EQ(f.count_kind(37), 1u);  // the links are gone
}

TEST(Boss4Attacks, TheChargeFlashUploadsCellsFourTimesThenShieldsPartOne) {
    Fight f;
    f.boss.parts.moveqs[1] = 2;  // part 1's rest offset after the charge
    f.build({spec(4), spec(8, 0, 0)});
    f.part(1)->flags = 0;
    f.object.routine = 40;
    f.w(work::TIMER) = 40;
    f.object.home_x = 100;
    for (int n = 0; n < 40; ++n) f.tick();
    EXPECT_EQ(f.w(work::TIMER), 0);
    // Four uploads of six fills each, at t 32, 24, 16 and 8.
    EXPECT_EQ(all<signals::PlaneFill>(f.harness.signals).size(), 24u);  // t 32, 24, 16, 8
    // One pixel for each even t from 38 down to 2, nineteen in all.
    EXPECT_EQ(f.object.home_x, 100 + 19);                                  // even t 38 .. 2
    f.harness.random = 1;  // 6: even, back to routine 8
    f.tick();
    f.tick();
    // Still 40 on the tick after the timer reaches 0, when part 1 moves to its rest offset; the
    // routine changes a tick later.
    EXPECT_EQ(f.object.routine, 40);
    EXPECT_EQ(f.part(1)->origin_x, 2);
    f.tick();
    EXPECT_EQ(f.object.routine, 8);
    EXPECT_NE(f.part(1)->flags & bosses::boss4::SHIELDED, 0);
}

}  // namespace
