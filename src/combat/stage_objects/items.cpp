// Item boxes and the pickups they and the enemies release: a box breaks under
// the first attack that reaches it and leaves a pickup or a bomb; a pickup
// lies, blinks, and when the player takes it gives its reward and rises away.

#include <algorithm>

#include "combat/stage_objects/pass.hpp"

namespace stage_objects::pass {

namespace {

// A box whose param is at or above this does not move the player when touched.
constexpr std::uint16_t PARAM_INERT = 0x100;
constexpr std::uint8_t BOMB_CONTENT = 7;
constexpr std::uint16_t MAX_SHIFT = 15;

// Takes the score as 16 unsigned bits, shifts it by the low 4 bits of shift and cuts the result to
// 16 bits: 100 shifted by 3 is 800, and 0x4000 shifted by 2 is 0.
std::uint16_t shifted(std::int16_t score, unsigned shift) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(score))
                                      << (shift & MAX_SHIFT));
}

void add_points(combat::Combat& c, std::uint16_t points) {
    // The sum saturates at 0xFFFFFFFF rather than wrapping.
    const std::uint64_t sum = std::uint64_t{c.status.stage_score} + points;
    c.status.stage_score = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 0xFFFFFFFFu));
}

// The pickup's reward, its sound and what the events say was taken.
void collect(Pass& pass, play::pickups::Pickup& p) {
    combat::Combat& c = pass.combat();
    combat::weapons::PlayerWeapons& w = c.weapons;
    const tables::Tables& t = pass.tables;
    // The kind is masked to 0-7 for the score and sound lookups.
    const std::int16_t s = t.pickup_scores[p.kind & 7u];
    // The comparison is between signed bytes, so a streak of 0x80 or more counts as negative and
    // passes uncapped; with power_max 4, a streak of 6 gives 4.
    const auto capped = [&](std::uint8_t streak) {
        return static_cast<std::int8_t>(streak) < static_cast<std::int8_t>(t.power_max) ? streak : t.power_max;
    };
    switch (p.kind) {
    case 0:
    case 1:
        c.status.shurikens = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(std::uint32_t{c.status.shurikens} + t.shuriken_amounts[p.kind], t.shuriken_max));
        add_points(c, shifted(s, 0));
        break;
    case 2:
        // The first power pickup powers the weapon at the base score; each further one raises the
        // streak, doubling the score per step up to power_max.
        if (!w.powered) {
            w.power_streak = 0;
            w.powered = true;
            add_points(c, shifted(s, 0));
        } else {
            ++w.power_streak;
            add_points(c, shifted(s, capped(w.power_streak)));
        }
        break;
    case 3:
        ++c.status.lives;
        pass.events.sounds.push_back(t.extra_life_sound);
        add_points(c, shifted(s, 0));
        break;
    case 4:
        w.ninjutsu = static_cast<std::uint8_t>(std::min<unsigned>(w.ninjutsu + 1u, t.ninjutsu_max));
        add_points(c, shifted(s, 0));
        break;
    case 5:
    case 6:
        // Below full health, kind 5 adds health_amount up to full and kind 6 fills health. At full
        // health, the streak raises the score instead, and kind 5 adds the base score on top.
        if (c.status.health != c.status.full_health) {
            w.health_streak = 0;
            c.status.health = p.kind == 5 ? static_cast<std::uint8_t>(
                                         std::min<unsigned>(unsigned{c.status.health} + t.health_amount, c.status.full_health))
                                   : c.status.full_health;
            add_points(c, shifted(s, 0));
        } else {
            w.health_streak = capped(static_cast<std::uint8_t>(w.health_streak + 1u));
            add_points(c, shifted(s, w.health_streak));
            if (p.kind == 5) add_points(c, shifted(s, 0));
        }
        break;
    default: break;
    }
    // Every kind, known or not, plays its sound and is logged.
    pass.play(t.pickup_sound[p.kind & 7u]);
    pass.events.collected.push_back(p.kind);
    pass.events.pickups_taken.push_back({p.x, p.kind, p.y});
}

// Bit number `blinks` of the 16-bit age: the pickup is hidden while it is set.
bool age_bit(const play::pickups::Pickup& p) {
    return p.blinks >= 0 && p.blinks < 16 && ((std::uint32_t{p.age} >> static_cast<std::uint32_t>(p.blinks)) & 1u) != 0;
}

bool taken(const Pass& pass, const play::pickups::Pickup& p) {
    return p.layer == pass.player_layer && touching(placed(p.hitbox, p.x, p.y), pass.player_box);
}

// After a blink step's wait: the next step, and gone after the last.
void next_blink(const tables::Tables& t, play::pickups::Pickup& p) {
    // Each blink step waits the blink period again; reaching pickup_blinks steps ends the pickup.
    p.wait = t.pickup_blink_period;
    if (++p.blinks == t.pickup_blinks) p.alive = false;
}

void tick_pickup(Pass& pass, play::pickups::Pickup& p, std::vector<debris::Debris>& debris) {
    const tables::Tables& t = pass.tables;
    // Age rises on every tick in every state, and it drives the blink bit.
    ++p.age;
    switch (p.state) {
    case 0:
        debris::push_debris(debris, p.x, p.y);
        p.state = 1;
        return;
    case 1:
        // The hitbox and base mapping are taken once, on the tick after the debris puff.
        p.hitbox = pass.hitbox(p.mapping);
        p.wait = t.pickup_wait;
        p.base_mapping = p.mapping;
        p.state = 2;
        [[fallthrough]];
    case 2:
        if (taken(pass, p)) p.state = 4;
        // Waits pickup_wait + 1 ticks before blinking starts.
        if (--p.wait >= 0) return;
        p.wait = t.pickup_blink_period;
        p.blinks = 0;
        // A pickup taken this very tick stays taken.
        if (p.state != 4) p.state = 3;
        [[fallthrough]];
    case 3:
        if (taken(pass, p)) p.state = 4;
        p.mapping = 0;
        // While the age bit is set the pickup is hidden and its wait does not run, so only ticks
        // where it shows are counted: at blinks 2 it is hidden four ticks in every eight.
        if (age_bit(p)) return;
        p.mapping = p.base_mapping;
        if (--p.wait < 0) next_blink(t, p);
        return;
    case 4:
        // State 4 is reached once per pickup, so the reward is given once.
        collect(pass, p);
        p.mapping = p.base_mapping;
        p.step = t.pickup_rise_time;
        p.vy = t.pickup_rise_speed;
        p.state = 5;
        // The rise time includes this tick.
        --p.step;
        return;
    case 5:
        if (--p.step >= 0) return;
        p.step = 0;
        p.vy = 0;
        p.state = 6;
        if (t.pickup_vanish.empty()) {
            p.alive = false;
        } else {
            p.mapping = t.pickup_vanish.front();
            p.step = 1;
        }
        return;
    case 6:
        // Plays the vanish frames from index 1, one per tick, and ends the pickup after the last
        // one.
        if (p.step >= 0 && static_cast<std::size_t>(p.step) < t.pickup_vanish.size()) {
            p.mapping = t.pickup_vanish[static_cast<std::size_t>(p.step)];
            ++p.step;
        } else {
            p.alive = false;
        }
        return;
    default: return;
    }
}

}  // namespace

bool item_box(Pass& pass, Object& o, StageObjects& objects) {
    if (o.hidden) {
        // Scrolled away intact: the record may come back.
        objects.spawned &= ~(std::uint32_t{1} << (o.record & 31u));
        return false;
    }
    const tables::Tables& t = pass.tables;
    // exchange clears the touch flag each tick. When the box is at least box_top below the
    // player's y, or at least box_top_low in the low pose group, the player is put box_height
    // above the box, stored shifted left by 8.
    if (std::exchange(o.touched, false) && o.param < PARAM_INERT) {
        const std::int64_t d = std::int64_t{o.y} - pass.py();
        const bool low = (pass.pose() & ~7u) == t.box_pose_group;
        if (d >= t.box_top || (low && d >= t.box_top_low))
            pass.player().y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y - t.box_height) << 8);
    }
    const auto hit = pass.strike(o.layer ? 1 : 0, placed(t.box_target, o.x, o.y));
    if (!hit) return true;
    // Any hit breaks the box; a sword hit also plays the clank.
    if (hit->kind == combat::weapons::attacks::SWORD) pass.events.sounds.push_back(t.box_clank);

    // The low 3 bits pick the content: 7 is a bomb, and any other value is a pickup kind.
    const auto content = static_cast<std::uint8_t>(o.param & 7u);
    const auto layer = static_cast<std::uint8_t>(o.layer ? 1 : 0);
    if (content == BOMB_CONTENT) {
        objects.bombs.push_back(hazards::Bomb{
            .x = o.x, .y = o.y, .timer = 30, .step_length = 0, .steps_left = 5, .mapping = 0, .state = 1,
            .alive = true, .layer = layer});
        debris::push_debris(objects.debris, o.x, o.y - 8);
    } else if (objects.pickups.size() < play::pickups::MAX_PICKUPS && !(content <= 1 && objects.shuriken_pickups_off)) {
        play::pickups::Pickup p;
        p.x = o.x;
        p.y = o.y - 8;
        p.mapping = static_cast<std::uint16_t>(t.pickup_mappings[content]);
        p.kind = content;
        p.state = 0;
        p.layer = layer;
        objects.pickups.push_back(p);
    }
    // Broken: its record stays spawned, so it never comes back.
    return false;
}

void tick_pickups(Pass& pass, std::vector<play::pickups::Pickup>& pickups, std::vector<debris::Debris>& debris) {
    for (play::pickups::Pickup& p : pickups) tick_pickup(pass, p, debris);
    compact(pickups);
}

}  // namespace stage_objects::pass
