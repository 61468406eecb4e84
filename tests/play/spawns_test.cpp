/*
 * Tests how spawn records are read from a stage's object list in a ROM image built by the combat
 * preset. The tests cover joining each record with its per-code table, the list length limit and
 * code checks, which word a cut image fails on, errors for parts outside the known sections, and
 * the scan of a handler's code for its placeholder mapping.
 */
#include "play/spawns.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/cart/presets/combat.hpp"

namespace {

using play::spawns::Spawn;
using stage::id::StageId;
namespace sc = support::combat;

constexpr StageId STAGE_1_1{1, 1, 0};


TEST(Spawns, RecordsJoinThePerCodeTables) {
    // 1-1 part 1 holds a code no round registers, then the komuso.
    constexpr StageId PART_1{1, 1, 1};
    // default_build() is shared, so this test only reads it. The tests that change the image first
    // copy it.
    const sc::Built& built = sc::default_build();
    const sc::Combat defaults = sc::default_combat();
    const std::uint32_t list = built.stage.object_lists.at({1, 1, 1});

    // object_selection gives the address of the part's object list, and the records start 32 bytes
    // into that list, 8 bytes apiece.
    EXPECT_EQ(play::spawns::object_selection(built.image, PART_1), list);
    const auto spawns = play::spawns::spawn_records(built.image, PART_1);
    ASSERT_TRUE(spawns) << spawns.error();
    const sc::CodeDef& unported = defaults.codes[0x20 / 4];
    const sc::CodeDef& ported = defaults.codes[0x24 / 4];
    const std::vector<Spawn> expected{
        {list + 32, built.combat.handlers.at(0x20), 0x100, 0x1A0, 0x0000, 0x20, unported.score, 330 + 0x20 / 4,
         unported.contact_damage, unported.health_minus_one},
        // A ported code needs no placeholder, although its handler names one.
        {list + 40, built.combat.handlers.at(0x24), 0x180, 0x1A0, 0x0001, 0x24, ported.score, 0,
         ported.contact_damage, ported.health_minus_one},
    };
    EXPECT_EQ(*spawns, expected);
}

TEST(Spawns, ListLengthsAndCodes) {
    // Every record has y 0xFFF0, which must read back as -16, and flags 0x4000.
    const auto record = [](std::uint16_t code) { return support::stage::Record{0x0040, 0xFFF0, 0x4000, code}; };
    struct Case {
        const char* name;
        std::vector<support::stage::Record> spawns;
        std::optional<std::size_t> count;
        const char* message;
    };
    // A list holds at most 31 records, because a 32nd record leaves no room for its end mark.
    // Codes are rejected when they are not a multiple of 4 or are above the table, and the error
    // shows the code in lower-case hex.
    const Case cases[] = {
        {"empty", {}, 0, ""},
        {"31 records", std::vector(31, record(0x24)), 31, ""},
        {"32 records", std::vector(32, record(0x24)), std::nullopt, "unterminated spawn list"},
        {"code 0x0E", {record(0x24), record(0x0E)}, std::nullopt, "unsupported object type $e"},
        {"code 0x100", {record(0x100)}, std::nullopt, "unsupported object type $100"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image = sc::default_build().image;
        // The image copy gets a new list for 1-1 part 0 with no leading data and the case's
        // records.
        sc::set_object_list(image, 1, 1, 0, {}, c.spawns);
        const auto spawns = play::spawns::spawn_records(image, STAGE_1_1);
        if (c.count) {
            ASSERT_TRUE(spawns) << c.name << ": " << spawns.error();
            ASSERT_EQ(spawns->size(), *c.count) << c.name;
            if (!spawns->empty()) {
                EXPECT_EQ(spawns->back().y, -16) << c.name;
                EXPECT_EQ(spawns->back().flags, 0x4000) << c.name;
            }
        } else {
            ASSERT_FALSE(spawns) << c.name;
            EXPECT_EQ(spawns.error(), c.message) << c.name;
        }
    }
}

TEST(Spawns, TruncatedListsNameTheWord) {
    sc::Built built = sc::default_build();
    // The list moved to the image's end, where a cut reaches nothing else.
    constexpr std::size_t LENGTH = 32 + 8 * 2 + 8;
    const std::uint32_t at =
        support::stage::move_to_end(built.image, sc::object_list_pointer(built.image, 1, 1, 0), LENGTH);
    ASSERT_TRUE(play::spawns::spawn_records(built.image, STAGE_1_1));
    const std::uint32_t first = at + 32;
    struct Case {
        std::uint32_t cut;
        std::uint32_t named;
    };
    // x is read first, then the code (+6), before y and the flags.
    for (const Case c : {Case{first, first}, Case{first + 1, first}, Case{first + 7, first + 6},
                         Case{first + 8, first + 8}, Case{first + 16, first + 16}}) {
        const std::span<const std::uint8_t> image = std::span<const std::uint8_t>(built.image).first(c.cut);
        const auto spawns = play::spawns::spawn_records(image, STAGE_1_1);
        ASSERT_FALSE(spawns) << c.cut;
        EXPECT_EQ(spawns.error(), fmt::format("truncated ROM word at ${:06x}", c.named));
    }
}

TEST(Spawns, SectionLookups) {
    const auto& image = sc::default_build().image;
    const StageId beyond{1, 1, 9};
    for (const auto& message : {play::spawns::mode_flags(image, beyond).error(),
                                play::spawns::object_selection(image, beyond).error(),
                                play::spawns::spawn_records(image, beyond).error()})
        EXPECT_EQ(message, "1-1 part 9: combat part outside recovered sections");
    // Part 0 of stage 1-3 must have bit 0x1000 set in its mode flags.
    EXPECT_EQ(play::spawns::mode_flags(image, StageId{1, 3, 0}).value() & 0x1000, 0x1000);
}

TEST(Spawns, PlaceholderScan) {
    constexpr std::uint32_t HANDLER = 0x50000;
    const std::uint16_t move_a0 = sc::move_w_mapping(0);
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        std::uint16_t placeholder;
    };
    // 511 NOPs put the move at word index 511, the last one scanned. The 512 NOPs in too_far push
    // it one word past the limit.
    std::vector<std::uint16_t> far(511, sc::NOP);
    far.insert(far.end(), {move_a0, 500, 0x000A});
    std::vector<std::uint16_t> too_far(512, sc::NOP);
    too_far.insert(too_far.end(), {move_a0, 500, 0x000A});
    // The scan looks for a move.w of an immediate to displacement 0x000A from any address
    // register, and takes the first immediate that names a usable mapping. Immediates 0 and 959
    // are passed over and the scan goes on, as are other displacements. A long move (0x217C) does
    // not match, and a broken or missing mapping named first ends the scan with 0.
    const Case cases[] = {
        {"first word", {move_a0, 500, 0x000A}, 500},
        {"any address register", {sc::NOP, sc::move_w_mapping(5), 500, 0x000A}, 500},
        {"immediate 0 passed", {move_a0, 0, 0x000A, move_a0, 500, 0x000A}, 500},
        {"immediate 959 passed", {move_a0, 959, 0x000A, move_a0, 500, 0x000A}, 500},
        {"another field passed", {move_a0, 501, 0x0008, move_a0, 500, 0x000A}, 500},
        {"a long move passed", {0x217C, 500, 0x000A}, 0},
        {"first names a broken mapping", {move_a0, 501, 0x000A, move_a0, 500, 0x000A}, 0},
        {"first names a missing mapping", {move_a0, 502, 0x000A, move_a0, 500, 0x000A}, 0},
        {"last of 512 words", far, 500},
        {"past 512 words", too_far, 0},
        {"none", {sc::NOP, sc::RTS}, 0},
    };
    for (const Case& c : cases) {
        support::Cartridge cart;
        sc::write_mapping(cart, 500, {{0, 0, 8, 8}, {{-8, -8, 0x0010, 0x05}}});
        // 80 pieces, none marked last.
        sc::write_mapping_bytes(cart, 501, sc::Bytes(4 + 6 * 80, 0));
        cart.words(HANDLER, c.words);
        const auto image = cart.image();
        EXPECT_EQ(play::spawns::placeholder_mapping(image, HANDLER), c.placeholder) << c.name;
    }

    // Near the image's end the scan stops at the first word it cannot read.
    support::Cartridge cart;
    sc::write_mapping(cart, 500, {{0, 0, 8, 8}, {{-8, -8, 0x0010, 0x05}}});
    cart.words(HANDLER, {sc::NOP, move_a0, 500, 0x000A});
    const auto image = cart.image();
    const std::span<const std::uint8_t> all(image);
    // The four words take HANDLER to HANDLER + 7. Cutting one byte shorter loses the displacement
    // word, so nothing is found.
    EXPECT_EQ(play::spawns::placeholder_mapping(all.first(HANDLER + 8), HANDLER), 500);
    EXPECT_EQ(play::spawns::placeholder_mapping(all.first(HANDLER + 7), HANDLER), 0);
    EXPECT_EQ(play::spawns::placeholder_mapping(all, all.size() - 2), 0);
    // A start past the image's end gives 0, not an error.
    EXPECT_EQ(play::spawns::placeholder_mapping(all, all.size() + 100), 0);
}

}  // namespace
