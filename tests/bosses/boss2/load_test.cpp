/*
 * Checks that boss 2's data loads from the enemy-data preset image and builds the round index 1
 * fight, and that bad images fail with exact messages. Each decoded field is compared with a
 * preset constant or a traced value. Single words are then patched to values just past their
 * limits. The rejection must appear both in `Data::load` and in the roster load for the 2-3 part 1
 * boss, while part 0 still loads. Zero-filled and truncated images show which read fails first.
 */
#include "bosses/boss2/load.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bosses/boss2/boss2.hpp"
#include "bosses/bosses.hpp"
#include "enemies/roster.hpp"
#include "sound/sound_events.hpp"
#include "support/cart/boss_presets/boss2.hpp"
#include "support/cart/cartridge.hpp"

namespace {

using bosses::boss2::Boss2;
using bosses::boss2::Data;
using Image = std::vector<std::uint8_t>;
namespace b2 = support::boss2;

// The enemy data preset carries the boss2 preset and every roster table.
const Image& image() { return support::preset_image("enemy-data"); }

// Dereferences the command read from the Effects sound table at `at`, so it relies on that address
// holding a row in the preset image.
std::uint8_t effect_row(std::uint32_t at) {
    return *sound_events::Table::command_at(sound_events::Table::Effects, image(), at);
}

TEST(Boss2Load, ReadsTheInstalledData) {
    const auto d = Data::load(image());
    ASSERT_TRUE(d) << d.error();
    for (std::size_t j = 0; j < bosses::boss2::ANIMATION_COUNT; ++j) {
        SCOPED_TRACE(j);
        // Animation j's first frame is 4 * j, so animation 3 starts at frame 12.
        EXPECT_EQ(d->animations[j].count, b2::FRAME_COUNTS[j]);
        EXPECT_EQ(d->animations[j].frames[0], 4 * j);
    }
    EXPECT_EQ(d->animations[7].speed, 2);
    EXPECT_EQ(d->animations[11].speed, 0x40);
    EXPECT_EQ(d->base_mapping, b2::BASE_MAPPING);
    EXPECT_EQ(d->flash_mappings, b2::FLASH_MAPPINGS);
    EXPECT_EQ(d->spread_speeds, (std::array<std::int32_t, 4>{0x20000, 0x30000, 0x40000, 0x50000}));
    EXPECT_EQ(d->shrapnel[0], (std::pair<std::int32_t, std::int32_t>{-2, -3}));
    EXPECT_EQ(d->shrapnel[7], (std::pair<std::int32_t, std::int32_t>{0, 2}));

    EXPECT_EQ((std::tuple{d->bomb.mapping, d->bomb.contact_damage, d->bomb.lifetime}),
              (std::tuple{b2::BOMB_MAPPING, std::uint8_t{4}, std::uint16_t{5}}));
    EXPECT_EQ((std::tuple{d->bullet.mapping, d->bullet.contact_damage, d->bullet.lifetime}),
              (std::tuple{b2::BULLET_MAPPING, std::uint8_t{3}, std::uint16_t{0xFFFF}}));
    EXPECT_EQ((std::tuple{d->shell.mapping, d->shell.contact_damage}), (std::tuple{b2::SHELL_MAPPING, std::uint8_t{5}}));
    for (const auto* shot : {&d->bomb, &d->bullet, &d->shell}) {
        EXPECT_EQ(shot->hostile, 1);
        EXPECT_EQ(shot->alive, 1);
    }
    const play::objects::BreakEffect& burst = d->shell.break_effect;
    EXPECT_EQ(burst.tag, play::objects::BreakEffect::PIECE);
    EXPECT_EQ((std::tuple{burst.mapping, burst.period, burst.flag}),
              (std::tuple{std::uint16_t{0x0280}, std::uint16_t{4}, std::uint8_t{4}}));
    // The shell's burst plays the effect row at $26057, the same row `sounds.shell_burst` holds
    // below.
    EXPECT_EQ(burst.sound, (play::objects::SoundSwitch{1, effect_row(0x26057)}));
    // The period is 256 divided by the stored word; the edge case below shows that a word of 256
    // gives 1.
    EXPECT_EQ(d->shell_period, 256 / b2::SHELL_PERIOD_WORD);
    EXPECT_EQ(d->shell_frames, b2::SHELL_FRAMES);

    EXPECT_EQ(d->piece_motion[1], (bosses::boss2::Motion{-3 * 65536, -3 * 65536, 0, 0x1000}));
    EXPECT_EQ(d->cycle_records[2][3], 0x0203);
    // The cycle bytes are offsets 14 * ((3k) mod 5).
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(d->cycle_index[k], (3 * k) % 5) << k;
    EXPECT_EQ(d->cycle_pairs[5], (std::pair<std::uint16_t, std::uint16_t>{0x0A05, 0x0B05}));
    EXPECT_EQ(d->start_health, b2::START_HEALTH);
    ASSERT_EQ(d->health.palettes.size(), 11u);
    EXPECT_EQ(d->health.line, 1);
    EXPECT_EQ(d->health.palettes[10][15], b2::health_colour(10, 15));

    // The cap is one more than the stored byte.
    EXPECT_EQ(d->shot_cap, b2::CAP_BYTE + 1u);
    EXPECT_EQ(d->beam_speed, 6 << 16);
    EXPECT_EQ(d->bullet_vx, 3 << 16);
    EXPECT_EQ(d->casing_vy, -2 * 65536);
    EXPECT_EQ(d->wreck_speed, -3 * 65536);
    EXPECT_EQ(d->puff, (bosses::boss2::Look{0x0300, 0x2400, 9}));
    EXPECT_EQ(d->pieces_a, 3u);
    EXPECT_EQ(d->pieces_b, 2u);
    EXPECT_EQ(d->piece_a_last, 3);
    EXPECT_EQ(d->piece_b_span, 4);

    const bosses::boss2::Sounds& s = d->sounds;
    EXPECT_EQ(s.destroyed, *sound_events::Table::command_at(sound_events::Table::Music, image(), 0x2B231));
    EXPECT_EQ(s.entry, effect_row(0x2B2F5));
    EXPECT_EQ(s.warp, effect_row(0x2BCA1));
    EXPECT_EQ(s.shell_burst, effect_row(0x26057));
}

TEST(Boss2Load, FightBuildsTheFlyerForRoundIndex1) {
    // Round index 1 yields the flyer, whose label carries its routine address $2B104.
    const auto fight = bosses::fight(image(), 1);
    ASSERT_TRUE(fight) << fight.error();
    const enemies::Behavior& boss = **fight;
    EXPECT_EQ(boss.label(0x100), "Boss2 $2B104");
    EXPECT_EQ(boss.initial_mapping(0x100), b2::BASE_MAPPING);
    EXPECT_TRUE(boss.touches_player());
    EXPECT_TRUE(boss.integrates());
    EXPECT_TRUE(boss.scores());
    EXPECT_FALSE(boss.shocks());
    EXPECT_EQ(boss.ninjutsu_damage(0x100, 9), 9);
    EXPECT_TRUE(boss.approaching_drops({}, {}, 0, 0).empty());

    // The record lookup can fail, and when it succeeds it may still be empty, so both layers are
    // asserted before the routine is read.
    const auto record = bosses::record(image(), stage::id::StageId{2, 3, 1});
    ASSERT_TRUE(record) << record.error();
    ASSERT_TRUE(record->has_value());
    EXPECT_EQ((*record)->routine, b2::ROUTINE);
}

// One patch: a trace name, the address to write, the word to put there, and the exact error
// expected.
struct BadWord {
    const char* name;
    std::uint32_t at;
    std::uint16_t word;
    std::string message;
};

// Values the supported images never hold fail the load with the address.
TEST(Boss2Load, UnusableValuesFailWithTheirAddress) {
    // 257 is rejected as above 256. The cycle word 0x4600 puts 70 in the byte at $2BDF4, one past
    // the allowed 69.
    const std::vector<BadWord> cases = {
        {"no shell frames", 0x25F7C, 0, "boss 2 shell frame count at $25f7c is 0"},
        {"no shell period", 0x25F90, 0, "boss 2 shell frame period at $25f90 is 0"},
        {"a period of 0 ticks", 0x25F90, 257, "boss 2 shell frame period at $25f90 is above 256"},
        // The byte at $2BDF4 is the high byte of this word.
        {"a sixth cycle record", 0x2BDF4, 0x4600, "boss 2 cycle byte at $2bdf4 is 70, above 69"},
    };
    for (const BadWord& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy of the image, so no earlier patch carries into the next
        // case.
        Image patched = image();
        support::put_word(patched, c.at, c.word);
        const auto d = Data::load(patched);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), c.message);
        // The message ends the round-2 boss part's load, not the others.
        support::force_release_crc(patched);
        // The roster load for stage 2-3 part 1 must stop with the same message as the direct load.
        const auto roster = enemies::Roster::load(patched, stage::id::StageId{2, 3, 1}, bosses::add_to_roster);
        ASSERT_FALSE(roster);
        EXPECT_EQ(roster.error(), c.message);
        // Part 0 of the same substage still loads from the patched image, so the failure belongs
        // only to the part 1 boss.
        EXPECT_TRUE(enemies::Roster::load(patched, stage::id::StageId{2, 3, 0}, bosses::add_to_roster));
    }
    // The last usable values still load.
    Image edge = image();
    // 256 is the largest accepted period word and gives a period of 1. 0x4500 puts 69 in the cycle
    // byte, the largest accepted value.
    support::put_word(edge, 0x25F90, 256);
    support::put_word(edge, 0x2BDF4, 0x4500);
    const auto d = Data::load(edge);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->shell_period, 1);
    EXPECT_EQ(d->cycle_index[4], 4);
}

TEST(Boss2Load, AZeroFilledAreaFailsWithTheFirstUnusableValue) {
    Image zeroed = image();
    std::fill(zeroed.begin() + 0x25E56, zeroed.begin() + 0x26540, 0);
    std::fill(zeroed.begin() + 0x2AFA4, zeroed.begin() + 0x2BFC6, 0);
    const auto d = Data::load(zeroed);
    ASSERT_FALSE(d);
    // Both zeroed ranges hold several words that fail checks. The count at $25F7C is still the one
    // reported, ahead of the period at $25F90.
    EXPECT_EQ(d.error(), "boss 2 shell frame count at $25f7c is 0");
}

// A size of 0 and a size of 0x2BE93 both fail on the word at $02BE92. So that word is the first
// read, and the larger image holds only one of its bytes. A size of 0x2BFAC fails on the word at
// $2BFB2, not on the first missing byte.
TEST(Boss2Load, TruncatedImagesEndInAReaderMessage) {
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "truncated ROM word at $02be92"},
        {0x2BE93, "truncated ROM word at $02be92"},
        // Inside the animations' frames, which the preset puts at $2BF34.
        {0x2BF40, "truncated ROM byte at $02bf40"},
        // The tile base of the effects, read with the placement constants.
        {0x2BFAC, "truncated ROM word at $02bfb2"},
        {0x2BFC5, "truncated ROM word at $02bfc4"},
    };
    for (const auto& [size, message] : cases) {
        SCOPED_TRACE(size);
        // Keeps only the first `size` bytes of the preset image.
        const Image cut(image().begin(), image().begin() + static_cast<std::ptrdiff_t>(size));
        const auto d = Data::load(cut);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), message);
    }
}

}  // namespace
