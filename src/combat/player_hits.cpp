// Hits on the player, once per tick before the player moves: the inputs the
// last enemy and attack updates left, invulnerability, the first hit that
// counts, the shield, the invincible option and the power-up, health and
// death, and the shot that touched the player.

#include <algorithm>

#include "base/wrap.hpp"
#include "combat/combat.hpp"
#include "combat/shots.hpp"

namespace combat {

namespace {

constexpr std::uint8_t ABSORB_SOUND = 6;
constexpr std::uint8_t SHOCK_SOUND = 32;
constexpr std::uint16_t ABSORB_TICKS = 64;
constexpr std::uint16_t HARMLESS_TICKS = 48;
constexpr std::uint16_t HURT_TICKS = 80;
constexpr std::uint8_t DRAIN = 10;
constexpr std::uint8_t CONTACT = 11;
// Hazard markers whose hits take no health and start no invulnerability.
constexpr bool harmless_marker(std::uint8_t m) { return m == 1 || m == 2; }

// What the shot rule leaves for the check.
struct ShotOutcome {
    std::optional<hits::HitCandidate> candidate;
    enum class Effect : std::uint8_t { None, Explosion, Spark } effect = Effect::None;
    std::size_t shot = 0;
};

}  // namespace

hits::CombatEvents Combat::check_player(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                        std::int32_t camera_y, const hits::HitCandidate& caller) {
    hits::CombatEvents events = fresh_events();
    if (frozen != 0) return events;

    events.recoil = strike_marks.recoil;
    events.marker = strike_marks.marker != 0 ? strike_marks.marker : object_marker;
    object_marker = 0;
    strike_marks = {};
    events.event = forced_event;
    forced_event = 0;
    events.pending_hit = pending_hit;
    pending_hit.reset();
    hits::HitCandidate body{contact_value, contact_damage, contact_result, contact_word};
    contact_result = hits::HIT_NONE;
    const std::uint16_t old_invulnerable = invulnerable_ticks;
    invulnerable_ticks = old_invulnerable > 0 ? static_cast<std::uint16_t>(old_invulnerable - 1u) : 0;
    const std::uint8_t laser = laser_damage;
    laser_damage = 0;
    const hits::HitCandidate object = object_contact;
    object_contact.kind = hits::HIT_NONE;
    const std::uint8_t marker = events.marker;

    vulnerable = (player_dead == 0 && old_invulnerable == 0) ? 1 : 0;
    std::optional<hits::HitCandidate> candidate;
    ShotOutcome shot;
    bool shot_touched = false;
    if (vulnerable != 0) {
        const bool body_touch = body.kind == hits::HIT_NORMAL || body.kind == hits::HIT_SHOCK;
        if (laser > 0 && !body_touch) {
            candidate = hits::HitCandidate{0, laser, hits::HIT_NORMAL, contact_word};
        } else if (body_touch) {
            candidate = body;
        } else if (marker == CONTACT) {
            candidate = hits::HitCandidate{0, 1, hits::HIT_NORMAL, contact_word};
        } else if (caller.kind != hits::HIT_NONE) {
            candidate = caller;
        } else if (!weapons.shots_pass) {
            const auto touching = std::find_if(projectiles.begin(), projectiles.end(), [](const objects::Projectile& p) {
                return p.hostile != 0 && p.contact_armed != 0 && p.contact == 0;
            });
            if (touching != projectiles.end()) {
                shot_touched = true;
                shot.shot = static_cast<std::size_t>(touching - projectiles.begin());
                objects::Projectile& p = *touching;
                // The rule measures the shot from its hit box's centre line.
                std::int64_t reference = p.y;
                if (p.box_mode == 2) {
                    reference += p.box.y;
                } else {
                    const objects::Look look = p.hit_look ? *p.hit_look : shots::current_look(p);
                    const auto found = mappings.find(look.mapping);
                    const std::int32_t offset = found != mappings.end() ? found->second.box_y : 0;
                    reference += look.vertical_mirror != 0 ? -std::int64_t{offset} : offset;
                }
                const std::int64_t height = reference - y;
                if (!(riding == 0 && height + 72 > 40)) {
                    const std::uint16_t player_mapping =
                        player_mapping_index < player_mappings.size() ? player_mappings[player_mapping_index] : 0;
                    const mapping::Box box = mapping::mapping_hitbox(mappings, player_mapping, x, y, facing_left);
                    const std::int64_t window =
                        (riding != 0 && std::int64_t{box.y} - box.half_height == std::int64_t{y} - 38) ? 40 : 72;
                    const bool in_front = facing_left ? p.x < x : p.x >= x;
                    const bool blocked = weapons.can_block && in_front && height + window < 41;
                    if (p.touch_mark != 2) p.touch_mark = 1;
                    player_hit[1] = p.owner;
                    const bool was_alive = p.alive != 0;
                    const bool was_stopped = p.stopped != 0;
                    const std::uint8_t damage = p.contact_damage;
                    if (p.bounce != 0 && p.contact_damage != 0) shots::bounce(p);
                    if (p.caught != 0) {
                        // A catch holds on to the player until its owner lets go.
                        p.no_contact = 1;
                    } else if (p.pierce <= 1) {
                        p.spent = 1;
                        p.no_contact = 1;
                    } else if (p.target_x) {
                        p.contact_damage = 0;
                        p.no_contact = 1;
                        p.vx = wrap::neg32(p.vx);
                    } else if (p.bounced == 0 && p.stopped == 0) {
                        p.alive = 0;
                    }
                    const bool shown = p.show_effect != 0 && was_alive && !was_stopped &&
                                       p.break_effect.tag != objects::BreakEffect::NONE;
                    if (p.bounced != 0 || p.burst_on_touch != 0) {
                        if (shown) effects.push_back(shots::break_piece(p, random));
                        if (p.burst_on_touch != 0) spawn_player_dust(p.x, p.y);
                    } else if (shown) {
                        effects.push_back(shots::break_piece(p, random));
                    } else if (was_alive && !was_stopped && p.pierce >= 2) {
                        shot.effect = p.break_effect.tag == objects::BreakEffect::EXPLOSION && p.burst
                                          ? ShotOutcome::Effect::Explosion
                                          : ShotOutcome::Effect::Spark;
                    }
                    if (blocked) {
                        events.blocked_damage = damage;
                    } else {
                        const std::uint64_t value = std::uint64_t{2} << 32 | static_cast<std::uint32_t>(p.x);
                        candidate = hits::HitCandidate{value, damage, hits::HIT_NORMAL, 0};
                    }
                }
            }
            if (!shot_touched && object.kind != hits::HIT_NONE) candidate = object;
        }
    }

    bool absorbed = false;
    if (candidate) {
        if (weapons.shield > 0) {
            --weapons.shield;
            absorbed = true;
        } else if (invincible != 0) {
            absorbed = true;
        }
        if (absorbed) {
            invulnerable_ticks = ABSORB_TICKS;
            shared_sound(events.sounds, ABSORB_SOUND);
        }
    }

    if (shot.effect != ShotOutcome::Effect::None) {
        const objects::Projectile& p = projectiles[shot.shot];
        if (shot.effect == ShotOutcome::Effect::Explosion) {
            enemies::ctx::explode(shared, random, effects, events.sounds, p.x, p.y, shots::burst_spec(*p.burst),
                                  p.priority != 0);
        } else {
            const bool blocked = events.blocked_damage != 0;
            shot_spark(p.x, p.y, blocked, camera_x, camera_y, events);
            if (!blocked && weapons.shield == 0) player_hit[0] = player_hit[1];
        }
    }

    const auto kill = [&] {
        health = 0;
        player_dead = 1;
        weapons.shield = 0;
        events.killed = 1;
    };
    if (marker == DRAIN && player_dead == 0 && invincible == 0) {
        const std::uint8_t old = health;
        health = old > 0 ? static_cast<std::uint8_t>(old - 1u) : 0;
        if (old <= 1) kill();
    }

    if (candidate && !absorbed) {
        std::uint8_t dealt = 0;
        bool died = false;
        if (candidate->damage != 0) {
            player_hurt = 1;
            if (weapons.powered) {
                weapons.powered = false;
            } else {
                dealt = candidate->damage;
            }
            if (!harmless_marker(marker) && dealt != 0) {
                const std::uint8_t old = health;
                health = old > dealt ? static_cast<std::uint8_t>(old - dealt) : 0;
                if (old <= dealt) {
                    kill();
                    died = true;
                }
            }
        }
        if (!died) {
            events.hurt = 1;
            events.hit_value = candidate->value;
            events.damage = dealt;
            events.hit_kind = candidate->kind;
            events.hit_word = candidate->word;
            if (riding == 2 && !harmless_marker(marker)) {
                if (dealt == 0) invulnerable_ticks = HARMLESS_TICKS;
                if (dealt == 1) invulnerable_ticks = HURT_TICKS;
            }
            if (candidate->kind == hits::HIT_SHOCK) {
                shared_sound(events.sounds, SHOCK_SOUND);
            } else if (candidate->kind == hits::HIT_NORMAL) {
                events.sounds.push_back(sound_c);
            }
        }
    }

    retain_projectiles(projectiles, false, free_tiles);
    return events;
}

}  // namespace combat
