/*
 * Tests round-4 registration: register_kinds fills a Roster with nine kinds under fixed codes,
 * each with the same default behaviour flags. Each kind's loader turns a truncated image into the
 * image reader's own message. registered() throws on any error, so a failed registration stops the
 * test outright. Other tests cut or overwrite copies of the preset image to show where loading
 * stops, which kinds were already registered by then and how list readers cap or terminate.
 */
#include "enemies/round4/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "enemies/round4/circler.hpp"
#include "enemies/round4/flamer.hpp"
#include "enemies/round4/flotsam.hpp"
#include "enemies/round4/guard.hpp"
#include "enemies/round4/jets.hpp"
#include "enemies/round4/mines.hpp"
#include "enemies/round4/slasher.hpp"
#include "enemies/round4/squadron.hpp"
#include "enemies/round4/vent.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/round4.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using enemies::Roster;
namespace r4 = enemies::round4;

// The preset image is returned by reference; the tests that overwrite it do so on a copy.
const std::vector<std::uint8_t>& image() { return support::preset_image("enemy-data"); }

// Any registration error becomes a logic_error that carries its message.
Roster registered(rom::Image img) {
    Roster roster;
    const auto done = r4::register_kinds(img, roster);
    if (!done) throw std::logic_error(done.error());
    return roster;
}

// The labels test lists its labels in this same order.
constexpr std::array<std::uint16_t, 9> CODES{0x18, 0x30, 0x38, 0x3C, 0x60, 0x68, 0x6C, 0x70, 0xE4};

TEST(Round4Register, EveryKindUnderItsCodeWithItsLabelAndDefaults) {
    const Roster roster = registered(image());
    const std::array<const char*, 9> labels{"Enemy18 $13F3A", "Enemy30 $16558", "Enemy38 $166D6",
                                            "Enemy3C $168DA", "Enemy60 $17BB6", "Enemy68 $1703C",
                                            "Enemy6C $173B2", "Enemy70 $17474", "EnemyE4 $1AA48"};
    for (std::size_t k = 0; k < CODES.size(); ++k) {
        const enemies::Behavior* b = roster.find(CODES[k]);
        ASSERT_NE(b, nullptr) << CODES[k];
        EXPECT_EQ(b->label(0x10), labels[k]);
        // Every kind integrates except code 0x68, which the vent-list test shows is the vent's
        // code.
        EXPECT_EQ(b->integrates(), CODES[k] != 0x68) << labels[k];
        EXPECT_FALSE(b->shocks()) << labels[k];
        EXPECT_TRUE(b->scores()) << labels[k];
        EXPECT_TRUE(b->touches_player()) << labels[k];
        EXPECT_EQ(b->initial_mapping(CODES[k]), 0) << labels[k];
        EXPECT_EQ(b->ninjutsu_damage(CODES[k], 9), 9) << labels[k];
        // No kind drops anything on approach, whatever the enemy and spawn.
        EXPECT_TRUE(b->approaching_drops(Enemy{}, play::spawns::Spawn{}, 0, 0).empty()) << labels[k];
    }
    std::size_t filled = 0;
    for (const auto& slot : roster.slots) filled += slot != nullptr;
    // Exactly nine slots are filled, so registration adds nothing beyond these codes.
    EXPECT_EQ(filled, CODES.size());
}

TEST(Round4Register, ActivationKeepsTheSpawnFlagsWhereTheKindReadsThem) {
    const Roster roster = registered(image());
    struct Case {
        std::uint16_t code;
        std::size_t word;  // none: 20
    };
    for (const Case& c : {Case{0x6C, 0}, Case{0x68, 4}, Case{0x38, 5}, Case{0xE4, 6}, Case{0x18, 20}, Case{0x30, 20}}) {
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        Enemy o;
        play::spawns::Spawn spawn;
        // The flags come back as 0xC013, 0x4013 with bit 15 also set, in the single work word the
        // kind reads.
        spawn.flags = 0x4013;
        roster.find(c.code)->activate(ctx, o, spawn);
        EXPECT_EQ(o.state, play::objects::ACTIVE) << c.code;
        // Every other work word must stay zero.
        for (std::size_t w = 0; w < o.work.size(); ++w) EXPECT_EQ(o.work[w], w == c.word ? 0xC013 : 0) << c.code << " " << w;
    }
}

TEST(Round4Register, MinesAreReadFirstAndEveryFailureIsTheReadersMessage) {
    // Cut at the mines' first word: the mines fail before any kind.
    Roster roster;
    // The error gives the failing address as six lowercase hex digits. Since the mines are read
    // first, the roster is left empty.
    EXPECT_EQ(r4::register_kinds(std::span(image()).first(0x1773E), roster).error(), "truncated ROM word at $01773e");
    for (const std::uint16_t code : CODES) EXPECT_EQ(roster.find(code), nullptr) << code;

    using Load = std::function<std::string(rom::Image)>;
    // Each loader's result becomes "loaded" or its error text, so every case compares plain
    // strings.
    const auto message = [](auto loaded) { return loaded ? std::string("loaded") : loaded.error(); };
    const r4::Mines mines = *r4::Mines::load(image());
    struct Case {
        const char* name;
        Load load;
        std::size_t cut;
        const char* expected;
    };
    // Each cut lands on the first offset that kind reads. The guard reads a byte there and the
    // others read words.
    const Case cases[] = {
        {"guard", [&](rom::Image i) { return message(r4::guard::Guard::load(i, mines)); }, 0x136CE, "truncated ROM byte at $0136ce"},
        {"escort", [&](rom::Image i) { return message(r4::escort::Escort::load(i)); }, 0x144D0, "truncated ROM word at $0144d0"},
        {"flamer", [&](rom::Image i) { return message(r4::flamer::Flamer::load(i)); }, 0x1D9B0, "truncated ROM word at $01d9b0"},
        {"circler", [&](rom::Image i) { return message(r4::circler::Circler::load(i)); }, 0x166A0, "truncated ROM word at $0166a0"},
        {"flotsam", [&](rom::Image i) { return message(r4::flotsam::Flotsam::load(i, mines)); }, 0x168E4, "truncated ROM word at $0168e4"},
        {"jet", [&](rom::Image i) { return message(r4::jets::Jet::load(i, 1, mines)); }, 0x1763A, "truncated ROM word at $01763a"},
        {"vent", [&](rom::Image i) { return message(r4::vent::Vent::load(i)); }, 0x16F70, "truncated ROM word at $016f70"},
        {"squadron", [&](rom::Image i) { return message(r4::jets::Squadron::load(i, mines)); }, 0x1733C, "truncated ROM word at $01733c"},
        {"slasher", [&](rom::Image i) { return message(r4::slasher::Slasher::load(i)); }, 0x1AA10, "truncated ROM word at $01aa10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.load(std::span(image()).first(c.cut)), c.expected) << c.name;
        // The same loader succeeds on the whole image, so each failure comes only from the cut.
        EXPECT_EQ(c.load(image()), "loaded") << c.name;
    }
}

TEST(Round4Register, AVentPairListWithoutAnEndFailsTheRoster) {
    // 32 pairs over whatever follows the list.
    std::vector<std::uint8_t> copy = image();
    // 32 entries of (1070, 1) from 0x1715E leave no end marker within the entries the reader
    // accepts.
    for (std::uint32_t k = 0; k < 32; ++k) {
        support::put_word(copy, 0x1715E + 4 * k, 1070);
        support::put_word(copy, 0x1715E + 4 * k + 2, 1);
    }
    Roster roster;
    EXPECT_EQ(r4::register_kinds(copy, roster).error(), "unterminated pair list");
    // The kinds before the vent stay registered.
    EXPECT_NE(roster.find(0x60), nullptr);
    EXPECT_EQ(roster.find(0x68), nullptr);
    // 0x8000 in the last entry's first word ends the list there, leaving 31 frames and a puff life
    // of 31 * 5 = 155.
    support::put_word(copy, 0x1715E + 4 * 31, 0x8000);
    const auto vent = r4::vent::Vent::load(copy);
    ASSERT_TRUE(vent) << vent.error();
    EXPECT_EQ(vent->frames.size(), 31u);
    EXPECT_EQ(vent->puff_life, 31 * 5);
}

TEST(Round4Register, TheFlotsamsTriggersEndAtANegativeWordOrAfterSixtyFour) {
    support::enemies::round4::Round4 d = support::enemies::round4::default_round4();
    const r4::Mines mines = *r4::Mines::load(image());
    EXPECT_EQ(r4::flotsam::Flotsam::load(image(), mines)->triggers, (std::vector<std::int32_t>{100, 200, 300}));
    // 70 triggers are cut to 64, and an empty list loads as empty.
    d.flotsam.triggers.assign(70, 5);
    EXPECT_EQ(r4::flotsam::Flotsam::load(support::enemies::round4::image_with(d), mines)->triggers.size(), 64u);
    d.flotsam.triggers.clear();
    EXPECT_TRUE(r4::flotsam::Flotsam::load(support::enemies::round4::image_with(d), mines)->triggers.empty());
}

TEST(Round4Register, SquadronCodesAreTheWordsInsideItsTableTimesFour) {
    const auto s = *r4::jets::Squadron::load(image(), *r4::Mines::load(image()));
    // The member codes are 0x60 and 0x70, the y table's fifth entry is 0x18, and members move at
    // -2 px a tick.
    EXPECT_EQ(s.member_codes, (std::array<std::uint16_t, 2>{0x60, 0x70}));
    EXPECT_EQ(s.y_table[4], 0x18);
    EXPECT_EQ(s.member_vx, -0x20000);
}

}  // namespace
