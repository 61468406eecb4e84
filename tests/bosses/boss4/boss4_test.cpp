/*
 * Checks that Boss4::load reads the gunboat's constants from a cartridge image built by the test
 * support, and that each of its code checks stops the load with its own message. baseline_image
 * installs the boss code plus a palette choice. Copies of it then go through put_word, which
 * spoils one big-endian word, or are cut short. Further tests read the voice command through a row
 * of the voices table. They also follow the boss preset's 4-3 part through record, fight, plane
 * and boss loading, and show that a spoiled routine fails only the roster of that boss part.
 */
#include "bosses/boss4/boss4.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bosses/bosses.hpp"
#include "cart/stage/planes.hpp"
#include "enemies/roster.hpp"
#include "support/cart/boss_presets/boss4.hpp"
#include "support/cart/cartridge.hpp"

namespace {

// Every load test starts from this image: the installed boss code, one palette index byte and
// sixteen colour words. Each word is 0x0200 + k, so a wrong slot or a wrong table would show in
// the palette checks.
std::vector<std::uint8_t> baseline_image() {
    support::Cartridge cart;
    support::boss4::install_code(cart);
    // Round 4's second boss palette id, and the colour line it picks.
    cart.byte(0x4320F, 2);
    // The words sit two bytes apart, so slot k is at 0x420A2 + 2k; slot 15 holds 0x020F, which
    // ReadsTheInstalledCode expects as palette[15].
    for (std::uint16_t k = 0; k < 16; ++k) cart.word(0x420A2 + 2u * k, static_cast<std::uint16_t>(0x0200 + k));
    return cart.image();
}

// Base of the voices table; each row is 16 bytes, so row r starts at VOICE_ROWS + 16r.
constexpr std::uint32_t VOICE_ROWS = 0x5F76;

// Writes w high byte first: 0x337D lands as 0x33 then 0x7D. vector::at throws on an address past
// the end, so a bad case address fails loudly instead of writing out of range.
void put_word(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t w) {
    image.at(at) = static_cast<std::uint8_t>(w >> 8);
    image.at(at + 1) = static_cast<std::uint8_t>(w & 0xFF);
}

TEST(Boss4Load, ReadsTheInstalledCode) {
    const auto img = baseline_image();
    const auto b = bosses::boss4::Boss4::load(img);
    // The error text is streamed so that a failed load names the check it stopped at.
    ASSERT_TRUE(b.has_value()) << b.error();
    EXPECT_EQ(b->parts.mapping_base, support::boss4::MAPPING_BASE);
    ASSERT_EQ(b->parts.hull.size(), 2u);
    EXPECT_EQ(b->parts.hull[0], (bosses::boss4::parts::Spec{-16, 8, 0x8000, 0x0412, 1}));
    EXPECT_EQ(b->parts.hull[1].role, 20);
    EXPECT_EQ(b->parts.second_hull.size(), 1u);
    EXPECT_EQ(b->parts.offsets[7], (std::vector<bosses::boss4::parts::Pair>{{0x80, 0x81}, {0x82, 0x83}}));
    EXPECT_EQ(b->parts.burns[1], (bosses::boss4::parts::Burn{30, 0x2F2D6 - 6 + 0x0110}));
    EXPECT_EQ(b->parts.contact_damage, 7);
    EXPECT_EQ(b->parts.head_half_width, 24);
    EXPECT_EQ(b->parts.head_half_height, 16);
    EXPECT_EQ(b->parts.moveq_3005c_plus_one, -2);
    EXPECT_EQ(b->parts.quicks, (std::array<std::uint32_t, 3>{2, 8, 6}));
    EXPECT_EQ(b->parts.moveq_bytes, (std::array<std::uint8_t, 3>{0x11, 0x12, 0x13}));
    EXPECT_EQ(b->effects.flash_count, 12);
    EXPECT_EQ(b->intro_hand_over, -128);
    EXPECT_EQ(b->charge_end, 9);
    EXPECT_EQ(b->byte_byte_words[0], (bosses::boss4::ByteByteWord{-1, 1, 0xABCD}));
    // Each of these expected records mixes negative and positive fields, so a sign or byte-order
    // slip in the reader would show.
    EXPECT_EQ(b->splits[0], (bosses::boss4::Split{-2, 2, 3, 4}));
    EXPECT_EQ(b->spreads[0], (bosses::boss4::Spread{8, -8, 2, -2, 0x1000, -0x1000}));
    EXPECT_EQ(b->cram.line, 2);
    EXPECT_EQ(b->cram.lines, 0x60);
    EXPECT_EQ(b->cram.colours[15], 0x0E0F);
    EXPECT_EQ(b->palette[0], 0x0200);  // index 2 selects $420A2
    EXPECT_EQ(b->palette[15], 0x020F);
    EXPECT_EQ(b->splashes.shift, 2u);
    EXPECT_EQ(b->plumes.count, 6);
    EXPECT_EQ(b->hull_offsets[0], (bosses::boss4::parts::Pair{0x30, -0x20}));
    EXPECT_EQ(b->hull_offsets[1], (bosses::boss4::parts::Pair{-0x30, 0x20}));
    EXPECT_EQ(b->damage_2f22f, 3);
    EXPECT_EQ(b->missiles[0][0].words[9], 10);
    EXPECT_EQ(b->sounds[10], 0x2A);
}

// Each case spoils one word of the baseline; the first check in load order
// names it.
TEST(Boss4Load, EachCheckFailsWithItsMessage) {
    struct Case {
        std::uint32_t addr;
        std::uint16_t word;
        std::string message;
    };
    // Each entry replaces one word. Several messages appear twice because two different words fall
    // under the same check, and each must trip it alone.
    const std::vector<Case> cases = {
        {0x2E4E6, 0x337D, "Boss4's intro hand-over or charge end moved"},
        {0x2E058, 0x7109, "Boss4's intro hand-over or charge end moved"},
        {0x2F04A, 0x0640, "Func_02F022 is not where Boss4 builds its parts"},
        {0x2FCFA, 0x4EFA, "Func_02F022 is not where Boss4 builds its parts"},
        {0x30050, 0x3205, "$3205 at $30050 is not moveq"},
        {0x2DF92, 0x7106, "$7106 at $2df92 is not moveq"},
        {0x2F2C0, 0x41FA, "no Func_02F2A2 burn at $2f2c8"},
        {0x2F2F2, 0x0C41, "no Func_02F2A2 burn at $2f2f2"},
        {0x2FFDA, 0x177D, "Func_02FFBA writes no contact damage"},
        {0x2DFB2, 0x0C41, "Func_02DF86's steam differs at $2dfb2"},
        {0x2E01A, 0x3D7D, "Func_02DF86's steam differs at $2e01a"},
        {0x2E01C, 0x000B, "Func_02DF86's steam is not a routine-$0C orbit"},
        {0x2E016, 0x3D41, "Func_02DF86's steam is not a routine-$0C orbit"},
        {0x2E06A, 0x720C, "the charge's flash differs at $2e06a"},
        {0x2E07A, 0x7218, "the charge's flash differs at $2e07a"},
        {0x2F094, 0x4BFA, "Func_02F08E differs at $2f094"},
        {0x2E190, 0x0A86, "Func_02E106's cells differs at $2e190"},
        {0x2FAE2, 0x0441, "the bow wave differs at $2fae2"},
        {0x2DA2C, 0x8B5F, "Func_02EF80 is not where Boss4 installs it"},
        {0x2EF98, 0x237D, "Func_02EF80 is not where Boss4 installs it"},
        {0x2EF9A, 0x4000, "$40000000 is not a CRAM write"},
        {0x2EEAE, 0x0C41, "Func_02EE38's splash code differs at $2eeae"},
        {0x2EF06, 0x3D7D, "Func_02EE38's splash code differs at $2ef06"},
        {0x2EEE0, 0x0011, "Func_02EE38 allocates another splash"},
        {0x2EECA, 0x003C, "Func_02EE38 allocates another splash"},
        {0x2EEEC, 0xE508, "$e508 at $2EEEC is not lsl.w #n,d0"},
        {0x2E312, 0x0C69, "Func_02E1EA's plume code differs at $2e312"},
        {0x2E330, 0x7106, "Func_02E1EA allocates another splash"},
        {0x2E348, 0x0009, "Func_02E1EA allocates another splash"},
        {0x2F3B4, 0x701F, "Boss4's smoke and debris code differs"},
        {0x2E36E, 0x046F, "Boss4's smoke and debris code differs"},
        {0x2DC18 + 26, 0x217D, "no hull offsets at $02dc32"},
        {0x2E20C + 32, 0x0041, "no hull offsets at $02e226"},
    };
    // Built once and copied for each case, so a case changes exactly one word and never sees an
    // earlier case's change.
    const auto baseline = baseline_image();
    for (const Case& c : cases) {
        auto img = baseline;
        put_word(img, c.addr, c.word);
        const auto b = bosses::boss4::Boss4::load(img);
        // ASSERT stops at the first case that loads anyway. The address is printed in hex to match
        // the table.
        ASSERT_FALSE(b.has_value()) << std::hex << c.addr;
        EXPECT_EQ(b.error(), c.message) << std::hex << c.addr;
    }
}

// The byte at $2E451 is a row of the voices table, not a command: the
// command is byte 0 of that row.
TEST(Boss4Load, TheVoiceIsTheCommandOfTheRowAt2E451) {
    struct Case {
        std::uint8_t row;
        std::uint8_t command;
    };
    // The preset's own row, row 0 and row 0xFF, the highest byte value, whose row starts at
    // VOICE_ROWS + 0xFF0.
    for (const Case c : {Case{support::boss4::VOICE_ROW, 0xB7}, Case{0, 0x81}, Case{0xFF, 0x9E}}) {
        auto img = baseline_image();
        img.at(0x2E451) = c.row;
        img.at(VOICE_ROWS + 16u * c.row) = c.command;
        // Byte 1 gets a value unlike the command (row + 1, wrapping to 0 for row 0xFF), so reading
        // the wrong byte of the row fails the check.
        img.at(VOICE_ROWS + 16u * c.row + 1) = static_cast<std::uint8_t>(c.row + 1);  // not the command
        const auto b = bosses::boss4::Boss4::load(img);
        ASSERT_TRUE(b.has_value()) << b.error();
        EXPECT_EQ(b->voice, c.command) << int{c.row};
    }
}

// The preset builds round index 3's boss on the stage image: the 4-3 part is a
// boss part whose record jumps to the gunboat, which loads, and whose arena
// draws the hull plane.
TEST(Boss4Preset, TheRound4BossPartLoadsTheGunboat) {
    const auto& image = support::preset_image("boss4");
    // record returns an expected holding an optional: the outer check is a failed read, the inner
    // one whether the 4-3 part has a boss record at all.
    const auto record = bosses::record(image, stage::id::StageId{4, 3, 0});
    ASSERT_TRUE(record) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->index, support::boss4::ROUND_INDEX);
    EXPECT_EQ((*record)->routine, support::boss4::ROUTINE);

    // fight takes the round index 3 named in the comment above, not the round number 4.
    const auto fight = bosses::fight(image, 3);
    ASSERT_TRUE(fight) << fight.error();
    EXPECT_EQ((*fight)->label(0), "Boss4 $2D9E8");

    // BossPlanes, unlike fight, is keyed by round and substage numbers.
    const auto planes = stage::planes::BossPlanes::load(image, 4, 3);
    ASSERT_TRUE(planes) << planes.error();
    ASSERT_TRUE(planes->has_value());
    EXPECT_TRUE(std::holds_alternative<stage::planes::GunboatHull>((*planes)->kind));

    const auto boss = bosses::boss4::Boss4::load(image);
    ASSERT_TRUE(boss) << boss.error();
    EXPECT_EQ(boss->parts.mapping_base, support::boss4::MAPPING_BASE);
    EXPECT_EQ(boss->hull_offsets[0], (bosses::boss4::parts::Pair{0x30, -0x20}));
}

// A changed gunboat routine fails the 4-3 boss part's load with its message;
// parts without the boss still load.
TEST(Boss4Preset, ChangedCodeFailsOnlyTheBossPart) {
    auto image = support::preset_image("enemy-data");
    // The same word and value as the first case of the failing-check table, so the same message is
    // expected.
    put_word(image, 0x2E4E6, 0x337D);
    // Called after put_word, so it runs over the changed bytes.
    support::force_release_crc(image);
    const auto boss_part = enemies::Roster::load(image, stage::id::StageId{4, 3, 0}, bosses::add_to_roster);
    ASSERT_FALSE(boss_part);
    EXPECT_EQ(boss_part.error(), "Boss4's intro hand-over or charge end moved");
    // 4-1 has no boss part, so the spoiled gunboat word must not reach it.
    const auto other = enemies::Roster::load(image, stage::id::StageId{4, 1, 0}, bosses::add_to_roster);
    EXPECT_TRUE(other) << other.error();
    // 3-3 loads a different boss, whose load does not read the spoiled word.
    const auto other_boss = enemies::Roster::load(image, stage::id::StageId{3, 3, 0}, bosses::add_to_roster);
    EXPECT_TRUE(other_boss) << other_boss.error();
}

TEST(Boss4Load, TruncatedImageEndsInAMessage) {
    const auto img = baseline_image();
    // An empty image and three cuts. Each cut ends below the palette words at 0x420A2 that the
    // baseline writes, so every load must run off the end.
    for (const std::size_t size : {std::size_t{0}, std::size_t{0x2DC6C}, std::size_t{0x2F000}, std::size_t{0x42000}}) {
        const std::vector<std::uint8_t> cut(img.begin(), img.begin() + static_cast<std::ptrdiff_t>(size));
        const auto b = bosses::boss4::Boss4::load(cut);
        ASSERT_FALSE(b.has_value()) << size;
        // rfind(prefix, 0) == 0 holds only when the message starts with the prefix.
        EXPECT_EQ(b.error().rfind("truncated ROM ", 0), 0u) << b.error();
    }
}

}  // namespace
