/*
 * Runs the mutant enemy's routine state machine and keeps ctx.mutant_counts in step with it. START
 * and LEAP set a velocity toward the player, then leap sets gravity and the hop count and enters
 * AIRBORNE. AIRBORNE probes the terrain for walls, ceilings and floor, and lands into LANDED.
 * LANDED hops again with a random fractional speed until the hops run out, then walks. WALKING
 * lets conveyors move it, then leaps again. The death routine flips the art and flings it; later
 * ticks fall until it touches ground or drops below the camera, and then it perishes. Passing the
 * exit line only removes it from the live count; dying also lowers the required count.
 */
#include "enemies/round3/mutant.hpp"

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round3::mutant {

namespace {

using play::objects::Enemy;

// Toggled in the art word when the mutant is killed.
constexpr std::uint16_t VERTICAL_FLIP = 0x1000;
// A flung mutant this far below the camera is gone.
constexpr std::int32_t FALLEN = 320;

// Gone past the exit line: one mutant fewer alive.
void leave(ctx::Ctx& ctx, Enemy& o) {
    // Wraps at 8 bits.
    ctx.mutant_counts.live = wrap::add8(ctx.mutant_counts.live, -1);
    finish(o);
}

// Dead: one fewer alive and one kill fewer required.
void perish(ctx::Ctx& ctx, Enemy& o) {
    // Kept as a signed byte, so a count of 0 wraps to -1.
    ctx.mutant_counts.required =
        static_cast<std::int8_t>(wrap::add8(static_cast<std::uint8_t>(ctx.mutant_counts.required), -1));
    leave(ctx, o);
}

bool past_exit(const ctx::Ctx& ctx, const Enemy& o, std::int32_t exit_line) {
    // Computed in 64 bits so camera_x + exit_line cannot overflow. With camera_x 1000 and
    // exit_line -16, any x of 984 or less has left.
    return std::int64_t{o.x} <= std::int64_t{ctx.camera_x} + exit_line;
}

}  // namespace

Result<Mutant> Mutant::load(rom::Image image) {
    Mutant m;
    m.death_routine = TRY(rom::word(image, 0x1B6D6));
    m.start_vy = TRY(read::long_value(image, 0x1B6E0));
    m.low_start_vy = TRY(read::long_value(image, 0x1B6EE));
    m.leap_vy = TRY(read::long_value(image, 0x1B6F8));
    m.x_speed = TRY(read::long_value(image, 0x1B700));
    m.gravity = TRY(rom::word(image, 0x1B70C));
    m.hops = TRY(read::word(image, 0x1B712));
    m.airborne_mapping = TRY(rom::word(image, 0x1B65E));
    m.ground_mapping = TRY(rom::word(image, 0x1B65C));
    m.death_mapping = TRY(rom::word(image, 0x1B660));
    m.foot_probe = TRY(read::word(image, 0x1B734));
    m.landing_pause = TRY(read::word(image, 0x1B74E));
    m.exit_line = TRY(read::signed_word(image, 0x1B762));
    m.hop_vy = static_cast<std::int16_t>(TRY(rom::raw_pointer(image, 0x1B78C)) >> 16);
    m.walk_time = TRY(read::word(image, 0x1B7A4));
    m.death_vy = TRY(read::long_value(image, 0x1B836));
    m.death_gravity = TRY(rom::word(image, 0x1B83E));
    m.death_vx = TRY(read::long_value(image, 0x1B844));
    m.wall_probe = TRY(read::word(image, 0x1B910));
    m.ceiling_probe = TRY(read::word(image, 0x1B956));
    return m;
}

std::int32_t Mutant::toward_player(const ctx::Ctx& ctx, const Enemy& o) const {
    // Equal x counts as the player being to the right.
    return ctx.player_x < o.x ? wrap::neg32(x_speed) : x_speed;
}

void Mutant::leap(Enemy& o) const {
    o.ay = gravity;
    // The hop count is reset on every leap, so each leap allows a fresh run of hops.
    o.work[1] = hops;
    o.routine = AIRBORNE;
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void Mutant::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    o.facing = ctx.player_x >= o.x ? 1 : 0;
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        o.vx = 0;
        o.kill_routine = death_routine;
        o.vy = start_vy;
        o.ax = 0;
        // Only when the player's y is less than its own does it also move sideways and use
        // low_start_vy; otherwise it leaps straight up or down with start_vy.
        if (ctx.player_y < o.y) {
            o.vx = toward_player(ctx, o);
            o.vy = low_start_vy;
        }
        leap(o);
        return;
    case LEAP:
        o.vx = toward_player(ctx, o);
        o.vy = leap_vy;
        leap(o);
        return;
    case AIRBORNE:
        o.mapping = airborne_mapping;
        // The probe is wall_probe ahead in the direction of travel and 8 up; hitting a wall
        // bounces the mutant by negating vx.
        if (terrain.solid_at(add(o.x, o.vx < 0 ? wrap::neg32(wall_probe) : wall_probe), add(o.y, -8)))
            o.vx = wrap::neg32(o.vx);
        // A ceiling stops it only while vy is negative, that is, while it is moving up.
        if (o.vy < 0 && terrain.solid_at(o.x, add(o.y, wrap::neg32(ceiling_probe)))) o.vy = 0;
        if (terrain.solid_at(o.x, add(o.y, foot_probe))) {
            // Clears the low four bits of y: 0x1237 becomes 0x1230.
            o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~15u);
            o.mapping = ground_mapping;
            o.work[0] = landing_pause;
            o.routine = LANDED;
            o.flash_timer = 0;
            stop(o);
        }
        return;
    case LANDED:
        if (past_exit(ctx, o, exit_line)) {
            leave(ctx, o);
            return;
        }
        o.work[0] = add(o.work[0], -1);
        // Stays landed for landing_pause+1 ticks.
        if (o.work[0] >= 0) return;
        o.vx = toward_player(ctx, o);
        o.routine = AIRBORNE;
        o.ay = gravity;
        // hop_vy is the high word and 16 random bits are the fraction: a hop_vy of -3 gives
        // 0xFFFDxxxx.
        o.vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(hop_vy)) << 16 |
                                         random::next(ctx.random));
        o.work[1] = add(o.work[1], -1);
        // The hop just set up is cancelled once the count goes negative: with hops 2, it hops at 1
        // and at 0, then walks at -1.
        if (o.work[1] < 0) {
            o.work[0] = walk_time;
            o.routine = WALKING;
            o.flash_timer = 0;
            stop(o);
        }
        return;
    case WALKING: {
        if (past_exit(ctx, o, exit_line)) {
            leave(ctx, o);
            return;
        }
        o.mapping = ground_mapping;
        const std::uint8_t m = terrain.material_at(o.x, add(o.y, foot_probe)) & 0xF;
        // Material 4 moves it one unit in -x and material 3 one unit in +x each tick.
        if (m == 4) o.x = add(o.x, -1);
        if (m == 3) o.x = add(o.x, 1);
        o.work[0] = add(o.work[0], -1);
        // Walks for walk_time+1 ticks before leaping again.
        if (o.work[0] < 0) o.routine = LEAP;
        return;
    }
    case 20:
    // Routine words 20 and 24 return here, so they never reach the death and fall code below.
    case 24: return;
    default: break;
    }
    // Reached only by routine words that matched no case above.
    if (o.routine == death_routine) {
        // Uses the object's own art word if it has one, otherwise the tile base for CODE.
        const std::uint16_t art = o.art_word ? *o.art_word : ctx.tile_base(CODE);
        o.art_word = static_cast<std::uint16_t>(art ^ VERTICAL_FLIP);
        o.mapping = death_mapping;
        o.ay = death_gravity;
        // Flung away from the player: with the player at or to the right, vx is -death_vx.
        o.vx = ctx.player_x >= o.x ? wrap::neg32(death_vx) : death_vx;
        o.vy = death_vy;
        // death_routine + 4 matches none of the cases, so later ticks run the ground and fall
        // checks below.
        o.routine = static_cast<std::uint16_t>(death_routine + 4);
        return;
    }
    if (terrain.solid_at(o.x, add(o.y, foot_probe))) {
        ctx.small_blast(o.x, o.y);
        perish(ctx, o);
    } else if (std::int64_t{o.y} > std::int64_t{ctx.camera_y} + FALLEN) {
        perish(ctx, o);
    }
}

}  // namespace enemies::round3::mutant
