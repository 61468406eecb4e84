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
constexpr std::uint8_t DRAIN = 10;
constexpr std::uint8_t CONTACT = 11;
// Hazard markers whose hits take no health and start no invulnerability.
constexpr bool harmless_marker(std::uint8_t m) { return m == 1 || m == 2; }

// What the shot rule leaves for the check.
struct ShotOutcome {
    std::optional<play::hits::HitCandidate> candidate;
    enum class Effect : std::uint8_t { None, Explosion, Spark } effect = Effect::None;
    std::size_t shot = 0;
};

// What the last updates left for the check, taken and cleared.
struct Waiting {
    play::hits::HitCandidate body;
    std::uint16_t old_invulnerable = 0;
    std::uint8_t laser = 0;
    play::hits::HitCandidate object;
    std::uint8_t marker = 0;
};

// One player check over the combat state, with the player at pixel (x, y).
struct PlayerCheck {
    Combat& c;
    play::hits::CombatEvents& events;
    std::int32_t x;
    std::int32_t y;
    bool facing_left;

    Waiting take_waiting();
    std::optional<play::hits::HitCandidate> first_hit(const Waiting& w, const play::hits::HitCandidate& caller,
                                                      ShotOutcome& shot);
    std::optional<play::hits::HitCandidate> shot_touch(play::objects::Projectile& p, ShotOutcome& shot);
    std::int64_t shot_height(const play::objects::Projectile& p) const;
    bool blocks(const play::objects::Projectile& p, std::int64_t height) const;
    std::uint8_t spend_shot(play::objects::Projectile& p, ShotOutcome& shot);
    bool absorb();
    void show_shot_effect(const ShotOutcome& shot, std::int32_t camera_x, std::int32_t camera_y);
    void kill();
    void drain(std::uint8_t marker);
    void take_hit(const play::hits::HitCandidate& candidate, std::uint8_t marker);
};

// The strike marks, the marker and the forced event go to
// the events; the body contact, the laser and the stage objects' hit are
// taken; the hurt timer runs down.
Waiting PlayerCheck::take_waiting() {
    PendingHits& pending = c.pending;
    events.recoil = pending.strike_marks.recoil;
    events.marker = pending.strike_marks.marker != 0 ? pending.strike_marks.marker : pending.object_marker;
    pending.object_marker = 0;
    pending.strike_marks = {};
    events.event = pending.forced_event;
    pending.forced_event = 0;
    Waiting w;
    w.body = play::hits::HitCandidate{pending.contact_value, pending.contact_damage, pending.contact_result,
                                pending.contact_word};
    pending.contact_result = play::hits::HIT_NONE;
    w.old_invulnerable = c.status.invulnerable_ticks;
    c.status.invulnerable_ticks = w.old_invulnerable > 0 ? static_cast<std::uint16_t>(w.old_invulnerable - 1u) : 0;
    w.laser = pending.laser_damage;
    pending.laser_damage = 0;
    w.object = pending.object_contact;
    pending.object_contact.kind = play::hits::HIT_NONE;
    w.marker = events.marker;
    return w;
}

// The first hit that counts: the laser, an enemy body, a contact marker, the
// caller's own hit, then an enemy shot touching the player (unless the pose
// lets shots pass), else the stage objects' hit.
std::optional<play::hits::HitCandidate> PlayerCheck::first_hit(const Waiting& w, const play::hits::HitCandidate& caller,
                                                               ShotOutcome& shot) {
    const bool body_touch = w.body.kind == play::hits::HIT_NORMAL || w.body.kind == play::hits::HIT_SHOCK;
    if (w.laser > 0 && !body_touch) return play::hits::HitCandidate{0, w.laser, play::hits::HIT_NORMAL, c.pending.contact_word};
    if (body_touch) return w.body;
    if (w.marker == CONTACT) return play::hits::HitCandidate{0, 1, play::hits::HIT_NORMAL, c.pending.contact_word};
    if (caller.kind != play::hits::HIT_NONE) return caller;
    if (c.weapons.shots_pass) return std::nullopt;
    std::vector<play::objects::Projectile>& projectiles = c.lists.projectiles;
    const auto touching = std::find_if(projectiles.begin(), projectiles.end(), [](const play::objects::Projectile& p) {
        return p.hostile != 0 && p.contact_armed != 0 && p.contact == 0;
    });
    if (touching == projectiles.end()) {
        if (w.object.kind != play::hits::HIT_NONE) return w.object;
        return std::nullopt;
    }
    shot.shot = static_cast<std::size_t>(touching - projectiles.begin());
    return shot_touch(*touching, shot);
}

// An enemy shot touching the player, within the height the rule allows: it
// is spent, and hits unless the player's pose blocks it.
std::optional<play::hits::HitCandidate> PlayerCheck::shot_touch(play::objects::Projectile& p, ShotOutcome& shot) {
    const std::int64_t height = shot_height(p);
    if (c.status.riding == 0 && height + 72 > 40) return std::nullopt;
    const bool blocked = blocks(p, height);
    const std::uint8_t damage = spend_shot(p, shot);
    if (blocked) {
        events.blocked_damage = damage;
        return std::nullopt;
    }
    return play::hits::HitCandidate{play::hits::from_x(p.x), damage, play::hits::HIT_NORMAL, 0};
}

// The shot's height over the player, measured from its hit box's centre
// line.
std::int64_t PlayerCheck::shot_height(const play::objects::Projectile& p) const {
    std::int64_t reference = p.y;
    if (p.box_mode == 2) {
        reference += p.box.y;
    } else {
        const play::objects::Look look = p.hit_look ? *p.hit_look : shots::current_look(p);
        const auto found = c.loaded.mappings.find(look.mapping);
        const std::int32_t offset = found != c.loaded.mappings.end() ? found->second.box_y : 0;
        reference += look.vertical_mirror != 0 ? -std::int64_t{offset} : offset;
    }
    return reference - y;
}

// A blocking pose stops a shot in front of the player within its window.
bool PlayerCheck::blocks(const play::objects::Projectile& p, std::int64_t height) const {
    const std::size_t frame = c.input.player_mapping_index;
    const std::uint16_t player_mapping = frame < c.loaded.player_mappings.size() ? c.loaded.player_mappings[frame] : 0;
    const mapping::Box box = mapping::mapping_hitbox(c.loaded.mappings, player_mapping, x, y, facing_left);
    const std::int64_t window =
        (c.status.riding != 0 && std::int64_t{box.y} - box.half_height == std::int64_t{y} - 38) ? 40 : 72;
    const bool in_front = facing_left ? p.x < x : p.x >= x;
    return c.weapons.can_block && in_front && height + window < 41;
}

// The touching shot is marked and spent as its kind says, and shows its
// break; the damage it carried.
std::uint8_t PlayerCheck::spend_shot(play::objects::Projectile& p, ShotOutcome& shot) {
    if (p.touch_mark != 2) p.touch_mark = 1;
    c.pending.player_hit[1] = p.owner;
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
    const bool shown =
        p.show_effect != 0 && was_alive && !was_stopped && p.break_effect.tag != play::objects::BreakEffect::NONE;
    if (p.bounced != 0 || p.burst_on_touch != 0) {
        if (shown) c.lists.effects.push_back(shots::break_piece(p, c.random));
        if (p.burst_on_touch != 0) c.spawn_player_dust(p.x, p.y);
    } else if (shown) {
        c.lists.effects.push_back(shots::break_piece(p, c.random));
    } else if (was_alive && !was_stopped && p.pierce >= 2) {
        shot.effect = p.break_effect.tag == play::objects::BreakEffect::EXPLOSION && p.burst ? ShotOutcome::Effect::Explosion
                                                                                       : ShotOutcome::Effect::Spark;
    }
    return damage;
}

// The shield takes the hit, or the invincible option does; either holds the
// player untouchable a while.
bool PlayerCheck::absorb() {
    bool absorbed = false;
    if (c.weapons.shield > 0) {
        --c.weapons.shield;
        absorbed = true;
    } else if (c.input.invincible != 0) {
        absorbed = true;
    }
    if (absorbed) {
        c.status.invulnerable_ticks = ABSORBED_HIT_INVULNERABILITY;
        c.shared_sound(events.sounds, ABSORB_SOUND);
    }
    return absorbed;
}

// A piercing shot that touched the player explodes or sparks; an unblocked
// spark without a shield hands the shot's owner to the behaviours.
void PlayerCheck::show_shot_effect(const ShotOutcome& shot, std::int32_t camera_x, std::int32_t camera_y) {
    if (shot.effect == ShotOutcome::Effect::None) return;
    const play::objects::Projectile& p = c.lists.projectiles[shot.shot];
    if (shot.effect == ShotOutcome::Effect::Explosion) {
        enemies::ctx::explode(c.loaded.shared, c.random, c.lists.effects, events.sounds, p.x, p.y,
                              shots::burst_spec(*p.burst), p.priority != 0);
    } else {
        const bool blocked = events.blocked_damage != 0;
        c.shot_spark(p.x, p.y, blocked, camera_x, camera_y, events);
        if (!blocked && c.weapons.shield == 0) c.pending.player_hit[0] = c.pending.player_hit[1];
    }
}

void PlayerCheck::kill() {
    c.status.health = 0;
    c.status.player_dead = 1;
    c.weapons.shield = 0;
    events.killed = 1;
}

// The drain marker takes one health a tick.
void PlayerCheck::drain(std::uint8_t marker) {
    if (marker != DRAIN || c.status.player_dead != 0 || c.input.invincible != 0) return;
    const std::uint8_t old = c.status.health;
    c.status.health = old > 0 ? static_cast<std::uint8_t>(old - 1u) : 0;
    if (old <= 1) kill();
}

// A hit that counts: the power-up takes it, or health goes (not on a
// harmless marker) and may kill; a hit the player survives is reported with
// its hurt timer and sound.
void PlayerCheck::take_hit(const play::hits::HitCandidate& candidate, std::uint8_t marker) {
    std::uint8_t dealt = 0;
    if (candidate.damage != 0) {
        c.status.player_hurt = 1;
        if (c.weapons.powered) {
            c.weapons.powered = false;
        } else {
            dealt = candidate.damage;
        }
        if (!harmless_marker(marker) && dealt != 0) {
            const std::uint8_t old = c.status.health;
            c.status.health = old > dealt ? static_cast<std::uint8_t>(old - dealt) : 0;
            if (old <= dealt) {
                kill();
                return;
            }
        }
    }
    events.hurt = 1;
    events.hit_value = candidate.value;
    events.damage = dealt;
    events.hit_kind = candidate.kind;
    events.hit_word = candidate.word;
    if (c.status.riding == 2 && !harmless_marker(marker)) {
        if (dealt == 0) c.status.invulnerable_ticks = HARMLESS_HIT_INVULNERABILITY;
        if (dealt == 1) c.status.invulnerable_ticks = HIT_INVULNERABILITY;
    }
    if (candidate.kind == play::hits::HIT_SHOCK) {
        c.shared_sound(events.sounds, SHOCK_SOUND);
    } else if (candidate.kind == play::hits::HIT_NORMAL) {
        events.sounds.push_back(c.loaded.sound_c);
    }
}

}  // namespace

play::hits::CombatEvents Combat::check_player(std::int32_t x, std::int32_t y, bool facing_left, std::int32_t camera_x,
                                              std::int32_t camera_y, const play::hits::HitCandidate& caller) {
    play::hits::CombatEvents events = fresh_events();
    if (input.frozen != 0) return events;
    PlayerCheck check{*this, events, x, y, facing_left};
    const Waiting waiting = check.take_waiting();
    status.vulnerable = (status.player_dead == 0 && waiting.old_invulnerable == 0) ? 1 : 0;
    ShotOutcome shot;
    std::optional<play::hits::HitCandidate> candidate;
    if (status.vulnerable != 0) candidate = check.first_hit(waiting, caller, shot);
    const bool absorbed = candidate && check.absorb();
    check.show_shot_effect(shot, camera_x, camera_y);
    check.drain(waiting.marker);
    if (candidate && !absorbed) check.take_hit(*candidate, waiting.marker);
    retain_projectiles(lists.projectiles, false, lists.free_tiles);
    return events;
}

}  // namespace combat
