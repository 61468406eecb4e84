/*
 * Checks that round 2's registration fills a roster from an enemy-data image with nine kinds, each
 * with a fixed label, flags and routine-dependent reactions, and that loading fails with an exact
 * message on truncated or malformed images. Three helpers build those images: `with` applies a
 * change to the default enemy data and writes it into a cartridge, `cut` keeps only a prefix of
 * the preset image, and `pointing` overwrites one long in a copy. Registration runs kind by kind
 * and stops at the first failure, leaving the kinds already stored in the roster.
 */
#include "enemies/round2/register.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/objects.hpp"
#include "enemies/roster.hpp"
#include "enemies/round2/kusarigama.hpp"
#include "enemies/round2/pickups.hpp"
#include "support/cart/cartridge.hpp"
#include "support/cart/enemy_presets/enemies.hpp"

namespace {

using Image = std::vector<std::uint8_t>;
using support::enemies::round2::Round2;

// The change is applied to the default data before it is written, so the image differs from the
// default only in what the lambda touched; the two presets are applied to the cartridge first.
Image with(void (*change)(Round2&)) {
    support::Cartridge cart;
    cart.preset("combat-records");
    cart.preset("sound");
    support::enemies::EnemyData data = support::enemies::default_enemy_data();
    change(data.round2);
    support::enemies::write_enemy_data(cart, data);
    return cart.image();
}

// Any read at or past `size` then fails as truncated, e.g. cut(0x40000) leaves the word at $42DF4
// unreadable; `size` must not exceed the preset image's length.
Image cut(std::size_t size) {
    const Image& full = support::preset_image("enemy-data");
    return Image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
}

// force_release_crc runs after put_long so it sees the rewritten long at `at`.
Image pointing(std::uint32_t at, std::uint32_t target) {
    Image copy = support::preset_image("enemy-data");
    support::put_long(copy, at, target);
    support::force_release_crc(copy);
    return copy;
}

TEST(Round2Register, StoresEveryKindWithItsLabel) {
    enemies::Roster roster;
    const auto done = enemies::round2::register_kinds(support::preset_image("enemy-data"), roster);
    ASSERT_TRUE(done) << done.error();
    const std::pair<std::uint16_t, const char*> kinds[] = {
        {0x04, "Enemy04 $12FD8"},
        {0x08, "Enemy08 $132BC (+ carrier $157D2)"},
        {0x0C, "Enemy0C $13466"},
        {0x1C, "Enemy1C $15308 (+ kite $157D2)"},
        {0x2C, "Enemy2C $16358"},
        {0x40, "Enemy40 $3616A (list-7 pickup scheduler)"},
        {0x94, "Enemy94 $15B60"},
        {0xB0, "EnemyB0 $19284"},
        {0xE0, "EnemyE0 $1A54C"},
    };
    std::size_t stored = 0;
    // Counting the non-null slots catches a registration outside the table as well as a missing
    // one.
    for (const auto& slot : roster.slots) stored += slot != nullptr;
    EXPECT_EQ(stored, std::size(kinds));
    for (const auto& [code, label] : kinds) {
        const enemies::Behavior* b = roster.find(code);
        ASSERT_NE(b, nullptr) << code;
        // The label is fixed whatever the code asked with.
        EXPECT_EQ(b->label(0x99), label);
        // Every kind scores except 0x94.
        EXPECT_EQ(b->scores(), code != 0x94) << code;
        EXPECT_TRUE(b->integrates());
        EXPECT_TRUE(b->touches_player());
        EXPECT_FALSE(b->shocks());
        // Ninjutsu damage passes through unchanged for every kind: 17 in, 17 out.
        EXPECT_EQ(b->ninjutsu_damage(code, 17), 17);
        // Only the rider starts with a mapping: the word at $13364.
        EXPECT_EQ(b->initial_mapping(code), code == 0x0C ? 710 : 0) << code;
        play::objects::Enemy o;
        o.routine = 8;
        // In routine 8, hit(o) must give the same reaction as hit_by with the kind's own code and
        // 3.
        EXPECT_EQ(b->hit(o), b->hit_by(o, code, 3)) << code;
    }
}

TEST(Round2Register, ReactionsByRoutine) {
    enemies::Roster roster;
    ASSERT_TRUE(enemies::round2::register_kinds(support::preset_image("enemy-data"), roster));
    struct Case {
        std::uint16_t code;
        std::uint16_t routine;
        std::uint8_t answer;
    };
    // Each case is a kind, a routine and the expected reaction; e.g. 0x94 answers 6 in routines 4
    // and 8 but 0 in routines 0 and 12.
    const Case cases[] = {
        {0x04, 0, 0},  {0x04, 8, 3},  {0x04, 44, 3}, {0x08, 0, 0},  {0x08, 16, 0}, {0x0C, 4, 0},  {0x0C, 12, 3},
        {0x0C, 16, 3}, {0x0C, 20, 3}, {0x0C, 24, 0}, {0x2C, 0, 0},  {0x2C, 4, 3},  {0x40, 4, 0},  {0x94, 0, 0},
        {0x94, 4, 6},  {0x94, 8, 6},  {0x94, 12, 0}, {0xB0, 0, 0},  {0xB0, 4, 3},  {0xB0, 8, 3},  {0xB0, 12, 3},
        {0xB0, 16, 3}, {0xB0, 20, 0}, {0xB0, 24, 0}, {0xB0, 28, 3}, {0xE0, 0, 0},  {0xE0, 4, 3},  {0xE0, 40, 3},
    };
    for (const Case& c : cases) {
        play::objects::Enemy o;
        o.routine = c.routine;
        EXPECT_EQ(roster.find(c.code)->hit_by(o, c.code, 2), c.answer) << c.code << " in routine " << c.routine;
    }
}

TEST(Round2Register, TheFirstFailureStopsIt) {
    // Cut below the guard's colour words at $42DF4: the soldier and both
    // rider kinds load, the guard's failure ends the registration.
    enemies::Roster roster;
    // The soldier and both rider kinds come before the guard in registration order, so they are
    // stored before the guard's read fails.
    const auto done = enemies::round2::register_kinds(cut(0x40000), roster);
    ASSERT_FALSE(done);
    // The failing address is written as six lowercase hex digits after a dollar sign.
    EXPECT_EQ(done.error(), "truncated ROM word at $042df4");
    for (const int code : {0x04, 0x08, 0x0C}) EXPECT_NE(roster.find(static_cast<std::uint16_t>(code)), nullptr) << code;
    for (const int code : {0x1C, 0x94, 0x2C, 0x40, 0xB0, 0xE0})
        EXPECT_EQ(roster.find(static_cast<std::uint16_t>(code)), nullptr) << code;
}

TEST(Round2Register, LoadFailures) {
    struct Case {
        const char* what;
        Image image;
        const char* message;
    };
    // A truncation reports the first word actually read past the cut, which need not be the cut
    // itself: cutting at 0x12F9C fails at $0131d2. An overlong list reports that it is
    // unterminated, and a pointer rewritten past the end fails at the pointed-to address.
    const Case cases[] = {
        {"the soldier's rifle", cut(0x1CD88), "truncated ROM word at $01cd88"},
        {"the soldier's first word", cut(0x12F9C), "truncated ROM word at $0131d2"},
        {"a script of 16 entries", with([](Round2& d) {
             // Sixteen entries are one more than the fifteen that still load.
             d.kusarigama.scripts[2].assign(16, {900, 2});
         }),
         "unterminated $E0 script"},
        {"a schedule of 65 entries", with([](Round2& d) {
             // Sixty-five entries are one past the sixty-four that still load.
             d.scheduler.schedules[1].assign(65, {0x0100, 1, 1});
         }),
         "unterminated $3629C schedule"},
        {"the first schedule of 65 entries", with([](Round2& d) {
             // The first schedule gives the same message, so the limit does not depend on which
             // schedule is overlong.
             d.scheduler.schedules[0].assign(65, {0x0100, 1, 1});
         }),
         "unterminated $3629C schedule"},
        {"a schedule past the end", pointing(0x362A0, 0x100000), "truncated ROM word at $100000"},
        {"a script past the end", pointing(0x1A4F6, 0x100002), "truncated ROM word at $100002"},
    };
    for (const Case& c : cases) {
        enemies::Roster roster;
        const auto done = enemies::round2::register_kinds(c.image, roster);
        ASSERT_FALSE(done) << c.what;
        EXPECT_EQ(done.error(), c.message) << c.what;
    }
}

TEST(Round2Register, ScriptsAndSchedulesAtTheirLimitsLoad) {
    // Each list is exactly one entry short of the failing cases above, the largest sizes that
    // load.
    const Image image = with([](Round2& d) {
        d.kusarigama.scripts[1].assign(15, {900, 2});
        d.scheduler.schedules[0].assign(64, {0x0100, 1, 1});
    });
    // The two parts are loaded directly rather than through register_kinds, so each limit is
    // checked on its own.
    const auto k = enemies::round2::kusarigama::Kusarigama::load(image);
    ASSERT_TRUE(k) << k.error();
    EXPECT_EQ(k->scripts[1].size(), 15u);
    const auto p = enemies::round2::pickups::PickupScheduler::load(image);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->schedules[0].size(), 64u);
}

}  // namespace
