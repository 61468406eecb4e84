/*
 * Registers round 7's kinds from the preset enemy-data image into a Roster and checks what each
 * behaviour answers, then cuts or corrupts the image to see how loading fails. Each reader is run
 * on a prefix of the image ending at a chosen byte, expecting the message of the first read past
 * that end, and then on the whole image, expecting success. A corrupted list shows that
 * registration stops at the first failing load while keeping the kinds already added.
 */
#include "enemies/round7/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "enemies/round7/battery.hpp"
#include "enemies/round7/beam_cannon.hpp"
#include "enemies/round7/crawler.hpp"
#include "enemies/round7/flyer.hpp"
#include "enemies/round7/launcher.hpp"
#include "enemies/round7/turret.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using enemies::Roster;
namespace r7 = enemies::round7;

const std::vector<std::uint8_t>& image() { return support::preset_image("enemy-data"); }

TEST(Round7Register, EveryKindUnderItsCodeWithItsLabelAndAnswers) {
    Roster roster;
    ASSERT_TRUE(r7::register_kinds(image(), roster));
    struct Kind {
        std::uint16_t code;
        const char* label;
        std::uint16_t mapping;
        // The routine words answering 3; every other answers 0.
        std::uint16_t first, last;
    };
    // For 0xC4 the range runs to 0xFFFF, so every tested routine except 0 answers 3; for 0xE8,
    // routine 3 answers 0, routines 4 and 19 answer 3, and routine 20 answers 0.
    for (const Kind& k : {Kind{0x50, "Enemy50 $1C6EE", 1360, 1, 31}, Kind{0xC4, "EnemyC4 $19918", 1200, 1, 0xFFFF},
                          Kind{0xDC, "EnemyDC $1A146", 1212, 1, 19}, Kind{0xE8, "EnemyE8 $1ACA6", 1310, 4, 19},
                          Kind{0xEC, "EnemyEC $1B28A", 1350, 4, 23}, Kind{0xF0, "EnemyF0 $1B4E6", 1340, 4, 23}}) {
        const enemies::Behavior* b = roster.find(k.code);
        ASSERT_NE(b, nullptr) << k.label;
        EXPECT_EQ(b->label(0x10), k.label);
        EXPECT_EQ(b->initial_mapping(k.code), k.mapping) << k.label;
        EXPECT_TRUE(b->integrates()) << k.label;
        EXPECT_TRUE(b->scores()) << k.label;
        EXPECT_TRUE(b->touches_player()) << k.label;
        EXPECT_FALSE(b->shocks()) << k.label;
        EXPECT_EQ(b->ninjutsu_damage(k.code, 9), 9) << k.label;
        Enemy o;
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        // An empty Spawn is enough to activate each kind into ACTIVE at routine 0, and none of
        // them yields drops when approached.
        b->activate(ctx, o, play::spawns::Spawn{});
        EXPECT_EQ(o.state, play::objects::ACTIVE) << k.label;
        EXPECT_EQ(o.routine, 0) << k.label;
        EXPECT_TRUE(b->approaching_drops(o, play::spawns::Spawn{}, 0, 0).empty());
        // The routine words straddle the edges of every range, and hit and hit_by with the kind's
        // code and damage 5 must agree on each one.
        for (const int word : {0, 1, 3, 4, 16, 19, 20, 23, 24, 31, 32, 40}) {
            const auto routine = static_cast<std::uint16_t>(word);
            o.routine = routine;
            const std::uint8_t expected = routine >= k.first && routine <= k.last ? 3 : 0;
            EXPECT_EQ(b->hit(o), expected) << k.label << " routine " << routine;
            EXPECT_EQ(b->hit_by(o, k.code, 5), expected) << k.label << " routine " << routine;
        }
    }
}

TEST(Round7Register, LoadFailuresEndInTheReadersMessage) {
    using Load = std::function<std::string(rom::Image)>;
    // Turns a load result into its error text, or "loaded" on success, so that both outcomes
    // compare as strings.
    const auto message = [](auto loaded) { return loaded ? std::string("loaded") : loaded.error(); };
    struct Case {
        const char* name;
        Load load;
        std::size_t cut;
        const char* expected;
    };
    const Case cases[] = {
        // The sway table is read first.
        {"flyer", [&](rom::Image i) { return message(r7::flyer::Flyer::read(i)); }, 0x34A40, "truncated ROM word at $034a40"},
        {"flyer smoke", [&](rom::Image i) { return message(r7::flyer::Flyer::read(i)); }, 0x37B8E, "truncated ROM word at $037b8e"},
        // The crawler's mapping word comes first, though it lies last.
        {"crawler", [&](rom::Image i) { return message(r7::crawler::Crawler::load(i)); }, 0x199BC, "truncated ROM word at $0199bc"},
        {"crawler byte", [&](rom::Image i) { return message(r7::crawler::Crawler::load(i)); }, 0x199A1, "truncated ROM word at $0199bc"},
        {"turret", [&](rom::Image i) { return message(r7::turret::Turret::load(i)); }, 0x1A0D0, "truncated ROM byte at $01a0d0"},
        {"turret angles", [&](rom::Image i) { return message(r7::turret::Turret::load(i)); }, 0x1A0F0, "truncated ROM word at $01a0f0"},
        {"beam cannon", [&](rom::Image i) { return message(r7::beam_cannon::BeamCannon::load(i)); }, 0x1B13A, "truncated ROM word at $01b13a"},
        {"launcher", [&](rom::Image i) { return message(r7::launcher::Launcher::load(i)); }, 0x1B2BE, "truncated ROM word at $01b2be"},
        {"battery", [&](rom::Image i) { return message(r7::battery::Battery::load(i)); }, 0x1B5E3, "truncated ROM byte at $01b5e3"},
    };
    for (const Case& c : cases) {
        // The span keeps only the first `cut` bytes, so any read reaching that offset fails; the
        // same loader on the full image must then succeed.
        EXPECT_EQ(c.load(std::span(image()).first(c.cut)), c.expected) << c.name;
        EXPECT_EQ(c.load(image()), "loaded") << c.name;
    }
}

TEST(Round7Register, AFailingTurretLoadKeepsTheFlyerAndTheCrawler) {
    // The turret's smoke frames, the list at $36878, left without an end
    // word: the flyer and the crawler are loaded by then, the rest never is.
    std::vector<std::uint8_t> cut = image();
    // Sixty-four words of 1 overwrite the list, so no end word is found within them.
    for (std::uint32_t k = 0; k < 64; ++k) support::put_word(cut, 0x36878 + 2 * k, 0x0001);
    Roster roster;
    const auto registered = r7::register_kinds(cut, roster);
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error(), "unterminated ROM sequence at $036878");
    EXPECT_NE(roster.find(0x50), nullptr);
    EXPECT_NE(roster.find(0xC4), nullptr);
    // The kinds after the turret are absent, so registration stops at the turret's failure rather
    // than skipping past it.
    for (const int code : {0xDC, 0xE8, 0xEC, 0xF0}) EXPECT_EQ(roster.find(static_cast<std::uint16_t>(code)), nullptr) << code;
}

}  // namespace
