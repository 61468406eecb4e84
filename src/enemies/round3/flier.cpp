/*
 * Runs one flying enemy as a routine state machine that update advances once per tick, with tuning
 * values that load reads from the image. START records the spawn point in work[0] and work[1] as
 * home and rests. REST wakes into CHASE once the player's x is within wake_range of home. CHASE
 * buzzes, animates, caps its speed and periodically re-aims its acceleration at a point offset
 * from the player; it hands over to HOME once the player is leash_range from home. HOME steers
 * back and rests on arrival, or resumes the chase if the player returns. DEATH sets up a fall, and
 * the default routine counts down to a blast.
 */
#include "enemies/round3/flier.hpp"

#include <algorithm>

#include "base/try.hpp"

namespace enemies::round3::flier {

namespace {

using play::objects::Enemy;

// As the routine clamps: above the limit first, then below its negation; a
// negative limit read from an image crosses the bounds and the first test wins.
std::int32_t limit(std::int32_t v, std::int32_t bound) {
    if (v > bound) return bound;
    // For example, a bound of 0x20000 turns 0x30000 into 0x20000 and -0x30000 into -0x20000, and
    // leaves 0x10000 alone.
    const std::int32_t low = wrap::neg32(bound);
    return v < low ? low : v;
}

void limit_velocity(Enemy& o, std::int32_t bound) {
    o.vx = limit(o.vx, bound);
    o.vy = limit(o.vy, bound);
}

void steer(Enemy& o, std::int32_t dx, std::int32_t dy) {
    // Only the acceleration is set, to each unit-vector component arithmetically shifted right by
    // 4; the velocity follows from it and is capped separately.
    const auto [ux, uy] = shared::unit_vector(dx, dy);
    o.ax = wrap::asr(ux, 4);
    o.ay = wrap::asr(uy, 4);
}

// The sum of the x and y distances from home, held in 64 bits so the sum cannot overflow.
std::int64_t manhattan(const Enemy& o) { return distance(o.work[0], o.x) + distance(o.work[1], o.y); }

}  // namespace

// Each TRY returns the read's error at once, so a failed read yields no Flier at all.
Result<Flier> Flier::load(rom::Image image) {
    Flier f;
    f.buzz_count = TRY(rom::signed_byte(image, 0x16DB4));
    f.first_buzz_delay = TRY(rom::signed_byte(image, 0x16DB5));
    f.flying_mapping = TRY(rom::word(image, 0x16F06));
    f.idle_mapping = TRY(rom::word(image, 0x16D9E));
    f.death_mapping = TRY(rom::word(image, 0x16D44));
    f.death_routine = TRY(rom::word(image, 0x16D78));
    f.reaim_interval = TRY(read::word(image, 0x16D8C));
    f.wake_range = TRY(read::word(image, 0x16DAE));
    f.return_range = TRY(read::word(image, 0x16E1A));
    f.leash_range = TRY(read::word(image, 0x16E08));
    f.buzz_interval = TRY(rom::byte(image, 0x16DCD));
    f.buzz_sound = TRY(rom::byte(image, 0x16DD1));
    f.chase_speed = TRY(read::long_value(image, 0x16DE4));
    f.return_speed = TRY(read::long_value(image, 0x16E4A));
    f.slow_distance = TRY(read::word(image, 0x16E50));
    f.arrive_distance = TRY(read::word(image, 0x16E62));
    f.aim_x = TRY(read::signed_word(image, 0x16F1C));
    f.aim_y = TRY(read::signed_word(image, 0x16F24));
    f.death_gravity = TRY(read::word(image, 0x16E8E));
    f.death_delay = TRY(read::word(image, 0x16E94));
    return f;
}

void Flier::wake(Enemy& o) const {
    // Both counters are reset on every wake, so each new chase buzzes again from the start.
    o.work[2] = buzz_count;
    o.work[3] = first_buzz_delay;
    o.routine = CHASE;
}

void Flier::fly(Enemy& o) const {
    // Toggled on every call, so a flying flier flips its facing every tick.
    o.facing ^= 1;
    // Cycles through four frames, changing every two ticks: a flash_timer of 6 gives (6 >> 1) & 3
    // = 3.
    o.mapping = static_cast<std::uint16_t>(flying_mapping + ((o.flash_timer >> 1) & 3));
}

void Flier::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.kill_routine = death_routine;
        o.work[4] = reaim_interval;
        o.mapping = idle_mapping;
        o.work[0] = o.x;
        o.work[1] = o.y;
        o.routine = REST;
        // On the spawn tick o.x is still home, so a player who is already near wakes it at once.
        if (distance(ctx.player_x, o.x) < wake_range) wake(o);
        break;
    case REST:
        // Only x distance from home counts; the player's y is ignored.
        if (distance(ctx.player_x, o.work[0]) < wake_range) wake(o);
        break;
    case CHASE:
        // Buzzing goes on while work[2] >= 0, so a buzz_count of 2 gives three buzzes (2→1, 1→0,
        // 0→-1). The first comes first_buzz_delay+1 ticks after waking and later ones
        // buzz_interval+1 ticks apart.
        if (o.work[2] >= 0) {
            o.work[3] = add(o.work[3], -1);
            if (o.work[3] < 0) {
                o.work[3] = buzz_interval;
                ctx.effect_sound(buzz_sound);
                o.work[2] = add(o.work[2], -1);
            }
        }
        fly(o);
        limit_velocity(o, chase_speed);
        o.work[4] = add(o.work[4], -1);
        // A re-aim happens on the tick the counter goes negative, so every reaim_interval+1 ticks.
        // wake does not reset this counter, so it carries over from the last chase.
        if (o.work[4] < 0) {
            o.work[4] = reaim_interval;
            steer(o, add(add(ctx.player_x, aim_x), wrap::neg32(o.x)), add(add(ctx.player_y, aim_y), wrap::neg32(o.y)));
        }
        // The leash is measured from home, not from the flier's current position.
        if (distance(ctx.player_x, o.work[0]) >= leash_range) o.routine = HOME;
        break;
    case HOME: {
        // Checked before any motion, so turning back to the chase takes no flying step this tick.
        if (distance(ctx.player_x, o.work[0]) < return_range) {
            o.routine = CHASE;
            break;
        }
        fly(o);
        steer(o, add(o.work[0], wrap::neg32(o.x)), add(o.work[1], wrap::neg32(o.y)));
        const std::int64_t away = manhattan(o);
        // Near home the cap is halved: a return_speed of 0x20000 becomes 0x10000.
        limit_velocity(o, away < slow_distance ? wrap::asr(return_speed, 1) : return_speed);
        // On arrival the motion stops without snapping to home, so the flier rests wherever it was
        // when it came within arrive_distance.
        if (away < arrive_distance) {
            o.mapping = idle_mapping;
            stop(o);
            o.routine = REST;
        }
        break;
    }
    case DEATH:
        o.vx = o.vy = 0;
        o.ay = death_gravity;
        // The default case counts this down, so the blast comes death_delay+1 ticks after DEATH
        // runs.
        o.work[5] = death_delay;
        o.mapping = death_mapping;
        o.routine = FALL;
        break;
    default:
        o.work[5] = add(o.work[5], -1);
        if (o.work[5] < 0) {
            ctx.small_blast(o.x, o.y);
            finish(o);
        }
        break;
    }
}

}  // namespace enemies::round3::flier
