/*
 * Tests Tables::load, which gathers the stage objects' constants and short tables from fixed image
 * addresses, reading them in a set order. image_with_sound builds one shared image with the combat
 * records and the sound preset, so sound fields can be checked against the preset's rows.
 * reads_in_order lists every read load makes in that order, letting the cut-image test predict
 * which address each truncation error names. Other cases patch the image to check ADDQ count
 * decoding, unterminated sequences and hitbox_at's signed bytes and range errors.
 */
#include "combat/stage_objects/tables.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "support/cart/presets/combat.hpp"
#include "support/cart/presets/sound.hpp"

namespace {

using stage_objects::tables::RouteStep;
using stage_objects::tables::Tables;
namespace sc = support::combat;

// The combat records beside the sound preset, whose rows the tables name.
const std::vector<std::uint8_t>& image_with_sound() {
    // Built once on first use and shared; tests that patch it copy it first.
    static const std::vector<std::uint8_t> image = [] {
        support::Cartridge cart;
        sc::combat_records(cart);
        cart.preset("sound");
        return cart.image();
    }();
    return image;
}

TEST(StageObjectTables, LoadEveryTable) {
    const auto& image = image_with_sound();
    const auto tables = Tables::load(image);
    ASSERT_TRUE(tables) << tables.error();
    const sc::ObjectTables& t = sc::default_combat().tables;
    const auto sound = support::sound::default_sound();

    ASSERT_EQ(tables->sounds.size(), 66u);
    for (std::size_t i = 0; i < 66; ++i)
        EXPECT_EQ(tables->sounds[i], i < sound.effect_rows.size() ? sound.effect_rows[i].first : 0) << i;
    for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t f = 0; f < 5; ++f) EXPECT_EQ(tables->burst_pieces[k][f], t.burst_pieces[k][f]);
    EXPECT_EQ(tables->pickup_sound, t.pickup_sound);
    // Routes keep a (0, 0) end pair and stop after 64 pairs without one.
    EXPECT_EQ(tables->routes[0], (std::vector<RouteStep>{{1, 0}, {0, -2}, {-3, 4}, {0, 0}}));
    // Route 1 has no end pair within 64 steps, so it stops at 64 and its last step is an ordinary
    // one.
    ASSERT_EQ(tables->routes[1].size(), 64u);
    EXPECT_EQ(tables->routes[1].back(), (RouteStep{-1, 1}));
    // Route 2 is only its end pair.
    EXPECT_EQ(tables->routes[2], (std::vector<RouteStep>{{0, 0}}));
    EXPECT_EQ(tables->routes[3], (std::vector<RouteStep>{{2, 2}, {0, 0}}));
    EXPECT_EQ(tables->box_mapping, 412);
    EXPECT_EQ(tables->box_material, 7);
    EXPECT_EQ(tables->box_body, (stage_objects::tables::HitBox{0, -16, 16, 16}));
    EXPECT_EQ(tables->box_target, (stage_objects::tables::HitBox{-2, -14, 12, -1}));
    EXPECT_EQ(tables->box_top, 20);
    EXPECT_EQ(tables->box_top_low, 12);
    EXPECT_EQ(tables->box_pose_group, 0x28);
    EXPECT_EQ(tables->box_height, 32);
    EXPECT_EQ(tables->box_clank, sound.voice_rows[14].first);
    EXPECT_EQ(tables->pickup_mappings, t.pickup_mappings);
    EXPECT_EQ(tables->pickup_scores, t.pickup_scores);
    EXPECT_EQ(tables->pickup_wait, 180);
    EXPECT_EQ(tables->pickup_blink_period, 4);
    EXPECT_EQ(tables->pickup_blinks, 30);
    EXPECT_EQ(tables->pickup_rise_time, 24);
    EXPECT_EQ(tables->pickup_rise_speed, -0x10000);
    EXPECT_EQ(tables->pickup_vanish, t.pickup_vanish);
    EXPECT_EQ(tables->extra_life_sound, sound.effect_rows[12].first);
    EXPECT_EQ(tables->shuriken_amounts, (std::array<std::uint16_t, 2>{10, 30}));
    EXPECT_EQ(tables->shuriken_max, 99);
    EXPECT_EQ(tables->health_amount, 4);
    EXPECT_EQ(tables->ninjutsu_max, 3);
    EXPECT_EQ(tables->power_max, 2);
    EXPECT_EQ(tables->debris_mappings, t.debris_mappings);
    EXPECT_EQ(tables->debris_angles, t.debris_angles);
    EXPECT_EQ(tables->debris_delay, 6);
    EXPECT_EQ(tables->debris_gravity, 0x2000);
    EXPECT_EQ(tables->debris_anim, t.debris_anim);
    EXPECT_EQ(tables->smoke_anim, t.smoke_anim);
    EXPECT_EQ(tables->bomb_mapping, 450);
    EXPECT_EQ(tables->bomb_fuse, 60);
    EXPECT_EQ(tables->bomb_step, 20);
    EXPECT_EQ(tables->bomb_frames, t.bomb_frames);
    EXPECT_EQ(tables->bomb_step_touched, 8);
    EXPECT_EQ(tables->bomb_flash_time, 16);
    EXPECT_EQ(tables->bomb_flash_mapping, 457);
    EXPECT_EQ(tables->explosion_sound, sound.effect_rows[18].first);
    EXPECT_EQ(tables->flame_angles, t.flame_angles);
    EXPECT_EQ(tables->flame_gravity, 0x1800);
    EXPECT_EQ(tables->flame_anim, t.flame_anim);
    EXPECT_EQ(tables->flame_damage, 3);
    EXPECT_EQ(tables->flame_rise, -24);
    EXPECT_EQ(tables->fire_drop, 5);
    EXPECT_EQ(tables->fire_time, 40);
    EXPECT_EQ(tables->fire_spread_delay, 12);
    EXPECT_EQ(tables->fire_step, 16);
    EXPECT_EQ(tables->fire_anim, t.fire_anim);
    EXPECT_EQ(tables->sine.values, rom::Sine::load(image)->values);
}

void patch(std::vector<std::uint8_t>& image, std::uint32_t at, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) image[at++] = b;
}

TEST(StageObjectTables, CorruptedTables) {
    // A fire-drop ADDQ of count 0 means 8.
    auto image = image_with_sound();
    // Writes 0x5048 over the word read at $1D65A for fire_drop, an ADDQ whose 3-bit count field is
    // 0.
    patch(image, 0x1D65A, {0x50, 0x48});
    EXPECT_EQ(Tables::load(image)->fire_drop, 8);
    // A sequence without an end word within 64 words.
    image = image_with_sound();
    // 64 words of 0x0123, none of them an end word, fill the whole allowance, so load fails naming
    // the sequence's start.
    for (std::uint32_t i = 0; i < 64; ++i) patch(image, 0x36878 + 2 * i, {0x01, 0x23});
    EXPECT_EQ(Tables::load(image).error(), "unterminated ROM sequence at $036878");
}

// Every read of the load in its order, as (address, is a word).
std::vector<std::pair<std::uint32_t, bool>> reads_in_order(const sc::Written& written) {
    // Mirrors load's read order: a word covers two bytes, a byte one, and each route read follows
    // its pointer word to the build's written route address.
    std::vector<std::pair<std::uint32_t, bool>> r;
    const auto word = [&](std::uint32_t at, std::uint32_t n = 1) {
        for (std::uint32_t i = 0; i < n; ++i) r.emplace_back(at + 2 * i, true);
    };
    const auto byte = [&](std::uint32_t at, std::uint32_t n = 1) {
        for (std::uint32_t i = 0; i < n; ++i) r.emplace_back(at + i, false);
    };
    // 66 single bytes 16 apart, one per sound slot.
    for (std::uint32_t i = 0; i < 66; ++i) byte(0x5B56 + 16 * i);
    word(0x299EC, 30);
    byte(0x35D8C, 8);
    // Two bytes per route step: 4 steps give 8, 64 give 128, 1 gives 2 and 2 give 4, as
    // LoadEveryTable expects.
    const std::uint32_t route_bytes[] = {8, 128, 2, 4};
    for (std::uint32_t k = 0; k < 4; ++k) {
        word(0x291FC + 2 * k);
        byte(written.routes[k], route_bytes[k]);
    }
    // Addresses go backwards here (0x29707 after 0x27110) because only load's order decides which
    // read first runs past a cut.
    word(0x2970A), word(0x27110), byte(0x29707), byte(0x29798, 4), byte(0x2978A, 4);
    word(0x2975A), word(0x29760), word(0x2976E), word(0x29778), byte(0x6056);
    word(0x35D6C, 8), word(0x35D7C, 8), word(0x35EA4), word(0x35EC8), word(0x36156), word(0x35F04);
    word(0x35F0A, 2), word(0x35D26, 5), byte(0x12571), byte(0x5B56 + 16 * 12);
    byte(0x35F73), byte(0x35F81), word(0x35FAC), byte(0x35FC3), byte(0x360A7), byte(0x3603F);
    word(0x36C1C, 4), word(0x36C66, 4), word(0x36CC2), word(0x36CBC), word(0x36C24, 4), word(0x36878, 6);
    word(0x1D582), word(0x1D588), word(0x1D598), word(0x1D4C6, 6), word(0x1D5C8), word(0x1D610), word(0x1D61E);
    byte(0x5C76), word(0x1D0E2, 3), word(0x1D170), word(0x1D0D4, 4), byte(0x1FBF9), word(0x1D10E);
    // The last and longest read, 1024 words at $9748.
    word(0x1D65A), word(0x1D6C4), word(0x375BE), word(0x1D682), word(0x37516, 3), word(0x9748, 1024);
    return r;
}

TEST(StageObjectTables, ImagesCutAtEachRowNameTheFirstReadPastTheCut) {
    const sc::Built& built = sc::default_build();
    const std::span<const std::uint8_t> all(built.image);
    ASSERT_TRUE(Tables::load(all));
    const auto reads = reads_in_order(built.combat);
    // Each row's first address, in table order.
    const std::uint32_t rows[] = {
        0x5B56,  0x299EC, 0x35D8C, 0x291FC, 0x2970A, 0x29707, 0x29798, 0x2978A, 0x2975A, 0x29760, 0x2976E,
        0x29778, 0x6056,  0x35D6C, 0x35D7C, 0x35EA4, 0x35EC8, 0x36156, 0x35F04, 0x35F0A, 0x35D26, 0x12571,
        0x35F73, 0x35F81, 0x35FAC, 0x35FC3, 0x360A7, 0x3603F, 0x36C1C, 0x36C66, 0x36CC2, 0x36CBC, 0x36C24,
        0x36878, 0x1D582, 0x1D588, 0x1D598, 0x1D4C6, 0x1D5C8, 0x1D610, 0x1D61E, 0x5C76,  0x1D0E2, 0x1D170,
        0x1D0D4, 0x1FBF9, 0x1D10E, 0x1D65A, 0x1D6C4, 0x375BE, 0x1D682, 0x37516, 0x9748,
    };
    for (std::uint32_t cut : rows) {
        // The expected error is the first read in load order whose end passes the cut; cutting at
        // 0x29707 names $02970a, the word read just before it, not the row itself.
        const auto first = std::ranges::find_if(reads, [&](const auto& r) { return r.first + (r.second ? 2u : 1u) > cut; });
        ASSERT_NE(first, reads.end());
        const auto tables = Tables::load(all.first(cut));
        ASSERT_FALSE(tables) << fmt::format("${:x}", cut);
        // Errors give the read's size and its address in six-digit lower-case hex.
        EXPECT_EQ(tables.error(), fmt::format("truncated ROM {} at ${:06x}", first->second ? "word" : "byte", first->first))
            << fmt::format("${:x}", cut);
    }
}

TEST(StageObjectTables, HitBoxes) {
    support::Cartridge cart;
    cart.bytes(0x29798, {0x00, 0xF0, 0x10, 0x80});
    const auto image = cart.image();
    // Four signed bytes 00 F0 10 80 decode to 0, -16, 16, -128.
    EXPECT_EQ(stage_objects::tables::hitbox_at(image, 0x29798).value(), (stage_objects::tables::HitBox{0, -16, 16, -128}));
    const std::span<const std::uint8_t> all(image);
    // Cut at 0x2979A, the third byte is missing, so the error names that address.
    EXPECT_EQ(stage_objects::tables::hitbox_at(all.first(0x2979A), 0x29798).error(), "truncated ROM byte at $02979a");
    // From the image's last byte the second read falls at the image size, here $100000.
    EXPECT_EQ(stage_objects::tables::hitbox_at(all, all.size() - 1).error(), "truncated ROM byte at $100000");
}

}  // namespace
