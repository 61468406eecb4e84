// Item boxes under the player's attacks, the pickups they leave and what
// collecting each kind gives.

#include <gtest/gtest.h>

#include <initializer_list>

#include "combat/stage_objects.hpp"
#include "support/combat/objects_world.hpp"

namespace {

using play::pickups::Pickup;
using support::objects_world::on;
using support::objects_world::sound;
using support::objects_world::World;

// Default tables: the box's target is (-2, -14, 12, -1) about its position,
// pickups score 100, 200, 500, 1000, 300, 400, 2000 and -5, and kind k plays
// sound index k + 3.
constexpr std::int32_t BOX_X = 200;
constexpr std::int32_t BOX_Y = 150;

// A live item box of `param` at (200, 150).
World with_box(std::uint16_t param) {
    // The first tick brings the recorded box into the object list, which the tests then read at
    // index 0.
    World w;
    w.record(8, BOX_X, BOX_Y, param);
    w.tick();
    return w;
}

// A shuriken in flight whose box is centred on the box's target.
play::objects::Projectile shuriken(std::uint8_t priority = 0) {
    play::objects::Projectile p;
    p.alive = 1;
    p.mapping = support::combat_part::BOXED;  // box (0, -8, 8, 8)
    // x 198 and y 144 with the box (0, -8, 8, 8) put the shot's box at (198, 136), the same square
    // swing() gives the sword.
    p.x = BOX_X - 2;
    p.y = BOX_Y - 14 + 8;
    p.priority = priority;
    return p;
}

void swing(World& w) { w.combat().weapons.sword_box = combat::mapping::Box{BOX_X - 2, BOX_Y - 14, 8, 8}; }

// Sound 39 of the shared table is what a shot striking a box or bomb plays in these tests.
std::uint8_t shot_hit(World& w) { return w.combat().loaded.shared.sound_table[39]; }

TEST(ItemBox, PlayerStandsOnItsTop) {
    struct Row {
        std::uint16_t param;
        std::int32_t feet;  // box y - player y
        std::uint32_t pose;
        bool set;
    };
    // Plain box: pose 1 is caught with feet 20 above but not 19, pose 0x2A with 12 but not 11;
    // param 0x0100 does not catch at 30.
    const Row rows[] = {{0x0000, 20, 1, true}, {0x0000, 19, 1, false}, {0x0000, 12, 0x2A, true},
                        {0x0000, 11, 0x2A, false}, {0x0100, 30, 1, false}};
    for (const Row& row : rows) {
        World w = with_box(row.param);
        w.put(BOX_X, BOX_Y - row.feet);
        w.player.animator.pose = row.pose;
        const std::int32_t before = w.player.y;
        w.tick(on(0));
        // A catch sets player.y to (150 - 32) * 256; touched stays false in every row.
        EXPECT_EQ(w.player.y, row.set ? (BOX_Y - 32) * 256 : before) << row.feet << " pose " << row.pose;
        EXPECT_FALSE(w.objects.objects.at(0).touched);
    }
}

TEST(ItemBox, SwordBreaksItIntoAPickupThatScores) {
    World w = with_box(0x0002);
    w.boxed_mapping(412, 0, -8, 8, 8);
    swing(w);
    auto events = w.tick();
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{w.objects.tables.box_clank});
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 1u) << "a broken box never comes back";
    ASSERT_EQ(w.objects.pickups.size(), 1u);
    const Pickup& p = w.objects.pickups[0];
    EXPECT_EQ(p.x, BOX_X);
    // The pickup appears 8 above the box and takes the box's content 2 as its kind.
    EXPECT_EQ(p.y, BOX_Y - 8);
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(p.mapping, 412);
    // It threw its debris off in the same tick.
    EXPECT_EQ(p.state, 1);
    ASSERT_EQ(w.objects.debris.size(), 4u);
    // Debris is listed from piece 3 down to piece 0.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.objects.debris[i].index, 3 - i);
    EXPECT_EQ(w.objects.debris[0].x, BOX_X) << "piece 3 flies straight up";

    // With the sword cleared and the player on the pickup, the next tick lays it on the player in
    // state 4 with hitbox (0, -8, 8, 8).
    w.combat().weapons.sword_box.reset();
    w.put(BOX_X, BOX_Y);
    w.tick();
    EXPECT_EQ(w.objects.pickups[0].state, 4) << "lying on the player";
    EXPECT_EQ(w.objects.pickups[0].hitbox, (std::array<std::int32_t, 4>{0, -8, 8, 8}));
    events = w.tick();
    EXPECT_EQ(events.collected, std::vector<std::uint8_t>{2});
    EXPECT_EQ(events.pickups_taken, (std::vector<stage_objects::ObjectEvents::Taken>{{BOX_X, 2, BOX_Y - 8}}));
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(5)});
    // Kind 2 scores 500 from the default table and sets powered.
    EXPECT_EQ(w.combat().status.stage_score, 500u);
    EXPECT_TRUE(w.combat().weapons.powered);
    // It rises for 24 ticks, then shows the four vanishing mappings.
    EXPECT_EQ(w.objects.pickups[0].vy, -0x10000);
    // Counting the collecting tick, 24 ticks of rising bring state 5; the next four show 420 to
    // 423 and the fifth removes it, with no more score.
    for (int i = 0; i < 23; ++i) w.tick();
    EXPECT_EQ(w.objects.pickups[0].state, 5);
    std::vector<std::uint16_t> shown;
    for (int i = 0; i < 5; ++i) {
        w.tick();
        if (!w.objects.pickups.empty()) shown.push_back(w.objects.pickups[0].mapping);
    }
    EXPECT_EQ(shown, (std::vector<std::uint16_t>{420, 421, 422, 423}));
    EXPECT_TRUE(w.objects.pickups.empty());
    EXPECT_EQ(w.combat().status.stage_score, 500u);
}

TEST(ItemBox, TheFirstAttackOnlyAndTheTickWideSpentList) {
    // A shuriken and a sword on one box: the shuriken, first in the list, is
    // spent; the sword plays nothing.
    World w = with_box(0x0004);
    w.combat().lists.projectiles.push_back(shuriken());
    swing(w);
    auto events = w.tick();
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{shot_hit(w)});
    EXPECT_EQ(w.objects.pickups.size(), 1u);
    EXPECT_TRUE(w.combat().lists.projectiles.empty()) << "the spent shuriken is cleaned up";

    // One shuriken, two boxes in the same place: only the first breaks.
    World two;
    two.record(8, BOX_X, BOX_Y, 0x0004);
    two.record(8, BOX_X, BOX_Y, 0x0005);
    two.tick();
    two.combat().lists.projectiles.push_back(shuriken());
    two.tick();
    ASSERT_EQ(two.objects.objects.size(), 1u);
    // The unbroken box is the second record, 1, and the pickup carries the first box's content 4
    // as kind.
    EXPECT_EQ(two.objects.objects[0].record, 1u);
    ASSERT_EQ(two.objects.pickups.size(), 1u);
    EXPECT_EQ(two.objects.pickups[0].kind, 4);

    // A spread shot is spent by its age, and attacks of the other layer pass.
    World spread = with_box(0x8001);
    combat::weapons::SpreadShot s;
    s.x = (BOX_X - 2) << 16;
    s.y = (BOX_Y - 14 + 8) << 16;
    s.mapping = support::combat_part::BOXED;
    s.priority = 0;
    spread.combat().weapons.spread_shots.push_back(s);
    spread.tick();
    // Priority 0 misses the box of param 0x8001; at priority 1 the next tick breaks it and the
    // shot is removed.
    EXPECT_EQ(spread.objects.objects.size(), 1u) << "layer 0 shot, layer 1 box";
    spread.combat().weapons.spread_shots[0].priority = 1;
    events = spread.tick();
    EXPECT_TRUE(spread.objects.objects.empty());
    EXPECT_TRUE(spread.combat().weapons.spread_shots.empty());
    EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{shot_hit(spread)});
    ASSERT_EQ(spread.objects.pickups.size(), 1u);
    // The pickup takes the box's layer, 1.
    EXPECT_EQ(spread.objects.pickups[0].layer, 1);
}

TEST(ItemBox, ContentThatGivesNothing) {
    struct Row {
        const char* what;
        std::uint16_t param;
        std::size_t lying;
        bool shurikens_off;
    };
    const Row rows[] = {
        {"eight pickups already", 0x0002, 8, false},
        {"shurikens off, content 0", 0x0000, 0, true},
        {"shurikens off, content 1", 0x0001, 0, true},
    };
    for (const Row& row : rows) {
        World w = with_box(row.param);
        w.objects.shuriken_pickups_off = row.shurikens_off;
        // Lying pickups get wait 100 so none goes away in the tick under test and the count stays
        // at row.lying.
        w.objects.pickups.resize(row.lying, Pickup{.state = 2});
        for (auto& p : w.objects.pickups) p.wait = 100;
        swing(w);
        w.tick();
        // The box is gone in every row although nothing comes out of it, neither pickup nor
        // debris.
        EXPECT_TRUE(w.objects.objects.empty()) << row.what;
        EXPECT_EQ(w.objects.pickups.size(), row.lying) << row.what;
        EXPECT_TRUE(w.objects.debris.empty()) << row.what;
    }
    // With shurikens off a power-up still comes out.
    World w = with_box(0x0002);
    w.objects.shuriken_pickups_off = true;
    swing(w);
    w.tick();
    EXPECT_EQ(w.objects.pickups.size(), 1u);
}

TEST(ItemBox, ScrolledAwayItComesBack) {
    World w = with_box(0x0003);
    // A hidden box leaves the list without counting as spawned, and the next tick brings it back.
    w.objects.objects[0].hidden = true;
    w.tick();
    EXPECT_TRUE(w.objects.objects.empty());
    EXPECT_EQ(w.objects.spawned, 0u);
    w.tick();
    EXPECT_EQ(w.objects.objects.size(), 1u);
}

TEST(Pickups, CollectingEachKind) {
    struct Row {
        const char* what;
        std::uint8_t kind;
        bool powered;
        std::uint8_t power_streak, health_streak, health;
        std::uint32_t points;
        std::uint8_t power_streak_after, health_streak_after, health_after;
    };
    // Full health is 16; power_max 2, health_amount 4.
    const Row rows[] = {
        {"first power-up", 2, false, 9, 0, 16, 500, 0, 0, 16},
        {"second power-up doubles", 2, true, 0, 0, 16, 1000, 1, 0, 16},
        {"third power-up quadruples", 2, true, 1, 0, 16, 2000, 2, 0, 16},
        {"the shift stops at power_max", 2, true, 5, 0, 16, 2000, 6, 0, 16},
        {"the streak wraps at 8 bits", 2, true, 255, 0, 16, 500, 0, 0, 16},
        {"a negative streak shifts by 0", 2, true, 127, 0, 16, 500, 128, 0, 16},
        {"health when hurt", 5, false, 0, 3, 10, 400, 0, 0, 14},
        {"health tops out at full", 5, false, 0, 3, 14, 400, 0, 0, 16},
        {"health at full: shifted and a second score", 5, false, 0, 0, 16, 800 + 400, 0, 1, 16},
        {"full health when hurt", 6, false, 0, 2, 3, 2000, 0, 0, 16},
        {"full health at full", 6, false, 0, 1, 16, 8000, 0, 2, 16},
        {"the health streak stops at power_max", 6, false, 0, 2, 16, 8000, 0, 2, 16},
        {"kind 7 gives nothing", 7, false, 0, 0, 16, 0, 0, 0, 16},
    };
    // Power-up: unpowered it scores 500 and clears the streak; powered, the 8-bit streak goes up
    // first and 500 is shifted by it, by at most power_max and not at all while it reads negative:
    // streak 1 gives 2 and 2000, 255 wraps to 0 and 127 becomes 128.
    for (const Row& row : rows) {
        World w;
        auto& c = w.combat();
        // Health adds 4 up to 16 and clears the health streak when hurt; at full it bumps the
        // streak and scores 400 shifted by it plus 400 again, 800 + 400. Full health at full bumps
        // the streak, which stops at 2, and scores 2000 << 2 = 8000.
        c.status.full_health = 16;
        c.status.health = row.health;
        c.weapons.powered = row.powered;
        c.weapons.power_streak = row.power_streak;
        c.weapons.health_streak = row.health_streak;
        w.objects.pickups.push_back(Pickup{.x = 5, .y = 6, .kind = row.kind, .state = 4});
        const auto events = w.tick();
        EXPECT_EQ(c.status.stage_score, row.points) << row.what;
        EXPECT_EQ(c.weapons.power_streak, row.power_streak_after) << row.what;
        EXPECT_EQ(c.weapons.health_streak, row.health_streak_after) << row.what;
        EXPECT_EQ(c.status.health, row.health_after) << row.what;
        EXPECT_TRUE(c.weapons.powered || row.kind != 2) << row.what;
        EXPECT_EQ(events.sounds, std::vector<std::uint8_t>{sound(3u + row.kind)}) << row.what;
        EXPECT_EQ(events.collected, std::vector<std::uint8_t>{row.kind}) << row.what;
    }
}

TEST(Pickups, ShurikensLivesNinjutsuAndTheScoreLimits) {
    World w;
    auto& c = w.combat();
    c.status.shurikens = 95;
    c.status.lives = 2;
    c.weapons.ninjutsu = 2;
    // Kinds 0, 1, 3, 4, 4: shurikens stop at 99, kind 3 adds a life, and the two kind-4 pickups
    // stop ninjutsu at 3.
    for (const std::uint8_t kind : std::initializer_list<std::uint8_t>{0, 1, 3, 4, 4}) w.objects.pickups.push_back(Pickup{.kind = kind, .state = 4});
    const auto events = w.tick();
    EXPECT_EQ(c.status.shurikens, 99) << "capped at shuriken_max";
    EXPECT_EQ(c.status.lives, 3);
    EXPECT_EQ(c.weapons.ninjutsu, 3) << "capped at ninjutsu_max";
    EXPECT_EQ(c.status.stage_score, 100u + 200u + 1000u + 300u + 300u);
    // Kind 3 plays the extra-life sound before its own sound(6), so five pickups give six sounds.
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(3), sound(4), w.objects.tables.extra_life_sound,
                                                        sound(6), sound(7), sound(7)}));

    // Shifted points keep their low 16 bits; the stage score saturates.
    World big;
    big.objects.tables.pickup_scores[2] = 0x4000;
    big.combat().weapons.powered = true;
    big.combat().weapons.power_streak = 1;
    big.combat().status.stage_score = 0xFFFFFF00;
    big.objects.pickups.push_back(Pickup{.kind = 2, .state = 4});
    big.objects.pickups.push_back(Pickup{.kind = 3, .state = 4});
    big.tick();
    // The streak goes from 1 to 2 before the shift is applied.
    EXPECT_EQ(big.combat().weapons.power_streak, 2);
    EXPECT_EQ(big.combat().status.stage_score, 0xFFFFFFFFu) << "0x4000 << 2 is 0; 1000 saturates";
}

TEST(Pickups, LieBlinkAndFade) {
    World w;
    w.objects.tables.pickup_wait = 2;
    w.objects.tables.pickup_blink_period = 1;
    w.objects.tables.pickup_blinks = 3;
    // The player stands far off so the pickup is never collected and only its timing shows.
    w.put(1000, 1000);
    w.objects.pickups.push_back(Pickup{.x = 50, .y = 50, .mapping = 413, .kind = 3, .state = 1});
    std::vector<std::uint16_t> shown;
    for (int i = 0; i < 40 && !w.objects.pickups.empty(); ++i) {
        w.tick();
        if (!w.objects.pickups.empty()) shown.push_back(w.objects.pickups[0].mapping);
    }
    // Ages 1, 2 lie; from age 3 it hides while bit `blinks` of its age is set
    // and counts its wait down only on shown ticks.
    EXPECT_EQ(shown, (std::vector<std::uint16_t>{413, 413, 0, 413, 0, 413, 0, 413, 413, 413}));
    // After the last shown 413 the wait runs out and the pickup leaves the list.
    EXPECT_TRUE(w.objects.pickups.empty());
}

TEST(Pickups, BossPartsHoldThemStill) {
    World w;
    w.objects.boss_part = true;
    w.objects.pickups.push_back(Pickup{.kind = 2, .state = 4});
    w.tick();
    // With boss_part set the pickup stays in state 4 and scores nothing.
    EXPECT_EQ(w.objects.pickups[0].state, 4);
    EXPECT_EQ(w.combat().status.stage_score, 0u);
}

}  // namespace
