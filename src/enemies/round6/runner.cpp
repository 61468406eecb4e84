/*
 * Runs the runner enemy as a table of routine words spaced by 4. update bumps the flash counter,
 * lets the context process hits, then calls step, which hands the routine to enter, run, slashes,
 * looks, jumps or die. A handler that returns true chains another routine in the same tick, so a
 * lead-in, a timer check or the first run frame happens without a tick's delay. load fills every
 * tuning value, frame list and entry offset from the image. The handlers share the leap, land,
 * cycle and slash_step helpers, and carry state between ticks only in the object's work slots,
 * routine, mapping and velocities.
 */
#include "enemies/round6/runner.hpp"

#include <cstdlib>

#include "base/try.hpp"
#include "enemies/round6/contact.hpp"
#include "play/random.hpp"

namespace enemies::round6::runner {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

// The cap handed to ctx.shoot_capped for every blade the slash throws.
constexpr std::uint32_t SHOT_CAP = 8;
// Upper bound on the entries read for the slash and look lists; a list ends earlier at a mapping
// word with bit 15 set.
constexpr std::size_t LIST_ENTRIES = 8;
// Floor probes below the entry point, 8 pixels apart.
constexpr int FLOOR_PROBES = 64;
// How far ahead of the runner run tests the terrain, on the side its facing selects.
constexpr std::int32_t PROBE_DX = 16;

// The player's side as the routine keeps it: the distance in 15 bits, or its
// magnitude with the high bits set when the player is to the left.
std::int32_t side_word(std::int32_t player_x, std::int32_t x) {
    const std::int32_t d = wrap::sub32(player_x, x);
    // Example: the player 60 pixels right gives 60; 60 pixels left gives 60 | 0xFFFF8000, a
    // negative int32, so a countdown started from it is already below zero.
    if (d >= 0) return d & 0x7FFF;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrap::neg32(d)) | 0xFFFF8000u);
}

// Counts work[2] down through minus_one and reports true once it has gone negative; the slash,
// look and landing phases all time themselves with it.
bool timer(Enemy& o) {
    o.work[2] = minus_one(o.work[2]);
    return o.work[2] < 0;
}

}  // namespace

// Reads each field from a fixed image address; the first failed read returns its error through
// TRY, so a Runner is returned only when every read succeeded.
Result<Runner> Runner::load(rom::Image image) {
    Runner r;
    // Six run frames, one word every 4 bytes.
    for (std::size_t k = 0; k < r.run_cycle.size(); ++k) r.run_cycle[k] = TRY(rom::word(image, 0x1851A + 4 * k));
    // Slash entries are 6 bytes: mapping, ticks, strike. The terminating word with bit 15 set is
    // not stored, so slash holds 0 to 8 steps.
    for (std::size_t k = 0; k < LIST_ENTRIES; ++k) {
        const std::size_t at = 0x18532 + 6 * k;
        const std::uint16_t mapping = TRY(rom::word(image, at));
        if ((mapping & 0x8000) != 0) break;
        r.slash.push_back({mapping, TRY(rom::word_i(image, at + 2)), TRY(rom::word(image, at + 4))});
    }
    // Look entries are 4 bytes, mapping then ticks; their strike stays 0.
    for (std::size_t k = 0; k < LIST_ENTRIES; ++k) {
        const std::size_t at = 0x1854C + 4 * k;
        const std::uint16_t mapping = TRY(rom::word(image, at));
        if ((mapping & 0x8000) != 0) break;
        r.look.push_back({mapping, TRY(rom::word_i(image, at + 2)), 0});
    }
    for (std::size_t k = 0; k < r.entry_x.size(); ++k) r.entry_x[k] = TRY(rom::signed_word(image, 0x18568 + 2 * k));
    const auto l = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x18640)));
    const std::int32_t k = wrap::neg32(TRY(rom::word_i(image, 0x18AC8)));
    // run_speed = -l - asr(k, 1) - asr(k, 3), with k the negated word. Example: l = 0x20000 and a
    // word of 16 give k = -16, so -0x20000 + 8 + 2 = -0x1FFF6.
    r.run_speed = wrap::sub32(wrap::sub32(wrap::neg32(l), wrap::asr(k, 1)), wrap::asr(k, 3));
    r.leap_mask = TRY(rom::word(image, 0x18654));
    r.leap_limit = TRY(rom::word_i(image, 0x18658));
    r.slash_distance = TRY(rom::word_i(image, 0x1870C));
    r.leap_distance = TRY(rom::word_i(image, 0x18734));
    r.level_tolerance = TRY(rom::word_i(image, 0x13298));
    r.leap_vy = TRY(read::pixels(image, 0x18742));
    r.gap_vy = TRY(read::long_value(image, 0x18752));
    r.wall_vy = TRY(read::long_value(image, 0x1875E));
    r.leap_ay = TRY(rom::word_i(image, 0x18766));
    r.leap_vx = TRY(read::long_value(image, 0x1877A));
    r.slash_lead = TRY(rom::word_i(image, 0x1879A));
    r.after_slash = TRY(rom::word_i(image, 0x18800));
    r.look_lead = TRY(rom::word_i(image, 0x18870));
    r.look_wait = TRY(rom::word_i(image, 0x186D6));
    r.jump_time = TRY(rom::word_i(image, 0x18902));
    r.landing_time = TRY(rom::word_i(image, 0x1896A));
    r.death_vy = TRY(read::long_value(image, 0x189C8));
    r.death_ay = TRY(rom::word_i(image, 0x189D0));
    r.death_vx = TRY(read::long_value(image, 0x189DE));
    r.jump_mapping = TRY(rom::word(image, 0x1855E));
    r.on_player_mapping = TRY(rom::word(image, 0x18564));
    r.death_mapping = TRY(rom::word(image, 0x1856E));
    r.blade_mapping = TRY(rom::word(image, 0x18566));
    r.blade_life = TRY(rom::word(image, 0x18A68));
    r.blade_damage = TRY(shared::shot_damage(image, 0x2B));
    // die compares each routine with this value; kill_routine + 4 is where the falling body waits
    // for the floor.
    r.kill_routine = TRY(rom::word(image, 0x185E0));
    return r;
}

// Horizontal speed takes the magnitude of leap_vx and the sign of work[5], so the leap follows the
// run direction whatever sign the image gives leap_vx.
void Runner::leap(Enemy& o, std::int32_t vy) const {
    o.ay = leap_ay;
    o.mapping = jump_mapping;
    o.routine = RISING;
    const std::int32_t speed = leap_vx < 0 ? wrap::neg32(leap_vx) : leap_vx;
    o.vx = o.work[5] < 0 ? wrap::neg32(speed) : speed;
    o.vy = vy;
}

void Runner::land(Enemy& o, std::uint16_t mapping) const {
    // Clearing the low three bits snaps y onto the 8-pixel grid, e.g. 0x5B becomes 0x58.
    o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
    stop(o);
    o.mapping = mapping;
    o.routine = LANDED;
    o.work[2] = landing_time;
}

bool Runner::slash_step(ctx::Ctx& ctx, Enemy& o) const {
    // work[1] is the slash index; a negative or past-the-end index ends the sequence with the
    // after_slash wait and returns true, so AFTER_SLASH takes its first count in this same tick.
    if (o.work[1] < 0 || static_cast<std::size_t>(o.work[1]) >= slash.size()) {
        o.work[2] = after_slash;
        o.routine = AFTER_SLASH;
        return true;
    }
    const Step& s = slash[static_cast<std::size_t>(o.work[1])];
    o.mapping = s.mapping;
    o.work[2] = s.ticks;
    // A step without a strike only shows its frame and waits its ticks.
    if (s.strike == 0) return false;
    Projectile p = Projectile::enemy_shot();
    p.x = o.x;
    p.y = o.y;
    p.mapping = blade_mapping;
    p.contact_damage = blade_damage;
    p.lifetime = static_cast<std::uint16_t>(blade_life + 1u);
    p.art_word = wrap::signed16(ctx.base(CODE));
    // One 65536th of a pixel to the left mirrors the sprite.
    p.vx = o.facing != 0 ? -1 : 0;
    p.fx = 1;
    p.pass_through = 1;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
    return false;
}

void Runner::cycle(Enemy& o) const {
    // Advances only when the low two bits of the flash counter are 0, i.e. on every fourth tick.
    if ((o.flash_timer & 3) != 0) return;
    // Taking the unsigned value mod 6 keeps any work[0], even a negative one, inside run_cycle.
    o.mapping = run_cycle[static_cast<std::uint32_t>(o.work[0]) % 6u];
    o.work[0] = static_cast<std::int32_t>((static_cast<std::uint32_t>(o.work[0]) + 1u) % 6u);
}

void Runner::run(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    cycle(o);
    // The probe column lies PROBE_DX to the left when facing is nonzero, to the right otherwise.
    const std::int32_t probe = wrap::add32(o.x, o.facing != 0 ? -PROBE_DX : PROBE_DX);
    // No floor one pixel below the probe, or something solid 8 pixels up, takes the gap_vy leap;
    // solid 16 up while clear at 8 falls to the wall_vy leap below.
    if (!terrain.solid_at(probe, wrap::add32(o.y, 1)) || terrain.solid_at(probe, wrap::add32(o.y, -8))) {
        leap(o, gap_vy);
    } else if (!terrain.solid_at(probe, wrap::add32(o.y, -16))) {
        // While the player is not level, work[1] counts down instead of attacking; when it goes
        // negative the runner switches to LOOK and the tick ends.
        if (distance(ctx.player_y, o.y) >= level_tolerance) {
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] < 0) {
                o.work[1] = look_wait;
                o.routine = LOOK;
            }
            return;
        }
        const std::int64_t d = distance(ctx.player_x, o.x);
        // work[4] picks the attack: 1 leaps within leap_distance, 0 slashes within slash_distance,
        // 2 never attacks. Out of range it keeps running.
        if (o.work[4] == 1 && d < leap_distance) {
            // The next random value is OR-ed into leap_vy's bits, so the leap's vertical speed can
            // only gain set bits from it.
            leap(o, static_cast<std::int32_t>(static_cast<std::uint32_t>(leap_vy) | random::next(ctx.random)));
        } else if (o.work[4] == 0 && d < slash_distance) {
            o.routine = SLASH;
        } else {
            return;
        }
    } else {
        leap(o, wall_vy);
    }
    // Any leap or slash, the gap and wall leaps included, sets work[4] to 2; only enter sets it
    // otherwise, so no further attack follows.
    o.work[4] = 2;
}

// One routine; true when the next one runs in the same tick.
bool Runner::step(ctx::Ctx& ctx, Enemy& o, std::uint16_t routine, const game::terrain::Terrain& terrain) const {
    // The default branch takes kill_routine and kill_routine + 4.
    switch (routine) {
    case START: return enter(ctx, o, terrain);
    case RUN: run(ctx, o, terrain); return false;
    case SLASH:
    case SLASH_LEAD:
    case SLASHING:
    case AFTER_SLASH:
    case TURN_AWAY:
        return slashes(ctx, o, routine);
    case LOOK:
    case LOOK_LEAD:
    case LOOKING:
        return looks(ctx, o, routine);
    case RUN_ONLY: cycle(o); return false;
    case RISING:
    case JUMPING:
    case FALLING:
    case ON_PLAYER:
    case LANDED:
        return jumps(ctx, o, routine, terrain);
    default: return die(ctx, o, routine, terrain);
    }
}

// The first tick: at one of the entry points, on the floor, running toward
// the player, and whether it will leap.
bool Runner::enter(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    o.flash_timer = 0;
    stop(o);
    o.kill_routine = kill_routine;
    // Entry index: bit 0 of the spawn flags, plus 0 or 1 from the random low bit when bit 1 is
    // set. Flags 3 give index 1 or 2; flags 2 give 0 or 1.
    std::uint32_t index = bit(ctx.spawn_flags, 0);
    if ((ctx.spawn_flags & 2) != 0) {
        index += 1u - (ctx.random & 1u);
        random::next(ctx.random);
    }
    o.x = wrap::add32(ctx.camera_x, entry_x[index]);
    o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~7u);
    // Walks down 8 pixels at a time from the snapped y until the entry column is solid, at most 64
    // steps (512 pixels).
    for (int k = 0; k < FLOOR_PROBES && !terrain.solid_at(o.x, o.y); ++k) o.y = wrap::add32(o.y, 8);
    // The off-level countdown starts at the side word, so with the player to the left it is
    // already negative and the first off-level tick in run turns to LOOK.
    o.work[1] = side_word(ctx.player_x, o.x);
    o.facing = ctx.player_x >= o.x ? 1 : 0;
    // work[5] keeps the signed run velocity; landing, looking and the leap direction all read it
    // back.
    o.work[5] = ctx.player_x < o.x ? wrap::neg32(run_speed) : run_speed;
    // A masked random value below leap_limit makes this runner a leaper (1), otherwise a slasher
    // (0).
    o.work[4] = (random::next(ctx.random) & leap_mask) < leap_limit ? 1 : 0;
    o.vx = o.work[5];
    o.work[0] = 0;
    o.routine = RUN;
    // Returning true runs RUN in this same tick.
    return true;
}

// The slash: a lead-in, the slash frames, a pause, and it turns and runs away.
bool Runner::slashes(ctx::Ctx& ctx, Enemy& o, std::uint16_t routine) const {
    switch (routine) {
    case SLASH:
        // Stops and shows the first slash frame; returning true lets SLASH_LEAD take its first
        // count in the same tick.
        o.vx = 0;
        o.work[2] = slash_lead;
        if (!slash.empty()) o.mapping = slash.front().mapping;
        o.routine = SLASH_LEAD;
        return true;
    case SLASH_LEAD:
        if (!timer(o)) return false;
        // The lead-in is over: slash_step shows step 0 and may throw its blade.
        o.work[1] = 0;
        o.routine = SLASHING;
        return slash_step(ctx, o);
    case SLASHING:
        if (!timer(o)) return false;
        o.work[1] = wrap::add32(o.work[1], 1);
        return slash_step(ctx, o);
    case AFTER_SLASH:
        if (!timer(o)) return false;
        // After the pause it shows the first slash frame again and waits after_slash once more
        // before turning.
        if (!slash.empty()) o.mapping = slash.front().mapping;
        o.work[2] = after_slash;
        o.routine = TURN_AWAY;
        return true;
    case TURN_AWAY:
        if (!timer(o)) return false;
        // It runs away from the player.
        o.facing = ctx.player_x < o.x ? 1 : 0;
        // Sign and facing are the opposite of those enter picks for the same sides.
        o.work[5] = ctx.player_x < o.x ? run_speed : wrap::neg32(run_speed);
        o.vx = o.work[5];
        // The off-level countdown and the run frame restart as in enter.
        o.work[1] = side_word(ctx.player_x, o.x);
        o.work[0] = 0;
        o.routine = RUN;
        return false;
    default:
        return false;
    }
}

// The look: a lead-in and the look frames, broken off when the player is level.
bool Runner::looks(ctx::Ctx& ctx, Enemy& o, std::uint16_t routine) const {
    switch (routine) {
    case LOOK:
        o.vx = 0;
        o.work[2] = look_lead;
        if (!look.empty()) o.mapping = look.front().mapping;
        o.routine = LOOK_LEAD;
        return true;
    case LOOK_LEAD:
        if (!timer(o)) return false;
        o.work[1] = 0;
        o.routine = LOOKING;
        // With no look frames the look ends at once and the runner resumes with its stored
        // velocity.
        if (look.empty()) {
            o.vx = o.work[5];
            o.routine = RUN;
            return false;
        }
        o.mapping = look.front().mapping;
        o.work[2] = look.front().ticks;
        return true;
    case LOOKING:
        // The look is broken off as soon as the player comes within level_tolerance vertically,
        // before the timer counts.
        if (distance(ctx.player_y, o.y) < level_tolerance) {
            o.vx = o.work[5];
            o.routine = RUN;
            return false;
        }
        if (!timer(o)) return false;
        o.work[1] = wrap::add32(o.work[1], 1);
        if (o.work[1] < 0 || static_cast<std::size_t>(o.work[1]) >= look.size()) {
            o.vx = o.work[5];
            o.routine = RUN;
            return false;
        }
        o.mapping = look[static_cast<std::size_t>(o.work[1])].mapping;
        o.work[2] = look[static_cast<std::size_t>(o.work[1])].ticks;
        return true;
    default:
        return false;
    }
}

// The leap: rising, the jump frame, falling onto the player or the floor, and
// the landing.
bool Runner::jumps(ctx::Ctx& ctx, Enemy& o, std::uint16_t routine, const game::terrain::Terrain& terrain) const {
    switch (routine) {
    case RISING:
        // Stays rising until vy is no longer negative, the top of the leap.
        if (o.vy < 0) return false;
        o.work[2] = jump_time;
        // The frame after the one shown while rising: jump_mapping + 1 after leap, and + 2 once
        // FALLING begins.
        o.mapping = static_cast<std::uint16_t>(o.mapping + 1u);
        o.routine = JUMPING;
        return true;
    case JUMPING:
        if (!timer(o)) return false;
        o.mapping = static_cast<std::uint16_t>(o.mapping + 1u);
        o.routine = FALLING;
        return true;
    case FALLING:
        // Touching the player only marks ON_PLAYER; if the floor is solid in the same tick, land
        // overrides it with jump_mapping.
        if (round6::touches_player(ctx, o)) o.routine = ON_PLAYER;
        if (terrain.solid_at(o.x, o.y)) land(o, jump_mapping);
        return false;
    case ON_PLAYER:
        if (terrain.solid_at(o.x, o.y)) land(o, on_player_mapping);
        return false;
    case LANDED:
        if (!timer(o)) return false;
        // Resumes running with the stored velocity from the first run frame.
        o.vx = o.work[5];
        o.work[0] = 0;
        o.routine = RUN;
        return false;
    default:
        return false;
    }
}

// The kill routine sends it flying; the routine after it bursts it on the floor.
bool Runner::die(ctx::Ctx& ctx, Enemy& o, std::uint16_t routine, const game::terrain::Terrain& terrain) const {
    // On the kill routine it takes the death frame and motion, flung by death_vx or its negation
    // depending on the player's side, then moves to kill_routine + 4.
    if (routine == kill_routine) {
        o.mapping = death_mapping;
        o.ay = death_ay;
        o.vx = ctx.player_x < o.x ? death_vx : wrap::neg32(death_vx);
        o.vy = death_vy;
        o.routine = static_cast<std::uint16_t>(kill_routine + 4u);
        return false;
    }
    // In kill_routine + 4 it falls until the terrain is solid at its position, then explodes and
    // finishes.
    if (terrain.solid_at(o.x, o.y)) {
        ctx.explode(o.x, o.y, ctx.shared.explosion);
        finish(o);
    }
    return false;
}

void Runner::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    // The flash counter ticks before anything else, so cycle and the routines see this tick's
    // value.
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    // A routine that goes on runs the routine it switched to, or else the
    // next one in the table, in the same tick.
    std::uint16_t routine = o.routine;
    for (;;) {
        const std::uint16_t before = o.routine;
        if (!step(ctx, o, routine, terrain)) return;
        // Example: LOOKING returning true leaves o.routine unchanged, so routine 40 (RUN_ONLY)
        // runs next, and its cycle may replace the new look frame with a run frame while o.routine
        // stays LOOKING.
        routine = o.routine != before ? o.routine : static_cast<std::uint16_t>(routine + 4u);
    }
}

}  // namespace enemies::round6::runner
