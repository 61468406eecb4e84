/*
 * Tests the palette effect interpreter. PaletteEffect::load copies a routine's palette tables,
 * rotation ranges and sound command out of a cartridge image. step advances a PaletteEffectState,
 * rewrites colour memory, and returns a sound command when one is cued. image_with builds a
 * cartridge whose palette tables are zeros with chosen bytes and words poked in, and effect loads
 * a routine into a Running pair. Each test starts from numbered() colour memory and uses changes()
 * to see which entries the steps rewrote. Going by these tests, StepContext is given as {part,
 * position, kind, paused}.
 */
#include "cart/stage/palette_fx.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/cart/cartridge.hpp"
#include "support/cart/presets/effects.hpp"

namespace {

using namespace stage::palette_fx;
namespace fx = support::effects;

// Palette tables of zeros with the given bytes and words poked in, sound row 3
// holding command $B5.
struct Tables {
    // Absolute addresses within the palette tables. They are applied after the words, so a byte
    // wins where the two overlap.
    std::map<std::uint32_t, std::uint8_t> bytes;
    // Stored big-endian: the high byte at the address, the low byte at the next one.
    std::map<std::uint32_t, std::uint16_t> words;
};

std::vector<std::uint8_t> image_with(const Tables& t) {
    fx::Effects effects;
    // Covers PALETTE_TABLES up to PALETTE_TABLES_END. .at throws for any poked address outside
    // that range.
    effects.palette_tables.assign(fx::PALETTE_TABLES_END - fx::PALETTE_TABLES, 0);
    // Selects sound row 3, which holds command $B5 and is the value load is expected to report.
    effects.palette_tables[fx::SOUND_ROW - fx::PALETTE_TABLES] = 3;
    for (const auto& [a, v] : t.words) {
        effects.palette_tables.at(a - fx::PALETTE_TABLES) = static_cast<std::uint8_t>(v >> 8);
        effects.palette_tables.at(a + 1 - fx::PALETTE_TABLES) = static_cast<std::uint8_t>(v);
    }
    for (const auto& [a, v] : t.bytes) effects.palette_tables.at(a - fx::PALETTE_TABLES) = v;
    // Art tables and event background are left out of the written effects.
    effects.art_tables = false;
    effects.event_background.clear();
    support::Cartridge cart;
    fx::write_effects(cart, effects);
    return cart.image();
}

// A loaded effect and the state it runs with.
struct Running {
    PaletteEffect effect;
    PaletteEffectState state;

    // Steps with the Running's own state, so successive calls carry counters forward.
    std::optional<std::uint8_t> step(Cram& c, const StepContext& ctx) { return effect.step(state, c, ctx); }
};

Running effect(std::uint16_t routine, const Tables& t = {}) {
    auto e = PaletteEffect::load(image_with(t), routine);
    EXPECT_TRUE(e.has_value()) << e.error();
    // On a failed load the EXPECT records the error, and a default effect is returned so the test
    // can still run.
    return Running{e.value_or(PaletteEffect{}), {}};
}

std::uint16_t& at(Cram& c, unsigned n) { return c[n / 16][n % 16]; }

// Colour memory whose entry n holds n + 1.
Cram numbered() {
    Cram c;
    // Every entry gets a distinct non-zero value, so a rotation or a written zero always shows up
    // as a change.
    for (unsigned n = 0; n < 64; ++n) at(c, n) = static_cast<std::uint16_t>(n + 1);
    return c;
}

// The entries that differ from `numbered()`.
std::map<unsigned, std::uint16_t> changes(const Cram& c) {
    std::map<unsigned, std::uint16_t> out;
    Cram base = numbered();
    for (unsigned n = 0; n < 64; ++n)
        if (c[n / 16][n % 16] != at(base, n)) out[n] = c[n / 16][n % 16];
    return out;
}

// Runs `steps` steps from a numbered colour memory; the sound commands by step (from 1).
std::map<unsigned, std::uint8_t> run(Running& e, Cram& c, unsigned steps, StepContext ctx = {}) {
    std::map<unsigned, std::uint8_t> sounds;
    // Steps are numbered from 1. Only the steps that return a command appear in the map.
    for (unsigned i = 1; i <= steps; ++i)
        if (auto s = e.step(c, ctx)) sounds[i] = *s;
    return sounds;
}

TEST(PaletteEffectLoad, CopiesTheTablesAndTheSoundCommand) {
    // Pokes the first and last table bytes, $A86 and $12FF.
    const auto image = image_with({{{0xA86, 0x12}, {0x12FF, 0x34}}, {}});
    const auto e = PaletteEffect::load(image, 0x10C4);
    ASSERT_TRUE(e.has_value()) << e.error();
    // 2170 is $12FF − $A86 + 1 bytes.
    EXPECT_EQ(e->tables.size(), 2170u);
    EXPECT_EQ(e->tables.front(), 0x12);
    EXPECT_EQ(e->tables.back(), 0x34);
    EXPECT_EQ(e->sound_command, 0xB5);
    EXPECT_EQ(e->routine, 0x10C4);
    // Ranges are half-open, as the step tests show: range 60..64 changes only entries 60–63. The
    // third field is the frame mask.
    EXPECT_EQ(e->ranges, (std::vector<Rotation>{{42, 45, 7, true}, {45, 48, 3, false}}));
    // An effect starts with every counter and flag clear.
    EXPECT_EQ(PaletteEffectState{}, (PaletteEffectState{0, 0, false, false, 0, 0}));
}

TEST(PaletteEffectLoad, RefusesUnknownRoutinesAndShortImages) {
    const auto image = image_with({});
    struct Case {
        std::uint16_t routine;
        std::size_t size;
        std::string message;
    };
    // A short image fails at the first byte it lacks. A size of $E75 lacks byte $E75, while $E76
    // reads it and then finds the tables short. The $D38 load also needs byte $5B86, so $5B56 + 49
    // bytes is just enough.
    const Case cases[] = {
        {0x0A02, image.size(), "palette routine $0a02 is not interpreted"},
        {0x1000, image.size(), "palette routine $1000 is not interpreted"},
        {0x0D38, 0xE75, "truncated ROM byte at $000e75"},
        {0x0D38, 0xE76, "short palette tables"},
        {0x0D38, 0x12FF, "short palette tables"},
        {0x0D38, 0x5B56 + 48, "truncated ROM byte at $005b86"},
    };
    for (const Case& c : cases) {
        auto cut = image;
        cut.resize(c.size);
        const auto e = PaletteEffect::load(cut, c.routine);
        ASSERT_FALSE(e.has_value()) << c.message;
        EXPECT_EQ(e.error(), c.message);
    }
    auto just = image;
    just.resize(0x5B56 + 49);
    EXPECT_TRUE(PaletteEffect::load(just, 0x0D38).has_value());
    // Each of these fourteen routines loads from the full image.
    for (std::uint16_t r : std::initializer_list<std::uint16_t>{0xA00, 0xBC8, 0xC5C, 0xD38, 0xFA6, 0x1036, 0x106C, 0x10A2, 0x10C4, 0x10EA, 0x1120, 0x114C,
                            0x11E0, 0x12B0})
        EXPECT_TRUE(PaletteEffect::load(image, r).has_value()) << r;
}

TEST(PaletteEffectStep, RotationsFollowTheirMasks) {
    struct Case {
        std::uint16_t routine;
        unsigned steps;
        std::map<unsigned, std::uint16_t> changed;  // entry → value after the last step
    };
    // The count is incremented before the masks are tested, so 60..64 (mask 3) first rotates on
    // the fourth step. Its 61, 62, 63, 64 becomes 62, 63, 64, 61.
    const Case cases[] = {
        // $C5C: 60..64 every 4th frame, 44..48 every 8th; both rotate left.
        {0xC5C, 4, {{60, 62}, {61, 63}, {62, 64}, {63, 61}}},
        {0xC5C, 3, {}},
        {0xC5C, 8, {{44, 46}, {45, 47}, {46, 48}, {47, 45}}},  // and 60..64 twice, checked below
        // Right rotation of 45..48: (a, b, c) → (c, a, b).
        {0x106C, 8, {{45, 48}, {46, 46}, {47, 47}}},
        {0x10EA, 4, {{60, 64}, {61, 61}, {62, 62}, {63, 63}}},
        {0x10C4, 8, {{42, 45}, {43, 43}, {44, 44}, {45, 48}, {46, 46}, {47, 47}}},
        {0xA00, 64, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " after " << std::dec << c.steps);
        Running e = effect(c.routine);
        Cram cram = numbered();
        for (unsigned i = 0; i < c.steps; ++i) e.step(cram, {});
        auto got = changes(cram);
        // After rotations at counts 4 and 8, 60..63 hold 63, 64, 61, 62. They are removed so the
        // table row only needs 44..47.
        if (c.routine == 0xC5C && c.steps == 8) {
            // 60..64 rotated at 4 and 8: two places left.
            EXPECT_EQ(got.at(60), 63);
            EXPECT_EQ(got.at(61), 64);
            EXPECT_EQ(got.at(62), 61);
            EXPECT_EQ(got.at(63), 62);
            for (unsigned n = 60; n < 64; ++n) got.erase(n);
        }
        EXPECT_EQ(got, c.changed);
    }
}

TEST(PaletteEffectStep, FrameCountWrapsAndZeroPassesEveryMask) {
    Running e = effect(0xC5C);
    // 255 + 1 wraps to 0, and 0 & mask is 0 for any mask, so both ranges rotate on this one step.
    e.state.count = 255;
    Cram cram = numbered();
    e.step(cram, {});
    EXPECT_EQ(e.state.count, 0);
    const auto got = changes(cram);
    EXPECT_EQ(got.at(44), 46);  // mask 7 passed at 0
    EXPECT_EQ(got.at(60), 62);  // mask 3 passed at 0
}

TEST(PaletteEffectStep, PositionPicksTheColourLine) {
    Tables t;
    for (std::uint32_t row = 0; row < 8; ++row)
        for (std::uint32_t k = 0; k < 16; ++k) t.words[0xA86 + 32 * row + 2 * k] = static_cast<std::uint16_t>(0x100 * row + k);
    struct Case {
        std::int32_t position;
        bool event_flag;
        std::optional<std::uint16_t> row;
    };
    // Rows start at position 4096, one every 16 units, and stop at row 7. For example, 4112 gives
    // (4112 − 4096) / 16 = 1, and 90000 stays at 7. Below 4096, or with the event flag set,
    // nothing is written.
    const Case cases[] = {
        {4095, false, std::nullopt}, {4096, false, 0}, {4111, false, 0}, {4112, false, 1},
        {4208, false, 7},            {90000, false, 7}, {-2147483647 - 1, false, std::nullopt},
        {4200, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Running e = effect(0xBC8, t);
        e.state.event_flag = c.event_flag;
        Cram cram = numbered();
        e.step(cram, {0, c.position, 0, false});
        if (!c.row) {
            EXPECT_TRUE(changes(cram).empty());
            continue;
        }
        for (unsigned k = 0; k < 16; ++k) EXPECT_EQ(at(cram, 32 + k), 0x100 * *c.row + k);
    }
}

TEST(PaletteEffectStep, FlashRowsRunFromTheCountdownUntilAMarkedRow) {
    Tables t;
    for (std::uint32_t row = 0; row < 16; ++row)
        for (std::uint32_t k = 0; k < 4; ++k) t.words[0xB86 + 8 * row + 2 * k] = static_cast<std::uint16_t>(0x10 * row + k + 0x200);
    // Written after the words, so it replaces the high byte of row 2's first word with the end
    // mark.
    t.bytes[0xB86 + 8 * 2] = 0x80;  // the third row ends the flash
    Running e = effect(0xBC8, t);
    // The countdown runs 4, 3, 2, 1 over the first three steps without writing.
    e.state.event_countdown = 4;
    Cram cram = numbered();
    const StepContext ctx{1, 0, 0, false};
    for (int i = 0; i < 3; ++i) e.step(cram, ctx);
    EXPECT_EQ(e.state.event_countdown, 1);
    EXPECT_TRUE(changes(cram).empty());
    e.step(cram, ctx);  // the fourth step reads row (1 & $78) / 8 = 0
    EXPECT_EQ(at(cram, 43), 0x200);
    EXPECT_EQ(at(cram, 46), 0x203);
    // Program timer 8 gives row (8 & $78) / 8 = 1 in entries 43–46. Timers 9 to 15 keep row 1.
    for (int i = 0; i < 7; ++i) e.step(cram, ctx);  // timer 8: row 1
    EXPECT_EQ(at(cram, 43), 0x210);
    for (int i = 0; i < 7; ++i) e.step(cram, ctx);
    EXPECT_EQ(at(cram, 43), 0x210);
    // At timer 16 the row is 2, the marked one: the countdown clears and the colours keep row 1.
    e.step(cram, ctx);  // timer 16: the marked row ends it
    EXPECT_EQ(e.state.event_countdown, 0);
    EXPECT_EQ(at(cram, 43), 0x210);
    // Once the flash has ended, further steps leave the program timer where it stopped.
    const std::uint16_t timer = e.state.program_timer;
    e.step(cram, ctx);
    EXPECT_EQ(e.state.program_timer, timer);
}

Tables flicker_tables() {
    Tables t;
    // Flicker bytes and words. The test below expects the bytes to reach colour memory shifted up
    // four bits: $0A becomes $A0.
    t.bytes[0xD12] = 0x0A;
    t.bytes[0xD16] = 0x0C;
    t.words[0xD1C] = 0x0ABC;
    t.words[0xCF6] = 0x0222;
    t.words[0xCF8] = 0x0444;
    // Five rows of 8 words end where the row numbers begin.
    for (std::uint32_t i = 0; i < 5; ++i)
        for (std::uint32_t k = 0; k < 8; ++k) t.words[0xC82 + 16 * i + 2 * k] = static_cast<std::uint16_t>(0x300 + 0x10 * i + k);
    // The row number for sequence step v is v % 5, so v = 3 shows row 3.
    for (std::uint32_t v = 0; v < 16; ++v) t.bytes[0xCD2 + v] = static_cast<std::uint8_t>(v % 5);
    // Bits per sequence step v: 1, 1, 3, 2 for v = 1..4, then none, and $80 at v = 0.
    t.bytes[0xCE2 + 0] = 0x80;
    t.bytes[0xCE2 + 1] = 0x01;
    t.bytes[0xCE2 + 2] = 0x01;
    t.bytes[0xCE2 + 3] = 0x03;
    t.bytes[0xCE2 + 4] = 0x02;
    return t;
}

TEST(PaletteEffectStep, FlickerWritesEveryFourthFrame) {
    Running e = effect(0xD38, flicker_tables());
    Cram cram = numbered();
    run(e, cram, 3, {0, 0, 0, false});
    EXPECT_TRUE(changes(cram).empty());
    // Nothing changes until the count reaches 4; the flicker writes then.
    run(e, cram, 1, {0, 0, 0, false});  // count 4: j = 0, k = 1
    EXPECT_EQ(changes(cram),
              (std::map<unsigned, std::uint16_t>{{45, 0xA0}, {46, 0xC0}, {47, 0x0ABC}, {60, 0x0222}, {61, 0x0444}}));
}

TEST(PaletteEffectStep, TimedSequenceCuesItsSoundAndEndsOutsidePartOne) {
    struct Case {
        StepContext ctx;
        unsigned steps;
        std::set<unsigned> sound_steps;
        bool stopped;
    };
    // The sequence step v advances every four steps from step 300, so v = 0 comes 15 × 4 steps
    // later, at 360. In part 1 the sequence restarts and cues again at 364 and 372.
    const Case cases[] = {
        {{0, 0, 0, false}, 500, {}, false},               // part 0 never runs it
        {{2, 0, 0, true}, 500, {}, false},                // paused never counts
        {{2, 0, 0, false}, 299, {}, false},
        {{2, 0, 0, false}, 500, {300, 308, 360}, true},   // v = 1, 3 and 0; over at v = 0
        {{1, 0, 0, false}, 420, {300, 308, 360, 364, 372}, false},  // part 1 repeats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << int{c.ctx.part} << " paused " << c.ctx.paused);
        Running e = effect(0xD38, flicker_tables());
        Cram cram = numbered();
        const auto sounds = run(e, cram, c.steps, c.ctx);
        std::set<unsigned> steps;
        for (const auto& [step, command] : sounds) {
            steps.insert(step);
            EXPECT_EQ(command, 0xB5);
        }
        EXPECT_EQ(steps, c.sound_steps);
        EXPECT_EQ(e.state.stopped, c.stopped);
        if (c.sound_steps.empty()) {
            // Without a cue, entry 52 keeps its numbered value 53.
            EXPECT_EQ(at(cram, 52), 53);
        }
    }
}

TEST(PaletteEffectStep, TimedSequenceShowsItsRows) {
    Running e = effect(0xD38, flicker_tables());
    Cram cram = numbered();
    const StepContext ctx{3, 0, 0, false};
    // After 300 steps in part 3, v = 1: the countdown is at 1, the bits are $01, and row 1 fills
    // entries 52–59.
    run(e, cram, 300, ctx);
    EXPECT_EQ(e.state.event_countdown, 1);
    EXPECT_EQ(e.state.step_bits, 0x01);
    for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(at(cram, 52 + k), 0x310 + k);  // row i = 1
    run(e, cram, 8, ctx);  // v = 3
    EXPECT_EQ(at(cram, 52), 0x330);
    EXPECT_EQ(e.state.step_bits, 0x03);
}

TEST(PaletteEffectStep, TablePrograms) {
    struct Case {
        std::uint16_t routine;
        Tables tables;
        unsigned steps;
        StepContext ctx;
        std::map<unsigned, std::uint16_t> changed;
    };
    const auto words = [](std::uint32_t at, std::initializer_list<std::uint16_t> v) {
        std::map<std::uint32_t, std::uint16_t> out;
        // Lays consecutive words two bytes apart from `at`.
        for (std::uint16_t w : v) out[at] = w, at += 2;
        return out;
    };
    const auto merged = [](std::map<std::uint32_t, std::uint16_t> a, const std::map<std::uint32_t, std::uint16_t>& b) {
        // insert keeps a's entry where both maps hold the same address.
        a.insert(b.begin(), b.end());
        return a;
    };
    // Counts start at 0 and rise by one per step, so `steps` is the count at the last step.
    // Routines that also rotate 45..48 show it in their expected changes.
    const Case cases[] = {
        // $FA6 at count 9: i = 1, b = B($F87) = 2; 45..48 rotated right at count 8.
        {0xFA6,
         {{{0xF87, 2}},
          merged(merged(words(0xEA8, {0x901, 0x902, 0x903, 0x904, 0x905}), words(0xEDA, {0xA01, 0xA02, 0xA03, 0xA04, 0xA05})),
                 words(0xF32, {0xB01, 0xB02, 0xB03, 0xB04, 0xB05, 0xB06, 0xB07}))},
         9, {},
         {{39, 0x901}, {40, 0x902}, {41, 0x903}, {42, 0x904}, {43, 0x905},
          {34, 0xA01}, {35, 0xA02}, {36, 0xA03}, {37, 0xA04}, {38, 0xA05},
          {50, 0xB01}, {51, 0xB02}, {52, 0xB03}, {53, 0xB04}, {54, 0xB05}, {55, 0xB06}, {56, 0xB07},
          {45, 48}, {46, 46}, {47, 47}}},
        // $1036 only when count & $1F is 0: count 32 takes k = 2, count 31 nothing; 45..48 rotated
        // right at 8, 16, 24 and 32.
        {0x1036, {{}, merged(words(0x1028, {0x0E0}), words(0x1030, {0x00E}))}, 32, {},
         {{56, 0x0E0}, {57, 0x00E}, {45, 48}, {46, 46}, {47, 47}}},
        {0x1036, {{}, words(0x1028, {0x0E0})}, 31, {}, {}},
        // $10A2 at count 17: W($1082 + 2 × 2).
        {0x10A2, {{}, words(0x1086, {0x0CCC})}, 17, {}, {{47, 0x0CCC}}},
        // $1120 at count 8: b = B($1112).
        {0x1120, {{{0x1112, 0x0E}}, {}}, 8, {}, {{44, 0x0E}, {45, 0x07}}},
        // $114C at count 70: W($1180 + 2 × B($1196)) and W($1180 + 2 × B($11D6)); $BF indexes the last word.
        {0x114C, {{{0x1196, 3}, {0x11D6, 0xBF}}, merged(words(0x1186, {0x0642}), words(0x12FE, {0x0246}))}, 70, {},
         {{62, 0x0642}, {63, 0x0246}}},
        // $11E0 at count 3: 59 = B($1113), 60 = B($111D); an even byte rotates 61..63 left (the
        // odd bytes read at counts 1 and 2 rotate nothing).
        {0x11E0, {{{0x1113, 0x21}, {0x111D, 0x44}, {0x111B, 1}, {0x111C, 1}}, {}}, 3, {},
         {{59, 0x21}, {60, 0x44}, {61, 63}, {62, 64}, {63, 62}}},
        {0x11E0, {{{0x1113, 0x21}, {0x111D, 0x45}, {0x111B, 1}, {0x111C, 1}}, {}}, 3, {}, {{59, 0x21}, {60, 0x45}}},
        // $12B0 with kind 7: every eighth counted frame entries 34..41 step toward row 0 at $1230.
        {0x12B0, {{}, words(0x1230, {0x0EEE, 0, 0, 0, 0, 0, 0, 0})}, 8, {0, 0, 7, false},
         {{34, 0x0134}, {35, 0x0013}, {36, 0x0014}, {37, 0x0015}, {38, 0x0016}, {39, 0x0017}, {40, 0x0018}, {41, 0x0019}}},
        {0x12B0, {{}, words(0x1230, {0x0EEE})}, 7, {0, 0, 7, false}, {}},
        {0x12B0, {{}, words(0x1230, {0x0EEE})}, 64, {0, 0, 3, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " after " << std::dec << c.steps);
        Running e = effect(c.routine, c.tables);
        Cram cram = numbered();
        for (unsigned i = 0; i < c.steps; ++i) e.step(cram, c.ctx);
        EXPECT_EQ(changes(cram), c.changed);
    }
}

TEST(PaletteEffectStep, KindOtherThanSevenLeavesTheTimerStill) {
    Running e = effect(0x12B0);
    Cram cram = numbered();
    // With kind 2 the timer stays at 0 for 20 steps; with kind 7 it rises by one per step to 20.
    run(e, cram, 20, {0, 0, 2, false});
    EXPECT_EQ(e.state.program_timer, 0);
    run(e, cram, 20, {0, 0, 7, false});
    EXPECT_EQ(e.state.program_timer, 20);
}

TEST(PaletteEffectStep, TargetRowChangesEvery256CountedFrames) {
    Tables t;
    // Target rows are 8 words from $1230, so row 1 starts at $1240.
    t.words[0x1240] = 0x0E00;  // row 1, first entry
    Running e = effect(0x12B0, t);
    Cram cram = numbered();
    at(cram, 34) = 0;
    e.state.program_timer = 255;
    // 255 + 8 = 263, and 263 / 256 selects row 1. Each nibble of entry 34 moves one toward the
    // target, so 0 toward $0E00 becomes $0100, just as $023 toward $0EEE becomes $134.
    for (int i = 0; i < 8; ++i) e.step(cram, {0, 0, 7, false});  // timer 263: row 1
    EXPECT_EQ(at(cram, 34), 0x0100);
}

// Indices read from the tables that would reach past $12FF end the step there.
TEST(PaletteEffectStep, IndicesPastTheTablesStopTheStep) {
    struct Case {
        std::uint16_t routine;
        Tables tables;
        std::uint8_t count;  // before the step
        std::set<unsigned> written;  // entries changed
    };
    const Case cases[] = {
        // $FA6 at count 9: b = 71 still fits entries 34..38 but not 50..56; b = 255 fits neither.
        {0xFA6, {{{0xF87, 71}}, {}}, 8, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43}},
        {0xFA6, {{{0xF87, 255}}, {}}, 8, {39, 40, 41, 42, 43}},
        {0xFA6, {{{0xF87, 70}}, {}}, 8, {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 50, 51, 52, 53, 54, 55, 56}},
        // $114C at count 70: B = $C0 reaches $1300, and entry 63 is not reached either.
        {0x114C, {{{0x1196, 0xC0}}, {}}, 69, {}},
        {0x114C, {{{0x1196, 0xBF}}, {}}, 69, {62, 63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.written.size());
        Running e = effect(c.routine, c.tables);
        // The count is set one below the target, since the step increments it before acting.
        e.state.count = c.count;
        Cram cram;
        // Filling with $0FFF makes an entry written as zero from the zeroed tables count as a
        // change.
        for (unsigned n = 0; n < 64; ++n) at(cram, n) = 0x0FFF;
        e.step(cram, {});
        std::set<unsigned> written;
        for (unsigned n = 0; n < 64; ++n)
            if (at(cram, n) != 0x0FFF) written.insert(n);
        EXPECT_EQ(written, c.written);
    }

    // $D38 with a row index past the tables: the row and its bits are skipped.
    Tables t = flicker_tables();
    // Sequence step v = 1 now names row $FF, past the tables.
    t.bytes[0xCD2 + 1] = 0xFF;
    Running e = effect(0xD38, t);
    Cram cram = numbered();
    const auto sounds = run(e, cram, 300, {2, 0, 0, false});
    // The skipped row cues no sound, sets no bits and leaves entry 52 at its numbered 53.
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(e.state.step_bits, 0);
    EXPECT_EQ(at(cram, 52), 53);
}

}  // namespace
