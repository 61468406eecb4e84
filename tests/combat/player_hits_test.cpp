// Hits on the player: the tick's inputs, invulnerability, which hit counts,
// the shield and the power-up, health and death, and the shot rule.

#include <gtest/gtest.h>

#include "combat/combat.hpp"
#include "support/combat/player_combat.hpp"

namespace {

using play::hits::CombatEvents;
using play::hits::HitCandidate;
using play::objects::Projectile;
using support::player_combat::Armed;
using support::player_combat::sound;

// The player's fixed position for every check_player call here; touching() places shots relative
// to it, so a shot at PX + 10 sits at x 110, the value hit_value later carries.
constexpr std::int32_t PX = 100;
constexpr std::int32_t PY = 200;

// Every test's check goes through here: player at (PX, PY), facing right unless `left` is set, the
// two zero arguments fixed, and an empty HitCandidate by default, which the Sources table's last
// row shows deals no hit of its own.
CombatEvents check(Armed& a, const HitCandidate& caller = {}, bool left = false) {
    return a.c.check_player(PX, PY, left, 0, 0, caller);
}

// The 5 and 9 come back unchanged as hit_value and hit_word when this candidate is the hit that
// counts, as HurtByTheCallersHit checks.
HitCandidate hit(std::uint8_t damage, std::uint8_t kind = play::hits::HIT_NORMAL) { return {5, damage, kind, 9}; }

// An enemy shot touching the player, `dy` below the player's y.
Projectile touching(std::int32_t dx, std::int32_t dy, std::uint8_t damage = 2) {
    Projectile p = Projectile::enemy_shot();
    p.x = PX + dx;
    p.y = PY + dy;
    p.mapping = 202;
    p.contact_damage = damage;
    // Already armed for contact, so check_player sees the shot as touching without an
    // update_projectiles tick to arm it first.
    p.contact_armed = 1;
    // The shot-rule test expects both pending.player_hit entries to read 4 after this shot lands.
    p.owner = 4;
    return p;
}

// One hurting hit costs its damage, starts 80 invulnerable ticks, sets player_hurt and plays one
// sound.
TEST(CheckPlayer, HurtByTheCallersHit) {
    Armed a;
    a.c.status.health = 5;
    const CombatEvents e = check(a, hit(1));
    EXPECT_EQ(a.c.status.health, 4);
    EXPECT_EQ(e.hurt, 1);
    EXPECT_EQ(e.hit_value, 5u);
    EXPECT_EQ(e.damage, 1);
    EXPECT_EQ(e.hit_kind, 0);
    EXPECT_EQ(e.hit_word, 9);
    EXPECT_EQ(a.c.status.invulnerable_ticks, 80);
    EXPECT_EQ(a.c.status.player_hurt, 1);
    EXPECT_EQ(e.sounds, (std::vector<std::uint8_t>{0xC0}));
    // Invulnerable now: the next hit counts for nothing, the timer runs down.
    const CombatEvents again = check(a, hit(1));
    EXPECT_EQ(again.hurt, 0);
    EXPECT_EQ(a.c.status.health, 4);
    EXPECT_EQ(a.c.status.invulnerable_ticks, 79);
    EXPECT_EQ(a.c.status.vulnerable, 0);
}

// One row per hurt: the setup, then what the hit leaves behind.
struct HurtCase {
    std::uint8_t damage;
    bool powered;
    std::uint8_t marker;
    std::uint8_t riding;
    std::uint8_t health_after;  // from 5
    std::uint8_t dealt;
    std::uint16_t ticks;  // from 0
};

class Hurt : public ::testing::TestWithParam<HurtCase> {};

// Every row reports a hurt and clears powered, whether or not health falls.
TEST_P(Hurt, DamageAndInvulnerability) {
    const HurtCase& k = GetParam();
    Armed a;
    a.c.status.health = 5;
    a.c.weapons.powered = k.powered;
    a.c.status.riding = k.riding;
    a.c.pending.strike_marks.marker = k.marker;
    const CombatEvents e = check(a, hit(k.damage));
    EXPECT_EQ(a.c.status.health, k.health_after);
    EXPECT_EQ(e.hurt, 1);
    EXPECT_EQ(e.damage, k.dealt);
    EXPECT_EQ(a.c.status.invulnerable_ticks, k.ticks);
    EXPECT_EQ(e.marker, k.marker);
    EXPECT_FALSE(a.c.weapons.powered);
}

// Rows in order: powered absorbs a 1-damage hit (health stays 5, dealt 0, 48 ticks); a 0-damage
// hit acts the same without powered; 2 damage while riding 2 takes health from 5 to 3 with no
// ticks; markers 1 and 2 report 1 dealt yet leave health at 5; riding 0 takes 1 health and also
// leaves 0 ticks.
INSTANTIATE_TEST_SUITE_P(Table, Hurt,
                         ::testing::Values(HurtCase{1, true, 0, 2, 5, 0, 48}, HurtCase{0, false, 0, 2, 5, 0, 48},
                                           HurtCase{2, false, 0, 2, 3, 2, 0}, HurtCase{1, false, 1, 2, 5, 1, 0},
                                           HurtCase{1, false, 2, 2, 5, 1, 0}, HurtCase{1, false, 0, 0, 4, 1, 0}));

// A lethal hit sets player_dead and reports killed, with hurt, damage and sounds all left empty;
// once dead, a further check reports no second kill.
TEST(CheckPlayer, DeathReportsNoHurt) {
    Armed a;
    a.c.status.health = 3;
    a.c.weapons.shield = 0;
    const CombatEvents e = check(a, hit(3));
    EXPECT_EQ(a.c.status.health, 0);
    EXPECT_EQ(a.c.status.player_dead, 1);
    EXPECT_EQ(e.killed, 1);
    EXPECT_EQ(e.hurt, 0);
    EXPECT_EQ(e.damage, 0);
    EXPECT_TRUE(e.sounds.empty());
    // Dead: nothing more hits.
    EXPECT_EQ(check(a, hit(1)).killed, 0);
}

// Shield and invincible input both leave health at 5 and set 64 invulnerable ticks; only the
// shield is used up, and it plays sound(6) instead of a hurt.
TEST(CheckPlayer, ShieldAndInvincibleAbsorb) {
    Armed a;
    a.c.status.health = 5;
    a.c.weapons.shield = 1;
    CombatEvents e = check(a, hit(4));
    EXPECT_EQ(a.c.weapons.shield, 0);
    EXPECT_EQ(a.c.status.health, 5);
    EXPECT_EQ(e.hurt, 0);
    EXPECT_EQ(a.c.status.invulnerable_ticks, 64);
    EXPECT_EQ(e.sounds, (std::vector<std::uint8_t>{sound(6)}));
    Armed b;
    b.c.status.health = 5;
    b.c.input.invincible = 1;
    e = check(b, hit(4));
    EXPECT_EQ(b.c.status.health, 5);
    EXPECT_EQ(b.c.status.invulnerable_ticks, 64);
}

// A pending object marker 10 kills a 1-health player despite 30 invulnerable ticks, is echoed as
// the event marker and is cleared; invincible input blocks this drain and health stays 4.
TEST(CheckPlayer, DrainKillsEvenWhileInvulnerable) {
    Armed a;
    a.c.status.health = 1;
    a.c.status.invulnerable_ticks = 30;
    a.c.pending.object_marker = 10;
    const CombatEvents e = check(a);
    EXPECT_EQ(e.marker, 10);
    EXPECT_EQ(e.killed, 1);
    EXPECT_EQ(a.c.status.player_dead, 1);
    EXPECT_EQ(a.c.pending.object_marker, 0);
    Armed b;
    b.c.status.health = 4;
    b.c.pending.object_marker = 10;
    b.c.input.invincible = 1;
    check(b);
    EXPECT_EQ(b.c.status.health, 4);
}

// One check consumes each pending input of the tick: strike_marks {1, 0} come out as recoil 1,
// marker 5 is echoed, and laser, contact and object contact reset. While frozen the check returns
// empty events and leaves the pending laser damage of 3 for a later tick.
TEST(CheckPlayer, TakesTheInputsOfTheTick) {
    Armed a;
    a.c.pending.strike_marks = {1, 0};
    a.c.pending.object_marker = 5;
    a.c.pending.laser_damage = 2;
    a.c.pending.contact_result = 0;
    a.c.pending.object_contact.kind = 0;
    a.c.status.invulnerable_ticks = 3;
    CombatEvents e = check(a);
    EXPECT_EQ(e.recoil, 1);
    EXPECT_EQ(e.marker, 5);
    EXPECT_EQ(a.c.pending.strike_marks, (combat::StrikeMarks{}));
    EXPECT_EQ(a.c.pending.laser_damage, 0);
    EXPECT_EQ(a.c.pending.contact_result, play::hits::HIT_NONE);
    EXPECT_EQ(a.c.pending.object_contact.kind, play::hits::HIT_NONE);
    EXPECT_EQ(a.c.status.invulnerable_ticks, 2);
    a.c.input.frozen = 1;
    a.c.pending.laser_damage = 3;
    e = check(a);
    EXPECT_EQ(e, CombatEvents{});
    EXPECT_EQ(a.c.pending.laser_damage, 3);
}

// Which of the tick's candidates hits: laser, contact, marker 11, caller,
// shot, object contact.
struct SourceCase {
    // Each flag arms one source with its own damage: laser 7, body contact 6, marker 11 gives 1,
    // caller 5, shot 4, object contact 3.
    bool laser;
    bool body;
    bool marker;
    bool caller;
    bool shot;
    bool object;
    std::uint8_t damage;  // each source has its own damage
};

class Sources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Sources, FirstMatchWins) {
    const SourceCase& k = GetParam();
    Armed a;
    a.c.status.health = 20;
    if (k.laser) a.c.pending.laser_damage = 7;
    if (k.body) {
        a.c.pending.contact_result = play::hits::HIT_SHOCK;
        a.c.pending.contact_damage = 6;
    }
    if (k.marker) a.c.pending.object_marker = 11;
    if (k.shot) a.c.lists.projectiles = {touching(10, -20, 4)};
    if (k.object) a.c.pending.object_contact = {0, 3, 0, 0};
    const CombatEvents e = check(a, k.caller ? hit(5) : HitCandidate{});
    // hurt follows damage, so the all-false row also proves nothing hits when no source is armed.
    EXPECT_EQ(e.damage, k.damage);
    EXPECT_EQ(e.hurt, k.damage != 0 ? 1 : 0);
}

// Read top down, each row drops the source that won the row above: body contact (6) beats the
// laser (7), which beats marker 11 (1), then the caller (5), the shot (4) and the object contact
// (3).
INSTANTIATE_TEST_SUITE_P(Table, Sources,
                         ::testing::Values(SourceCase{true, true, true, true, true, true, 6},
                                           SourceCase{true, false, true, true, true, true, 7},
                                           SourceCase{false, false, true, true, true, true, 1},
                                           SourceCase{false, false, false, true, true, true, 5},
                                           SourceCase{false, false, false, false, true, true, 4},
                                           SourceCase{false, false, false, false, false, true, 3},
                                           SourceCase{false, false, false, false, false, false, 0}));

// With shots_pass the touching shot neither hurts nor ends, and the object contact that deals 3 in
// the Sources table deals nothing either.
TEST(CheckPlayer, ShotsPassInTheirPose) {
    Armed a;
    a.c.status.health = 5;
    a.c.weapons.shots_pass = true;
    a.c.lists.projectiles = {touching(10, -20)};
    a.c.pending.object_contact = {0, 3, 0, 0};
    EXPECT_EQ(check(a).hurt, 0);
    EXPECT_EQ(a.c.lists.projectiles[0].alive, 1);
}

// hit_value packs the shot's damage above bit 32 and its x below: (2 << 32) | 110, with 110 = PX +
// 10. The shot ends and is removed, and one spark of kind 6 is left.
TEST(ShotRule, AShotThatHitsEndsAndSparks) {
    Armed a;
    a.c.status.health = 5;
    a.c.lists.projectiles = {touching(10, -20)};
    const CombatEvents e = check(a);
    EXPECT_EQ(e.hurt, 1);
    EXPECT_EQ(e.damage, 2);
    EXPECT_EQ(e.hit_value, (std::uint64_t{2} << 32) | 110u);
    EXPECT_EQ(e.hit_word, 0);
    EXPECT_TRUE(a.c.lists.projectiles.empty());  // ended, then removed
    ASSERT_EQ(a.c.lists.effects.size(), 1u);
    EXPECT_EQ(a.c.lists.effects[0].kind, 6);
    EXPECT_EQ(a.c.pending.player_hit[0], 4u);
    EXPECT_EQ(a.c.pending.player_hit[1], 4u);
}

// can_block with the shot 40 above and in front turns the damage into blocked_damage 2 and a
// kind-7 spark with sound(47), and leaves player_hit unset.
TEST(ShotRule, BlockedInFront) {
    Armed a;
    a.c.status.health = 5;
    a.c.weapons.can_block = true;
    a.c.lists.projectiles = {touching(10, -40)};
    CombatEvents e = check(a);
    EXPECT_EQ(e.hurt, 0);
    EXPECT_EQ(e.blocked_damage, 2);
    EXPECT_EQ(a.c.status.health, 5);
    ASSERT_EQ(a.c.lists.effects.size(), 1u);
    EXPECT_EQ(a.c.lists.effects[0].kind, 7);
    EXPECT_EQ(e.sounds, (std::vector<std::uint8_t>{sound(47)}));
    EXPECT_FALSE(a.c.pending.player_hit[0]);
    // Behind the player, or too low for the sword, it hits.
    for (const auto& [dx, dy, left] : {std::tuple{10, -40, true}, std::tuple{10, -31, false}}) {
        Armed b;
        b.c.status.health = 5;
        b.c.weapons.can_block = true;
        b.c.lists.projectiles = {touching(dx, dy)};
        // Called directly to pass the loop's facing.
        e = b.c.check_player(PX, PY, left, 0, 0, {});
        EXPECT_EQ(e.hurt, 1) << dx << " " << dy;
    }
}

// Three fates of a shot that hurts: pierce keeps it in the list, spent and uncontactable, with no
// effect; a shot with target_x loses its contact damage, has its vx turned from 0x20000 to
// -0x20000 and gets touch_mark 1; a bouncing, bursting shot stays, marks bounced and leaves one
// dust effect.
TEST(ShotRule, FatesOfTheShot) {
    Armed a;
    a.c.status.health = 9;
    Projectile pierce = touching(10, -20);
    pierce.pierce = 1;
    a.c.lists.projectiles = {pierce};
    check(a);
    ASSERT_EQ(a.c.lists.projectiles.size(), 1u);
    EXPECT_EQ(a.c.lists.projectiles[0].spent, 1);
    EXPECT_EQ(a.c.lists.projectiles[0].no_contact, 1);
    EXPECT_TRUE(a.c.lists.effects.empty());

    Armed b;
    b.c.status.health = 9;
    Projectile back = touching(10, -20);
    back.target_x = 400;
    back.vx = 0x20000;
    back.touch_mark = 0;
    b.c.lists.projectiles = {back};
    EXPECT_EQ(check(b).damage, 2);
    EXPECT_EQ(b.c.lists.projectiles[0].contact_damage, 0);
    EXPECT_EQ(b.c.lists.projectiles[0].vx, -0x20000);
    EXPECT_EQ(b.c.lists.projectiles[0].touch_mark, 1);

    Armed c;
    c.c.status.health = 9;
    Projectile bouncer = touching(10, -20);
    bouncer.bounce = 1;
    bouncer.burst_on_touch = 1;
    c.c.lists.projectiles = {bouncer};
    EXPECT_EQ(check(c).damage, 2);  // the damage as it was before the bounce
    ASSERT_EQ(c.c.lists.projectiles.size(), 1u);
    EXPECT_EQ(c.c.lists.projectiles[0].bounced, 1);
    ASSERT_EQ(c.c.lists.effects.size(), 1u);
    EXPECT_EQ(c.c.lists.effects[0].kind, 0);  // dust, no spark
}

// While riding 0 a shot 31 above misses, and so does the object contact set beside it; at 32 above
// the shot hurts, the object contact having been reset by the first check.
TEST(ShotRule, TooLowWhileRidingMissesEverything) {
    Armed a;
    a.c.status.health = 9;
    a.c.status.riding = 0;
    a.c.lists.projectiles = {touching(10, -31)};
    a.c.pending.object_contact = {0, 3, 0, 0};
    EXPECT_EQ(check(a).hurt, 0);
    a.c.lists.projectiles = {touching(10, -32)};
    EXPECT_EQ(check(a).hurt, 1);
}

}  // namespace
