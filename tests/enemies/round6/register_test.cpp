/*
 * Checks round 6's registration and its contact rule. register_kinds fills a Roster with five
 * kinds, each under its code with fixed flags, a label and hit values. When a read falls off a
 * truncated image, registration stops and keeps the kinds already added. Each loader is also run
 * on an image cut short at a known offset. touches_player is driven through a harness context
 * whose mapping table supplies both the player's box and the object's box.
 */
#include "enemies/round6/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "video/mapping.hpp"
#include "enemies/round6/contact.hpp"
#include "enemies/round6/dart_trap.hpp"
#include "enemies/round6/runner.hpp"
#include "enemies/round6/spike.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using play::objects::Enemy;
using enemies::Roster;
namespace r6 = enemies::round6;

const std::vector<std::uint8_t>& image() { return support::preset_image("enemy-data"); }

TEST(Round6Register, EveryKindUnderItsCodeWithItsLabelAndAnswers) {
    Roster roster;
    ASSERT_TRUE(r6::register_kinds(image(), roster));
    struct Kind {
        std::uint16_t code;
        const char* label;
        bool integrates;
        // hit_by in routine 0 and in routine 8.
        std::uint8_t first, later;
    };
    // The last two columns are the hit values in routines 0 and 8. Both spikes answer 1 once in
    // routine 8 and the runner 0x9C answers 3, while the dart trap and the Karura answer 0 in both
    // routines.
    for (const Kind& k : {Kind{0x8C, "Enemy8C $17E02", false, 0, 1}, Kind{0x90, "Enemy90 $17F28", false, 0, 1},
                          Kind{0x9C, "Enemy9C $185B8", true, 0, 3},
                          Kind{0xC8, "EnemyC8 $19B0A (+ dart $19B80)", true, 0, 0},
                          Kind{0xF8, "EnemyF8 $34BEE (Karura)", true, 0, 0}}) {
        const enemies::Behavior* b = roster.find(k.code);
        ASSERT_NE(b, nullptr) << k.label;
        EXPECT_EQ(b->label(0x10), k.label);
        EXPECT_EQ(b->integrates(), k.integrates) << k.label;
        EXPECT_TRUE(b->scores()) << k.label;
        EXPECT_TRUE(b->touches_player()) << k.label;
        EXPECT_FALSE(b->shocks()) << k.label;
        EXPECT_EQ(b->initial_mapping(k.code), 0) << k.label;
        Enemy o;
        support::enemies::CtxHarness h;
        auto ctx = h.ctx();
        // A default Spawn and a fresh harness context are enough for activate to set the object
        // ACTIVE. The routine is then forced to 8 to read the later hit value.
        b->activate(ctx, o, play::spawns::Spawn{});
        EXPECT_EQ(o.state, play::objects::ACTIVE) << k.label;
        EXPECT_EQ(b->hit_by(o, k.code, 1), k.first) << k.label;
        o.routine = 8;
        EXPECT_EQ(b->hit_by(o, k.code, 1), k.later) << k.label;
        // hit, which takes no code, must agree with hit_by while the object is in routine 8.
        EXPECT_EQ(b->hit(o), k.later) << k.label;
    }
    // Through the roster a spike's 1 becomes 5.
    Enemy spike;
    spike.routine = 4;
    EXPECT_EQ(roster.hit(0x8C, spike), 5);
}

TEST(Round6Register, LoadFailuresEndInTheReadersMessage) {
    using Load = std::function<std::string(rom::Image)>;
    // Turns a load result into its error text, or into "loaded" on success, so every case compares
    // as a string.
    const auto message = [](auto loaded) { return loaded ? std::string("loaded") : loaded.error(); };
    struct Case {
        const char* name;
        Load load;
        std::size_t cut;
        const char* expected;
    };
    const Case cases[] = {
        {"floor spike", [&](rom::Image i) { return message(r6::spike::Spike::load(i, r6::spike::Spike::FLOOR)); }, 0x17E78, "truncated ROM word at $017e78"},
        {"waiting spike", [&](rom::Image i) { return message(r6::spike::Spike::load(i, r6::spike::Spike::WAITING)); }, 0x17FDC, "truncated ROM word at $017fdc"},
        {"runner", [&](rom::Image i) { return message(r6::runner::Runner::load(i)); }, 0x1851A, "truncated ROM word at $01851a"},
        {"dart trap", [&](rom::Image i) { return message(r6::dart_trap::DartTrap::load(i)); }, 0x19BF8, "truncated ROM byte at $019bf8"},
    };
    for (const Case& c : cases) {
        // Cutting the image at cut makes that offset the first missing byte. The message must
        // therefore name exactly that address, and its word or byte shows how wide the failing
        // read was.
        EXPECT_EQ(c.load(std::span(image()).first(c.cut)), c.expected) << c.name;
        EXPECT_EQ(c.load(image()), "loaded") << c.name;
    }
    Roster roster;
    // The runner's damage lies past the trap's data: the runner fails first.
    EXPECT_EQ(r6::register_kinds(std::span(image()).first(0x19BF8), roster).error(), "truncated ROM byte at $01fc21");
    // Kinds registered before the failure stay in the roster: the spike under 0x90 is still found,
    // while the runner and the trap after it are absent.
    EXPECT_NE(roster.find(0x90), nullptr);
    EXPECT_EQ(roster.find(0x9C), nullptr);
    EXPECT_EQ(roster.find(0xC8), nullptr);
    // The Karura's tables come last.
    Roster late;
    // Cutting at the start of the Karura's tables lets every earlier kind register, the dart trap
    // included.
    EXPECT_EQ(r6::register_kinds(std::span(image()).first(0x34A10), late).error(), "truncated ROM word at $034a10");
    EXPECT_NE(late.find(0xC8), nullptr);
    EXPECT_EQ(late.find(0xF8), nullptr);
}

TEST(Round6Contact, BoxesOverlapStrictlyWithTheObjectsMirrors) {
    support::enemies::CtxHarness h;
    // With the player at (100, 100), the test comments place mapping 1's box centre at (100, 84).
    // Its sizes 8 and 16, added to mapping 700's 4, give the strict limits 12 in x and 20 in y
    // used below.
    h.mappings[1] = combat::mapping::Mapping{{}, 0, -16, 8, 16};
    h.mappings[700] = combat::mapping::Mapping{{}, 10, -4, 4, 4};
    auto ctx = h.ctx();
    ctx.player_x = 100;
    ctx.player_y = 100;
    struct Case {
        std::int32_t x, y;
        std::uint8_t facing;
        std::optional<std::uint16_t> art_word;
        std::optional<combat::mapping::Box> stored;
        std::uint16_t mapping;
        bool touches;
    };
    // Facing 1 negates mapping 700's x offset of 10, and an art word with 0x1000 set flips its y
    // offset of -4 to +4. For example, y 62 flipped gives 66, which is 18 from 84 and so touches.
    const Case cases[] = {
        {80, 96, 0, {}, {}, 700, true},     // box at 90: |10| < 12
        {78, 96, 0, {}, {}, 700, false},    // box at 88: 12 is not < 12
        {110, 96, 1, {}, {}, 700, true},    // mirrored to 100
        {130, 96, 1, {}, {}, 700, false},   // mirrored to 120
        {90, 62, 0, std::uint16_t{0x1000}, {}, 700, true},   // y offset flipped: box at 66
        {90, 62, 0, std::uint16_t{0x0800}, {}, 700, false},  // not flipped: box at 58
        {90, 60, 0, std::uint16_t{0x1000}, {}, 700, false},  // box at 64: 20 is not < 20
        {100, 40, 0, {}, combat::mapping::Box{0, 40, 2, 2}, 700, true},
        {100, 100, 0, {}, {}, 999, false},  // no such mapping: a box of size 0 at (0, 0)
    };
    for (const Case& c : cases) {
        Enemy o;
        o.x = c.x;
        o.y = c.y;
        o.facing = c.facing;
        o.art_word = c.art_word;
        o.stored_box = c.stored;
        o.mapping = c.mapping;
        EXPECT_EQ(r6::touches_player(ctx, o), c.touches) << c.x << "," << c.y;
    }
}

}  // namespace
