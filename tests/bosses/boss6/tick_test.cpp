/*
 * Drives the sixth boss one tick at a time through the Fight fixture and checks what each routine
 * does: where it places the boss, its routine changes, palette and door signals, sounds,
 * projectiles and effects. Fight builds a context from a harness with a fixed camera, a player
 * position and optional boss inputs, runs one update, and copies the attack results and the forced
 * event back out. Most tests call at() to put the boss in a chosen routine and phase, then tick
 * and check the outcome. The Programs tests hand-build boss-owned projectiles with chosen lifetime
 * codes and ages, then check how one update rewrites them. The boss data is loaded once and shared
 * by every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bosses/boss6/boss6.hpp"
#include "combat/combat.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/combat/signal_list.hpp"
#include "support/movement/grid_terrain.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using bosses::boss6::Boss6;
using play::hits::PaletteOp;
using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
namespace work = bosses::boss6::work;

// Every expected position is written as an offset from this camera origin, so CX + 160 means 160
// pixels into the screen.
constexpr std::int32_t CX = 1000, CY = 200;
// Sound i is command 0xA7 + i.
constexpr std::uint8_t sound(int i) { return static_cast<std::uint8_t>(0xA7 + i); }

// Loaded lazily into a function-local static, so every test reads the same boss data. A failed
// load throws, and the next call retries the initialisation.
const Boss6& boss() {
    static const Boss6 b = [] {
        auto loaded = Boss6::load(support::preset_image("boss6"));
        if (!loaded) throw std::runtime_error(loaded.error());
        return *loaded;
    }();
    return b;
}

using support::palette_ops;
using support::payloads;

// One boss object with its lists; the camera at (1000, 200). Each tick clears
// the signals, sounds and effects first.
struct Fight {
    // Supplies the signal, sound, effect and projectile lists that the update writes into, plus
    // the random source and the mapping table.
    support::enemies::CtxHarness harness;
    // Empty unless a test fills cells, as the leap-snap test does.
    support::GridTerrain terrain{2048, 1024};
    Enemy object;
    // The default player sits at screen offset (160, 180). Homing and doorway-choice tests move
    // it.
    std::int32_t player_x = CX + 160, player_y = CY + 180;
    // These are copied into the context before each update. forced_event is also copied back out
    // afterwards, so the boss sees its own last value on the next tick unless a test overwrites
    // it.
    std::optional<std::uint16_t> action;
    std::optional<combat::mapping::Box> attack_box;
    std::uint8_t attack_met = 0, attack_mark = 0, forced = 0;
    // When true, support::enemies::move applies the object's velocity after each update. The leap
    // test needs this so the boss actually travels. Otherwise only positions that the update sets
    // itself change.
    bool integrate = false;

    // Mapping 600's box is offset (4, 40) with half sizes 12 and 20. The stored-box, decoy-box and
    // attack-overlap expectations are all derived from these numbers.
    Fight() {
        object.state = play::objects::ACTIVE;
        harness.mappings[600].box_x = 4;
        harness.mappings[600].box_y = 40;
        harness.mappings[600].box_half_width = 12;
        harness.mappings[600].box_half_height = 20;
    }
    std::int32_t& w(std::size_t i) { return object.work[i]; }
    // The output lists are cleared first, so each check sees only this tick's output. The object
    // ages before the update and projectiles age after it, so a projectile spawned in this update
    // is already one older at the next one.
    void tick() {
        harness.signals.clear();
        harness.sounds.clear();
        harness.effects.clear();
        ++object.age;
        enemies::ctx::Ctx c = harness.ctx();
        c.camera_x = CX;
        c.camera_y = CY;
        c.player_x = player_x;
        c.player_y = player_y;
        c.boss.action = action;
        c.boss.attack_box = attack_box;
        c.boss.forced_event = forced;
        boss().update(c, object, play::spawns::Spawn{}, terrain);
        attack_met = c.boss.attack_met;
        attack_mark = c.boss.attack_mark;
        forced = c.boss.forced_event;
        if (integrate) support::enemies::move(object);
        for (Projectile& p : harness.projectiles) p.age = static_cast<std::uint16_t>(p.age + 1);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // The state after setup, at `routine` with its count at 0.
    void at(std::uint16_t routine, std::uint8_t step = 1) {
        tick();
        object.routine = routine;
        object.step = step;
        w(work::COUNT) = 0;
        harness.projectiles.clear();
    }
    // Decoys are picked out of the projectile list by the marker lifetime 0xFFFC.
    std::vector<Projectile> decoys() const {
        std::vector<Projectile> out;
        for (const Projectile& p : harness.projectiles)
            if (p.lifetime == 0xFFFC) out.push_back(p);
        return out;
    }
    // Counts only this tick's occurrences, because tick() clears the sound list first.
    std::size_t count_sound(std::uint8_t s) const {
        return static_cast<std::size_t>(std::count(harness.sounds.begin(), harness.sounds.end(), s));
    }
};

TEST(Boss6Tick, SetupPlacesTheBossAtDoorwayThreeBelowItsRiseAndTheDecoyAtFive) {
    Fight f;
    f.tick();
    const Enemy& o = f.object;
    EXPECT_EQ(o.step, 1);
    EXPECT_EQ(o.health, 18);
    EXPECT_EQ(o.hit_routine, 128);
    EXPECT_EQ(o.kill_routine, 132);
    EXPECT_EQ(o.routine, 4);
    EXPECT_EQ(o.work[work::STATION], 3);
    EXPECT_EQ(o.work[work::DECOY_STATION], 5);
    EXPECT_EQ(o.work[work::PREVIOUS], -1);
    // Doorway three is at screen (96, 128). The boss starts 40 pixels below it, the height it
    // later rises through.
    EXPECT_EQ(o.x, CX + 96);
    EXPECT_EQ(o.y, CY + 128 + 40);
    EXPECT_EQ(o.facing, 1);
    EXPECT_EQ(o.mapping, 600);
    const auto ops = palette_ops(f.harness.signals);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0], PaletteOp::fill_line(0, 1));
    // The stored box is the mapping's, 16 pixels higher.
    EXPECT_EQ(o.stored_box, (combat::mapping::Box{4, 24, 12, 20}));
    // The decoy rises with the boss: 40 - count below its doorway.
    const auto decoys = f.decoys();
    ASSERT_EQ(decoys.size(), 1u);
    const Projectile& d = decoys[0];
    // Doorway five is at screen (160, 160), and the decoy likewise starts 40 below it.
    EXPECT_EQ(d.x, CX + 160);
    EXPECT_EQ(d.y, CY + 160 + 40);
    EXPECT_EQ(d.mapping, 600);
    EXPECT_EQ(d.box_mode, 2u);
    EXPECT_EQ(d.box, (combat::mapping::Box{4, 24, 12, 20}));
    EXPECT_EQ(d.hostile, 1);
    EXPECT_EQ(d.contact_damage, 1);
    EXPECT_EQ(d.pass_through, 1);
    EXPECT_EQ(d.no_contact, 1);
    // Closed: deflected, never shot down.
    EXPECT_EQ(d.bounced, 1);
    EXPECT_EQ(d.break_effect.tag, play::objects::BreakEffect::NONE);
    EXPECT_EQ(d.hidden, 0);
    ASSERT_TRUE(d.frame_cycle);
    for (const auto& frame : *d.frame_cycle) EXPECT_EQ(frame, (play::objects::CycleFrame{600, 0, 0}));
}

// t counts entry ticks after setup. Forced event 5 is written on every one of them. The boss
// climbs a pixel a tick for 40 ticks (t = 0 puts y at CY + 167), then plays rise frames 600 to
// 687, and leaves for routine 12 on t = 128. The 400 bound only stops a stuck loop.
TEST(Boss6Tick, TheEntryRisesShowsTheSceneColoursAndPlaysTheRise) {
    Fight f;
    f.tick();
    std::vector<std::pair<std::int32_t, PaletteOp>> ops;
    std::vector<std::int32_t> sounds_at;
    for (std::int32_t t = 0; f.object.routine == 4 && t < 400; ++t) {
        f.tick();
        EXPECT_EQ(f.forced, 5);
        if (t < 40) { EXPECT_EQ(f.object.y, CY + 128 + 40 - (t + 1)) << t; }
        if (t >= 40 && t < 128) { EXPECT_EQ(f.object.mapping, 600 + (t - 40)) << t; }
        for (const PaletteOp& op : palette_ops(f.harness.signals)) ops.emplace_back(t, op);
        if (f.count_sound(sound(0)) != 0) sounds_at.push_back(t);
        if (t == 128) { EXPECT_EQ(f.object.routine, 12); }
    }
    EXPECT_EQ(sounds_at, std::vector<std::int32_t>{70});
    // Ticks 42, 50, ..., 106 show palettes 8 down to 0; later ticks keep 0.
    ASSERT_GE(ops.size(), 11u);
    EXPECT_EQ(ops[0].first, 42);
    EXPECT_EQ(ops[0].second, PaletteOp::set_line(boss().entry_palettes[8], 3));
    EXPECT_EQ(ops[8].first, 106);
    EXPECT_EQ(ops[8].second, PaletteOp::set_line(boss().entry_palettes[0], 3));
    EXPECT_EQ(ops[10].second, PaletteOp::set_line(boss().entry_palettes[0], 3));
}

// The boss faces right and the decoy left before the vanish, so each turn flips one of them.
TEST(Boss6Tick, TheVanishTurnsClosesBothDoorwaysAndMoves) {
    Fight f;
    f.at(12);
    f.object.facing = 1;
    f.w(work::DECOY_FACING) = 0;
    std::vector<signals::PlaneDoor> doors;
    std::vector<std::int32_t> turns;
    int fades = 0;
    std::int32_t t = 0;
    for (; f.object.routine == 12 && t < 100; ++t) {
        f.tick();
        for (const auto& d : payloads<signals::PlaneDoor>(f.harness.signals)) doors.push_back(d);
        if (f.count_sound(sound(3)) != 0) turns.push_back(t);
        if (t == 0) { EXPECT_EQ(f.count_sound(sound(1)), 1u); }
        fades += static_cast<int>(palette_ops(f.harness.signals).size());
        // The vanish frames run 680 to 703 over the first 24 ticks, and the boss is blank by tick
        // 30.
        if (t < 24) { EXPECT_EQ(f.object.mapping, 680 + t); }
        if (t == 30) { EXPECT_EQ(f.object.mapping, 0); }
    }
    // The vanish lasts 43 ticks and ends in routine 16. Across it, 24 palette operations fade the
    // boss out.
    EXPECT_EQ(t, 43);
    EXPECT_EQ(f.object.routine, 16);
    EXPECT_EQ(fades, 24);
    EXPECT_EQ(turns, (std::vector<std::int32_t>{23, 38}));
    // Both turned: the boss now faces left, the decoy right.
    EXPECT_EQ(f.object.facing, 0);
    EXPECT_EQ(f.w(work::DECOY_FACING), 1);
    // Each pair is one door step for doorway 3 and one for doorway 5. Doorway 3 counts 1 up to 5,
    // doorway 5 counts 5 down to 1, and both finish at 0.
    const std::vector<signals::PlaneDoor> expected = {
        {3, 1}, {5, 5}, {3, 2}, {5, 4}, {3, 3}, {5, 3}, {3, 4}, {5, 2}, {3, 5}, {5, 1}, {3, 0}, {5, 0},
    };
    EXPECT_EQ(doors, expected);
}

TEST(Boss6Tick, TheMoveChoosesTheBossAndDecoyDoorways) {
    Fight f;
    f.at(16);
    // Seeding the random source with 0 makes the draws quoted below deterministic.
    f.harness.random = 0;
    f.player_x = CX + 150;
    f.player_y = CY + 50;
    // The boss stays hidden for 63 ticks of the move and chooses its doorways on the 64th.
    f.ticks(63);
    EXPECT_EQ(f.object.routine, 16);
    EXPECT_EQ(f.object.mapping, 0);
    f.tick();
    // Row 0, upper half: r = 1 gives entry 1 (doorway 1); then r = 6 gives
    // entry 1 again, a repeat, so entry 2 (doorway 2).
    EXPECT_EQ(f.object.routine, 20);
    EXPECT_EQ(f.w(work::STATION), 1);
    EXPECT_EQ(f.w(work::PREVIOUS), 1);
    EXPECT_EQ(f.w(work::DECOY_STATION), 2);
    // Doorway 1 is at screen (160, 96), and the boss is placed exactly there.
    EXPECT_EQ(f.object.x, CX + 160);
    EXPECT_EQ(f.object.y, CY + 96);
    // Doorway 1 faces the player (150 < 160: left); doorway 2 faces left.
    EXPECT_EQ(f.object.facing, 0);
    EXPECT_EQ(f.w(work::DECOY_FACING), 0);
}

TEST(Boss6Tick, AFirstPhaseAppearanceOpensTheDoorsThenFiresAimedFansAndStands) {
    Fight f;
    f.at(20);
    f.w(work::STATION) = 1;
    f.w(work::DECOY_STATION) = 2;
    f.object.facing = 1;
    f.object.x = CX + 160;
    f.object.y = CY + 96;
    // The first appearance tick plays sound 1 three times and opens doorways 1 and 2 together.
    f.tick();
    EXPECT_EQ(f.count_sound(sound(1)), 3u);
    EXPECT_EQ(payloads<signals::PlaneDoor>(f.harness.signals),
              (std::vector<signals::PlaneDoor>{{1, 1}, {2, 5}}));
    // The boss stays blank for 15 more ticks and shows frame 712 on the 17th. After another 35
    // ticks it moves on to routine 24.
    f.ticks(15);
    EXPECT_EQ(f.object.mapping, 0);
    f.tick();
    EXPECT_EQ(f.object.mapping, 712);
    f.ticks(35);
    EXPECT_EQ(f.object.routine, 24);

    f.tick();
    EXPECT_EQ(f.count_sound(sound(0)), 1u);
    EXPECT_EQ(f.object.mapping, 748);
    // The fans leave on the 24th tick of routine 24. Lifetime 180 marks the fan shots, and four
    // shots per fan give eight in all.
    f.ticks(23);
    EXPECT_TRUE(std::none_of(f.harness.projectiles.begin(), f.harness.projectiles.end(),
                             [](const Projectile& p) { return p.lifetime == 180; }));
    f.tick();
    // Two fans: the boss's and the decoy's.
    EXPECT_EQ(std::count_if(f.harness.projectiles.begin(), f.harness.projectiles.end(),
                            [](const Projectile& p) { return p.lifetime == 180; }),
              8);
    // Twenty ticks after firing, the boss stands in routine 8 at frame 600. It stands for 32 ticks
    // and then vanishes again.
    f.ticks(19);
    EXPECT_EQ(f.object.routine, 8);
    EXPECT_EQ(f.object.mapping, 600);
    f.ticks(31);
    EXPECT_EQ(f.object.routine, 8);
    f.tick();
    EXPECT_EQ(f.object.routine, 12);
}

TEST(Boss6Tick, HitsByPhaseAndHealth) {
    // step is the phase, before the routine being run, and result the hit result set before the
    // tick. The rest are the expected routine, guard, decoy station and beaten flag after it.
    // Health is the value after the hit. In the first phase 13 recoils into routine 60, while 12
    // ends the phase through routine 56.
    struct Case {
        const char* name;
        std::uint8_t step;
        std::uint16_t before;
        std::uint8_t result;
        std::uint16_t health;
        std::uint16_t routine;
        std::int32_t guard;
        std::int32_t decoy;
        std::int32_t beaten;
    };
    // The guard is already one tick down when the tick ends.
    const Case cases[] = {
        {"a hurt above the phase health recoils", 1, 8, 0, 13, 60, 24, -1, 0},
        {"a hurt to exactly the phase health ends the phase", 1, 8, 0, 12, 56, 0, -1, 0},
        {"a fatal hit in the first phase", 1, 24, 1, 0, 56, 19, -1, 1},
        {"a second-phase hurt resumes", 2, 24, 0, 5, 24, 19, 5, 0},
        {"a second-phase hurt while standing pauses", 2, 8, 0, 5, 40, 19, 5, 0},
        {"a fatal hit in the second phase resumes", 2, 32, 1, 0, 32, 19, 5, 1},
        {"a deflected strike changes nothing", 1, 8, 2, 18, 8, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        f.at(c.before, c.step);
        // A count of 5 tells the cases apart: a routine that resumes ticks it to 6, and a newly
        // entered routine shows 1.
        f.w(work::COUNT) = 5;
        f.object.health = c.health;
        f.object.hit_result = c.result;
        f.tick();
        EXPECT_EQ(f.object.routine, c.routine);
        EXPECT_EQ(f.w(work::GUARD), c.guard);
        // First-phase hurts take the decoy away (station -1). Second-phase hurts keep the 5 that
        // setup left.
        EXPECT_EQ(f.w(work::DECOY_STATION), c.decoy);
        EXPECT_EQ(f.w(work::BEATEN), c.beaten);
        EXPECT_EQ(f.w(work::FLASH), c.result == 2 ? 0 : 8);
        // A resumed routine keeps its count; a new one starts at 0.
        if (c.routine == c.before && c.result != 2) { EXPECT_EQ(f.w(work::COUNT), 6); }
        if (c.routine != c.before) { EXPECT_EQ(f.w(work::COUNT), 1); }
    }
}

TEST(Boss6Tick, RecoilBlinkOutAndTheInterludeLeadToTheSecondPhase) {
    Fight f;
    // Recoil lasts 20 ticks and then goes back to the vanish.
    f.at(60);
    f.ticks(19);
    EXPECT_EQ(f.object.routine, 60);
    f.tick();
    EXPECT_EQ(f.object.routine, 12);

    // The blink-out shows frame 600 once, then blanks and removes the decoy. 128 ticks after
    // entering it, the boss is in routine 52.
    f.at(56);
    f.tick();
    EXPECT_EQ(f.object.mapping, 600);
    f.tick();
    EXPECT_EQ(f.object.mapping, 0);
    EXPECT_TRUE(f.decoys().empty());
    f.ticks(126);
    EXPECT_EQ(f.object.routine, 52);

    f.object.health = 9;
    std::size_t fades = 0, death_fades = 0;
    // forced is reset each tick, to show that the interlude writes 5 itself on every tick. Sound 8
    // plays only on interlude tick 102.
    for (int t = 0; t < 313; ++t) {
        f.forced = 0;
        f.tick();
        EXPECT_EQ(f.forced, 5);
        for (const PaletteOp& op : palette_ops(f.harness.signals)) {
            ++fades;
            if (op == PaletteOp::step_line(boss().death_colours, 3)) ++death_fades;
        }
        EXPECT_EQ(f.count_sound(sound(8)), t == 102 ? 1u : 0u) << t;
    }
    // Lines 1 and 3 on ticks 3, 7, ..., 51; line 3 toward the death colours
    // on ticks 263, 267, ..., 311.
    EXPECT_EQ(fades, 2u * 13u + 13u);
    EXPECT_EQ(death_fades, 13u);
    EXPECT_EQ(f.object.routine, 52);
    // The tick after the 313 interlude ticks starts the second phase. Health goes back to 12, and
    // the boss sits at doorway 4, screen (224, 136), 120 pixels below it.
    f.tick();
    EXPECT_EQ(f.object.routine, 28);
    EXPECT_EQ(f.object.step, 2);
    EXPECT_EQ(f.object.health, 12);
    EXPECT_EQ(f.w(work::STATION), 4);
    EXPECT_EQ(f.object.x, CX + 224);
    EXPECT_EQ(f.object.y, CY + 136 + 120);
    EXPECT_EQ(f.object.mapping, 600);
    EXPECT_EQ(palette_ops(f.harness.signals).back(), PaletteOp::set_line(boss().health_palette.palettes[2], 1));

    // The climb: 48 pixels, then the rise frames.
    f.ticks(47);
    EXPECT_EQ(f.object.y, CY + 209);
    f.tick();
    EXPECT_EQ(f.object.y, CY + 208);
    EXPECT_EQ(f.w(work::RISEN), 1);
    // Thirty ticks later the rise sound has played and frame 629 is showing. The rise ends 59
    // ticks after that in the vanish, at frame 680.
    f.ticks(30);
    EXPECT_EQ(f.count_sound(sound(0)), 1u);
    EXPECT_EQ(f.object.mapping, 629);
    f.ticks(58);
    EXPECT_EQ(f.object.routine, 28);
    f.tick();
    EXPECT_EQ(f.object.routine, 12);
    EXPECT_EQ(f.object.mapping, 680);
}

TEST(Boss6Tick, TheInterludeLeavesTheModeByteAloneDuringThePlayersAttacks) {
    // For player actions 41, 42, 43 and 46, the interlude leaves the forced byte as it was (9).
    // Action 44 does not, so 5 is written as on an idle tick.
    for (const int code : {41, 42, 43, 46, 44}) {
        SCOPED_TRACE(code);
        Fight f;
        f.at(52);
        f.action = static_cast<std::uint16_t>(code);
        f.forced = 9;
        f.tick();
        EXPECT_EQ(f.forced, code == 44 ? 5 : 9);
    }
}

TEST(Boss6Tick, AStruckOpenDecoyFlickersAndVanishesOnTheTwentiethTick) {
    Fight f;
    f.at(8);
    // A standing boss at frame 600 opens its decoy. The open decoy can break into pieces and does
    // not deflect shots.
    f.object.mapping = 600;
    f.tick();
    ASSERT_EQ(f.decoys().size(), 1u);
    EXPECT_EQ(f.w(work::DECOY_OPEN), 1);
    EXPECT_EQ(f.decoys()[0].bounced, 0);
    EXPECT_EQ(f.decoys()[0].break_effect.tag, play::objects::BreakEffect::PIECE);
    // Shot down by the player.
    for (Projectile& p : f.harness.projectiles) p.alive = 0;
    std::vector<std::uint8_t> hidden;
    for (int t = 1; t <= 19; ++t) {
        f.tick();
        const auto decoys = f.decoys();
        ASSERT_EQ(decoys.size(), 1u) << t;
        hidden.push_back(decoys[0].hidden);
        EXPECT_EQ(decoys[0].bounced, 1);
        EXPECT_EQ(f.w(work::DECOY_OPEN), 0);
    }
    // For 19 ticks the struck decoy stays in the list closed, flickering through hidden. The 20th
    // tick removes it and sets its station to -1.
    EXPECT_EQ(f.w(work::DECOY_FADE), 1);
    // The counts before each tick: 20, 19, ..., 2; odd ones flicker.
    for (std::size_t i = 0; i < hidden.size(); ++i) EXPECT_EQ(hidden[i], i % 2 == 1 ? 1 : 0) << i;
    f.tick();
    EXPECT_TRUE(f.decoys().empty());
    EXPECT_EQ(f.w(work::DECOY_STATION), -1);
}

TEST(Boss6Tick, OnlyAnOpenDecoyIsShotDownByThePlayersShots) {
    for (const std::uint16_t routine : {std::uint16_t{8}, std::uint16_t{12}}) {
        SCOPED_TRACE(routine);
        Fight f;
        // Routine 8 leaves the decoy open and routine 12 leaves it closed. shoot_down therefore
        // kills only the first, because the closed one is marked bounced.
        f.at(routine);
        f.object.mapping = 600;
        f.tick();
        const auto decoys = f.decoys();
        ASSERT_EQ(decoys.size(), 1u);
        support::player_combat::Armed a;
        Projectile shot;
        shot.alive = 1;
        shot.mapping = 202;
        shot.lifetime = 255;
        shot.contact_damage = 1;
        shot.id = 1;
        // On the decoy's box: its offset is (4, 24), or (-4, 24) mirrored.
        shot.x = decoys[0].x + decoys[0].box.x;
        shot.y = decoys[0].y + decoys[0].box.y;
        a.c.lists.projectiles = {decoys[0], shot};
        play::hits::CombatEvents events;
        a.c.shoot_down(events);
        EXPECT_EQ(a.c.lists.projectiles[0].alive, routine == 8 ? 0 : 1);
    }
}

TEST(Boss6Tick, AClosedDecoyThatIsGoneStartsNoFade) {
    Fight f;
    f.at(12);
    f.tick();
    ASSERT_EQ(f.decoys().size(), 1u);
    // The closed decoy's projectile is dropped from the list. This check shows that a missing
    // decoy starts no fade.
    f.harness.projectiles.clear();
    f.tick();
    EXPECT_EQ(f.w(work::DECOY_FADE), 0);
}

TEST(Boss6Tick, NoDecoyWhileTheBossIsHiddenOrInTheSecondPhase) {
    Fight hidden;
    // In the hidden move (routine 16) and in the second phase, the update spawns no decoy.
    hidden.at(16);
    hidden.tick();
    EXPECT_TRUE(hidden.decoys().empty());
    Fight second;
    second.at(8, 2);
    second.tick();
    EXPECT_TRUE(second.decoys().empty());
}

TEST(Boss6Tick, SecondPhaseNeedlesFollowThePlanUnderTheCap) {
    Fight f;
    f.at(24, 2);
    f.object.x = CX + 160;
    f.object.y = CY + 96;
    // After 36 ticks the second-phase volley has fired. Shot i uses mapping 840 + 2 * (i / 4), so
    // shots 28 to 30 of the cut eighth fan use 854.
    f.ticks(36);
    std::vector<std::uint16_t> mappings;
    for (const Projectile& p : f.harness.projectiles) mappings.push_back(p.mapping);
    // Eight fans of four, directions 0, 2, ..., 14; the cap of 31 cuts the last.
    ASSERT_EQ(mappings.size(), 31u);
    for (std::size_t i = 0; i < mappings.size(); ++i) EXPECT_EQ(mappings[i], 840 + 2 * (i / 4)) << i;
    // The last shot that does spawn has break_sound.on cleared.
    EXPECT_EQ(f.harness.projectiles.back().break_sound.on, 0);
}

TEST(Boss6Tick, SecondPhaseAppearanceFadesTheHealthColoursAndTakesTheDoorwaysAttack) {
    Fight f;
    f.at(20, 2);
    f.w(work::STATION) = 3;
    f.object.health = 9;
    // The second-phase appearance plays sound 1 only once, where the first phase played it three
    // times.
    f.tick();
    EXPECT_EQ(f.count_sound(sound(1)), 1u);
    f.ticks(15);
    EXPECT_TRUE(palette_ops(f.harness.signals).empty());
    f.tick();
    // On the 17th tick, the line steps toward palette 2 of the health palettes, with health 9 set.
    // The boss then goes to routine 32 rather than 24.
    EXPECT_EQ(palette_ops(f.harness.signals), std::vector<PaletteOp>{PaletteOp::step_line(boss().health_palette.palettes[2], 1)});
    f.ticks(35);
    EXPECT_EQ(f.object.routine, 32);
}

TEST(Boss6Tick, ThrownRocksRiseOrStartStoppedAndTheCapEndsTheThrow) {
    struct Case {
        const char* name;
        std::int32_t y;
        // taken is the number of shots already in the list before the throw tick, and rocks the
        // number of rocks expected to be added.
        std::size_t taken;
        std::size_t rocks;
    };
    const Case cases[] = {
        {"rising", CY + 96, 0, 3},
        {"near the top: stopped", 100, 0, 3},
        {"the cap refuses the second", CY + 96, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        f.at(32, 2);
        f.object.x = CX + 100;
        f.object.y = c.y;
        f.object.facing = 0;
        // The rocks leave on the 32nd tick of routine 32, at frame 823.
        f.ticks(31);
        f.harness.projectiles.resize(c.taken, Projectile::enemy_shot());
        f.tick();
        EXPECT_EQ(f.object.mapping, 792 + 31);
        EXPECT_EQ(f.count_sound(sound(5)), c.rocks);
        ASSERT_EQ(f.harness.projectiles.size(), c.taken + c.rocks);
        const bool stopped = c.y == 100;
        for (std::size_t j = 0; j < c.rocks; ++j) {
            const Projectile& p = f.harness.projectiles[c.taken + j];
            EXPECT_EQ(p.x, CX + 100 - 32);
            EXPECT_EQ(p.y, c.y - (stopped ? 160 : 56));
            EXPECT_EQ(p.vx, stopped ? 0 : 0x20000);
            EXPECT_EQ(p.ay, stopped ? 0 : -0x2000);
            EXPECT_EQ(p.lifetime, (stopped ? 4000 : 1000) + j);
            EXPECT_EQ(p.mapping, 920);
            EXPECT_EQ(p.art_word, 0x4000);
            EXPECT_EQ(p.contact_damage, 4);
            EXPECT_EQ(p.break_effect.tag, play::objects::BreakEffect::NONE);
        }
    }
}

// Builds an enemy shot owned by slot 0. The boss's update treats lifetime as a code: 180 for
// needles, 1000+ for rocks and 2000+ for spikes.
Projectile owned(std::uint16_t lifetime, std::uint16_t age) {
    Projectile p = Projectile::enemy_shot();
    p.owner = 0;
    p.lifetime = lifetime;
    p.age = age;
    return p;
}

TEST(Boss6Programs, ARisingRockStopsAboveTheBossAndKeepsItsAgeCappedAtAThousand) {
    struct Case {
        std::uint16_t life, age, stopped_life;
        std::uint16_t mapping;
    };
    // The mapping is rock frame (age >> 1) mod 6; the code 4000 + 3k + j.
    const Case cases[] = {{1001, 5, 4016, 922}, {1002, 1200, 7002, 920}, {1000, 1000, 7000, 922}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        Fight f;
        f.at(8, 2);
        // With the boss at CY + 300, the rocks stop at CY + 140, 160 above it. A
        // one-pixel-per-tick rock at CY + 141 reaches that line in this tick.
        f.object.y = CY + 300;
        Projectile p = owned(c.life, c.age);
        p.y = CY + 141;
        p.vy = -0x10000;
        p.ay = -0x2000;
        f.harness.projectiles = {p};
        f.tick();
        const Projectile& r = f.harness.projectiles[0];
        EXPECT_EQ(r.lifetime, c.stopped_life);
        EXPECT_EQ(r.y, CY + 140);
        EXPECT_EQ(r.vy, 0);
        EXPECT_EQ(r.ay, 0);
        EXPECT_EQ(r.mapping, c.mapping);
    }
    // Still two pixels short: it keeps rising.
    Fight f;
    f.at(8, 2);
    f.object.y = CY + 300;
    Projectile p = owned(1000, 4);
    // CY + 142 moves only to CY + 141, so the lifetime code and speed are left alone.
    p.y = CY + 142;
    p.vy = -0x10000;
    f.harness.projectiles = {p};
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].lifetime, 1000);
    EXPECT_EQ(f.harness.projectiles[0].vy, -0x10000);
}

TEST(Boss6Programs, AStoppedRockDriftsStopsAndHomesInWithTwoSounds) {
    // Rock j = 2 stopped at k = 1000: drift at 1001, stop at 1070, home at 1101.
    Fight f;
    f.at(8, 2);
    // Lifetime 7002 is a rock with j = 2 stopped at k = 1000.
    Projectile p = owned(7002, 1001);
    p.x = CX + 100;
    p.y = CY + 50;
    f.harness.projectiles = {p};
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].vx, 0x10000);
    EXPECT_EQ(f.harness.projectiles[0].fx, 1);
    f.harness.projectiles[0].age = 1070;
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].vx, 0);
    f.harness.projectiles[0].age = 1101;
    f.player_x = CX + 140;
    // The player is 40 to the right and 40 below the rock's point 16 pixels down. Both axes are
    // equal, so both get the full speed 0x40000.
    f.player_y = CY + 50 + 16 + 40;
    f.tick();
    EXPECT_EQ(f.harness.projectiles[0].vx, 0x40000);
    EXPECT_EQ(f.harness.projectiles[0].vy, 0x40000);
    // On the homing tick, sound 6 plays and then sound 5.
    EXPECT_EQ(f.harness.sounds, (std::vector<std::uint8_t>{sound(6), sound(5)}));
}

TEST(Boss6Programs, HomingSpeedsTowardThePlayer) {
    struct Case {
        std::int32_t dx, dy, vx, vy;
    };
    // The larger axis gets 0x40000 and the other scales with it, so (40, 20) gives 0x20000. For
    // (1, 1000) the small axis comes to 260.
    const Case cases[] = {
        {0, 30, 0, 0x40000},        {0, -30, 0, -0x40000},     {30, 0, 0x40000, 0},
        {-40, -40, -0x40000, -0x40000}, {40, 20, 0x40000, 0x20000}, {-40, 20, -0x40000, 0x20000},
        {20, -40, 0x20000, -0x40000}, {1, 1000, 4 * 65, 0x40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        Fight f;
        f.at(8, 2);
        // Rock j = 1 stopped at k = 0 homes at age 0 + 1 + 71.
        Projectile p = owned(4001, 72);
        p.x = CX + 100;
        p.y = CY + 50;
        f.harness.projectiles = {p};
        f.player_x = p.x + c.dx;
        f.player_y = p.y + 16 + c.dy;
        f.tick();
        EXPECT_EQ(f.harness.projectiles[0].vx, c.vx);
        EXPECT_EQ(f.harness.projectiles[0].vy, c.vy);
    }
}

TEST(Boss6Programs, FloorSpikesRiseAfterTheirWaitAndDropAway) {
    struct Case {
        std::uint16_t life, age;
        std::int32_t y;
        std::int32_t vy;
    };
    // Lifetime 2000 + wait. A spike sits at CY + 400 until its wait, jumps to CY + 288, and rises
    // 10 a tick to rest at CY + 216. For example, wait 70 at age 77 gives 288 - 70 = 218. Spike
    // 2020 drops away at age 58 with vy 0x12000.
    const Case cases[] = {
        {2020, 19, CY + 400, 0}, {2020, 20, CY + 288, 0},       {2020, 25, CY + 238, 0},
        {2070, 77, CY + 218, 0}, {2120, 128, CY + 216, 0},      {2020, 58, CY + 216, 0x12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.life << " at " << c.age);
        Fight f;
        f.at(8, 2);
        Projectile p = owned(c.life, c.age);
        p.mapping = 887;
        p.y = CY + 400;
        f.harness.projectiles = {p};
        f.tick();
        EXPECT_EQ(f.harness.projectiles[0].y, c.y);
        EXPECT_EQ(f.harness.projectiles[0].vy, c.vy);
    }
}

TEST(Boss6Programs, NeedlesLoseTheirTerrainContactInTheDoorwayBand) {
    // Only needles from CY + 104 to CY + 127 lose their stopped flag. 103 and 128 fall just
    // outside that band.
    for (std::int32_t sy : {103, 104, 127, 128}) {
        SCOPED_TRACE(sy);
        Fight f;
        f.at(8, 2);
        Projectile p = owned(180, 3);
        p.mapping = 845;
        p.y = CY + sy;
        p.stopped = 1;
        f.harness.projectiles = {p};
        f.tick();
        EXPECT_EQ(f.harness.projectiles[0].stopped, sy >= 104 && sy <= 127 ? 0 : 1);
    }
}

TEST(Boss6Tick, TheLeapSetsSpikesBouncesAndLandsAtTheEdge) {
    Fight f;
    f.at(36, 2);
    f.integrate = true;
    // From doorway 0 facing right, the leap places spikes at screen x 48, 160 and 272. The nearest
    // spike has the shortest wait.
    f.w(work::STATION) = 0;
    f.object.facing = 1;
    f.object.x = CX + 48;
    f.object.y = CY + 176;
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 3u);
    const std::uint16_t lives[] = {2020, 2070, 2120};
    const std::int32_t xs[] = {48, 160, 272};
    for (std::size_t i = 0; i < 3; ++i) {
        const Projectile& p = f.harness.projectiles[i];
        EXPECT_EQ(p.lifetime, lives[i]);
        EXPECT_EQ(p.x, CX + xs[i]);
        EXPECT_EQ(p.y, CY + 288);
        EXPECT_EQ(p.mapping, 887);
        EXPECT_EQ(p.contact_damage, 5);
        EXPECT_EQ(p.pass_through, 1);
    }
    EXPECT_EQ(f.object.vx, 0x18000);
    EXPECT_EQ(f.object.routine, 36);
    // Bounces on the ground (32 ticks a flight) until the right edge stops
    // it, then lands.
    int ticks = 1;
    // Each flight lasts 32 ticks, so more than 96 ticks means at least three flights before the
    // edge ends the leap at doorway 2, facing left.
    for (; ticks < 600 && f.object.routine == 36; ++ticks) f.tick();
    EXPECT_GT(ticks, 96);
    EXPECT_EQ(f.object.routine, 8);
    EXPECT_EQ(f.object.y, CY + 176);
    EXPECT_GT(f.object.x - CX, 255);
    EXPECT_EQ(f.w(work::STATION), 2);
    EXPECT_EQ(f.object.facing, 0);
    EXPECT_EQ(f.object.vx, 0);
}

TEST(Boss6Tick, FloorSpikesLeaveTheShotPassAtTheirWaitCodes) {
    Fight f;
    f.at(36, 2);
    f.object.facing = 0;
    f.tick();
    ASSERT_EQ(f.harness.projectiles.size(), 3u);
    // Facing left reverses the spike order, so the nearest spike is still at the 2020 code...
    // rather, the far side now comes first and the order of the codes is reversed.
    const std::uint16_t lives[] = {2120, 2070, 2020};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.harness.projectiles[i].lifetime, lives[i]);
        // Player-side projectile updates leave the spike alive at age lifetime - 2 and kill or
        // remove it at lifetime - 1.
        for (const std::uint16_t age : {static_cast<std::uint16_t>(lives[i] - 2), static_cast<std::uint16_t>(lives[i] - 1)}) {
            support::player_combat::Armed a;
            Projectile p = f.harness.projectiles[i];
            p.age = age;
            a.c.lists.projectiles = {p};
            play::hits::CombatEvents events;
            a.c.update_projectiles(true, {}, CX, CY, a.terrain, events);
            EXPECT_EQ(a.c.lists.projectiles.empty() || a.c.lists.projectiles[0].alive == 0, age == lives[i] - 1) << age;
        }
    }
}

TEST(Boss6Tick, TheLeapSnapsToEightPixelsOnSolidGroundAboveTheDoorway) {
    Fight f;
    f.at(36, 2);
    f.w(work::STATION) = 2;
    f.w(work::COUNT) = 5;
    f.object.x = CX + 40;
    f.object.y = CY + 163;
    f.object.vx = 0;
    f.object.vy = 0x10000;
    // Solid cells from CY + 150 to CY + 169 sit under the falling boss. Landing snaps y down to
    // the 8-pixel line at CY + 160 and sends the boss back to doorway 0.
    f.terrain.fill(CX, CY + 150, 100, 20, 1);
    f.tick();
    EXPECT_EQ(f.object.y, CY + 160);
    EXPECT_EQ(f.object.routine, 8);
    EXPECT_EQ(f.w(work::STATION), 0);
}

TEST(Boss6Tick, TheDeathExplodesCrumblesAndEndsThePart) {
    Fight f;
    f.at(44, 2);
    f.w(work::BEATEN) = 1;
    f.object.x = CX + 160;
    f.object.y = CY + 96;
    f.object.mapping = 0;
    f.object.stored_box.reset();
    std::size_t booms = 0;
    // Throughout the 120 explosion ticks, forced event 6 is written and two blast effects appear
    // every tick. The boom sound plays 8 times.
    for (int t = 0; t < 120; ++t) {
        f.tick();
        EXPECT_EQ(f.forced, 6);
        EXPECT_EQ(f.harness.effects.size(), 2u);
        booms += f.count_sound(sound(2));
        if (t == 0) {
            // No box: from (x, y - 16), blast offset 0 (-18, 0).
            EXPECT_EQ(f.harness.effects[0].x, CX + 160 - 18);
            EXPECT_EQ(f.harness.effects[0].y, CY + 80);
            EXPECT_EQ(f.harness.effects[0].facing, 0);
            EXPECT_EQ(f.harness.effects[1].facing, 1);
            EXPECT_EQ(f.harness.effects[0].vy, -0x10000);
        }
    }
    EXPECT_EQ(booms, 8u);
    EXPECT_EQ(f.object.routine, 48);
    // After 40 quiet ticks, one tick spawns 20 crumble pieces and plays only command 0xFC. Piece 6
    // sits at (x - 12, y - 38).
    f.ticks(40);
    EXPECT_TRUE(f.harness.effects.empty());
    f.tick();
    EXPECT_EQ(f.harness.effects.size(), 20u);
    EXPECT_EQ(f.harness.effects[6].x, CX + 160 - 24 + 12);
    EXPECT_EQ(f.harness.effects[6].y, CY + 96 - 48 + 10);
    EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{0xFC});
    // The object stays active for 138 more ticks. The next tick signals the next substage and
    // leaves the object dying with no lingering.
    f.ticks(138);
    EXPECT_EQ(f.object.state, play::objects::ACTIVE);
    f.tick();
    EXPECT_EQ(payloads<signals::NextSubstage>(f.harness.signals).size(), 1u);
    EXPECT_EQ(f.object.state, play::objects::DYING);
    EXPECT_EQ(f.object.lingering, 0);
}

TEST(Boss6Tick, ABeatenBossReturnsToDoorwayOneAndExplodes) {
    Fight f;
    f.at(16, 2);
    f.w(work::BEATEN) = 1;
    // A beaten boss's move always picks doorway 1. It reaches the appearance after 64 ticks.
    f.ticks(64);
    EXPECT_EQ(f.w(work::STATION), 1);
    EXPECT_EQ(f.object.routine, 20);
    f.tick();
    // A rising puff every tick while beaten.
    EXPECT_EQ(f.harness.effects.size(), 1u);
    // Fifty-two ticks into the appearance, the beaten boss goes to routine 44 and plays sound 4.
    f.ticks(51);
    EXPECT_EQ(f.object.routine, 44);
    EXPECT_EQ(f.count_sound(sound(4)), 1u);
}

TEST(Boss6Tick, SecondPhaseDebrisFallsEveryThirtyTwoTicks) {
    Fight f;
    f.at(40, 2);
    f.harness.random = 0;
    // The debris falls on the 32nd tick of routine 40. With random seeded at 0 its draws are
    // fixed, giving one effect of kind 19.
    f.ticks(31);
    f.tick();
    // Draws 1, 6, 31: r1 odd falls slowly, r2 = 6 across, r3 odd sets 0x40.
    ASSERT_EQ(f.harness.effects.size(), 1u);
    const play::objects::Effect& e = f.harness.effects[0];
    EXPECT_EQ(e.kind, 19);
    EXPECT_EQ(e.x, CX + 6);
    EXPECT_EQ(e.y, CY);
    EXPECT_EQ(e.vy, 0xA000);
    EXPECT_EQ(e.mapping, 747);
    EXPECT_EQ(e.flags, 0x40);
    EXPECT_EQ(e.layer, 1);
    EXPECT_EQ(e.kind_arg, 1);
}

TEST(Boss6Tick, TheAttackCheckMeetsThePlayersAttackWhileStanding) {
    struct Case {
        const char* name;
        std::uint16_t routine;
        std::uint8_t step;
        std::int32_t attack_x;
        std::uint8_t met;
    };
    // The box centre: x + 4 facing left, y + 24; half sizes 12 and 20.
    const Case cases[] = {
        {"standing, overlapping", 8, 1, CX + 104 + 4 + 15, 1},
        {"standing, just apart", 8, 1, CX + 104 + 4 + 16, 0},
        {"vanishing", 12, 1, CX + 108, 0},
        {"rocks in the first phase", 32, 1, CX + 108, 0},
        {"rocks in the second phase", 32, 2, CX + 108, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        f.at(c.routine, c.step);
        f.object.mapping = 600;
        f.object.facing = 0;
        f.object.x = CX + 104;
        f.object.y = CY + 100;
        f.attack_box = combat::mapping::Box{c.attack_x, CY + 124, 4, 4};
        f.tick();
        // attack_mark always matches attack_met in these cases.
        EXPECT_EQ(f.attack_met, c.met);
        EXPECT_EQ(f.attack_mark, c.met);
    }
}

}  // namespace
