// Strikes on enemies: one strike's arithmetic and reports, queued strikes
// landing only while their attack is in play, the weapon parts and the
// ninjutsu strike.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using combat::Strike;
using play::hits::CombatEvents;
using play::hits::HitRecord;
using support::player_combat::Armed;
using support::player_combat::sound;

// Builds a strike with the given damage and id, a fixed origin of (7, 9) and sound 0x77; the tests
// read those two values back as the enemy's effect position and as the only sound in the events.
Strike strike(std::uint8_t damage, std::uint32_t id = 1) {
    Strike s;
    s.strike_id = id;
    s.origin = {7, 9};
    s.damage = damage;
    s.sound = 0x77;
    return s;
}

// One row per strike: the strike's damage, the enemy's starting health, then the expected health,
// damage_taken, state and hit_result. The taken column is the health actually removed, so damage 5
// on health 3 records 3 while 5 on health 6 records 5.
struct DamageCase {
    std::uint8_t damage;
    std::uint16_t health;
    std::uint16_t health_after;
    std::uint16_t taken;
    std::uint8_t state;
    std::uint8_t result;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

// Lands one sword strike directly, with no tick in between, and checks every field the landing
// writes on the enemy together with the events it reports.
TEST_P(Damage, HealthStateAndRecord) {
    const DamageCase& k = GetParam();
    Armed a;
    const std::size_t i = a.enemy(0x24, 0, 0, k.health);
    // Calling kind with no change still gives code 0x24 a behaviour entry with its default
    // reaction; the visible-strike test shows that a code with no behaviour is simply killed.
    a.kind(0x24);
    CombatEvents events;
    // The third argument is the score word; 0x1250 is credited only when the strike kills.
    combat::land_strike(a.c.loaded.roster, 0x24, 0x1250, a.c.lists.enemies[i], strike(k.damage), events);
    const auto& e = a.c.lists.enemies[i];
    EXPECT_EQ(e.health, k.health_after);
    EXPECT_EQ(e.damage_taken, k.taken);
    EXPECT_EQ(e.state, k.state);
    EXPECT_EQ(e.hit_result, k.result);
    EXPECT_EQ(e.struck, 1);
    // A kill is recognised by the resulting state alone, so the score, the lingering flag and the
    // hit record's kill bit are all keyed on that one column.
    const bool killed = k.state == play::objects::DYING;
    EXPECT_EQ(e.score, killed ? 1250u : 0u);
    EXPECT_EQ(e.lingering, killed ? 1 : 0);
    ASSERT_EQ(events.hits.size(), 1u);
    EXPECT_EQ(events.hits[0], HitRecord::make(0x24, HitRecord::SWORD, killed));
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{0x77}));
    // The effect is placed at the strike's origin and asks for the same value as hit_result.
    EXPECT_EQ(e.effect_at, (combat::Point{7, 9}));
    EXPECT_EQ(e.effect_request, k.result);
    EXPECT_EQ(e.spark_hidden, 1);
}

// Rows two and four separate overkill from an exact kill: 5 on 6 leaves 1 and is not a kill, while
// 3 on 3 kills just as 5 on 3 does.
INSTANTIATE_TEST_SUITE_P(Table, Damage,
                         ::testing::Values(DamageCase{5, 3, 0, 3, 7, 1}, DamageCase{5, 6, 1, 5, 6, 0},
                                           DamageCase{1, 1, 0, 1, 7, 1}, DamageCase{3, 3, 0, 3, 7, 1}));

// Each hex digit of the score word is read as one decimal digit, so 0x1250 scores 1250. The digit
// A in the tens place counts as ten tens, which is why 0x00A0 scores 100.
TEST(LandStrike, ScoreDigitsAndSaturatedTotal) {
    for (const auto& [word, score] : {std::pair{0x0500, 500u}, std::pair{0x00A0, 100u}, std::pair{0x1250, 1250u}}) {
        Armed a;
        const std::size_t i = a.enemy(0x24, 0, 0, 1);
        CombatEvents events;
        combat::land_strike(a.c.loaded.roster, 0x24, static_cast<std::uint16_t>(word), a.c.lists.enemies[i], strike(1), events);
        EXPECT_EQ(a.c.lists.enemies[i].score, score);
    }
    // damage_taken saturates instead of wrapping: 0xFFFE plus a strike of 5 on an enemy with 9
    // health stops at 0xFFFF rather than rolling over to 3.
    Armed a;
    const std::size_t i = a.enemy(0x24, 0, 0, 9);
    a.c.lists.enemies[i].damage_taken = 0xFFFE;
    CombatEvents events;
    combat::land_strike(a.c.loaded.roster, 0x24, 0, a.c.lists.enemies[i], strike(5), events);
    EXPECT_EQ(a.c.lists.enemies[i].damage_taken, 0xFFFF);
}

// One row per reaction value: the behaviour's reaction, the enemy code, whether the strike is a
// shot, and the expected health, hit_result and whether a sound plays. Every row starts at health
// 3.
struct AnswerCase {
    std::uint8_t answer;
    std::uint16_t code;
    bool shot;
    std::uint16_t health_after;
    std::uint8_t result;
    bool sound;
};

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ReactionOfTheBehaviour) {
    const AnswerCase& k = GetParam();
    Armed a;
    const std::size_t i = a.enemy(k.code, 0, 0, 3);
    a.kind(k.code).reaction = k.answer;
    CombatEvents events;
    Strike s = strike(1);
    s.shot = k.shot;
    combat::land_strike(a.c.loaded.roster, k.code, 0, a.c.lists.enemies[i], s, events);
    EXPECT_EQ(a.c.lists.enemies[i].health, k.health_after);
    EXPECT_EQ(a.c.lists.enemies[i].hit_result, k.result);
    EXPECT_EQ(events.sounds.size(), k.sound ? 1u : 0u);
    // A hit record is expected only when the enemy actually lost health.
    EXPECT_EQ(events.hits.size(), k.health_after < 3 ? 1u : 0u);
}

// Reactions 7 and 1 take no damage, give result 255 and still play the sound. Reactions 2 and 9
// take no damage and give result 2; reaction 2 is silent against a shot but plays the sound
// against a swing. Reactions 4 and 6 take the damage. Codes 0x8C and 0x90 give 255 even with
// reaction 3 or 4, so for those codes the code decides rather than the reaction.
INSTANTIATE_TEST_SUITE_P(
    Table, Answers,
    ::testing::Values(AnswerCase{7, 0x24, true, 3, 255, true}, AnswerCase{1, 0x24, true, 3, 255, true},
                      AnswerCase{2, 0x24, true, 3, 2, false}, AnswerCase{2, 0x24, false, 3, 2, true},
                      AnswerCase{9, 0x24, true, 3, 2, false}, AnswerCase{4, 0x24, true, 2, 0, true},
                      AnswerCase{6, 0x24, true, 2, 0, true}, AnswerCase{3, 0x8C, true, 3, 255, true},
                      AnswerCase{4, 0x90, false, 3, 255, true}));

TEST(LandStrike, KindsRecoilAndSparks) {
    // Each row is shot, heavy, recoil and the expected hit kind. A shot is reported as SHOT, a
    // heavy swing as SWORD_4, a recoil-only swing as SWORD_3, and a plain swing as SWORD;
    // events.recoil follows the strike's recoil flag.
    for (const auto& [shot, heavy, recoil, kind] :
         {std::tuple{true, false, false, HitRecord::SHOT}, std::tuple{false, true, true, HitRecord::SWORD_4},
          std::tuple{false, false, true, HitRecord::SWORD_3}, std::tuple{false, false, false, HitRecord::SWORD}}) {
        Armed a;
        const std::size_t i = a.enemy(0x24, 0, 0, 3);
        Strike s = strike(1);
        s.shot = shot;
        s.heavy = heavy;
        s.recoil = recoil;
        // A swing's swing_id is copied into the enemy's strike_value, while a shot carries 0.
        s.swing_id = shot ? 0 : 12;
        CombatEvents events;
        combat::land_strike(a.c.loaded.roster, 0x24, 0, a.c.lists.enemies[i], s, events);
        EXPECT_EQ(events.hits, (std::vector<HitRecord>{HitRecord::make(0x24, kind, false)}));
        EXPECT_EQ(events.recoil, recoil ? 1 : 0);
        EXPECT_EQ(a.c.lists.enemies[i].strike_value, shot ? 0u : 12u);
    }
    // Code $94's default answer kills without the kill spark or effect.
    Armed a;
    // Health 1 and damage 1 make this a kill.
    const std::size_t i = a.enemy(0x94, 0, 0, 1);
    CombatEvents events;
    combat::land_strike(a.c.loaded.roster, 0x94, 0, a.c.lists.enemies[i], strike(1), events);
    EXPECT_EQ(a.c.lists.enemies[i].state, play::objects::DYING);
    EXPECT_EQ(a.c.lists.enemies[i].sparks, 0);
    EXPECT_EQ(a.c.lists.enemies[i].effect_request, play::objects::EFFECT_NONE);
    // An enemy outside states 2..6 is marked struck and the sound plays.
    Armed b;
    const std::size_t j = b.enemy(0x24, 0, 0, 1);
    // Even though the strike has damage 1, health stays at 1, so such an enemy gets the mark and
    // the sound but no damage.
    b.c.lists.enemies[j].state = play::objects::WAITING;
    CombatEvents quiet;
    combat::land_strike(b.c.loaded.roster, 0x24, 0, b.c.lists.enemies[j], strike(1), quiet);
    EXPECT_EQ(b.c.lists.enemies[j].struck, 1);
    EXPECT_EQ(b.c.lists.enemies[j].health, 1);
    EXPECT_EQ(quiet.sounds.size(), 1u);
}

// A shuriken with a queued strike on enemy 0.
Armed with_queued_shot(std::uint16_t health) {
    Armed a;
    // The enemy sits exactly where the shuriken is.
    a.enemy(0x24, 300, 100, health);
    play::objects::Projectile p;
    p.alive = 1;
    p.x = 300;
    p.y = 100;
    p.mapping = 202;
    // The projectile's strike flag and strike_id 4 tie it to the enemy's pending strike, which is
    // given the same id.
    p.strike = 1;
    p.strike_id = 4;
    a.c.lists.projectiles.push_back(p);
    a.c.lists.enemies[0].pending_strike = strike(1, 4);
    return a;
}

// A tick lands the pending strike because its projectile is still alive; landing consumes both the
// strike and the shuriken.
TEST(LandStrikes, AStrikeLandsWhileItsShotFlies) {
    Armed a = with_queued_shot(3);
    const CombatEvents events = a.tick();
    EXPECT_EQ(a.c.lists.enemies[0].health, 2);
    EXPECT_FALSE(a.c.lists.enemies[0].pending_strike);
    EXPECT_TRUE(a.c.lists.projectiles.empty());  // its strike landed: the shot is gone
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{0x77}));
}

// With its shuriken dead, the queued strike is dropped on the tick without damage, mark or sound.
TEST(LandStrikes, StaleStrikesDoNothing) {
    Armed a = with_queued_shot(3);
    a.c.lists.projectiles[0].alive = 0;
    const CombatEvents events = a.tick();
    EXPECT_EQ(a.c.lists.enemies[0].health, 3);
    EXPECT_EQ(a.c.lists.enemies[0].struck, 0);
    EXPECT_TRUE(events.sounds.empty());
    EXPECT_FALSE(a.c.lists.enemies[0].pending_strike);
}

TEST(LandStrikes, AStrikeThatDoesNotLandSendsTheShotOn) {
    Armed a = with_queued_shot(3);
    a.kind(0x24).reaction = 5;  // passes by
    a.tick();
    EXPECT_EQ(a.c.lists.enemies[0].health, 3);
    // A strike that does not land leaves the shuriken alive and sets check_terrain.
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 1);
    EXPECT_EQ(a.c.lists.projectiles[0].check_terrain, 1);
}

// Four enemies with 9 health each. Enemy 0's strike id 1 matches the landing spread shot, enemy
// 2's id 3 matches previous_strike, and enemy 3's id 5 matches the queued sword strike. Enemy 1
// has nothing pending. The spread shot with id 2 has no enemy waiting on it.
TEST(LandStrikes, SpreadShotsAndSwings) {
    Armed a;
    a.enemy(0x24, 0, 0, 9);
    a.enemy(0x24, 0, 0, 9);
    a.enemy(0x24, 0, 0, 9);
    a.enemy(0x24, 0, 0, 9);
    combat::weapons::SpreadShot landing;
    landing.strike = 1;
    landing.strike_id = 1;
    combat::weapons::SpreadShot missing = landing;
    missing.strike_id = 2;
    a.c.weapons.spread_shots = {landing, missing};
    a.c.lists.enemies[0].pending_strike = strike(1, 1);
    a.c.weapons.previous_strike = 3;
    a.c.lists.enemies[2].pending_strike = strike(1, 3);
    // The queued sword carries strike id 5 and kind 5, matching enemy 3's pending strike.
    a.c.weapons.sword = {combat::weapons::STRIKE_QUEUED, 5, 8, 6, 5};
    a.c.weapons.sword_box = combat::mapping::Box{1, 1, 1, 1};
    a.c.lists.enemies[3].pending_strike = strike(1, 5);
    a.kind(0x24);
    a.tick();
    // Each of the three matched strikes lands for 1 damage on the same tick.
    EXPECT_EQ(a.c.lists.enemies[0].health, 8);
    EXPECT_EQ(a.c.lists.enemies[2].health, 8);
    EXPECT_EQ(a.c.lists.enemies[3].health, 8);
    // The spread shot whose strike landed is removed. The unmatched one stays with check_terrain
    // set, like a shuriken that passed by.
    ASSERT_EQ(a.c.weapons.spread_shots.size(), 1u);
    EXPECT_EQ(a.c.weapons.spread_shots[0].strike_id, 2u);
    EXPECT_EQ(a.c.weapons.spread_shots[0].check_terrain, 1);
    EXPECT_FALSE(a.c.weapons.previous_strike);
    // Kind 5 swings on after its strike lands.
    EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::SWINGING);
    EXPECT_FALSE(a.c.weapons.sword_box);

    // Kind 1 with its strike landing ends the swing instead of continuing it.
    a.c.weapons.sword = {combat::weapons::STRIKE_QUEUED, 6, 9, 6, 1};
    a.c.lists.enemies[3].pending_strike = strike(1, 6);
    a.tick();
    EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::NO_SWING);
    // A swing whose strike was not queued returns to swinging.
    a.c.weapons.sword = {combat::weapons::STRIKE_QUEUED, 7, 10, 6, 1};
    a.tick();
    EXPECT_EQ(a.c.weapons.sword.state, combat::weapons::SWINGING);
}

// Enemy 0x24 at x 400 is far from the shuriken, so only its weapon part, placed on the shuriken at
// (116, 100), can meet the attack.
TEST(HitWeaponParts, BlockingAndDamagedParts) {
    Armed a;
    a.c.weapons.mode = combat::weapons::MODE_THROW;
    a.c.start_player_attack(0, 100, 147, false);  // a shuriken at (116, 100)
    const std::size_t owner = a.enemy(0x24, 400, 100, 3);
    a.kind(0x24).on_update = [](enemies::ctx::Ctx& ctx, play::objects::Enemy&) {
        ctx.weapon_parts.push_back({combat::WeaponContact::PART, 0, 116, 100, 4, 4, 0});
    };
    CombatEvents events = a.tick();
    // A PART contact damages the part's owner (3 to 2) with no effect request, reports a SHOT hit,
    // consumes the shuriken and plays sound 39.
    EXPECT_EQ(a.c.lists.enemies[owner].health, 2);
    EXPECT_EQ(a.c.lists.enemies[owner].effect_request, play::objects::EFFECT_NONE);
    EXPECT_EQ(events.hits, (std::vector<HitRecord>{HitRecord::make(0x24, HitRecord::SHOT, false)}));
    EXPECT_TRUE(a.c.lists.projectiles.empty());
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(39)}));

    // A BLOCKING part instead leaves the owner's health at 3. The shuriken is still consumed,
    // sound 47 follows 39, and an effect of kind 7 is added.
    Armed b;
    b.c.weapons.mode = combat::weapons::MODE_THROW;
    b.c.start_player_attack(0, 100, 147, false);
    b.enemy(0x24, 400, 100, 3);
    b.kind(0x24).on_update = [](enemies::ctx::Ctx& ctx, play::objects::Enemy&) {
        ctx.weapon_parts.push_back({combat::WeaponContact::BLOCKING, 0, 118, 100, 4, 4, 0});
    };
    events = b.tick();
    EXPECT_EQ(b.c.lists.enemies[0].health, 3);
    EXPECT_TRUE(b.c.lists.projectiles.empty());
    EXPECT_EQ(events.sounds, (std::vector<std::uint8_t>{sound(39), sound(47)}));
    ASSERT_FALSE(b.c.lists.effects.empty());
    EXPECT_EQ(b.c.lists.effects.back().kind, 7);

    // A part whose owner's own box also meets the attack is left to the strike.
    Armed c;
    c.c.weapons.mode = combat::weapons::MODE_THROW;
    c.c.start_player_attack(0, 100, 147, false);
    // Here the owner at (116, 108) overlaps the shuriken's start itself.
    c.enemy(0x24, 116, 108, 3);
    c.kind(0x24).on_update = [](enemies::ctx::Ctx& ctx, play::objects::Enemy&) {
        ctx.weapon_parts.push_back({combat::WeaponContact::PART, 0, 116, 100, 4, 4, 0});
        ctx.weapon_parts.push_back({combat::WeaponContact::PART, 7, 116, 100, 4, 4, 0});
    };
    c.tick();
    // After this tick the owner still has health 3 and the shuriken still flies, because the part
    // contact is not applied.
    EXPECT_EQ(c.c.lists.enemies[0].health, 3);
    EXPECT_EQ(c.c.lists.projectiles.size(), 1u);
}

// strike_visible(0, 0, 3) hits every enemy in view on the player's layer and returns how many it
// counted.
TEST(StrikeVisible, EveryEnemyInViewOfThePlayersLayer) {
    Armed a;
    a.enemy(0x24, 100, 100, 5);
    a.enemy(0x24, 600, 100, 5);                                  // out of view
    const std::size_t behind = a.enemy(0x24, 100, 100, 5);
    a.c.lists.enemies[behind].priority = 1;
    a.enemy(0x28, 150, 100, 2);
    a.kind(0x28).reaction = 1;                                   // takes nothing, still counted
    a.enemy(0x2C, 200, 100, 2);                                  // no behaviour: killed
    a.enemy(0x8C, 120, 100, 2);
    a.kind(0x24);
    // Three enemies are counted: enemy 0, the 0x28 enemy whose reaction leaves its health at 2,
    // and the 0x2C enemy that has no behaviour and dies. The enemy out of view, the one on
    // priority 1 and the 0x8C enemy are neither touched nor counted.
    EXPECT_EQ(a.c.strike_visible(0, 0, 3), 3u);
    // Health 5 to 2 puts enemy 0 in FLASHING with no effect request.
    EXPECT_EQ(a.c.lists.enemies[0].health, 2);
    EXPECT_EQ(a.c.lists.enemies[0].state, play::objects::FLASHING);
    EXPECT_EQ(a.c.lists.enemies[0].effect_request, play::objects::EFFECT_NONE);
    EXPECT_EQ(a.c.lists.enemies[1].health, 5);
    EXPECT_EQ(a.c.lists.enemies[behind].health, 5);
    EXPECT_EQ(a.c.lists.enemies[3].health, 2);
    EXPECT_EQ(a.c.lists.enemies[4].state, play::objects::DYING);
    EXPECT_EQ(a.c.lists.enemies[4].sparks, 0);
    EXPECT_EQ(a.c.lists.enemies[5].health, 2);
    using play::hits::HitRecord;
    // Only the enemies that took health or died are recorded as ninjutsu hits; the 0x28 enemy was
    // counted but not recorded.
    EXPECT_EQ(a.c.lists.ninjutsu_hits, (std::vector<HitRecord>{{0x24, 4}, {0x2C, 0x104}}));
}

}  // namespace
