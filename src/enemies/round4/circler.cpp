/*
 * Loads the circler's tuning from cartridge addresses and runs its routine machine each tick,
 * after processing hits. A waiting circler hangs until the player is horizontally within
 * wake_distance. It then moves until its vertical velocity shares the sign of its gravity, and its
 * loop centre is reset to where it stops. Looping alternates TURN, which steps the phase by +4,
 * with RETURN, which steps it by -4. Each restarts from the centre saved in work[1] and work[2],
 * with phase_start and loop_length. circle drives the velocity from the shared sine table and
 * fires the aimed shots. When killed, the circler is knocked away and ends by FLUNG or FALLING,
 * chosen by whether its spawn address is in round6.
 */
#include "enemies/round4/circler.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/try.hpp"
#include "enemies/round4/sources.hpp"

namespace enemies::round4::circler {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::size_t FLAPS = 4;
constexpr std::int32_t ONE = 0x10000;
constexpr std::int32_t DROP_AY = 0x3000;
constexpr std::int32_t DROP_VY = -2 * ONE;
// The shot flies on the 128th tick's sixth tick, the shooting pose held
// from the first.
constexpr std::uint16_t SHOT_TICK = 6;
// Below this many lines under the camera a falling circler is gone.
constexpr std::int32_t FALL_LINE = 160;

// The unit steps toward the player, both positive.
std::pair<std::int32_t, std::int32_t> steps(std::int64_t dx, std::int64_t dy) {
    // The larger axis gets ONE (1.0 in 16.16), and the smaller gets the ratio scaled to 16.16. For
    // example, dx = 100 and dy = -50 give {ONE, 32768}.
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    // When the player sits exactly on the circler, both deltas are 0. That returns {0, ONE}, so
    // the shot flies along +y.
    if (dx == 0) return {0, ONE};
    if (dy == 0) return {ONE, 0};
    if (ax == ay) return {ONE, ONE};
    if (ay < ax) return {ONE, static_cast<std::int32_t>(std::min<std::int64_t>(ay * 65536 / ax, 0xFFFF))};
    return {static_cast<std::int32_t>(std::min<std::int64_t>(ax * 65536 / ay, 0xFFFF)), ONE};
}

void end(ctx::Ctx& ctx, Enemy& o, const shared::ExplosionSpec& spec) {
    ctx.explode(o.x, o.y, spec);
    finish(o);
}

}  // namespace

Result<Circler> Circler::load(rom::Image image) {
    Circler c;
    c.flaps = TRY(rom::sequence(image, 0x166A0));
    // circle indexes flaps with a two-bit value, so entries past FLAPS could never be shown.
    if (c.flaps.size() > FLAPS) c.flaps.resize(FLAPS);
    c.offsets = TRY(shared::Offsets::read(image, rom::address::SHOT_OFFSETS));
    c.round6 = TRY(round_sources(image, 6, CODE));
    c.wake_distance = TRY(rom::word_i(image, 0x16738));
    c.loop_length = TRY(rom::word_i(image, 0x1678E));
    c.knock_vy = TRY(read::long_value(image, rom::address::KNOCK_VY));
    c.knock_vx = TRY(read::long_value(image, rom::address::KNOCK_VX));
    c.knock_ay = TRY(rom::word_i(image, rom::address::KNOCK_GRAVITY));
    c.explosion = TRY(shared::ExplosionSpec::read(image, 0x36DA5, 0x36DA7, 0x36DAB));
    c.waiting_mapping = TRY(rom::word(image, 0x16726));
    c.dropping_mapping = TRY(rom::word(image, 0x1674C));
    c.shooting_mapping = TRY(rom::word(image, 0x16874));
    c.knocked_mapping = TRY(rom::word(image, 0x166B0));
    c.phase_start = TRY(rom::word(image, 0x16788));
    c.shot_sound = TRY(rom::byte(image, 0x168CB));
    return c;
}

// Base activation is not called here. The state is set directly, and the spawn flags are kept in
// work[5], where bit 0 later selects the waiting variant.
void Circler::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    o.work[5] = static_cast<std::int32_t>(spawn.flags | 0x8000u);
}

void Circler::shoot(ctx::Ctx& ctx, const Enemy& o) const {
    const std::int64_t dx = std::int64_t{ctx.player_x} - o.x;
    const std::int64_t dy = std::int64_t{ctx.player_y} - o.y;
    const auto [gx, gy] = steps(dx, dy);
    // The offsets table holds an x, y pair per side at 0 and 2, and values[4] is an extra y added
    // on both sides.
    const std::size_t side = o.facing != 0 ? 2 : 0;
    Projectile p = Projectile::enemy_shot();
    p.x = wrap::add32(o.x, offsets.values[side]);
    p.y = wrap::add32(wrap::add32(o.y, offsets.values[side + 1]), offsets.values[4]);
    p.mapping = SHOT_MAPPING;
    p.contact_damage = ctx.shot_damage;
    // Each axis gets 3 times its unit step, with the sign of the delta. The earlier example gives
    // vx = 3*ONE and vy = -98304.
    p.vx = dx < 0 ? -3 * gx : 3 * gx;
    p.vy = dy < 0 ? -3 * gy : 3 * gy;
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.visible_sound(o.x, o.y, shot_sound);
}

bool Circler::circle(ctx::Ctx& ctx, Enemy& o, std::int32_t step) const {
    o.mapping = flaps.empty() ? 0 : flaps.front();
    // While phase bit 9 is set, the wings flap, with each flap held for 8 calls. Otherwise the
    // shooting pose shows on ticks 0 to 6 of every 128, and the shot is fired on tick 6.
    if ((o.work[3] & 0x200) != 0) {
        const auto flap = static_cast<std::size_t>((o.work[0] >> 3) & 3);
        if (flap < flaps.size()) {
            o.mapping = flaps[flap];
            o.work[0] = wrap::add32(o.work[0], 1);
        }
    } else {
        const auto tick = static_cast<std::uint16_t>(o.flash_timer & 0x7F);
        if (tick <= SHOT_TICK) o.mapping = shooting_mapping;
        if (tick == SHOT_TICK) shoot(ctx, o);
    }
    o.work[3] = (o.work[3] + step) & 0xFFFF;
    // The phase selects one of 1024 sine entries. Adding 256, a quarter turn, reads the cosine,
    // and vx takes the same 8.5-times scaling as vy's factor of 8 plus a quarter doubled.
    const std::int32_t s = ctx.shared.sine.values[static_cast<std::uint32_t>(o.work[3]) & 0x3FFu];
    const std::int32_t c = ctx.shared.sine.values[(static_cast<std::uint32_t>(o.work[3]) + 256u) & 0x3FFu];
    o.vx = 8 * c + 2 * wrap::asr(c, 2);
    o.vy = 8 * s;
    // The result is true on the call that finds the countdown at 0, so each loop spans the calls
    // that count work[4] down from loop_length.
    const bool ended = o.work[4] == 0;
    o.work[4] = minus_one(o.work[4]);
    return ended;
}

void Circler::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                     const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // Hits are processed on every tick whatever the result. reaction lets them pass only in START.
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        stop(o);
        o.kill_routine = KILLED;
        o.work[1] = o.x;
        o.work[2] = o.y;
        // A non-waiting circler loops around its spawn point, starting on the next tick.
        if ((o.work[5] & 1) == 0) {
            o.routine = LOOP;
            o.work[0] = 0;
            return;
        }
        o.mapping = waiting_mapping;
        o.routine = WAIT;
        [[fallthrough]];
    case WAIT:
        if (std::llabs(std::int64_t{ctx.player_x} - o.x) >= wake_distance) return;
        o.ay = DROP_AY;
        o.vy = DROP_VY;
        o.mapping = dropping_mapping;
        o.routine = DROP;
        [[fallthrough]];
    case DROP:
        // The circler holds its course until vy takes the sign of ay, which starts opposite. It
        // then stops and takes its current position as the loop centre.
        if (!same_sign(o.vy, o.ay)) return;
        stop(o);
        o.work[0] = 0;
        o.work[1] = o.x;
        o.work[2] = o.y;
        o.routine = LOOP;
        return;
    case LOOP:
        stop(o);
        o.work[3] = phase_start;
        o.work[4] = loop_length;
        // Snapping back to the centre at the start of each loop keeps rounding in the velocity
        // from making the loops drift.
        o.x = o.work[1];
        o.y = o.work[2];
        o.routine = TURN;
        circle(ctx, o, 4);
        return;
    case TURN:
        if (!circle(ctx, o, 4)) return;
        o.work[3] = phase_start;
        o.work[4] = loop_length;
        o.x = o.work[1];
        o.y = o.work[2];
        o.routine = RETURN;
        return;
    case RETURN:
        if (circle(ctx, o, -4)) o.routine = LOOP;
        return;
    case KILLED:
        o.mapping = knocked_mapping;
        o.ay = knock_ay;
        // The knock pushes the circler away from the player, using knock_vx when the player is to
        // its left and the negated value otherwise.
        o.vx = ctx.player_x < o.x ? knock_vx : wrap::neg32(knock_vx);
        o.vy = knock_vy;
        o.routine = round6.contains(spawn.address) ? FALLING : FLUNG;
        return;
    case FLUNG:
        // A flung circler explodes when it goes off screen, or when it is moving with its gravity
        // onto solid terrain.
        if (o.off_screen == 0 && (!same_sign(o.ay, o.vy) || !terrain.solid_at(o.x, o.y))) return;
        end(ctx, o, ctx.shared.explosion);
        return;
    default:
        // A falling circler uses its own explosion spec once it is more than FALL_LINE lines below
        // the camera.
        if (o.y > wrap::add32(ctx.camera_y, FALL_LINE)) end(ctx, o, explosion);
        return;
    }
}

}  // namespace enemies::round4::circler
