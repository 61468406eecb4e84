/*
 * Tests the first boss against a preset ROM image. Boss1::load reads every constant from the
 * image, and the test compares them with the preset's own definition, checking the health palettes
 * and flasher colours and the address named when a read falls off the end. Weapon::read is tested
 * on a hand-built cartridge. The fight built by bosses::fight for round index 0 is checked for its
 * fixed properties. The hit reactions are driven through a table of pending hit, zone and routine,
 * and activate is checked to change nothing but the object's state.
 */
#include "bosses/boss1/boss1.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bosses/bosses.hpp"
#include "support/cart/boss_presets/boss1.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"
#include "support/enemies/enemy_harness.hpp"

namespace {

using bosses::boss1::Boss1;
using bosses::boss1::Weapon;
using Image = std::vector<std::uint8_t>;
namespace sb1 = support::boss1;

// Every test reads the same shared preset image.
const Image& image() { return support::preset_image("boss1"); }

// Copies a preset palette into the boss's palette type entry by entry, so that the two can be
// compared with EXPECT_EQ.
bosses::palette::Colours colours(const support::bosses::Palette& p) {
    bosses::palette::Colours c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = p[i];
    return c;
}

TEST(Boss1Load, ReadsEveryConstantOfThePreset) {
    const auto boss = Boss1::load(image());
    ASSERT_TRUE(boss) << boss.error();
    const auto& k = boss->constants();
    const sb1::Boss1Def d = sb1::default_boss1();
    EXPECT_EQ(k.poses, d.poses);
    EXPECT_EQ(k.script_a, d.script_a);
    EXPECT_EQ(k.script_b, d.script_b);
    EXPECT_EQ(k.reaction, d.reaction);
    EXPECT_EQ(k.push, d.push);
    // Fields of different integer types are widened to one pair type so that a single loop can
    // compare them; the printed index names the field that differs.
    const std::vector<std::pair<std::int64_t, std::int64_t>> scalars = {
        {k.start_health, d.start_health},
        {k.start_x_offset, d.start_x_offset},
        {k.walk_delay, d.walk_delay},
        {k.walk_step, d.walk_step},
        {k.reach, d.reach},
        {k.first_step_time, d.first_step_time},
        {k.step_time_a, d.step_time_a},
        {k.step_time_a_extra, d.step_time_a_extra},
        {k.step_time_b, d.step_time_b},
        {k.guard_timer, d.guard_timer},
        {k.guard_release, d.guard_release},
        {k.reel_first_pose, d.reel_first_pose},
        {k.reel_last_pose, d.reel_last_pose},
        {k.reel_first_delay, d.reel_first_delay},
        {k.reel_pose_delay, d.reel_pose_delay},
        {k.windup_charge_pose, d.windup_charge_pose},
        {k.windup_step, d.windup_step},
        {k.windup_pose_delay, d.windup_pose_delay},
        {k.windup_extra, d.windup_extra},
        {k.charge_pose, d.charge_pose},
        {k.charge_speed, d.charge_speed},
        {k.charge_pull, d.charge_pull},
        {k.speed_cap, d.speed_cap},
        {k.right_stop, d.right_stop},
        {k.left_stop, d.left_stop},
        {k.intro_wait_1, d.intro_wait_1},
        {k.intro_wait_2, d.intro_wait_2},
        {k.guard_box_margin, d.guard_box_margin},
        {k.blast_height, d.blast_height},
        {k.death_sound_interval, d.death_sound_interval},
        {k.death_fade_delay, d.death_fade_delay},
        {k.fade_steps, d.fade_steps},
        {k.margin_width, d.margin_width},
        {k.margin_height, d.margin_height},
        {k.action_limit, d.action_limit},
        {k.flash_length, d.flash_length},
        {k.block_mark, d.block_mark},
        {k.charge_block_mark, d.charge_block_mark},
    };
    for (std::size_t i = 0; i < scalars.size(); ++i) EXPECT_EQ(scalars[i].first, scalars[i].second) << "scalar " << i;
    EXPECT_EQ(k.death_colours, d.death_colours);
    ASSERT_EQ(k.blast_offsets.size(), 13u);
    EXPECT_EQ(k.blast_offsets[12], (bosses::Pair{18, -24}));

    const auto sets = support::bosses::default_entry().palette_sets;
    EXPECT_EQ(k.health_set, sb1::HEALTH_SET);
    EXPECT_EQ(k.health_palette.line, 1);
    ASSERT_EQ(k.health_palette.palettes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(k.health_palette.palettes[i], colours(sets[sb1::HEALTH_SET][i]));
    EXPECT_EQ(k.flasher.colours, colours(sets[0][0]));

    // Weapon A's code byte at c + 1 is -30: the offset is its size.
    EXPECT_EQ(k.weapon_a, (Weapon{30, -20, 16, 12, 925, 3, false}));
    EXPECT_EQ(k.weapon_b, (Weapon{24, -8, 20, 14, 927, 3, true}));
    // Effects rows 20..23 ($9D + row), voices row 4 ($DA + row), the vanish
    // command as it stands.
    EXPECT_EQ(k.sounds, (bosses::boss1::Sounds{0xB1, 0xB2, 0xB3, 0xB4, 0xDE, 0xA9}));
}

TEST(Boss1Load, PoseMappingsClampToTheLastEntry) {
    const auto boss = Boss1::load(image());
    ASSERT_TRUE(boss) << boss.error();
    // Poses 0 to 9 map to 920 + pose, and any pose past 9 stays at 929.
    for (const auto& [pose, mapping] : {std::pair{0, 920}, std::pair{9, 929}, std::pair{10, 929}, std::pair{40, 929}})
        EXPECT_EQ(boss->constants().pose_mapping(pose), mapping) << pose;
}

TEST(Boss1Load, FailuresNameWhatCouldNotBeRead) {
    // Keeps only the first size bytes, so the first read at or past that address fails and is
    // named in the error; for example, cut(0x2A504) gives "truncated ROM word at $02a504".
    const auto cut = [](std::size_t size) { return Image(image().begin(), image().begin() + static_cast<long>(size)); };
    const auto patched = [](const std::function<void(Image&)>& change) {
        Image im = image();
        change(im);
        return im;
    };
    struct Case {
        const char* what;
        Image image;
        std::string error;
    };
    // A set's pointer to the image's last word: its count word is read, its
    // first palette is not.
    const auto last_word = [&](std::uint32_t set) {
        return patched([set](Image& im) {
            // Each set has a four-byte big-endian pointer in a table at 0x362A4. The bytes written
            // make it 0x000FFFFE, so the count word at 0xFFFFE is read and the next read, at
            // $100000, fails.
            const std::size_t at = 0x362A4 + 4 * set;
            im.at(at) = 0x00;
            im.at(at + 1) = 0x0F;
            im.at(at + 2) = 0xFF;
            im.at(at + 3) = 0xFE;
        });
    };
    // Every table below the start health's byte is read before it.
    const std::vector<Case> cases = {
        {"before the poses", cut(0x2A504), "truncated ROM word at $02a504"},
        {"inside the poses", cut(0x2A510), "truncated ROM word at $02a510"},
        {"inside attack A's script", cut(0x2A897), "truncated ROM byte at $02a897"},
        {"inside attack B's script", cut(0x2A908), "truncated ROM byte at $02a908"},
        {"inside the push table", cut(0x344F0), "truncated ROM byte at $0344f0"},
        {"before the start health", cut(0x362DB), "truncated ROM byte at $0362db"},
        {"the health palettes", last_word(sb1::HEALTH_SET), "truncated ROM word at $100000"},
        {"the flasher", last_word(0), "truncated ROM word at $100000"},
    };
    // Each damaged image must fail, and the message must match exactly, address included.
    for (const Case& c : cases) {
        const auto boss = Boss1::load(c.image);
        ASSERT_FALSE(boss) << c.what;
        EXPECT_EQ(boss.error(), c.error) << c.what;
    }
}

TEST(Boss1Load, TheWeaponReaderTakesTheOffsetsSize) {
    support::Cartridge cart;
    // The code bytes at offsets 1, 7, 13 and 19 are read as signed: 0x85 is -123, 0x7F is 127,
    // 0xF0 is -16 and 0x00 is 0. The 9 in the result comes from $1E9B1, an address that is not
    // among the arguments.
    cart.bytes(0x1000, {0, 0x85, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0, 0xF0, 0, 0, 0, 0, 0, 0x00});
    cart.word(0x1100, 0x0123).word(0x1200, 0x8000).byte(0x1E9B1, 9);
    const auto w = Weapon::read(cart.image(), 0x1000, 0x1100, 0x1200);
    ASSERT_TRUE(w) << w.error();
    // |-123| ahead, 127 below; a half width of -16 and a half height of 0
    // never strike.
    EXPECT_EQ(*w, (Weapon{123, 127, -16, 0, 0x0123, 9, true}));
}

// The label and the ninjutsu damage do not depend on the slot or the amount passed: slots 0x100
// and 0x44 give the same label, and both 1 and 200 give 8.
TEST(Boss1Fight, RoundIndexZeroFightsTheWalker) {
    const auto fight = bosses::fight(support::preset_image("boss-entry"), 0);
    ASSERT_TRUE(fight) << fight.error();
    const enemies::Behavior& boss = **fight;
    EXPECT_EQ(boss.label(0x100), "Boss1 $2A518");
    EXPECT_EQ(boss.label(0x44), "Boss1 $2A518");
    EXPECT_FALSE(boss.touches_player());
    EXPECT_TRUE(boss.integrates());
    EXPECT_TRUE(boss.scores());
    EXPECT_FALSE(boss.shocks());
    EXPECT_EQ(boss.initial_mapping(0x100), 920);
    EXPECT_EQ(boss.ninjutsu_damage(0x100, 1), 8);
    EXPECT_EQ(boss.ninjutsu_damage(0x100, 200), 8);
    EXPECT_TRUE(boss.approaching_drops(play::objects::Enemy{}, play::spawns::Spawn{}, 0, 4).empty());
}

TEST(Boss1Fight, ReactionsFollowThePendingHitTheZoneAndTheRoutine) {
    const auto boss = Boss1::load(image());
    ASSERT_TRUE(boss) << boss.error();
    struct Case {
        std::uint8_t pending;
        std::int32_t zone;
        std::uint16_t routine;
        std::uint8_t damage;
        std::uint8_t hit;
        std::uint8_t hit_by;
    };
    // The table treats pending values 0 and 1 as a hit waiting, and 2 and 255 as none. A damage of
    // 8 is the ninjutsu amount that the fight test reports.
    const std::vector<Case> cases = {
        // A hit waiting: nothing lands, not even a ninjutsu.
        {0, 2, 4, 0, 0, 0},
        {1, 1, 4, 8, 0, 0},
        // No hit waiting: the zone decides; guarded takes the default (3),
        // the body deflects (2), no zone lets it pass (0).
        {255, 2, 12, 0, 3, 3},
        {255, 1, 4, 1, 2, 2},
        {255, 0, 40, 4, 0, 0},
        {2, 1, 4, 0, 2, 2},
        // A ninjutsu lands through the guard up to routine 27, not in the reel.
        {255, 1, 4, 8, 2, 3},
        {255, 0, 24, 8, 0, 3},
        {2, 0, 27, 8, 0, 3},
        {255, 1, 20, 8, 2, 2},
        {255, 1, 28, 8, 2, 2},
        {255, 0, 36, 8, 0, 0},
    };
    for (const Case& c : cases) {
        play::objects::Enemy e;
        e.hit_result = c.pending;
        e.work[bosses::boss1::HIT_ZONE] = c.zone;
        e.routine = c.routine;
        EXPECT_EQ(boss->hit(e), c.hit) << int{c.pending} << " " << c.zone << " " << c.routine;
        // hit_by is checked for the same state as hit, so each row shows how the damage passed
        // changes the answer.
        EXPECT_EQ(boss->hit_by(e, 0x100, c.damage), c.hit_by)
            << int{c.pending} << " " << c.zone << " " << c.routine << " " << int{c.damage};
    }
}

// activate sets state to ACTIVE and nothing else; comparing the whole Enemy, including the x of
// 77, proves that no other field moved.
TEST(Boss1Fight, ActivationOnlyWakesTheObject) {
    const auto boss = Boss1::load(image());
    ASSERT_TRUE(boss) << boss.error();
    play::objects::Enemy e;
    e.x = 77;
    play::objects::Enemy expected = e;
    expected.state = play::objects::ACTIVE;
    support::enemies::CtxHarness harness;
    enemies::ctx::Ctx ctx = harness.ctx();
    boss->activate(ctx, e, play::spawns::Spawn{});
    EXPECT_EQ(e, expected);
}

}  // namespace
