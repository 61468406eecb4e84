/*
 * Checks the boss layer against preset images: boss records read from a 16-byte record table and a
 * table of jmp.l entries, the fight handler and label for each round index, the combat state of a
 * boss part, registration of the two boss-part behaviors into an enemy roster, and three shared
 * signed tables. Each case patches big-endian words into a copy of a preset, and each failure must
 * come back as an exact error string naming the address, index or table involved. Most checks use
 * the "boss-entry" preset, while the combat and roster checks use the "game" and "enemy-data"
 * presets.
 */
#include "bosses/bosses.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "combat/combat.hpp"
#include "play/objects.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/presets/stage.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

namespace sb = support::bosses;
using Image = std::vector<std::uint8_t>;

const Image& entry_image() { return support::preset_image("boss-entry"); }

// Writes w big-endian, high byte first; .at throws rather than writing past the end of a truncated
// image.
void put_word(Image& image, std::uint32_t at, std::uint16_t w) {
    image.at(at) = static_cast<std::uint8_t>(w >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(w);
}

// The image with one change, and the release CRC forced again while it is
// whole.
Image patched(const Image& base, const std::function<void(Image&)>& change) {
    // Works on a copy, so the shared preset stays intact for later cases.
    Image image = base;
    change(image);
    // Only a full-size image has its release CRC forced; a cut image is returned exactly as cut,
    // so the truncation cases reach the loader unchanged.
    if (image.size() == support::CART_SIZE) support::force_release_crc(image);
    return image;
}

TEST(BossRecord, EveryRoundIndexReadsItsRecordAndJumpTarget) {
    const sb::Entry entry = sb::default_entry();
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto record = bosses::BossRecord::load(entry_image(), i);
        ASSERT_TRUE(record) << record.error();
        const sb::RecordDef& d = entry.records[i];
        // Record i is expected at $2A32E + 16 * i, so index 3 is at $2A35E, and every field must
        // match the preset's definition for that index.
        EXPECT_EQ(*record, (bosses::BossRecord{.index = i, .address = 0x2A32E + 16 * i, .routine = d.routine,
                                               .x = d.x, .y = d.y, .score = d.score,
                                               .contact_damage = d.contact_damage,
                                               .health_minus_one = d.health_minus_one, .word_8 = d.word_8,
                                               .word_10 = d.word_10}));
    }
}

TEST(BossRecord, ABossObjectsHealthIsTheByteAndOne) {
    // Health is wider than a byte, so byte 255 gives 256 rather than wrapping.
    for (const auto& [byte, health] : {std::pair{0, 1}, std::pair{20, 21}, std::pair{255, 256}}) {
        // Byte 7 of record 3 is its health_minus_one field.
        const Image image = patched(entry_image(), [&](Image& im) { im.at(0x2A32E + 16 * 3 + 7) = static_cast<std::uint8_t>(byte); });
        const auto record = bosses::BossRecord::load(image, 3);
        ASSERT_TRUE(record) << record.error();
        const play::spawns::Spawn spawn = record->spawn();
        // Health is read through Enemy::from_spawn, so the +1 is checked all the way from the
        // record to the enemy object.
        EXPECT_EQ(play::objects::Enemy::from_spawn(0, spawn).health, health) << byte;
    }
}

TEST(BossRecord, FailuresNameTheRoundIndexTheEntryOrTheWord) {
    struct Case {
        const char* name;
        std::size_t index;
        std::function<void(Image&)> change;
        std::string message;
    };
    // Jump entries are 6 bytes apart, an opcode word followed by a 4-byte target: entry 1 is at
    // $2A4D4 + 6 = $2A4DA and entry 7 at $2A4D4 + 42 = $2A4FE. Cutting at $2A4D8 keeps the opcode
    // but loses the target's second word, while cutting at $2A4D5 loses the opcode word itself.
    const std::vector<Case> cases = {
        {"index 8", 8, nullptr, "no boss record for round index 8"},
        {"index 255", 255, nullptr, "no boss record for round index 255"},
        {"jmp.w in entry 0", 0, [](Image& im) { put_word(im, 0x2A4D4, 0x4EF8); },
         "Boss_Jumps entry at $2a4d4 is not jmp.l"},
        {"jsr in entry 1", 1, [](Image& im) { put_word(im, 0x2A4DA, 0x4EB9); },
         "Boss_Jumps entry at $2a4da is not jmp.l"},
        {"zeros in entry 7", 7, [](Image& im) { put_word(im, 0x2A4D4 + 42, 0); },
         "Boss_Jumps entry at $2a4fe is not jmp.l"},
        {"image ends in the target", 0, [](Image& im) { im.resize(0x2A4D8); }, "truncated ROM word at $02a4d8"},
        {"image ends before the entry", 0, [](Image& im) { im.resize(0x2A4D5); }, "truncated ROM word at $02a4d4"},
    };
    for (const Case& c : cases) {
        Image image = entry_image();
        // A null change leaves the image whole, which is what the out-of-range index cases need.
        if (c.change) c.change(image);
        const auto record = bosses::BossRecord::load(image, c.index);
        ASSERT_FALSE(record) << c.name;
        EXPECT_EQ(record.error(), c.message) << c.name;
    }
}

TEST(BossRecord, OnlyBossPartsHaveOne) {
    // 1-1 part 0 is an ordinary part; substage 3 of every round is a boss part.
    const auto none = bosses::record(entry_image(), stage::id::StageId{1, 1, 0});
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(*none, std::nullopt);
    for (const std::uint8_t round : {std::uint8_t{1}, std::uint8_t{4}, std::uint8_t{7}}) {
        const support::stage::Stages stages = support::stage::default_stages();
        const auto& parts = stages.rounds[round - 1u].substages[2].parts;
        // The boss part is the last part of substage 3, stored at index 2, and its words[7] must
        // carry MODE_BOSS for the lookup to mean anything.
        const auto part = static_cast<std::uint8_t>(parts.size() - 1);
        ASSERT_NE(parts.back().words[7] & support::stage::MODE_BOSS, 0);
        const auto record = bosses::record(entry_image(), stage::id::StageId{round, 3, part});
        ASSERT_TRUE(record) << record.error();
        ASSERT_TRUE(record->has_value());
        // The record index is the round minus one, so round 7 reads record 6.
        EXPECT_EQ((*record)->index, round - 1u);
    }
    // A part outside the recovered sections is an error, not an empty result.
    const auto outside = bosses::record(entry_image(), stage::id::StageId{2, 1, 7});
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), "2-1 part 7: combat part outside recovered sections");
}

TEST(Fight, EveryRoundIndexHasItsBossesFightAndLabel) {
    const std::vector<std::string> labels = {
        "Boss1 $2A518", "Boss2 $2B104",  "Boss3_Hydra $2BFF2", "Boss4 $2D9E8", "Boss5 $30654 (+ core, part C)",
        "Boss6 $31BB0", "Boss7 $33102", "Boss7 $33102"};
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto fight = bosses::fight(entry_image(), i);
        ASSERT_TRUE(fight) << fight.error();
        EXPECT_EQ((*fight)->label(0x100), labels[i]);
    }
    // Only indices 0 to 7 have a handler.
    for (std::uint32_t index : {8u, 255u}) {
        const auto fight = bosses::fight(entry_image(), index);
        ASSERT_FALSE(fight);
        EXPECT_EQ(fight.error(), fmt::format("no boss handler for round index {}", index));
    }
}

TEST(BossPart, TheCombatStateHoldsTheBossAlone) {
    const auto& image = support::preset_image("game");
    // 1-3 part 0 is round 1's boss part.
    const auto combat = combat::Combat::load_stage(image, stage::id::StageId{1, 3, 0});
    ASSERT_TRUE(combat) << combat.error();
    // The report lists a single spawn record, read from the boss record at $2a32e, carrying the
    // handler label that the fight test expects for round index 0.
    EXPECT_EQ(combat->report(), "Combat: 1 original spawn records; recovered enemy sequences\n"
                                "  $2a32e: (256,96) flags=$8000 type=$100 handler=$2a518 Boss1 $2A518\n");
    ASSERT_EQ(combat->lists.enemies.size(), 1u);
    const play::objects::Enemy& boss = combat->lists.enemies[0];
    EXPECT_EQ(boss.state, play::objects::ACTIVE);
    EXPECT_EQ(boss.art_word, std::optional<std::uint16_t>{0x2000});
    EXPECT_EQ(boss.mapping, 0);
    EXPECT_EQ((std::pair{boss.x, boss.y}), (std::pair{256, 96}));
    EXPECT_EQ((std::pair{boss.home_x, boss.home_y}), (std::pair{256, 96}));
    EXPECT_EQ(boss.health, 21);
    EXPECT_EQ(combat->lists.spawns[0].score, 0x0500);
    EXPECT_EQ(combat->lists.spawns[0].contact_damage, 2);
    // Loading a boss part sets the roster's boss handler; an ordinary part leaves it null and has
    // no spawn with BOSS_CODE.
    EXPECT_NE(combat->loaded.roster.boss, nullptr);

    // An ordinary part has no boss.
    const auto plain = combat::Combat::load_stage(image, stage::id::StageId{1, 1, 0});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->loaded.roster.boss, nullptr);
    for (const play::spawns::Spawn& s : plain->lists.spawns) EXPECT_NE(s.code, enemies::BOSS_CODE);
}

TEST(RegisterParts, StoresThePuppetAndTheMechPart) {
    enemies::Roster roster;
    // A behavior already stored under 0x78 is replaced by the boss part, as the later label check
    // shows.
    roster.add(0x78, std::make_shared<support::enemies::ScriptedBehavior>());
    ASSERT_TRUE(bosses::register_parts(entry_image(), roster));
    ASSERT_NE(roster.find(0x78), nullptr);
    ASSERT_NE(roster.find(0x7C), nullptr);
    EXPECT_EQ(roster.find(0x78)->label(0x78), "Boss3_Hydra $2BFF2 part");
    EXPECT_EQ(roster.find(0x7C)->label(0x7C), "Enemy7C $30FAC (Boss5 parts)");
    // Slots are indexed by code / 4, so only slots 30 and 31 may be filled.
    for (std::size_t slot = 0; slot < roster.slots.size(); ++slot) {
        if (slot != 0x78 / 4 && slot != 0x7C / 4) {
            EXPECT_EQ(roster.slots[slot], nullptr) << slot;
        }
    }
}

TEST(RegisterParts, ACorruptedWordFailsEveryPartsLoad) {
    struct Case {
        const char* name;
        std::function<void(Image&)> change;
        std::string message;
    };
    // Writes 16 words counting up from 0, 4 bytes apart from $3058C; the loader then reports the
    // charge frame list as unterminated.
    const auto unterminated = [](Image& im) {
        for (std::uint32_t k = 0; k < 16; ++k) put_word(im, 0x3058C + 4 * k, static_cast<std::uint16_t>(k));
    };
    const std::vector<Case> cases = {
        {"segment 0 mapping", [](Image& im) { put_word(im, 0x2C522 + 6, 959); }, "combat mapping outside verified table"},
        {"segment 1 mapping", [](Image& im) { put_word(im, 0x2C530 + 6, 0xFFFF); },
         "combat mapping outside verified table"},
        {"head mapping", [](Image& im) { put_word(im, 0x2C71A, 959); }, "combat mapping outside verified table"},
        {"image ends in the head mapping", [](Image& im) { im.resize(0x2C71B); }, "truncated ROM word at $02c71a"},
        // The puppet's message comes first.
        {"both", [&](Image& im) { put_word(im, 0x2C71A, 959); unterminated(im); },
         "combat mapping outside verified table"},
        {"charge frames", unterminated, "unterminated animation list"},
        {"phase frames",
         [](Image& im) {
             for (std::uint32_t k = 0; k < 16; ++k) put_word(im, 0x3054E + 4 * k, 1);
         },
         "unterminated animation list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The enemy data too: a roster loads every round's kinds.
        const Image image = patched(support::preset_image("enemy-data"), c.change);
        enemies::Roster roster;
        const auto registered = bosses::register_parts(image, roster);
        ASSERT_FALSE(registered);
        EXPECT_EQ(registered.error(), c.message);
        // Nothing is stored when either part fails.
        EXPECT_EQ(roster.find(0x78), nullptr);
        EXPECT_EQ(roster.find(0x7C), nullptr);
        // Only full-size images are loaded as a stage, so the cut-image case stops at
        // register_parts.
        if (image.size() == support::CART_SIZE) {
            // An ordinary part fails too, not only the bosses'.
            const auto loaded = enemies::Roster::load(image, stage::id::StageId{1, 1, 0}, bosses::add_to_roster);
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error(), c.message);
        }
    }
}

TEST(SharedTables, ReadWholeAndStopAtTheImagesEnd) {
    const sb::PartData data = sb::default_part_data();
    const auto slopes = bosses::slopes(entry_image());
    ASSERT_TRUE(slopes) << slopes.error();
    EXPECT_EQ(*slopes, data.slopes);
    const auto half_turn = bosses::half_turn(entry_image());
    ASSERT_TRUE(half_turn) << half_turn.error();
    ASSERT_EQ(half_turn->size(), 64u);
    // half_turn holds 64 pairs and blast_offsets 13, and each pair is compared with the preset.
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ((*half_turn)[i], (bosses::Pair{data.half_turn[i].first, data.half_turn[i].second})) << i;
    const auto blasts = bosses::blast_offsets(entry_image());
    ASSERT_TRUE(blasts) << blasts.error();
    ASSERT_EQ(blasts->size(), 13u);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ((*blasts)[i], (bosses::Pair{data.blast_offsets[i].first, data.blast_offsets[i].second})) << i;
    // Signed readers: the first pairs hold negative values.
    EXPECT_LT((*blasts)[0].first, 0);
    EXPECT_LT((*half_turn)[1].second, 0);

    Image cut = entry_image();
    cut.resize(0x1F6A0);
    EXPECT_EQ(bosses::slopes(cut).error(), "truncated ROM byte at $01f6a0");
    cut = entry_image();
    // Half-turn pairs are two words each, starting at $34A00, so pair 10 starts at $34A28; cutting
    // at $34A2B keeps only one byte of the word at $34A2A.
    cut.resize(0x34A00 + 4 * 10 + 3);
    EXPECT_EQ(bosses::half_turn(cut).error(), "truncated ROM word at $034a2a");
    cut = entry_image();
    // Blast offsets are byte pairs starting at $34B56, so pair 12 starts at $34B6E, and cutting at
    // $34B6F loses its second byte.
    cut.resize(0x34B56 + 2 * 12 + 1);
    EXPECT_EQ(bosses::blast_offsets(cut).error(), "truncated ROM byte at $034b6f");
}

}  // namespace
