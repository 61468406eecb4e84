/*
 * Checks how Boss5 loads its values from a preset image, how its script sequencer picks routines,
 * and what its ticks do: the opening, the shake, the hurt tint, hits, hops, charges, sweeps, the
 * death and the spark helper. The tests after the load tests build a Fight. It holds a loaded
 * Boss5, a context harness whose lists collect signals, sounds, effects, children and projectiles,
 * a terrain grid and one Enemy. A test seeds work words through `w` or `at_routine`, ticks, and
 * reads the lists, often emptying them with `clear` first so that each tick's output can be read
 * alone.
 */
#include "bosses/boss5/boss5.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bosses/boss5/parts.hpp"
#include "bosses/boss5/state.hpp"
#include "bosses/bosses.hpp"
#include "support/cart/boss_presets/boss5.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"
#include "support/combat/signal_list.hpp"
#include "support/movement/grid_terrain.hpp"

namespace {

using bosses::boss5::Boss5;
using play::hits::PaletteOp;
using play::objects::Enemy;
using play::objects::Projectile;
namespace signals = play::hits::signals;
namespace work = bosses::boss5::work;
using Image = std::vector<std::uint8_t>;

// The shared preset image, returned by reference; tests that patch bytes copy it into their own
// Image first.
const Image& boss_image() { return support::preset_image("boss5"); }

// Unwraps the loader's result and throws the reader's error text, so a bad image stops the test at
// once instead of leaving an empty boss.
Boss5 load(const Image& image = boss_image()) {
    auto boss = Boss5::load(image);
    if (!boss) throw std::runtime_error(boss.error());
    return *boss;
}

using support::palette_ops;
using support::payloads;

// One boss object and the lists its ticks fill; the player stands at `player_x`.
struct Fight {
    // Each Fight loads its own boss from the preset; tests may replace or edit it, for example by
    // clearing a script.
    Boss5 boss = load();
    support::enemies::CtxHarness harness;
    support::GridTerrain terrain{1024, 512};
    Enemy object;
    std::int32_t player_x = 0, player_y = 300;
    std::uint8_t cue = 0, level = 0;

    // Health 24 is the value the opening test still expects after its first tick.
    Fight() {
        object.state = play::objects::ACTIVE;
        object.health = 24;
    }
    // A reference to one of the object's work words, so a test can both seed and read it.
    std::int32_t& w(std::size_t word) { return object.work[word]; }
    // Projectiles are not cleared, so shots pushed on earlier ticks stay in the list; the hop test
    // counts rubble that way.
    void clear() {
        harness.signals.clear();
        harness.sounds.clear();
        harness.effects.clear();
        harness.children.clear();
    }
    // Builds a fresh context on every call, copying the player position, the boss cue and the
    // level, so changing these fields affects the next tick.
    enemies::ctx::Ctx ctx() {
        enemies::ctx::Ctx c = harness.ctx();
        c.player_x = player_x;
        c.player_y = player_y;
        c.boss.boss_cue = cue;
        c.boss.level = level;
        return c;
    }
    // The age rises before `update`, so the first tick of a Fight runs at age 1; each tick gets a
    // default Spawn.
    void tick() {
        ++object.age;
        enemies::ctx::Ctx c = ctx();
        boss.update(c, object, play::spawns::Spawn{}, terrain);
    }
    // Starts the fight at routine `routine` of script `script`.
    void at_routine(std::uint16_t routine, std::int32_t script, std::int32_t index = 0) {
        object.routine = routine;
        w(work::STEP) = script * 256 + index;
        w(work::COUNT) = 0;
        w(work::ANCHOR_X) = 200;
        w(work::ANCHOR_Y) = 208;
    }
};

// Every value is compared with the preset's default data, except the values read in place and the
// fixed values at the end.
TEST(Boss5Load, ReadsTheRecordOfTheImage) {
    const Image& image = boss_image();
    const support::boss5::Data d = support::boss5::default_data();
    const Boss5 b = load();
    for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(b.scripts[k], d.scripts[k]) << k;
    EXPECT_EQ(b.waits, d.waits);
    EXPECT_EQ(b.choices, d.choices);
    for (const auto& p : b.death_palettes) EXPECT_EQ(p, d.death_palette);
    EXPECT_EQ(b.health_minus_one, d.health_minus_one);
    EXPECT_EQ(b.rubble_mappings, d.rubble_mappings);
    EXPECT_EQ(b.rubble_damage, d.rubble_damage);
    EXPECT_EQ(b.turn_word, d.turn_word);
    EXPECT_EQ(b.rubble_flags, d.rubble_flags);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(b.blast_points[k], (bosses::Pair{d.blast_points[k].first, d.blast_points[k].second}));
    EXPECT_EQ(b.hurt_threshold, d.hurt_threshold);
    EXPECT_EQ(b.hurt_step, d.hurt_step);
    // With the preset's bytes the tint covers 12 colours; the next test shows the cap of 16.
    EXPECT_EQ(b.tint_count, 12u);
    EXPECT_EQ(b.shake_table, d.shake);
    // The sound bytes are read in place; the colours are colour lines 59 and 67.
    EXPECT_EQ(b.charge_sound, image[0x5E06]);
    EXPECT_EQ(b.landing_sound, image[0x5FA6]);
    EXPECT_EQ(b.blast_sound, image[0x6066]);
    EXPECT_EQ(b.final_sound, image[0x5E86]);
    for (std::size_t c = 0; c < 16; ++c) {
        // Each colour is a big-endian word: the even byte is the high half.
        EXPECT_EQ(b.hurt_palette[c], image[0x427C2 + 2 * c] << 8 | image[0x427C3 + 2 * c]);
        EXPECT_EQ(b.charge_palette[c], image[0x428C2 + 2 * c] << 8 | image[0x428C3 + 2 * c]);
    }
    // These are constants in Boss5, not read from the image.
    EXPECT_EQ(b.anchor_start, (std::array<std::int32_t, 2>{200, 216}));
    EXPECT_EQ(b.body_mappings, (std::array<std::uint16_t, 2>{0x2C3, 0x2C4}));
}

// The 20 bytes at `at` are 0, 4, ..., 76 with no 0xFF among them, so script 2 stops at sixteen
// bytes, the last being 4 × 15 = 60. Script 3 points at a lone 0xFF and comes out empty.
TEST(Boss5Load, ScriptsStopAtTheirEndByteOrSixteenBytesAndTheTintAtSixteenColours) {
    Image image = boss_image();
    const std::uint32_t at = 0xD1000;
    for (std::uint32_t i = 0; i < 20; ++i) image[at + i] = static_cast<std::uint8_t>(4 * i);
    // The header holds one 4-byte pointer per script starting at 0x3073E, so script k's pointer
    // sits at 0x3073E + 4k.
    support::put_long(image, 0x3073E + 8, at);          // script 2: sixteen bytes, no end byte
    support::put_long(image, 0x3073E + 12, at + 20);    // script 3: the end byte first
    image[at + 20] = 0xFF;
    // A value above sixteen here still yields a tint_count of 16.
    image[0x30DD3] = 0x20;
    const Boss5 b = load(image);
    ASSERT_EQ(b.scripts[2].size(), 16u);
    EXPECT_EQ(b.scripts[2].back(), 60);
    EXPECT_TRUE(b.scripts[3].empty());
    EXPECT_EQ(b.tint_count, 16u);
}

// Each case cuts the image so that one read runs past its end. The error text names the width of
// the read and its address as six lower-case hex digits.
TEST(Boss5Load, ReadsOutsideTheImageFailWithTheReadersMessage) {
    struct Case {
        const char* name;
        std::uint32_t pointer;  // of script 0; the others read the header
        std::size_t size;       // the image cut to this length
        std::string message;
    };
    const Case cases[] = {
        {"a script running off the end", 0xFFFFE, 0x100000, "truncated ROM byte at $100000"},
        {"the death palette cut", 0x100, 0x30F40, "truncated ROM word at $030f40"},
        {"the hurt palette cut", 0x100, 0x427C8, "truncated ROM word at $0427c8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = boss_image();
        // Scripts read from the header stop after sixteen bytes.
        for (std::uint32_t k = 0; k < 7; ++k) support::put_long(image, 0x3073E + 4 * k, 0x100);
        // Only script 0 gets the case's pointer; the other six keep reading at 0x100.
        support::put_long(image, 0x3073E, c.pointer);
        // These two zero bytes contain no end byte, so the script at 0xFFFFE keeps reading until
        // it reaches 0x100000, just past a 0x100000-byte image.
        image[0xFFFFE] = image[0xFFFFF] = 0;
        image.resize(c.size);
        const auto b = Boss5::load(image);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error(), c.message);
    }
}

// `bosses::fight` picks the behaviour for round index 4 from the entry image; the checks pin its
// contract answers.
TEST(Boss5Load, RoundIndexFourFightsWithTheWalkingMachine) {
    const auto fight = bosses::fight(support::preset_image("boss-entry"), 4);
    ASSERT_TRUE(fight) << fight.error();
    const enemies::Behavior& b = **fight;
    EXPECT_EQ(b.label(0x100), "Boss5 $30654 (+ core, part C)");
    EXPECT_FALSE(b.touches_player());
    EXPECT_TRUE(b.integrates());
    EXPECT_TRUE(b.scores());
    EXPECT_FALSE(b.shocks());
    EXPECT_EQ(b.initial_mapping(0x100), 0);
    // Ninjutsu damage passes through unchanged: 7 in, 7 out.
    EXPECT_EQ(b.ninjutsu_damage(0x100, 7), 7);
}

// `enter` reads the step word. If the index lies inside the script, it takes the routine at that
// index and keeps the step. Past the end, it moves to index 0 of the next script (0 to 1, 3 to 4)
// or of the same one (1, 4, 6). An unknown script falls back to routine 76. For example, 0x002 is
// past script 0's two entries, so it becomes 0x100 and takes script 1's first routine, 40.
TEST(Boss5Sequencer, PicksTheScriptsRoutineOrMovesToTheNextScript) {
    struct Case {
        const char* name;
        std::int32_t step;
        std::int32_t step_after;
        std::uint16_t routine;
    };
    // Scripts of the preset: 0 {16, 8}, 1 {40, 60, 32, 48, 68, 132}, 2 {76},
    // 3 {24, 8}, 4 {100, 36, 52, 108, 92}, 5 {80}, 6 {116}.
    const Case cases[] = {
        {"inside script 1", 0x102, 0x102, 32},
        {"script 0 used up", 0x002, 0x100, 40},
        {"script 1 repeats", 0x106, 0x100, 40},
        {"script 3 leads into 4", 0x302, 0x400, 100},
        {"script 4 repeats", 0x405, 0x400, 100},
        {"script 6 repeats", 0x601, 0x600, 116},
        {"no script 7", 0x700, 0x700, 76},
        {"a negative step", -1, -256, 76},
    };
    Fight f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.w(work::STEP) = c.step;
        // A non-zero count shows that `enter` always resets it.
        f.w(work::COUNT) = 9;
        f.boss.enter(f.object);
        EXPECT_EQ(f.w(work::STEP), c.step_after);
        EXPECT_EQ(f.object.routine, c.routine);
        EXPECT_EQ(f.w(work::COUNT), 0);
    }
    // An empty script falls back to the wait, which lasts the level's wait.
    f.boss.scripts[2].clear();
    f.w(work::STEP) = 0x201;
    f.boss.enter(f.object);
    EXPECT_EQ(f.object.routine, 76);
    f.level = 5;  // level 1 after masking: 60 ticks
    // The first tick leaves routine 76 for the wait routine 80; the loop then counts the ticks the
    // wait lasts.
    f.tick();
    EXPECT_EQ(f.object.routine, 80);
    int ticks = 0;
    // The cap of 200 stops a routine that never leaves 80 from hanging the test.
    while (f.object.routine == 80 && ticks < 200) {
        f.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(f.object.routine, 76);
}

// One tick of routine 0 sets up the body (health, hit and kill routines, art word, first body
// mapping), spawns two children with code 0x7C, and reports the arena setup through signals.
TEST(Boss5Tick, TheOpeningSpawnsBothPartsAndReportsTheBody) {
    Fight f;
    f.object.routine = 0;
    f.object.facing = 0;
    f.tick();
    EXPECT_EQ(f.object.health, 24);
    EXPECT_EQ(f.object.hit_routine, 144);
    EXPECT_EQ(f.object.kill_routine, 116);
    EXPECT_EQ(f.object.art_word, std::optional<std::uint16_t>{0x4100});
    EXPECT_EQ(f.object.routine, 16);
    EXPECT_EQ(f.object.mapping, 0x2C3);
    EXPECT_EQ((std::pair{f.object.x, f.object.y}), (std::pair{204, 392}));
    EXPECT_EQ(f.harness.children.size(), 2u);
    ASSERT_EQ(f.harness.children.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(f.harness.children[k].code, 0x7C);
        // The children take routines 0 and 48, the routines the parts tests drive as the upper and
        // the lower part.
        EXPECT_EQ(f.harness.children[k].enemy.routine, k == 0 ? 0 : 48);
        EXPECT_EQ(f.harness.children[k].enemy.x, 204);
        EXPECT_EQ(f.harness.children[k].enemy.y, k == 0 ? 392 : 448);
    }
    const auto& s = f.harness.signals;
    ASSERT_GE(s.size(), 5u);
    EXPECT_TRUE(play::hits::read<signals::FrontLayer>(s[0]));
    EXPECT_EQ(play::hits::read<signals::LimitPlayerX>(s[1])->value, 432);
    EXPECT_EQ(play::hits::read<signals::SectionLimit>(s[2])->value, 128);
    EXPECT_EQ(play::hits::read<signals::GameValue>(s[3])->value, 0);
    // The last signal carries the anchor, which starts at anchor_start (200, 216).
    EXPECT_EQ(play::hits::read<signals::PlanePosition>(s.back()),
              (signals::PlanePosition{0, 200, 216}));
}

// After a landing sets the shake to 19, each tick reports the offset through the first GameValue
// signal.
TEST(Boss5Tick, TheShakeOffsetComesFromTheTableOnEvenCounters) {
    Fight f;
    // Routine 8 at script 0, index 1 is the landing.
    f.at_routine(8, 0, 1);
    f.tick();  // landing: shake 19
    std::vector<std::int32_t> offsets;
    for (int t = 0; t < 20; ++t) {
        f.clear();
        // Putting the boss back in the wait before each tick leaves only the shake changing
        // between ticks.
        f.object.routine = 80;
        f.tick();
        offsets.push_back(payloads<signals::GameValue>(f.harness.signals).at(0).value);
    }
    // 18, 17, ..., 1, 0, 0: entry 2k is k in the preset's table.
    const std::vector<std::int32_t> expected = {9, 0, 8, 0, 7, 0, 6, 0, 5, 0, 4, 0, 3, 0, 2, 0, 1, 0, 0, 0};
    EXPECT_EQ(offsets, expected);
}

// The preset's colours 0, 11 and 12 are overwritten so the tint's raise, its cap at 15 and its
// 12-colour range can each be seen.
TEST(Boss5Tick, TheHurtTintRaisesRedInSixteenBitsEveryFourthFlashTick) {
    Image image = boss_image();
    support::put_word(image, 0x427C2, 0x024D);      // red 13
    support::put_word(image, 0x427C2 + 22, 0x0E4F); // colour 11, red 15
    support::put_word(image, 0x427C2 + 24, 0x0123); // colour 12: beyond the tint
    Fight f;
    f.boss = load(image);
    // Script 5 sits in the wait, so the flash is the only thing that emits palette ops.
    f.at_routine(80, 5);
    f.w(work::FLASH) = 6;
    f.w(work::HURT_LEVEL) = 1;
    std::vector<std::size_t> tinted_at;
    for (int t = 0; t < 8; ++t) {
        f.clear();
        f.tick();
        const auto ops = palette_ops(f.harness.signals);
        // Op number 4 is the tint; ticks without one are skipped.
        const auto tint = std::find_if(ops.begin(), ops.end(), [](const PaletteOp& op) { return op.number == 4; });
        if (tint == ops.end()) continue;
        tinted_at.push_back(static_cast<std::size_t>(t));
        EXPECT_EQ(tint->line, 1);
        EXPECT_EQ(tint->count, 12);
        EXPECT_EQ(tint->colours[0], 0x024F);   // 13 + 2 capped at 15
        EXPECT_EQ(tint->colours[11], 0x0E4F);
        EXPECT_EQ(tint->colours[12], 0x0123);  // outside the first tint_count colours
    }
    // flash 6 → 5, 4 (tinted), 3, 2, 1, 0 (tinted), then no flash.
    EXPECT_EQ(tinted_at, (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(f.w(work::FLASH), 0);
}

// The answer depends on the script and the flash. Scripts 0, 2 and 5 answer 2. Scripts 1 and 4
// answer 3, or 2 while a flash runs. Scripts 3, 6 and 7 answer 0. `hit_by` with damage 4 gives the
// same answers.
TEST(Boss5Hits, AnswersByScriptAndFlash) {
    struct Case {
        std::int32_t script;
        std::int32_t flash;
        std::uint8_t answer;
    };
    const Case cases[] = {{0, 0, 2}, {2, 0, 2}, {5, 0, 2}, {1, 0, 3}, {4, 0, 3},
                          {1, 5, 2}, {4, 1, 2}, {3, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    Fight f;
    for (const Case& c : cases) {
        // Index 1 keeps each step inside its script.
        f.w(work::STEP) = c.script * 256 + 1;
        f.w(work::FLASH) = c.flash;
        EXPECT_EQ(f.boss.hit(f.object), c.answer) << c.script << " " << c.flash;
        EXPECT_EQ(f.boss.hit_by(f.object, 0x100, 4), c.answer);
    }
}

// A hurt hit in script 1 keeps routine 32. It starts a 64-tick flash, may raise the hurt level,
// and raises the lower part's command from 0x21 to 0x31.
TEST(Boss5Hits, AHurtFlashesRaisesTheHurtLevelAndCommandsTheLowerPart) {
    Fight f;
    f.at_routine(32, 1, 2);
    f.w(work::COUNT) = 5;
    f.w(work::LOWER_COMMAND) = 0x21;
    f.object.health = 14;
    f.object.damage_taken = 2;
    f.object.hit_result = play::objects::HIT_HURT;
    // The previous routine is what `update` puts back after the hit.
    f.object.previous_routine = 32;
    f.tick();
    EXPECT_EQ(f.object.routine, 32);  // the hit routine is undone
    EXPECT_EQ(f.w(work::FLASH), 64);
    // H - 1 = 15 is below 20 - 0 × 4.
    EXPECT_EQ(f.w(work::HURT_LEVEL), 1);
    EXPECT_EQ(f.w(work::LOWER_COMMAND), 0x31);
    const auto ops = palette_ops(f.harness.signals);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0], PaletteOp::fill_first(0x0FF0, 1, 12));

    // With a hostile shot in the list the lower part is not commanded; at
    // level 1 the threshold is 16, so H - 1 = 16 raises nothing.
    f.clear();
    f.harness.projectiles.push_back(Projectile::enemy_shot());
    f.object.health = 15;
    f.object.damage_taken = 2;
    f.object.hit_result = play::objects::HIT_HURT;
    f.tick();
    EXPECT_EQ(f.w(work::HURT_LEVEL), 1);
    EXPECT_EQ(f.w(work::LOWER_COMMAND), 0x31);
}

// At health 10, script 1 jumps to the phase change without a flash and sends the upper part 0x23.
// Script 4 flashes as a normal hurt and keeps its step.
TEST(Boss5Hits, LowHealthInTheFirstPhaseChangesPhaseWithoutAFlash) {
    for (const std::int32_t script : {1, 4}) {
        SCOPED_TRACE(script);
        Fight f;
        f.at_routine(68, script, 3);
        f.w(work::UPPER_COMMAND) = 0x12;
        f.object.health = 10;
        f.object.hit_result = play::objects::HIT_HURT;
        f.object.previous_routine = 68;
        f.tick();
        const auto ops = palette_ops(f.harness.signals);
        // Op number 7 is the hurt flash.
        const bool flashed = std::any_of(ops.begin(), ops.end(), [](const PaletteOp& op) { return op.number == 7; });
        if (script == 1) {
            EXPECT_FALSE(flashed);
            EXPECT_EQ(f.w(work::STEP), 0x300);
            EXPECT_EQ(f.object.routine, 28);  // 24 ran at once and moved on
            EXPECT_EQ(f.w(work::UPPER_COMMAND), 0x23);
            EXPECT_EQ(f.w(work::HURT_LEVEL), 0);
        } else {
            EXPECT_TRUE(flashed);
            EXPECT_EQ(f.w(work::STEP), 0x403);
            EXPECT_EQ(f.w(work::FLASH), 64);
        }
    }
}

// A killing hit moves the boss to its kill routine 116 and script 6, with a 30-tick flash and a
// 180-tick timer.
TEST(Boss5Hits, TheKillingHitStartsTheDeath) {
    Fight f;
    f.at_routine(40, 1, 0);
    f.object.hit_result = play::objects::HIT_KILLED;
    f.tick();
    EXPECT_EQ(f.object.routine, 116);
    EXPECT_EQ(f.w(work::STEP), 0x600);
    EXPECT_EQ(f.object.flash_timer, 30);
    EXPECT_EQ(f.object.timer_b, 180);
}

// `hop` is called directly and returns true while the boss is in the air or landing. The heights
// are read against the anchor's 208.
TEST(Boss5Hop, RisesEightPixelsHoldsAndLandsOnTheTwentyFifthTick) {
    Fight f;
    f.at_routine(44, 1);
    std::vector<std::int32_t> heights;
    bool hopping = true;
    for (int t = 0; t < 25; ++t) {
        f.clear();
        enemies::ctx::Ctx c = f.ctx();
        hopping = f.boss.hop(c, f.object);
        EXPECT_TRUE(hopping);
        heights.push_back(208 - f.w(work::ANCHOR_Y));
    }
    const std::vector<std::int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                7, 6, 5, 4, 3, 2, 1, 0, 0};
    EXPECT_EQ(heights, expected);
    // The landing tick: sound, shake, two rubble shots in script 1, then 60 ticks of rest.
    EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{f.boss.landing_sound});
    EXPECT_EQ(f.w(work::SHAKE), 19);
    // Script 1's landing drops two rubble stones from the top of the screen.
    ASSERT_EQ(f.harness.projectiles.size(), 2u);
    for (const Projectile& p : f.harness.projectiles) {
        EXPECT_EQ(p.boss_tag, 4);
        EXPECT_EQ(p.owner, std::optional<std::size_t>{0});
        EXPECT_EQ(p.y, 0);
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 320);
        EXPECT_TRUE(p.mapping == 0x2C5 || p.mapping == 0x2C6);
        EXPECT_EQ(p.contact_damage, 2);
        EXPECT_EQ(p.priority, 1);  // the rubble flags' bit 15
        EXPECT_LT(p.delay, 64);
        // Only a stone whose delay is already 0 gets gravity at once; the others wait out their
        // delay.
        EXPECT_EQ(p.ay, p.delay == 0 ? 0x1000 : 0);
    }
    // For the 60 ticks of rest `hop` returns false and the anchor does not move.
    for (int t = 0; t < 60; ++t) {
        enemies::ctx::Ctx c = f.ctx();
        EXPECT_FALSE(f.boss.hop(c, f.object));
    }
    enemies::ctx::Ctx c = f.ctx();
    // The next hop starts by rising one pixel.
    EXPECT_TRUE(f.boss.hop(c, f.object));
    EXPECT_EQ(f.w(work::ANCHOR_Y), 207);
}

// A script 4 hop drops no stones. The second half checks how the boss's stones are handled in the
// wait.
TEST(Boss5Hop, RubbleFallsOnlyFromFirstPhaseHopsAndCountsItsLandings) {
    Fight f;
    f.at_routine(44, 4);
    for (int t = 0; t < 25; ++t) {
        enemies::ctx::Ctx c = f.ctx();
        f.boss.hop(c, f.object);
    }
    EXPECT_TRUE(f.harness.projectiles.empty());

    // Two stones of this boss and one of another owner; the ground is solid
    // from y 200 on.
    f.terrain.fill(0, 200, 1024, 312, 1);
    auto stone = [](std::int32_t y, std::uint16_t delay, std::size_t owner) {
        Projectile p = Projectile::enemy_shot();
        p.owner = owner;
        p.boss_tag = 4;
        p.y = y;
        p.x = 100;
        p.delay = delay;
        return p;
    };
    // The boss's stones are told apart by owner 0 and boss tag 4; the third stone's owner 5 marks
    // it as another object's and leaves it untouched.
    f.harness.projectiles = {stone(210, 1, 0), stone(210, 3, 0), stone(210, 0, 5)};
    f.at_routine(80, 5);
    // The first stone's delay runs out, so it gets gravity. Standing in solid ground at y 210, it
    // bounces: vy -0x10000, one bounce, phase low byte 1. The second stone's delay only drops to
    // 2. Sound table entry 37 plays once.
    f.tick();
    const auto& p = f.harness.projectiles;
    EXPECT_EQ(p[0].ay, 0x1000);
    EXPECT_EQ(p[0].phase & 0xFF, 1);
    EXPECT_EQ(p[0].bounce, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(p[0].vy), 0xFFFF0000u);
    EXPECT_EQ(p[1].delay, 2);
    EXPECT_EQ(p[1].ay, 0);
    EXPECT_EQ(p[2].ay, 0);
    EXPECT_EQ(std::count(f.harness.sounds.begin(), f.harness.sounds.end(), f.harness.shared.sound_table[37]), 1);
}

// At routine 40 a cue draws a random number, and an odd draw starts a sweep at once: routine 48,
// upper command 0x12 and the charge sound. At routine 52 the cue is ignored and no number is
// drawn.
TEST(Boss5Routines, TheCueInTheFirstPhaseStartsASweepOrShotsAtOnce) {
    for (const std::uint16_t routine : {std::uint16_t{40}, std::uint16_t{52}}) {
        Fight f;
        f.at_routine(routine, 1, 0);
        f.cue = 1;
        f.harness.random = 0;  // the draw gives 1: odd, a sweep
        f.tick();
        if (routine == 52) {
            EXPECT_EQ(f.object.routine, 52);
            EXPECT_EQ(f.harness.random, 0);
        } else {
            EXPECT_EQ(f.object.routine, 48);
            EXPECT_EQ(f.w(work::UPPER_COMMAND), 0x12);
            EXPECT_EQ(f.harness.sounds, std::vector<std::uint8_t>{f.boss.charge_sound});
        }
    }
}

TEST(Boss5Routines, ChargesFadeLineThreeAndLastSixtyOneTicks) {
    Fight f;
    f.at_routine(32, 1, 2);
    int ticks = 0, fades = 0;
    while (f.object.routine == 32 && ticks < 100) {
        f.clear();
        f.tick();
        ++ticks;
        for (const PaletteOp& op : palette_ops(f.harness.signals))
            if (op.number == 3) {
                EXPECT_EQ(op.line, 3);
                EXPECT_EQ(op.colours, f.boss.charge_palette);
                ++fades;
            }
    }
    EXPECT_EQ(ticks, 61);
    EXPECT_EQ(fades, 15);  // c = 4, 8, ..., 60
    EXPECT_EQ(f.w(work::UPPER_COMMAND), 0x11);
    EXPECT_EQ(f.object.routine, 48);
}

// A sweep lasts 60 ticks plus sweep_after's 191 or 190 steps, hence 251 or 250. The body's facing
// follows the beam's angle.
TEST(Boss5Routines, SweepsEndAfterTheirLastStepAndTurnTheBodyWithTheBeam) {
    for (const std::uint8_t facing : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(facing);
        Fight f;
        f.at_routine(48, 1, 3);
        f.object.facing = facing;
        std::vector<std::uint8_t> facings;
        int ticks = 0;
        // The cap stops a sweep that never ends from hanging the test.
        while (f.object.routine == 48 && ticks < 400) {
            f.tick();
            facings.push_back(f.object.facing);
            ++ticks;
        }
        EXPECT_EQ(ticks, facing == 0 ? 251 : 250);
        // Facing left the beam swings left first: angles below 256 face right.
        EXPECT_EQ(facings[59], 0);
        EXPECT_EQ(facings[60], facing == 0 ? 1 : 0);
        EXPECT_EQ(facings[200], facing == 0 ? 0 : 1);
    }
}

// Hops repeat until the boss stands in the player's 64-pixel column, counted as (x + 256) >> 6. It
// then ends in routine 60, facing the player, with the anchor back at 208.
TEST(Boss5Routines, HopsTakeTheBossToThePlayersColumn) {
    Fight f;
    f.at_routine(40, 1, 0);
    f.object.x = 204;
    f.player_x = 330;  // columns 7 and 9
    int ticks = 0;
    while (f.object.routine != 60 && ticks < 2000) {
        f.tick();
        ++ticks;
    }
    ASSERT_EQ(f.object.routine, 60);
    EXPECT_EQ((f.object.x + 256) >> 6, (330 + 256) >> 6);
    EXPECT_EQ(f.object.facing, 1);
    EXPECT_EQ(f.w(work::ANCHOR_Y), 208);
}

// With the count seeded at -1, the death runs 30 + 180 = 210 ticks. It makes three blasts of 16
// debris each and ends with the final sound. Then the object is DYING with no mapping, the hands
// are cleared and the next substage is signalled once.
TEST(Boss5Death, LastsThirtyAndOneHundredEightyTicksFadesTwentyThreeTimesAndEndsThePart) {
    Fight f;
    f.at_routine(116, 6);
    f.w(work::COUNT) = -1;
    std::vector<std::uint8_t> sounds;
    int fades = 0, ticks = 0, debris = 0;
    while (f.object.state == play::objects::ACTIVE && ticks < 400) {
        f.clear();
        f.tick();
        ++ticks;
        sounds.insert(sounds.end(), f.harness.sounds.begin(), f.harness.sounds.end());
        for (const PaletteOp& op : palette_ops(f.harness.signals))
            if (op.number == 3 && op.line == 1) ++fades;
        // Debris is told apart from other effects by falling straight up at -0x20000 with no
        // sideways speed and no gravity.
        for (const auto& e : f.harness.effects)
            if (e.vy == -0x20000 && e.vx == 0 && e.ay == 0) ++debris;
    }
    EXPECT_EQ(ticks, 210);
    EXPECT_EQ(fades, 23);
    EXPECT_EQ(debris, 16 * 3);
    EXPECT_EQ(f.object.state, play::objects::DYING);
    EXPECT_EQ(f.object.lingering, 0);
    EXPECT_EQ(f.object.mapping, 0);
    const std::vector<std::uint8_t> expected = {f.boss.blast_sound, f.boss.blast_sound, f.boss.blast_sound,
                                                f.boss.final_sound};
    EXPECT_EQ(sounds, expected);
    const auto& s = f.harness.signals;
    EXPECT_EQ(payloads<signals::MechHands>(s), std::vector<signals::MechHands>{signals::MechHands::none()});
    EXPECT_EQ(payloads<signals::NextSubstage>(s).size(), 1u);
    // The body sank one pixel every 8 ticks after the first.
    EXPECT_EQ(f.w(work::ANCHOR_Y), 208 + 26);
}

// Each spark steps the harness's random value as r = 5r + 1 in 16 bits and uses 9 of its bits as a
// sine index. For r = 0x1234 the next value is 0x5B05, whose low 9 bits are 261. vx reads entry
// (261 + 768) & 0x3FF = 5 and scales it by 8.5, and vy reads entry 261 | 0x200 = 773 times 8.
TEST(Boss5Effects, SparksFlyFromTheSineTable) {
    Fight f;
    enemies::ctx::Ctx c = f.ctx();
    f.harness.random = 0x1234;
    bosses::boss5::particles(c, 40, 50, 2);
    ASSERT_EQ(f.harness.effects.size(), 2u);
    std::uint16_t r = 0x1234;
    const auto& sine = f.harness.shared.sine.values;
    for (const auto& e : f.harness.effects) {
        r = static_cast<std::uint16_t>(5 * r + 1);
        const std::int32_t sb = sine[((r & 0x1FFu) + 768u) & 0x3FFu];
        EXPECT_EQ(e.vx, 8 * sb + 2 * (sb >> 2));
        EXPECT_EQ(e.vy, 8 * sine[(r & 0x1FFu) | 0x200u]);
        EXPECT_EQ(e.ay, 0x200);
        EXPECT_EQ((std::tuple{e.x, e.y, e.kind, e.layer, e.alive, e.priority, e.art_word}),
                  (std::tuple{40, 50, std::uint8_t{38}, std::uint8_t{1}, std::uint8_t{1}, std::uint8_t{1},
                              std::int16_t{-0x8000}}));
    }
}

}  // namespace
