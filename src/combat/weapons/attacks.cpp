// Starting the player's attacks: the sword kind of a request, swing or throw,
// the spread fan, the automatic aim, the combo cut, and the end of an attack
// that met an enemy shot or a weapon part.

#include <algorithm>
#include <optional>

#include "base/wrap.hpp"
#include "combat/combat.hpp"

namespace combat {

namespace {

// Starts the player's attacks and ends them when they meet something. start_player_attack turns a
// request, the weapon mode and the powered flag into a sword kind and a throw height class through
// choose. It then refuses, fires the spread fan, starts a sword swing or pushes a thrown shuriken
// into the projectile list. It returns 0 for a swing, 1 for a throw and 2 otherwise. live_attacks
// caps how many attacks run at once. In automatic mode, find_nearest_enemy decides between swing
// and throw, and spend_projectile_attack ends a shuriken, spread shot or swing.
constexpr std::uint8_t REFUSED = 2;
constexpr std::uint8_t SWUNG = 0;
constexpr std::uint8_t THROWN = 1;
constexpr std::size_t ATTACK_LIMIT = 7;  // live attacks before a new one
constexpr std::uint8_t SWING_SOUND = 33;
constexpr std::uint8_t FAN_SOUND = 3;
constexpr std::uint8_t SPENT_SOUND = 39;
constexpr std::uint16_t SHURIKEN_LIFE = 255;
constexpr std::int32_t THROW_STEP = 8;
constexpr std::int32_t THROW_DX = 16;
constexpr std::int32_t SWING_REACH = 64;
// The start height of a thrown shuriken by height class; none: -47.
constexpr std::array<std::int32_t, 9> THROW_HEIGHT{-26, -51, -51, -47, -47, -51, -33, -64, -41};
constexpr std::int32_t THROW_HEIGHT_NONE = -47;
// The fan's shots start two steps out and 24 pixels up.
constexpr std::int32_t FAN_RISE = 24 << 16;

// Result of choose: `kind` is the sword kind, `height` indexes THROW_HEIGHT (empty means
// THROW_HEIGHT_NONE), and `spread` is set only for request 6.
struct Choice {
    std::uint8_t kind = 0;
    std::optional<std::size_t> height;
    bool spread = false;
};

// Request r to a sword kind and a throw height class.
Choice choose(std::uint8_t r, bool p, bool riding_slash) {
    // Picks the powered variant when `p` is set; for example, request 1 gives kind 1 normally and
    // kind 8 when powered.
    const auto k = [&](std::uint8_t normal, std::uint8_t powered) { return p ? powered : normal; };
    switch (r) {
    case 0: return {k(0, 7), std::nullopt};
    case 1: return {k(1, 8), 0};
    case 2: return {k(2, 9), 1};
    case 3: return {k(2, 9), 2};
    // Request 4 ignores the powered flag: kind 4 while riding_slash, else kind 3.
    case 4: return {static_cast<std::uint8_t>(riding_slash ? 4 : 3), 3};
    case 5: return {5, std::nullopt};
    case 6: return {k(2, 9), 5, true};
    case 7: return {k(6, 10), 6};
    case 8: return {k(11, 12), 7};
    default: return {k(13, 14), 8};
    }
}

}  // namespace

// Counts one for each friendly live projectile, spread shot and spent shuriken, plus one for a
// running swing and one for a kept previous strike.
std::size_t Combat::live_attacks() const {
    const auto thrown = static_cast<std::size_t>(std::count_if(
        lists.projectiles.begin(), lists.projectiles.end(), [](const play::objects::Projectile& p) { return p.hostile == 0 && p.alive != 0; }));
    return thrown + weapons.spread_shots.size() + weapons.spent_shurikens.size() +
           (weapons.sword.state != weapons::NO_SWING ? 1u : 0u) + (weapons.previous_strike ? 1u : 0u);
}

std::uint8_t Combat::start_player_attack(std::uint8_t request, std::int32_t x, std::int32_t y, bool left) {
    if (input.frozen != 0) return REFUSED;
    const bool p = weapons.powered;
    const bool riding_slash = (status.riding & 1u) != 0;
    const bool out_of_shurikens = input.infinite_shurikens == 0 && status.shurikens == 0;
    Choice c;
    // Throw mode has no sword fallback, so melee-only or an empty shuriken count refuses here.
    if (weapons.mode == weapons::MODE_THROW && (input.melee_only != 0 || out_of_shurikens)) return REFUSED;
    // In throw mode, requests 4 and 5 become throws instead of the swing kinds 3/4 and 5 that
    // choose would give.
    if (weapons.mode == weapons::MODE_THROW && request == 4) {
        c = riding_slash ? Choice{static_cast<std::uint8_t>(p ? 14 : 13), 8} : Choice{static_cast<std::uint8_t>(p ? 9 : 2), 1};
    } else if (weapons.mode == weapons::MODE_THROW && request == 5) {
        c = {static_cast<std::uint8_t>(p ? 7 : 0), std::nullopt};
    } else {
        c = choose(request, p, riding_slash);
        // The fan fires only in throw or automatic mode; in sword mode, request 6 goes on as kind
        // 2 or 9.
        if (c.spread && (weapons.mode == weapons::MODE_THROW || weapons.mode == weapons::MODE_AUTOMATIC) &&
            input.melee_only == 0) {
            fire_spread(x, y, left);
            return REFUSED;
        }
    }

    // Kinds 3, 4 and 5 always swing, as does any request when melee-only or out of shurikens.
    bool swing = c.kind == 3 || c.kind == 4 || c.kind == 5 || input.melee_only != 0 || out_of_shurikens;
    if (!swing) {
        if (weapons.mode == weapons::MODE_SWORD) {
            swing = true;
        } else if (weapons.mode != weapons::MODE_THROW) {
            // Automatic mode uses the cached distance when present, else searches; for example, an
            // enemy 40 away swings and one 100 away throws.
            const std::int32_t nearest = weapons.nearest ? *weapons.nearest : find_nearest_enemy(x, y, left);
            swing = nearest < SWING_REACH;
        }
    }

    if (swing) {
        if (c.kind == 4) shared_sound(weapons.sounds, SWING_SOUND);
        if (live_attacks() > ATTACK_LIMIT) return REFUSED;
        ++swing_counter;
        // A swing still waiting for its strike to land keeps that strike id in previous_strike, so
        // live_attacks goes on counting it.
        if (weapons.sword.state == weapons::STRIKE_QUEUED) weapons.previous_strike = weapons.sword.strike_id;
        weapons.sword = {weapons::SWINGING, 0, swing_counter, 0, c.kind};
        if (c.kind == 3) shared_sound(weapons.sounds, SWING_SOUND);
        return SWUNG;
    }

    // For example, request 2 has class 1, so the shot starts at y - 51.
    const std::int32_t height = c.height ? THROW_HEIGHT[*c.height] : THROW_HEIGHT_NONE;
    if (input.infinite_shurikens == 0) --status.shurikens;
    if (live_attacks() > ATTACK_LIMIT) return REFUSED;
    // While airborne, throw_lift is shifted right by 7 and its low bit cleared; for example, 0x380
    // gives 7, then 6.
    const std::int32_t lift =
        weapons.airborne ? static_cast<std::int32_t>(static_cast<std::uint32_t>(wrap::asr(weapons.throw_lift, 7)) & ~1u)
                         : 0;
    play::objects::Projectile shot;
    shot.x = wrap::add32(x, left ? -THROW_DX : THROW_DX);
    shot.y = wrap::add32(wrap::add32(y, height), lift);
    shot.facing = left ? 1 : 0;
    shot.step_x = left ? -THROW_STEP : THROW_STEP;
    shot.vx = left ? wrap::neg32(weapons.throw_speed) : weapons.throw_speed;
    shot.mapping = weapons::FIRST_SHOT_MAPPING;
    shot.lifetime = SHURIKEN_LIFE;
    shot.alive = 1;
    shot.priority = weapons.priority;
    shot.contact_damage = p ? 3 : 1;
    // activation_counter is shared with spread shots, and the draw order sorts on these ids.
    shot.id = ++activation_counter;
    lists.projectiles.push_back(std::move(shot));
    ++status.stat_counters.shots;
    weapons.sounds.push_back(loaded.sound_a);
    return THROWN;
}

// Fires up to 8 fan shots. Each one costs a shuriken unless shurikens are infinite, and the loop
// stops early when they run out or the attack cap is reached.
void Combat::fire_spread(std::int32_t x, std::int32_t y, bool left) {
    if (input.melee_only != 0) return;
    bool fired = false;
    for (std::uint8_t i = 0; i < 8; ++i) {
        if ((input.infinite_shurikens == 0 && status.shurikens == 0) || live_attacks() > ATTACK_LIMIT) break;
        if (input.infinite_shurikens == 0) --status.shurikens;
        weapons::SpreadShot s;
        s.id = ++activation_counter;
        ++status.stat_counters.shots;
        const auto [vx, vy] = weapons.spread_velocities[i];
        s.vx = left ? wrap::neg32(vx) : vx;
        s.vy = vy;
        // Fan positions are 16.16 fixed point: the player's pixel position shifted up by 16, plus
        // two steps of the shot's velocity.
        s.x = wrap::add32(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << 16), wrap::shl32(s.vx, 1));
        s.y = wrap::sub32(wrap::add32(static_cast<std::int32_t>(static_cast<std::uint32_t>(y) << 16), wrap::shl32(vy, 1)),
                          FAN_RISE);
        s.mapping = static_cast<std::uint16_t>(209 - i);
        s.priority = weapons.priority;
        s.left = left ? 1 : 0;
        s.damage = weapons.powered ? 3 : 1;
        // i ^ 7 equals 7 - i for 0..7; facing left mirrors it to 14 - fan, so i = 0 gives 7 and i
        // = 7 gives 14.
        const auto fan = static_cast<std::uint8_t>(i ^ 7u);
        s.fan_index = left ? static_cast<std::uint8_t>(14 - fan) : fan;
        weapons.spread_shots.push_back(s);
        fired = true;
    }
    // No shot fired means no sound and spread_fired stays as it was.
    if (!fired) return;
    weapons.spread_fired = true;
    shared_sound(weapons.sounds, FAN_SOUND);
}

// Returns the smallest |dx| + |dy| to any target that matches the player's priority, is at most 16
// behind the facing direction, and has ty no more than 16 (80 with reach_low) past y; NO_TARGET if
// none.
std::int32_t Combat::find_nearest_enemy(std::int32_t x, std::int32_t y, bool facing_left) const {
    const std::int64_t reach = weapons.reach_low ? -80 : -16;
    std::int64_t best = NO_TARGET;
    const auto consider = [&](std::int32_t tx, std::int32_t ty, std::uint8_t priority) {
        const std::int64_t dy = std::int64_t{y} - ty;
        const std::int64_t dx = std::int64_t{tx} - x;
        if (dy < reach) return;
        if (!facing_left && dx < -16) return;
        if (facing_left && dx > 16) return;
        if (priority != weapons.priority) return;
        const std::int64_t d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        if (d < best) best = d;
    };
    for (const weapons::AttackTarget& t : input.aim_targets) consider(t.x, t.y, t.priority);
    const auto aimable = [](const play::objects::Enemy& e) {
        return e.state >= play::objects::ACTIVE && e.state <= play::objects::FLASHING && e.off_screen == 0;
    };
    for (const play::objects::Enemy& e : lists.enemies) {
        const std::uint16_t code = lists.spawns[e.spawn].code;
        // Bosses are handled in the next loop, and this code range is never aimed at.
        if (!aimable(e) || code == enemies::BOSS_CODE || (code >= 0x8C && code <= 0x94)) continue;
        consider(e.x, e.y, e.priority);
    }
    for (const play::objects::Enemy& e : lists.enemies) {
        if (!aimable(e) || lists.spawns[e.spawn].code != enemies::BOSS_CODE) continue;
        // A boss's priority is the top bit of its art word, or 0 without one.
        const std::uint8_t priority = e.art_word ? static_cast<std::uint8_t>(*e.art_word >> 15) : 0;
        consider(e.x, e.y, priority);
        // Only the first aimable boss is considered.
        break;
    }
    return static_cast<std::int32_t>(best);
}

// A kind-0 swing with no mode, shuriken or sound checks, still held to the attack cap.
void Combat::start_combo_cut() {
    if (live_attacks() > ATTACK_LIMIT) return;
    ++swing_counter;
    if (weapons.sword.state == weapons::STRIKE_QUEUED) weapons.previous_strike = weapons.sword.strike_id;
    weapons.sword = {weapons::SWINGING, 0, swing_counter, 0, 0};
}

// Ends an attack that met something. A shuriken dies, and a spread shot gets age 0xFFFF so
// fly_spread_shots erases it. A running swing plays its hit sound (34 for an unknown kind) and
// loses its box.
void Combat::spend_projectile_attack(std::uint64_t kind, std::size_t index, play::hits::CombatEvents& events) {
    namespace at = weapons::attacks;
    if (kind == at::SHURIKEN) {
        // An out-of-range index is ignored.
        if (index >= lists.projectiles.size()) return;
        lists.projectiles[index].alive = 0;
        shared_sound(events.sounds, SPENT_SOUND);
    } else if (kind == at::SPREAD) {
        if (index >= weapons.spread_shots.size()) return;
        weapons.spread_shots[index].age = 0xFFFF;
        shared_sound(events.sounds, SPENT_SOUND);
    } else if (kind == at::SWORD && weapons.sword.state != weapons::NO_SWING) {
        const std::uint8_t k = weapons.sword.kind;
        shared_sound(events.sounds, k < weapons::SWORD_HIT_SOUND.size() ? weapons::SWORD_HIT_SOUND[k] : 34);
        // Kinds 3 and 4 make the player recoil.
        if (k == 3 || k == 4) events.recoil = 1;
        weapons.sword_box.reset();
        // A kind-5 swing keeps running after it hits.
        if (k != 5) weapons.sword.state = weapons::NO_SWING;
    }
}

}  // namespace combat
