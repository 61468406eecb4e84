/*
 * Checks how boss health palettes are loaded from a cartridge image and how they are drawn through
 * a context whose harness records each palette signal. `HealthPalette` gets its palette list
 * either from a per-index reader (`load`) or from the image (`table`, `flasher`). `show` and
 * `fade` put one palette, picked by level, onto a line. `Flasher::step` runs a flash counter down,
 * switching between the flash colours and a health palette. Each case rebuilds the expected
 * `PaletteOp` list and compares it with what the harness recorded.
 */
#include "enemies/palette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using bosses::palette::Colours;
using bosses::palette::Flasher;
using bosses::palette::HealthPalette;
using play::hits::PaletteOp;
namespace signals = play::hits::signals;

// This returns a shared reference. Cases that patch bytes first copy it into a local vector.
const std::vector<std::uint8_t>& entry_image() { return support::preset_image("boss-entry"); }

// `std::copy` writes `p.size()` entries from the start of a zeroed `Colours`. Any entries past the
// source stay 0.
Colours colours_of(const support::bosses::Palette& p) {
    Colours c{};
    std::copy(p.begin(), p.end(), c.begin());
    return c;
}

// A palette with every entry set to one colour, so one number is enough to tell palettes apart in
// comparisons.
Colours filled(std::uint16_t colour) {
    Colours c{};
    c.fill(colour);
    return c;
}

// Every recorded signal is read as a palette signal and `.value()` is taken. A case that records
// any other signal cannot pass through here.
std::vector<PaletteOp> ops(const support::enemies::CtxHarness& harness) {
    std::vector<PaletteOp> out;
    for (const play::hits::Signal& s : harness.signals) out.push_back(play::hits::read<signals::Palette>(s).value().op);
    return out;
}

// `SET_LINE` picks `set_line`. Any other number picks `step_line`.
PaletteOp op(std::uint16_t number, const Colours& colours, std::uint8_t line) {
    return number == PaletteOp::SET_LINE ? PaletteOp::set_line(colours, line) : PaletteOp::step_line(colours, line);
}

// `load(count, line, reader)` calls the reader for each index in turn. The first error is returned
// unchanged.
TEST(HealthPalette, LoadTakesPalettesUntilTheFirstMessage) {
    const auto two = HealthPalette::load(2, 3, [](std::size_t i) -> Result<Colours> { return filled(static_cast<std::uint16_t>(i)); });
    ASSERT_TRUE(two) << two.error();
    EXPECT_EQ(two->palettes, (std::vector<Colours>{filled(0), filled(1)}));
    EXPECT_EQ(two->line, 3);

    int reads = 0;
    const auto failed = HealthPalette::load(4, 1, [&](std::size_t i) -> Result<Colours> {
        ++reads;
        if (i == 1) return fail("truncated ROM word at $0fffff");
        return filled(0);
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "truncated ROM word at $0fffff");
    // Index 0 succeeds and index 1 fails. Indices 2 and 3 are never requested, so loading stops at
    // the first failure.
    EXPECT_EQ(reads, 2);

    // A zero last argument makes `table` fail instead of returning an empty palette list.
    const auto empty = HealthPalette::table(entry_image(), 1, 0x1000, 0);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "empty boss health palette");
}

TEST(HealthPalette, TheBossPaletteSets) {
    const support::bosses::Entry entry = support::bosses::default_entry();
    for (std::uint16_t set = 0; set < entry.palette_sets.size(); ++set) {
        SCOPED_TRACE(set);
        const auto health = HealthPalette::flasher(entry_image(), set);
        ASSERT_TRUE(health) << health.error();
        EXPECT_EQ(health->line, 1);
        ASSERT_EQ(health->palettes.size(), entry.palette_sets[set].size());
        for (std::size_t i = 0; i < health->palettes.size(); ++i)
            EXPECT_EQ(health->palettes[i], colours_of(entry.palette_sets[set][i]));
    }
    const auto flasher = Flasher::load(entry_image());
    ASSERT_TRUE(flasher) << flasher.error();
    EXPECT_EQ(flasher->colours, colours_of(entry.palette_sets[0][0]));
}

// This writes `target` big-endian into the four bytes at 0x362A4. For example, 0xFFFFF becomes 00
// 0F FF FF, since k = 0 shifts by 24.
TEST(HealthPalette, ReadFailuresPassThrough) {
    auto with_pointer = [](std::uint32_t target) {
        std::vector<std::uint8_t> image = entry_image();
        for (unsigned k = 0; k < 4; ++k) image[0x362A4 + k] = static_cast<std::uint8_t>(target >> (24 - 8 * k));
        return image;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::string message;
    };
    // Cutting at 0x362A6 leaves only the pointer's first word, so the read of its second word at
    // $0362a6 fails.
    std::vector<std::uint8_t> cut = entry_image();
    cut.resize(0x362A6);
    const std::vector<Case> cases = {
        {"pointer cut", cut, "truncated ROM word at $0362a6"},
        {"count word past the end", with_pointer(0xFFFFF), "truncated ROM word at $0fffff"},
        // Count word 0 at $FFFFC: one palette of 16 words from $FFFFE.
        {"palette past the end", with_pointer(0xFFFFC), "truncated ROM word at $100000"},
    };
    // Both loaders must pass the same read error through unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(HealthPalette::flasher(c.image, 0).error(), c.message) << c.name;
        EXPECT_EQ(Flasher::load(c.image).error(), c.message) << c.name;
    }
    // The reported address $100000 is 0xFFFE0 plus 0x20 bytes, where the second palette read
    // starts.
    const auto table = HealthPalette::table(entry_image(), 1, 0xFFFE0, 2);
    ASSERT_FALSE(table);
    EXPECT_EQ(table.error(), "truncated ROM word at $100000");
}

TEST(HealthPalette, ShowAndFadeClampTheLevel) {
    const HealthPalette health{{filled(1), filled(2), filled(3)}, 2};
    // The level indexes the palettes and is clamped to the last one. Level 0 shows `filled(1)` and
    // level 2 shows `filled(3)`. Levels 3 and 1000 also give `filled(3)`.
    for (const auto& [level, shown] : {std::pair{0u, 1}, std::pair{2u, 3}, std::pair{3u, 3}, std::pair{1000u, 3}}) {
        support::enemies::CtxHarness harness;
        enemies::ctx::Ctx ctx = harness.ctx();
        health.show(ctx, level);
        health.fade(ctx, level);
        const Colours expected = filled(static_cast<std::uint16_t>(shown));
        EXPECT_EQ(ops(harness), (std::vector<PaletteOp>{op(PaletteOp::SET_LINE, expected, 2),
                                                        op(PaletteOp::STEP_LINE, expected, 2)}))
            << level;
    }
}

// Each step counts the flash down by one tick. The flash colours and the health palette alternate,
// and the last tick always shows health. Level 5 clamps to the second palette, `filled(2)`.
// Starting at 8 gives f,h,f,h,f,h,f,h, starting at 2 gives f,h, and starting at 1 gives only h.
// The packed start 0x30005 is expected to give two health ticks.
TEST(Flasher, StepsAlternateAndEndOnTheHealthColours) {
    const Flasher flasher{filled(0xEEE)};
    const HealthPalette health{{filled(1), filled(2)}, 1};
    const PaletteOp f = op(PaletteOp::SET_LINE, flasher.colours, 1);
    const PaletteOp h = op(PaletteOp::SET_LINE, filled(2), 1);
    struct Case {
        std::int32_t start;
        std::vector<PaletteOp> shown;
    };
    const std::vector<Case> cases = {
        {8, {f, h, f, h, f, h, f, h}},
        {1, {h}},
        {2, {f, h}},
        // A flash already under way: three of five ticks done.
        {5 | 3 << 16, {h, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        support::enemies::CtxHarness harness;
        enemies::ctx::Ctx ctx = harness.ctx();
        std::int32_t counter = c.start;
        for (std::size_t tick = 0; tick < c.shown.size(); ++tick) {
            // The counter has to stay nonzero before each tick, so the flash lasts exactly
            // `shown.size()` ticks.
            EXPECT_NE(counter, 0) << tick;
            flasher.step(ctx, counter, health, 5);
        }
        EXPECT_EQ(counter, 0);
        EXPECT_EQ(ops(harness), c.shown);
        // Without a flash nothing happens.
        flasher.step(ctx, counter, health, 5);
        // Once the counter is 0, one more step records nothing new.
        EXPECT_EQ(harness.signals.size(), c.shown.size());
    }
}

TEST(PaletteFades, LinesInOrder) {
    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    const std::vector<Colours> two = {filled(4), filled(5)};
    bosses::palette::fade_lines(ctx, 2, two);
    bosses::palette::fade_white_lines(ctx, 1, 2);
    bosses::palette::fade_white_lines(ctx, 3, 2);
    bosses::palette::fade_white_lines(ctx, 3, 3);
    EXPECT_EQ(ops(harness), (std::vector<PaletteOp>{op(PaletteOp::STEP_LINE, filled(4), 2),
                                                    op(PaletteOp::STEP_LINE, filled(5), 3), PaletteOp::whiten(1),
                                                    PaletteOp::whiten(2), PaletteOp::whiten(3)}));
}

}  // namespace
