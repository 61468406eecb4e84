// Strikes on enemies: one strike's damage, score, hit record, effect and
// sound; the queued strikes landing at the start of the enemy update when
// their attack is still in play; the weapon parts behaviours register; and
// the ninjutsu strike on every enemy in view.

#include <algorithm>

#include "combat/combat.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

// Cap for `damage_taken`, so the running total stops at 0xFFFF instead of wrapping.
constexpr std::uint16_t SATURATED = 0xFFFF;

// Four BCD digits as the cartridge adds them up: a digit above 9 counts
// with its value.
std::uint32_t bcd_score(std::uint16_t word) {
    // Example: 0x1250 gives 1000 + 200 + 50 + 0 = 1250, and 0x00A0 gives 10 × 10 = 100.
    return ((word >> 12) & 15u) * 1000u + ((word >> 8) & 15u) * 100u + ((word >> 4) & 15u) * 10u + (word & 15u);
}

// How a hit that takes nothing is recorded.
enum class Untouched : std::uint8_t {
    Deflected,  // a strike: pending result 2
    Answer,     // the weapon parts and the ninjutsu strike: the answer itself
};

// `dealt` is the health actually removed, never more than the health before the hit.
struct Damage {
    std::uint16_t dealt = 0;
    // The hit took the last health (the dying branch).
    bool killed = false;
};

// The damage of answer r on an enemy in states 2..6: health, the tick's
// total, the hurt or dying state and the score.
Damage apply(play::objects::Enemy& e, const play::spawns::Spawn& spawn, std::uint8_t r, std::uint8_t damage,
             Untouched untouched) {
    using play::hits::Reaction;
    // Reaction None leaves the enemy as it was. Deflect only records `hit_result` and deals
    // nothing.
    const Reaction reaction = play::hits::reaction(r, spawn.code);
    if (reaction == Reaction::None) return {};
    if (reaction == Reaction::Deflect) {
        e.hit_result = untouched == Untouched::Deflected ? play::objects::HIT_DEFLECTED : r;
        return {};
    }
    const std::uint16_t old = e.health;
    // Damage is clamped to the remaining health. Health 2 and damage 3 give d = 2, leaving health
    // 0.
    const auto d = static_cast<std::uint16_t>(std::min<std::uint16_t>(damage, old));
    e.health = static_cast<std::uint16_t>(old - d);
    e.damage_taken = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{e.damage_taken} + d, SATURATED));
    // Only health strictly above the damage survives. Health 3 and damage 3 take the dying branch.
    if (old > damage) {
        e.state = play::objects::FLASHING;
        e.hit_result = play::objects::HIT_HURT;
    } else {
        e.lingering = 1;
        // `land_strike` reads `sparks` to decide whether a killing hit gets an effect.
        e.sparks = reaction == Reaction::HurtWithoutSpark ? 0 : 1;
        e.score = bcd_score(spawn.score);
        e.state = play::objects::DYING;
        e.hit_result = play::objects::HIT_KILLED;
    }
    return {d, old <= damage};
}

}  // namespace

// Marks the enemy struck even when it is not strikable. In that case the effect and sound tests
// below read whatever `hit_result` it already holds.
void land_strike(const enemies::Roster& roster, std::uint16_t code, std::uint16_t score, play::objects::Enemy& enemy,
                 const Strike& strike, play::hits::CombatEvents& events) {
    enemy.struck = 1;
    // A swing id of 0 keeps the previous `strike_value`.
    if (strike.swing_id != 0) enemy.strike_value = strike.swing_id;
    if (shots::strikable(enemy)) {
        enemy.spark_hidden = 0;
        const std::uint8_t r = shots::probe(roster, code, enemy, strike.damage);
        play::spawns::Spawn spawn;
        spawn.code = code;
        spawn.score = score;
        const Damage done = apply(enemy, spawn, r, strike.damage, Untouched::Deflected);
        if (done.dealt > 0) {
            // Shot takes precedence over heavy, and heavy over recoil. Anything else is recorded
            // as a plain sword hit.
            const std::uint8_t kind = strike.shot    ? play::hits::HitRecord::SHOT
                                      : strike.heavy  ? play::hits::HitRecord::SWORD_4
                                      : strike.recoil ? play::hits::HitRecord::SWORD_3
                                                      : play::hits::HitRecord::SWORD;
            events.hits.push_back(play::hits::HitRecord::make(code, kind, done.killed));
        }
    }
    // Hurt hits, and kills that keep sparks, request an effect at the strike's origin. Deflections
    // and spark-less kills get none.
    if (enemy.hit_result == play::objects::HIT_HURT || (enemy.hit_result == play::objects::HIT_KILLED && enemy.sparks != 0)) {
        enemy.effect_at = strike.origin;
        enemy.effect_request = enemy.hit_result;
        enemy.spark_hidden = 1;
    }
    // Only a deflected shot is silent; a deflected sword strike still plays its sound.
    if (!(enemy.hit_result == play::objects::HIT_DEFLECTED && strike.shot)) events.sounds.push_back(strike.sound);
    if (strike.recoil) events.recoil = 1;
}

// Each pending strike is consumed whether or not it lands. The ids of the strikes that land then
// decide the fate of the shots and the sword swing that made them.
void Combat::land_strikes(play::hits::CombatEvents& events) {
    std::vector<std::uint32_t>& held = scratch.held;
    std::vector<std::uint32_t>& landed = scratch.landed;
    held_attacks(held);
    landed.clear();
    const auto in = [](const std::vector<std::uint32_t>& ids, std::uint32_t id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    for (play::objects::Enemy& e : lists.enemies) {
        if (!e.pending_strike) continue;
        const Strike strike = *e.pending_strike;
        e.pending_strike.reset();
        // A queued strike (bit 0 set) lands only if its attack is still among the held attacks.
        if ((strike.queued & 1u) != 0 && !in(held, strike.strike_id)) continue;
        if (!shots::strikable(e)) continue;
        const play::spawns::Spawn& spawn = lists.spawns[e.spawn];
        // A zero-damage probe acts as the gate, before `land_strike` probes again with the real
        // damage.
        if (!shots::passes(spawn.code, shots::probe(loaded.roster, spawn.code, e, 0))) continue;
        land_strike(loaded.roster, spawn.code, spawn.score, e, strike, events);
        landed.push_back(strike.strike_id);
    }
    for (play::objects::Projectile& p : lists.projectiles) {
        if (p.hostile != 0 || p.strike == 0) continue;
        p.strike = 0;
        // A shot whose strike landed dies. Otherwise it goes back to checking terrain.
        if (in(landed, p.strike_id)) {
            p.alive = 0;
        } else {
            p.check_terrain = 1;
        }
    }
    for (weapons::SpreadShot& s : weapons.spread_shots) {
        if (s.strike == 0) continue;
        s.strike = 0;
        if (in(landed, s.strike_id)) {
            // An age of 0xFFFF is the removal mark; the erase below drops these shots.
            s.age = 0xFFFF;
        } else {
            s.check_terrain = 1;
        }
    }
    std::erase_if(weapons.spread_shots, [](const weapons::SpreadShot& s) { return s.age == 0xFFFF; });
    weapons.previous_strike.reset();
    weapons::Sword& sword = weapons.sword;
    // Every active swing returns to SWINGING. Only a queued strike that landed clears the sword
    // box and ends the swing, and kind 5 keeps swinging even then.
    if (sword.state != weapons::NO_SWING) {
        const bool hit = sword.state == weapons::STRIKE_QUEUED && in(landed, sword.strike_id);
        sword.state = weapons::SWINGING;
        if (hit) {
            weapons.sword_box.reset();
            if (sword.kind != 5) sword.state = weapons::NO_SWING;
        }
    }
    held.clear();
    landed.clear();
}

// Each weapon part takes the first attack on its layer whose box overlaps it, and an attack that
// is used is erased so it meets no later part. Blocking parts spend the attack with a spark and
// deal no damage.
void Combat::hit_weapon_parts(std::int32_t camera_x, std::int32_t camera_y, play::hits::CombatEvents& events) {
    namespace at = weapons::attacks;
    std::vector<at::PlayerAttack>& attacks = scratch.attacks;
    player_attacks(attacks);
    for (const WeaponContact& contact : lists.weapon_parts) {
        const mapping::Box box{contact.x, contact.y, contact.half_width, contact.half_height};
        const auto found = std::find_if(attacks.begin(), attacks.end(), [&](const at::PlayerAttack& a) {
            return a.priority == contact.priority && box.overlaps({a.x, a.y, a.half_width, a.half_height});
        });
        if (found == attacks.end()) continue;
        const at::PlayerAttack attack = *found;
        const mapping::Box attack_box{attack.x, attack.y, attack.half_width, attack.half_height};
        if (contact.kind == WeaponContact::BLOCKING) {
            spend_projectile_attack(attack.kind, attack.index, events);
            shot_spark(contact.x, contact.y, true, camera_x, camera_y, events);
            attacks.erase(found);
            continue;
        }
        if (contact.index >= lists.enemies.size()) continue;
        play::objects::Enemy& owner = lists.enemies[contact.index];
        // If the attack also overlaps the owner's own hitbox, the part ignores it. The attack is
        // not spent and stays in the list for later parts.
        if (mapping::enemy_hitbox(loaded.mappings, owner).overlaps(attack_box)) continue;
        // Damage is 1 unless the attack's source is found: the shuriken's contact damage, the
        // spread shot's damage, or the current sword kind's SWORD_DAMAGE.
        std::uint8_t damage = 1;
        if (attack.kind == at::SHURIKEN && attack.index < lists.projectiles.size()) {
            damage = lists.projectiles[attack.index].contact_damage;
        } else if (attack.kind == at::SPREAD && attack.index < weapons.spread_shots.size()) {
            damage = weapons.spread_shots[attack.index].damage;
        } else if (attack.kind == at::SWORD && weapons.sword.state != weapons::NO_SWING &&
                   weapons.sword.kind < weapons::SWORD_DAMAGE.size()) {
            damage = weapons::SWORD_DAMAGE[weapons.sword.kind];
        }
        if (shots::strikable(owner)) {
            owner.spark_hidden = 0;
            const play::spawns::Spawn& spawn = lists.spawns[owner.spawn];
            const std::uint8_t r = shots::probe(loaded.roster, spawn.code, owner, damage);
            const Damage done = apply(owner, spawn, r, damage, Untouched::Answer);
            if (done.dealt > 0) {
                const std::uint8_t kind = attack.kind == at::SWORD ? play::hits::HitRecord::SWORD : play::hits::HitRecord::SHOT;
                events.hits.push_back(play::hits::HitRecord::make(spawn.code, kind, owner.health == 0));
            }
        }
        spend_projectile_attack(attack.kind, attack.index, events);
        attacks.erase(found);
    }
    attacks.clear();
    // Drops spread shots carrying the 0xFFFF removal mark.
    std::erase_if(weapons.spread_shots, [](const weapons::SpreadShot& s) { return s.age == 0xFFFF; });
}

// The damage can be changed per enemy by its behaviour's `ninjutsu_damage`. The count includes
// every enemy that reached `apply`, even one whose reaction dealt nothing.
std::size_t Combat::strike_visible(std::int32_t camera_x, std::int32_t camera_y, std::uint8_t damage) {
    std::size_t count = 0;
    for (play::objects::Enemy& e : lists.enemies) {
        const play::spawns::Spawn& spawn = lists.spawns[e.spawn];
        const enemies::Behavior* b = loaded.roster.find(spawn.code);
        const std::uint8_t d = b != nullptr ? b->ninjutsu_damage(spawn.code, damage) : damage;
        if (!shots::strikable(e) || !shots::passes(spawn.code, shots::probe(loaded.roster, spawn.code, e, d)) ||
            e.priority != weapons.priority)
            continue;
        const mapping::Box box = mapping::enemy_hitbox(loaded.mappings, e);
        if (box.half_width <= 0 || box.half_height <= 0) continue;
        // The view is 320 by 224 centred on camera + (160, 112). Example: camera_x 0, box.x 400
        // and half_width 50 give |dx| = 240, which is not below 210, so the enemy is skipped.
        const std::int64_t dx = std::int64_t{camera_x} + 160 - box.x;
        const std::int64_t dy = std::int64_t{camera_y} + 112 - box.y;
        if ((dx < 0 ? -dx : dx) >= std::int64_t{box.half_width} + 160 ||
            (dy < 0 ? -dy : dy) >= std::int64_t{box.half_height} + 112)
            continue;
        const std::uint8_t r = shots::probe(loaded.roster, spawn.code, e, d);
        const Damage done = apply(e, spawn, r, d, Untouched::Answer);
        // Enemies killed by the ninjutsu strike get no sparks.
        if (done.killed) e.sparks = 0;
        if (done.dealt > 0) {
            lists.ninjutsu_hits.push_back(
                play::hits::HitRecord::make(spawn.code, play::hits::HitRecord::NINJUTSU, done.killed));
        }
        ++count;
    }
    return count;
}

}  // namespace combat
