/*
 * Tests register_kinds, which loads each round-3 kind from an image and places it in a Roster
 * under its code. The checks cover the seven codes with their labels and answers, hit answers by
 * routine and variant, the spawn flag copied at activation, kinds kept when a later load fails,
 * each loader's message on a cut-short image, empty lists, and a full frame list without an end
 * record. Every loader returns an expected-like value whose error() carries the message.
 */
#include "enemies/round3/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "enemies/round3/collapse.hpp"
#include "enemies/round3/crawler.hpp"
#include "enemies/round3/flier.hpp"
#include "enemies/round3/grabber.hpp"
#include "enemies/round3/mutant.hpp"
#include "enemies/round3/spitter.hpp"
#include "enemies/round3/tank.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/round3.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using enemies::Roster;
namespace r3 = enemies::round3;

// Every test reads the same preset image; tests that alter it work on a copy.
const std::vector<std::uint8_t>& image() { return support::preset_image("enemy-data"); }

// A failed registration throws, so the error text surfaces as the test failure.
Roster registered(rom::Image img) {
    Roster roster;
    const auto done = r3::register_kinds(img, roster);
    if (!done) throw std::logic_error(done.error());
    return roster;
}

// Each of the seven kinds must share the defaults checked below: it scores, touches the player,
// starts at mapping 0, passes ninjutsu damage through unchanged and drops nothing on approach.
TEST(Round3Register, EveryKindUnderItsCodeWithItsLabelAndAnswers) {
    const Roster roster = registered(image());
    struct Kind {
        std::uint16_t code;
        const char* label;
        bool integrates, shocks;
    };
    for (const Kind& k : {Kind{0x64, "Enemy64 $16D5E", true, false}, Kind{0x98, "Enemy98 $18086", true, false},
                          Kind{0xA4, "EnemyA4 $18B0C", true, false}, Kind{0xA8, "EnemyA8 $19064", true, true},
                          Kind{0xC0, "EnemyC0 $19656", false, false}, Kind{0xCC, "EnemyCC $19CD6", true, false},
                          Kind{0xFC, "EnemyFC $1B686", true, false}}) {
        const enemies::Behavior* b = roster.find(k.code);
        ASSERT_NE(b, nullptr) << k.code;
        // The label does not follow the code it is asked with.
        EXPECT_EQ(b->label(0x10), k.label);
        EXPECT_EQ(b->integrates(), k.integrates) << k.label;
        EXPECT_EQ(b->shocks(), k.shocks) << k.label;
        EXPECT_EQ(roster.shocks(k.code), k.shocks) << k.label;
        EXPECT_TRUE(b->scores()) << k.label;
        EXPECT_TRUE(b->touches_player()) << k.label;
        EXPECT_EQ(b->initial_mapping(k.code), 0) << k.label;
        EXPECT_EQ(b->ninjutsu_damage(k.code, 9), 9) << k.label;
        EXPECT_TRUE(b->approaching_drops(Enemy{}, play::spawns::Spawn{}, 0, 0).empty()) << k.label;
    }
    // Slots hold codes in steps of 4, so code = 4 × slot. Every slot other than the seven
    // registered ones stays null.
    for (std::size_t slot = 0; slot < Roster::SLOTS; ++slot) {
        const auto code = static_cast<std::uint16_t>(4 * slot);
        const bool ours = code == 0x64 || code == 0x98 || code == 0xA4 || code == 0xA8 || code == 0xC0 ||
                          code == 0xCC || code == 0xFC;
        EXPECT_EQ(roster.slots[slot] != nullptr, ours) << code;
    }
}

// hit_by and hit must give the same answer. For 0xA4, routine 0x10 gives 3 only when work[0] is 1,
// and routine 0x40 gives 3 for variant 2 but 0 for variant 5. 0xCC answers 4 rather than 3.
TEST(Round3Register, HitAnswersByRoutineAndVariant) {
    const Roster roster = registered(image());
    struct Case {
        std::uint16_t code;
        std::uint16_t routine;
        std::int32_t work0;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0x64, 0, 0, 0}, {0x64, 4, 0, 3}, {0x64, 20, 0, 3},
        {0x98, 0x10, 0, 0}, {0x98, 0x14, 0, 3}, {0x98, 0x18, 0, 3}, {0x98, 0x1C, 0, 3}, {0x98, 0x20, 0, 0},
        {0xA4, 0x10, 0, 0}, {0xA4, 0x10, 1, 3}, {0xA4, 0x0C, 1, 0}, {0xA4, 0x40, 2, 3}, {0xA4, 0x44, 2, 3},
        {0xA4, 0x48, 2, 0}, {0xA4, 0x40, 5, 0},
        {0xA8, 0, 0, 0}, {0xA8, 1, 0, 3}, {0xA8, 4, 0, 3}, {0xA8, 5, 0, 0},
        {0xC0, 8, 0, 0},
        {0xCC, 0x04, 0, 0}, {0xCC, 0x08, 0, 4}, {0xCC, 0x1C, 0, 4}, {0xCC, 0x20, 0, 0}, {0xCC, 0x30, 0, 4},
        {0xCC, 0x3C, 0, 4}, {0xCC, 0x40, 0, 0},
        {0xFC, 0, 0, 0}, {0xFC, 16, 0, 3},
    };
    for (const Case& c : cases) {
        Enemy o;
        o.state = play::objects::ACTIVE;
        o.routine = c.routine;
        o.work[0] = c.work0;
        const enemies::Behavior* b = roster.find(c.code);
        EXPECT_EQ(b->hit_by(o, c.code, 5), c.expected) << c.code << " routine " << c.routine << " work0 " << c.work0;
        EXPECT_EQ(b->hit(o), c.expected) << c.code;
    }
}

// 0xA4 copies bit 0 of spawn.flags into work[0] and 0xA8 copies it into work[3], so 0x4001 gives 1
// and 0x4000 gives 0.
TEST(Round3Register, ActivationTakesTheSpawnFlagBit) {
    const Roster roster = registered(image());
    std::vector<enemies::Child> children;
    for (const auto& [code, word] : {std::pair{std::uint16_t{0xA4}, 0}, std::pair{std::uint16_t{0xA8}, 3}}) {
        for (const std::uint16_t flags : {std::uint16_t{0x4001}, std::uint16_t{0x4000}}) {
            support::enemies::CtxHarness h;
            auto ctx = h.ctx();
            Enemy o;
            play::spawns::Spawn spawn;
            spawn.flags = flags;
            roster.find(code)->activate(ctx, o, spawn);
            EXPECT_EQ(o.state, play::objects::ACTIVE);
            EXPECT_EQ(o.work[static_cast<std::size_t>(word)], flags & 1) << code;
        }
    }
}

TEST(Round3Register, AFailingTankKeepsTheKindsBeforeIt) {
    std::vector<std::uint8_t> copy = image();
    // The error names the long written here as the place of a truncated byte read, so the tank's
    // load fails.
    support::put_long(copy, 0x19040, 0x100000);
    Roster roster;
    const auto done = r3::register_kinds(copy, roster);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "truncated ROM byte at $100000");
    // Kinds registered before the failure stay in the roster; the five others are never added.
    EXPECT_NE(roster.find(0x64), nullptr);
    EXPECT_NE(roster.find(0x98), nullptr);
    for (const int code : {0xA4, 0xA8, 0xC0, 0xCC, 0xFC}) EXPECT_EQ(roster.find(static_cast<std::uint16_t>(code)), nullptr) << code;
}

// Each loader on an image cut short at its first read, and the two lists
// that may not be empty.
TEST(Round3Register, LoadFailuresEndInAMessage) {
    using Load = std::function<std::string(rom::Image)>;
    // Folds a load result into one string: "loaded" on success, otherwise the error text.
    const auto message = [](auto loaded) { return loaded ? std::string("loaded") : loaded.error(); };
    struct Case {
        const char* name;
        Load load;
        std::size_t cut;
        const char* expected;
    };
    const Case cases[] = {
        {"flier", [&](rom::Image i) { return message(r3::flier::Flier::load(i)); }, 0x16DB4, "truncated ROM byte at $016db4"},
        {"spitter", [&](rom::Image i) { return message(r3::spitter::Spitter::load(i)); }, 0x18068, "truncated ROM word at $018068"},
        {"spitter's blob", [&](rom::Image i) { return message(r3::spitter::Spitter::load(i)); }, 0x1829E, "truncated ROM word at $01834a"},
        {"tank", [&](rom::Image i) { return message(r3::tank::Tank::load(i)); }, 0x18AE4, "truncated ROM word at $018ae4"},
        {"glass", [&](rom::Image i) { return message(r3::Glass::load(i)); }, 0x14E20, "truncated ROM word at $014e20"},
        {"crawler", [&](rom::Image i) { return message(r3::crawler::Crawler::load(i)); }, 0x190D6, "truncated ROM word at $0190d6"},
        {"collapse", [&](rom::Image i) { return message(r3::collapse::Collapse::load(i)); }, 0x19626, "truncated ROM word at $019626"},
        {"debris", [&](rom::Image i) { return message(r3::collapse::Debris::load(i)); }, 0x36878, "truncated ROM word at $036878"},
        {"grabber", [&](rom::Image i) { return message(r3::grabber::Grabber::load(i)); }, 0x19CE8, "truncated ROM word at $019ce8"},
        {"mutant", [&](rom::Image i) { return message(r3::mutant::Mutant::load(i)); }, 0x1B6D6, "truncated ROM word at $01b6d6"},
    };
    // Each loader must fail on the image cut at its first read and succeed on the whole image. The
    // reported position can differ from the cut: the blob case fails at a position past it.
    for (const Case& c : cases) {
        EXPECT_EQ(c.load(std::span(image()).first(c.cut)), c.expected) << c.name;
        EXPECT_EQ(c.load(image()), "loaded") << c.name;
    }
}

TEST(Round3Register, EmptyListsFailTheirLoads) {
    std::vector<std::uint8_t> copy = image();
    // Writing 0x8000 at the start of the spitter's frame list leaves the list empty. Registration
    // then stops at 0x98 with 0x64 already added.
    support::put_word(copy, 0x18068, 0x8000);
    EXPECT_EQ(r3::spitter::Spitter::load(copy).error(), "empty Enemy98 frame list");
    Roster roster;
    EXPECT_EQ(r3::register_kinds(copy, roster).error(), "empty Enemy98 frame list");
    EXPECT_NE(roster.find(0x64), nullptr);
    EXPECT_EQ(roster.find(0x98), nullptr);

    copy = image();
    // An empty debris list fails Collapse's load as well, with the same message.
    support::put_word(copy, 0x36878, 0xFFFF);
    EXPECT_EQ(r3::collapse::Debris::load(copy).error(), "empty Data_036878");
    EXPECT_EQ(r3::collapse::Collapse::load(copy).error(), "empty Data_036878");
}

// Sixteen frames with no end record must all load, mappings 700 through 715.
TEST(Round3Register, SixteenFramesWithoutAnEndAreAllUsed) {
    support::enemies::round3::Round3 d = support::enemies::round3::default_round3();
    d.spitter.frames.clear();
    for (std::uint16_t k = 0; k < 16; ++k) d.spitter.frames.push_back({static_cast<std::uint16_t>(700 + k), 0});
    const auto image16 = support::enemies::round3::image_with(d);
    const auto spitter = r3::spitter::Spitter::load(image16);
    ASSERT_TRUE(spitter) << spitter.error();
    ASSERT_EQ(spitter->frames.size(), 16u);
    EXPECT_EQ(spitter->frames.back().mapping, 715);
    // The record after them is never read as a frame.
    EXPECT_EQ(support::enemies::round3::preset_kind<r3::spitter::Spitter>().frames.size(), 4u);
}

}  // namespace
