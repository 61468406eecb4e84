/*
 * Checks how Boss7::load reads the round-7 record out of the preset image and how the loaded boss
 * behaves when its helpers are called on their own. The load tests compare fields with the
 * preset's known layout, then change bytes in copies of the image to show where lists stop and
 * which message a cut image gives. The other tests set Enemy work words by hand and call animate,
 * energy, parry, hit_by and hit directly, without a full Fight tick. animate reads ANIMATION as
 * four times the animation number, with frame index and ticks in bits 8..23, and ends through the
 * ENDED flag.
 */
#include "bosses/boss7/boss7.hpp"

#include <gtest/gtest.h>

#include <string>

#include "boss7_fixture.hpp"
#include "bosses/bosses.hpp"
#include "support/cart/boss_presets/boss7.hpp"

namespace {

using namespace boss7_test;
using bosses::boss7::Frame;
using play::objects::Enemy;
using play::objects::Projectile;
namespace flag = bosses::boss7::flag;
namespace work = bosses::boss7::work;

TEST(Boss7Load, ReadsTheRecordOfThePreset) {
    const Boss7 b = load();
    const support::boss7::Data d = support::boss7::default_data();
    EXPECT_EQ(b.frame_base, 0x300);
    ASSERT_EQ(b.animations.size(), 24u);
    for (std::size_t k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        // In the preset, animation k has k % 4 + 2 frames, and frame i shows 0x300 + 8k + i for i
        // + 2 ticks; for k = 5 that is three frames from 0x328 for 2, 3 and 4 ticks.
        ASSERT_EQ(b.animations[k].size(), k % 4 + 2);
        for (std::size_t i = 0; i < b.animations[k].size(); ++i)
            EXPECT_EQ(b.animations[k][i], (Frame{static_cast<std::uint16_t>(0x300 + 8 * k + i),
                                                 static_cast<std::uint16_t>(i + 2)}));
    }
    EXPECT_EQ(b.sequence, (std::vector<std::uint8_t>{0, 3, 8, 5}));
    EXPECT_EQ(b.energy_table[2].direction, 32);
    EXPECT_EQ(b.energy_table[2].mapping, 0x300 + 0xC2);
    EXPECT_EQ(b.spread[3], -40);
    EXPECT_EQ(b.reactions[40], 1);
    EXPECT_EQ(b.reactions[20], 0);
    EXPECT_EQ(b.start_palette[1], 0x0222);
    EXPECT_EQ(b.flash_palette[2], 0x0EEA);
    EXPECT_EQ(b.point_table[1].byte_b, -8);
    EXPECT_EQ(b.point_table[2].word_a, 192);
    EXPECT_EQ(b.boxes[3].dy, -13);
    EXPECT_EQ(b.boxes[3].height, 19);
    EXPECT_EQ(b.offset_pair[0], -6);
    EXPECT_EQ(b.pieces_small[1], std::make_pair(std::uint16_t{0x3D2}, std::uint16_t{0x3D3}));
    EXPECT_EQ(b.pieces[7], std::make_pair(std::uint16_t{0x3EE}, std::uint16_t{0x3EF}));
    EXPECT_EQ(b.spawn_points[3].first, 12);
    EXPECT_EQ(b.spawn_points[3].second, -11);
    EXPECT_EQ(b.spawn_points[3].third, 24);
    EXPECT_EQ(b.spawn_points[3].fourth, 0);
    EXPECT_EQ(b.burst_frames.size(), 3u);
    EXPECT_EQ(b.burst_frames[1], std::make_pair(std::uint16_t{0x3A1}, std::uint16_t{1}));
    EXPECT_EQ(b.attack_damage, 3);
    EXPECT_EQ(b.trail_damage, 4);
    EXPECT_EQ(b.echo_damage, 5);
    EXPECT_EQ(b.energy_shot_damage, 6);
    EXPECT_EQ(b.chain_damage, 7);
    EXPECT_EQ(b.weapon_damage, 8);
    EXPECT_EQ(b.death_animation(), 23u);
    EXPECT_EQ(b.dash_speed, 0x30000);
    EXPECT_EQ(b.dash_mapping, 0x3F0);
    EXPECT_EQ(b.half_turn.size(), 64u);
    EXPECT_EQ(b.start_mapping(), 0x300);
    EXPECT_EQ(b.decide_time(), 30);
    EXPECT_EQ(b.start_stamina(), 20);
    EXPECT_EQ(b.arena_width(), 256);
    // The sound bytes are the sound-test rows' command bytes, 16 apart.
    for (std::size_t k = 0; k < 32; ++k) EXPECT_EQ(b.sound_bytes[k], boss_image()[0x5F76 + 16 * k]);
    // The label's address is the preset record's, not the mapping passed in.
    EXPECT_EQ(b.label(0x100), "Boss7 $33102");
}

TEST(Boss7Load, RoundIndexesSixAndSevenFightIt) {
    // Both round indexes load the same boss, and it hurts the player on touch.
    for (const std::uint32_t index : {6u, 7u}) {
        const auto fight = bosses::fight(boss_image(), index);
        ASSERT_TRUE(fight) << fight.error();
        EXPECT_EQ((*fight)->label(0x100), "Boss7 $33102");
        EXPECT_TRUE((*fight)->touches_player());
    }
}

TEST(Boss7Load, ListsEndWhereTheirDataSays) {
    Image image = boss_image();
    // Animation 0: a frame of 0 ticks, then the end byte.
    const std::uint32_t first = 0x3FF00;
    // Mapping byte 5 is read relative to frame_base 0x300 as 0x305, and its tick count of 0 is
    // stored as 1.
    image[first] = 5;
    image[first + 1] = 0;
    image[first + 2] = 0xFF;
    // Each animation pointer is a long in the table at 0x3474E.
    support::put_long(image, 0x3474E, first);
    // Animation 1: 70 frames and no end byte.
    const std::uint32_t second = 0x3FF10;
    // 140 bytes form 70 pairs of mapping 1 for 3 ticks with no end byte; load keeps only the first
    // 64.
    for (std::uint32_t i = 0; i < 140; ++i) image[second + i] = static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 3);
    support::put_long(image, 0x3474E + 4, second);
    // The volley list stops at its first byte of $80 or more.
    image[0x339F2] = 7;
    image[0x339F3] = 0x7F;
    // 0x7F is kept and 0x93 stops the list.
    image[0x339F4] = 0x93;
    // The burst frames start with the end word.
    support::put_word(image, 0x36B66, 0xFFFF);
    const Boss7 b = load(image);
    EXPECT_EQ(b.animations[0], (bosses::boss7::Animation{{0x305, 1}}));
    EXPECT_EQ(b.animations[1].size(), 64u);
    EXPECT_EQ(b.sequence, (std::vector<std::uint8_t>{7, 0x7F}));
    EXPECT_TRUE(b.burst_frames.empty());
}

TEST(Boss7Load, DamagedDataEndsInAMessage) {
    struct Case {
        const char* name;
        std::size_t size;
        std::uint32_t pointer_at, pointer;
        std::string message;
    };
    const Case cases[] = {
        {"cut before the frame base", 0x34747, 0, 0, "truncated ROM word at $034746"},
        {"an animation past the end", 0x100000, 0x3474E + 8, 0xFFFFF, "truncated ROM byte at $100000"},
        {"cut inside the start palette", 0x36590, 0, 0, "truncated ROM word at $036590"},
        {"cut before the shadow words", 0x37000, 0, 0, "truncated ROM word at $037d72"},
        {"cut before the last word", 0x38ED1, 0, 0, "truncated ROM word at $038ed0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = boss_image();
        // Every animation an empty list low in the image, so that the cut
        // meets the table it names first.
        image[0x30000] = 0xFF;
        for (std::uint32_t k = 0; k < 24; ++k) support::put_long(image, 0x3474E + 4 * k, 0x30000);
        // A pointer to 0xFFFFF reads the mapping byte 3 there; the image then ends at 0x100000,
        // where its tick byte would be.
        if (c.pointer_at != 0) {
            support::put_long(image, c.pointer_at, c.pointer);
            image[0xFFFFF] = 3;
        }
        // Cuts the image so the first read past its end names the address in the message.
        image.resize(c.size);
        const auto b = Boss7::load(image);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error(), c.message);
    }
}

// Builds a bare enemy with only the ANIMATION and FLAGS words set, for calling animate directly.
Enemy animated(std::uint32_t word, std::uint32_t flags) {
    Enemy o;
    o.work[work::ANIMATION] = static_cast<std::int32_t>(word);
    o.work[work::FLAGS] = static_cast<std::int32_t>(flags);
    return o;
}

TEST(Boss7Animation, FramesLastTheirTicksAndTheLastStays) {
    Boss7 b = load();
    b.animations[3] = {{0x310, 2}, {0x311, 1}};
    Enemy o = animated(3 * 4, flag::RESTART);
    std::vector<std::uint16_t> shown;
    std::vector<bool> ended;
    // Five calls run two ticks of 0x310, then 0x311 for its one tick; ENDED is set from the fourth
    // call on, and the last frame stays up.
    for (int t = 0; t < 5; ++t) {
        b.animate(o);
        shown.push_back(o.mapping);
        ended.push_back((flags(o) & flag::ENDED) != 0);
    }
    EXPECT_EQ(shown, (std::vector<std::uint16_t>{0x310, 0x310, 0x311, 0x311, 0x311}));
    EXPECT_EQ(ended, (std::vector<bool>{false, false, false, true, true}));
    // The word keeps its other bits; the frame index and ticks sit in bits 8..23.
    EXPECT_EQ(static_cast<std::uint32_t>(o.work[work::ANIMATION]), 0x0001010Cu);
    // A restart plays it again from the first frame.
    o.work[work::FLAGS] = static_cast<std::int32_t>(flag::RESTART | flag::ENDED);
    b.animate(o);
    EXPECT_EQ(o.mapping, 0x310);
    EXPECT_EQ(flags(o), 0u);
}

TEST(Boss7Animation, NumbersPastTheListPlayAsEmpty) {
    const Boss7 b = load();
    // The record holds 24 animations, so these numbers end at once and leave the mapping as it
    // was.
    for (const std::uint32_t number : {24u, 40u, 63u}) {
        Enemy o = animated(number * 4, flag::RESTART);
        o.mapping = 0x77;
        b.animate(o);
        EXPECT_EQ(flags(o), flag::ENDED);
        EXPECT_EQ(o.mapping, 0x77);
    }
}

TEST(Boss7Energy, ShotsFollowTheirDirection) {
    Boss7 b = load();
    b.half_turn[5] = {100, -30};
    struct Case {
        std::uint8_t direction;
        std::int32_t vx, vy;
        std::uint8_t mirror, flip;
    };
    // (hx, hy) × 16, then × 8: bit 6 negates x and keeps y; above 96 the
    // frames are mirrored.
    const Case cases[] = {
        {5, 100 * 128, 30 * 128, 0, 0},
        {5 + 64, -100 * 128, -30 * 128, 0, 1},
        {5 + 64 + 128, -100 * 128, -30 * 128, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.direction});
        // Entry 4 is the one energy() reads, with mapping 0x3C4; its frame cycle shows 0x3C9 then
        // 0x3C4.
        b.energy_table[4] = {c.direction, 0x3C4};
        support::enemies::CtxHarness h;
        enemies::ctx::Ctx ctx = h.ctx();
        // ctx.current becomes the shot's owner.
        ctx.current = 2;
        b.energy(ctx, 100, 50, 4, true);
        ASSERT_EQ(h.projectiles.size(), 1u);
        const Projectile& p = h.projectiles[0];
        EXPECT_EQ(p.vx, c.vx);
        EXPECT_EQ(p.vy, c.vy);
        EXPECT_EQ(p.x, 100);
        EXPECT_EQ(p.y, 50 - b.k<0x1F1EC>());
        EXPECT_EQ(p.owner, 2u);
        EXPECT_EQ(p.contact_damage, 6);
        EXPECT_EQ(p.param_a, 0x2000);
        EXPECT_EQ(p.param_b, 0xFFFF);
        ASSERT_TRUE(p.frame_cycle);
        EXPECT_EQ((*p.frame_cycle)[1].mapping, 0x3C9);
        EXPECT_EQ((*p.frame_cycle)[2].mapping, 0x3C4);
        EXPECT_EQ((*p.frame_cycle)[3].mirror, c.mirror);
        EXPECT_EQ(p.flip, c.flip);
    }
    support::enemies::CtxHarness h;
    enemies::ctx::Ctx ctx = h.ctx();
    // Index 9 with the last argument false fires nothing.
    b.energy(ctx, 100, 50, 9, false);
    EXPECT_TRUE(h.projectiles.empty());
}

TEST(Boss7Parry, TheNearestStrikePointOfTheLayerGivesTheHeight) {
    const Boss7 b = load();
    support::enemies::CtxHarness h;
    enemies::ctx::Ctx ctx = h.ctx();
    ctx.player_y = 130;
    Enemy o;
    o.x = 100;
    o.y = 100;
    // With no strike points the height is 103.
    EXPECT_EQ(b.parry(ctx, o), 103);
    h.shot_points = {{150, 90, 0}, {110, 60, 1}, {80, 120, 0}, {120, 100, 0}, {100, 70, 0}};
    // Distances 60, (other layer), 40, 20 and 30: the fourth wins; ties keep the first.
    EXPECT_EQ(b.parry(ctx, o), 100);
    h.shot_points.push_back({100, 120, 0});
    EXPECT_EQ(b.parry(ctx, o), 100);
}

TEST(Boss7HitBy, AnswersByRoutineMappingAndFlags) {
    const Boss7 b = load();
    struct Case {
        std::uint16_t routine;
        std::uint16_t mapping;
        std::uint32_t flags;
        std::uint8_t answer;
    };
    const std::uint16_t parried = b.w<0x342FA>(), parried2 = b.w<0x34302>();
    // Routines 12 and 20 answer 2 unless FINAL_ATTACK or LUNGING is set; routine 16 answers by its
    // mapping and SECOND_PHASE; routines 4 and 32 answer 0.
    const Case cases[] = {
        {12, 0x300, 0, 2},
        {20, 0x300, 0, 2},
        {16, parried, 0, 2},
        {16, parried2, flag::SECOND_PHASE, 2},
        {16, 0x300, flag::SECOND_PHASE, 1},
        {16, 0x300, 0, 3},
        {4, 0x300, 0, 0},
        {32, 0x300, 0, 0},
        {12, 0x300, flag::FINAL_ATTACK, 0},
        {20, 0x300, flag::LUNGING, 0},
        {16, parried, 0x400, 0},
    };
    for (const Case& c : cases) {
        Enemy o;
        o.routine = c.routine;
        o.mapping = c.mapping;
        o.work[work::FLAGS] = static_cast<std::int32_t>(c.flags);
        EXPECT_EQ(b.hit_by(o, 0x100, 1), c.answer) << c.routine << " " << c.mapping << " " << c.flags;
        // hit() gives the same answer as hit_by for each case.
        EXPECT_EQ(b.hit(o), c.answer);
    }
}

}  // namespace
