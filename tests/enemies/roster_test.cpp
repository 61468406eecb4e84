/*
 * Checks `enemies::Roster`, which maps spawn codes to enemy behaviours through slots at code / 4,
 * plus a separate `boss` pointer. `Roster::load` fills the ported kinds for a stage part, then
 * runs the registration it is given, and any error from that registration fails the load. `add`
 * and `find` handle slot lookups. `hit` chooses a hit reaction either from a behaviour's answer or
 * from fallback rules. `shocks` asks the looked-up behaviour for its shock flag. Cases use the
 * preset cartridge image and default stage list, or rosters built by hand from scripted
 * behaviours.
 */
#include "enemies/roster.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "bosses/bosses.hpp"
#include "play/spawns.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using enemies::Roster;
using support::enemies::ScriptedBehavior;

// The kinds ported so far: rounds 1 to 7.
bool ported(std::uint16_t code) {
    // Every listed code is a multiple of 4, so each one names exactly one slot.
    for (const int c : {0x14, 0x24, 0x44, 0xB4, 0xB8, 0x04, 0x08, 0x0C, 0x1C, 0x2C, 0x40, 0x94, 0xB0, 0xE0, 0x64, 0x98, 0xA4, 0xA8, 0xC0, 0xCC, 0xFC, 0x10, 0x28,
                        0x18, 0x30, 0x38, 0x3C, 0x60, 0x68, 0x6C, 0x70, 0xE4, 0x8C, 0x90, 0x9C, 0xC8, 0xF8,
                        0x50, 0xC4, 0xDC, 0xE8, 0xEC, 0xF0})
        if (code == c) return true;
    // This covers every non-listed code, including those with low bits set.
    return false;
}

// A scripted behaviour whose hit answer is `reaction`.
std::shared_ptr<ScriptedBehavior> answering(std::uint8_t reaction) {
    auto b = std::make_shared<ScriptedBehavior>();
    b->reaction = reaction;
    return b;
}

// The loops walk every part of every substage of every round. Round and substage in the id are
// 1-based, while part is 0-based.
TEST(Roster, EveryPartLoadsWithThePortedKindsAndEveryOtherSpawnIsUnported) {
    const auto& image = support::preset_image("enemy-data");
    const support::stage::Stages stages = support::stage::default_stages();
    int parts = 0, bosses = 0, spawns = 0;
    for (std::size_t r = 0; r < stages.rounds.size(); ++r)
        for (std::size_t s = 0; s < stages.rounds[r].substages.size(); ++s)
            for (std::size_t p = 0; p < stages.rounds[r].substages[s].parts.size(); ++p) {
                // For example, r = 0, s = 0, p = 0 becomes id 1-1 part 0.
                const stage::id::StageId id{static_cast<std::uint8_t>(r + 1), static_cast<std::uint8_t>(s + 1),
                                            static_cast<std::uint8_t>(p)};
                SCOPED_TRACE(testing::Message() << int{id.round} << "-" << int{id.substage} << " part " << int{id.part});
                const auto roster = Roster::load(image, id, bosses::add_to_roster);
                ASSERT_TRUE(roster) << roster.error();
                ++parts;
                // Boss parts get their round's boss; every part has the ported
                // kinds, whatever its round, and the boss part behaviours of
                // codes 0x78 and 0x7C.
                const bool boss = (stages.rounds[r].substages[s].parts[p].words[7] & support::stage::MODE_BOSS) != 0;
                // A part is a boss part when `MODE_BOSS` is set in its eighth mode word. Only
                // those parts may get a boss behaviour.
                EXPECT_EQ(roster->boss != nullptr, boss);
                bosses += boss;
                for (std::size_t slot = 0; slot < roster->slots.size(); ++slot) {
                    // Slot k holds code 4k. For example, slot 5 is code 0x14, which is ported, so
                    // it must be filled in every part.
                    const auto code = static_cast<std::uint16_t>(4 * slot);
                    EXPECT_EQ(roster->slots[slot] != nullptr, ported(code) || code == 0x78 || code == 0x7C) << slot;
                }
                const auto records = play::spawns::spawn_records(image, id);
                ASSERT_TRUE(records) << records.error();
                for (const play::spawns::Spawn& spawn : *records) {
                    // Only unported spawns are checked here, because ported codes are already
                    // covered by the slot loop.
                    if (!ported(spawn.code)) {
                        EXPECT_EQ(roster->find(spawn.code), nullptr) << spawn.code;
                    }
                    ++spawns;
                }
            }
    // These lower bounds stop the nested loops from passing while visiting nothing.
    EXPECT_GT(parts, 20);
    EXPECT_GT(bosses, 0);
    EXPECT_GT(spawns, 0);
}

// The error is prefixed with the part's round, substage and part.
TEST(Roster, APartOutsideTheSectionsFailsWithTheModeWordsMessage) {
    const auto roster =
        Roster::load(support::preset_image("enemy-data"), stage::id::StageId{1, 1, 9}, bosses::add_to_roster);
    ASSERT_FALSE(roster);
    EXPECT_EQ(roster.error(), "1-1 part 9: combat part outside recovered sections");
}

// The registration the caller passes runs once the rounds' kinds are in: it
// sees them, its behaviours replace theirs, and its message fails the load.
TEST(Roster, TheBossRegistrationComesAfterTheRoundsKinds) {
    const auto& image = support::preset_image("enemy-data");
    const stage::id::StageId part{1, 1, 0};
    // These are static so that the capture-free lambda below can read and write them.
    static std::shared_ptr<ScriptedBehavior> replacement;
    static bool saw_round_kind;
    replacement = answering(9);
    saw_round_kind = false;
    const auto replacing = [](rom::Image, stage::id::StageId, Roster& roster) -> Result<void> {
        // This records whether round kind 0x14 is already present when the registration runs.
        saw_round_kind = roster.find(0x14) != nullptr;
        roster.add(0x14, replacement);
        roster.boss = replacement;
        return {};
    };
    const auto roster = Roster::load(image, part, replacing);
    ASSERT_TRUE(roster) << roster.error();
    EXPECT_TRUE(saw_round_kind);
    // The registration's `add` replaces the round's behaviour at 0x14, and `BOSS_CODE` resolves to
    // the `boss` pointer it set.
    EXPECT_EQ(roster->find(0x14), replacement.get());
    EXPECT_EQ(roster->find(enemies::BOSS_CODE), replacement.get());
    // Without the bosses' registration the boss part codes stay empty.
    const auto none = [](rom::Image, stage::id::StageId, Roster&) -> Result<void> { return {}; };
    const auto plain = Roster::load(image, part, none);
    ASSERT_TRUE(plain) << plain.error();
    // Codes 0x78 and 0x7C come only from `bosses::add_to_roster`.
    EXPECT_EQ(plain->find(0x78), nullptr);
    EXPECT_EQ(plain->find(0x7C), nullptr);
    const auto failing = [](rom::Image, stage::id::StageId, Roster&) -> Result<void> { return fail("no boss here"); };
    const auto failed = Roster::load(image, part, failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no boss here");
    // Releases the static's reference so the behaviour does not outlive the test.
    replacement.reset();
}

// `add` drops the two low bits, so 0xFD overwrites slot 63 of 0xFC. Codes from 0x100 up are
// ignored rather than stored in `boss`. A use count of 1 shows the roster holds no reference to
// `a`.
TEST(Roster, AddIgnoresTheLowBitsAndCodesPastTheSlots) {
    Roster roster;
    const auto a = answering(0), b = answering(1);
    roster.add(0xFC, a);
    roster.add(0xFD, b);  // slot 63 again
    EXPECT_EQ(roster.find(0xFC), b.get());
    EXPECT_EQ(a.use_count(), 1);  // the replaced behaviour is released
    for (const std::uint16_t code : std::initializer_list<std::uint16_t>{0x100, 0x101, 0x102, 0x1FC}) {
        roster.add(code, a);
        EXPECT_EQ(a.use_count(), 1) << code;
    }
    EXPECT_EQ(roster.boss, nullptr);
    // Nothing else was touched: all 63 slots below 0xFC stay empty.
    for (const auto& slot : std::span(roster.slots).first(63)) EXPECT_EQ(slot, nullptr);
}

// Unlike `add`, `find` does not mask the low bits: 0x21 and 0x22 miss even though slot 8 (0x20) is
// filled. 0x100 resolves to `boss`, while 0x104 and 0x200 miss.
TEST(Roster, LookUpByCode) {
    Roster roster;
    const auto boss = answering(0), kind = answering(0);
    roster.boss = boss;
    roster.add(0x20, kind);
    EXPECT_EQ(roster.find(0x100), boss.get());
    EXPECT_EQ(roster.find(0x20), kind.get());
    // Codes with a low bit set, past the slots, or in empty slots.
    for (const std::uint16_t code : std::initializer_list<std::uint16_t>{0x21, 0x22, 0x104, 0x200, 0x24}) EXPECT_EQ(roster.find(code), nullptr) << code;
}

// `hit(code, object)` uses the enemy's state and the code's behaviour. Without a behaviour, state
// 6 gives 1 unless a code rule overrides it, as 0x90's does. A behaviour answering 3 falls back to
// the table even in state 6: 0x0C with state 6 gives 4, not 1.
TEST(Roster, HitReactions) {
    struct Case {
        std::uint16_t code;
        std::optional<std::uint8_t> answer;  // the behaviour's, none for no behaviour
        std::uint8_t state;
        std::uint8_t expected;
    };
    const Case cases[] = {
        // Without a behaviour: flashing gives 1, else the table.
        {0x0C, std::nullopt, 6, 1},
        {0x0C, std::nullopt, 2, 4},
        {0x54, std::nullopt, 2, 3},
        {0x0A, std::nullopt, 2, 3},
        {0x94, std::nullopt, 0, 6},
        {0xEC, std::nullopt, 7, 6},
        {0x8C, std::nullopt, 2, 5},
        {0x90, std::nullopt, 6, 5},  // 1, made 5 by the spikes' rule
        // A behaviour's answer, 3 asking for the table whatever the state.
        {0x8C, 0, 2, 0},
        {0x8C, 2, 2, 5},
        {0x8C, 3, 2, 5},
        {0xDC, 3, 2, 4},
        {0xDC, 6, 2, 6},
        {0x0C, 3, 6, 4},
        {0x54, 7, 2, 7},
        {0x100, 3, 2, 3},
        {0x100, 8, 2, 8},
    };
    for (const Case& c : cases) {
        Roster roster;
        if (c.answer) {
            // `add` ignores 0x100, so a boss answer has to go through `boss`.
            if (c.code == 0x100)
                roster.boss = answering(*c.answer);
            else
                roster.add(c.code, answering(*c.answer));
        }
        play::objects::Enemy object;
        object.state = c.state;
        EXPECT_EQ(roster.hit(c.code, object), c.expected) << c.code << " state " << int{c.state};
    }
}

// `shocks` is true only for a behaviour that sets its shock flag. No behaviour, an ordinary one,
// or a low-bit code such as 0xA9 all give false.
TEST(Roster, Shocks) {
    Roster roster;
    EXPECT_FALSE(roster.shocks(0x100));
    EXPECT_FALSE(roster.shocks(0xA8));
    auto crawler = std::make_shared<ScriptedBehavior>();
    crawler->shock = true;
    roster.add(0xA8, crawler);
    roster.add(0x24, answering(0));
    EXPECT_TRUE(roster.shocks(0xA8));
    EXPECT_FALSE(roster.shocks(0x24));
    EXPECT_FALSE(roster.shocks(0xA9));
}

}  // namespace
