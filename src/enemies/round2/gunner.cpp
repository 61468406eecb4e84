/*
 * Loads the gunner's constants from the cartridge image and runs his behaviour each tick as a
 * state machine on `o.routine`, with work[0] as the timer and work[1] as the shots left. update
 * handles hits first, then loops over routines. A routine that has finished its step hands over
 * with `continue`, so the next routine runs in the same tick, and a routine that must wait
 * returns. Before each routine, a seated gunner whose spot is no longer solid is knocked out and
 * throws wreckage. The hand-over count bounds the loop; when it runs out, the update ends with the
 * routine where it stopped.
 */
#include "enemies/round2/gunner.hpp"

#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace enemies::round2::gunner {

namespace {

using play::objects::Enemy;

constexpr std::uint16_t GRAPHICS = 0x2C;
// A rest time and shot gap of 0 would hand the rest and the burst over to
// each other for ever; no real tick needs more than three hand-overs.
constexpr int MAX_HAND_OVERS = 8;

// The routines in which he sits in his spot. START, KILLED, FLUNG and KNOCKED_OUT are left out, so
// the spot test never knocks out a gunner who is starting, dying or already out.
bool in_spot(std::uint16_t routine) {
    return routine == Gunner::REST || routine == Gunner::FIRE || routine == Gunner::RECOIL || routine == Gunner::GAP;
}

}  // namespace

// Each TRY returns the failed read's error from load at once, so a Gunner comes back only when
// every constant has been read. Muzzle f is a pair of signed words, with each facing's pair 4
// bytes after the last.
Result<Gunner> Gunner::load(rom::Image image) {
    Gunner g;
    g.rest_mapping = TRY(rom::word(image, 0x16340));
    g.recoil_mapping = TRY(rom::word(image, 0x1633E));
    g.out_mapping = TRY(rom::word(image, 0x16356));
    g.rest_time = TRY(read::word(image, 0x163DC));
    g.burst_shots = TRY(read::word(image, 0x163E2));
    g.height_range = TRY(read::word(image, 0x16404));
    g.shot_gap = TRY(read::word(image, 0x16422));
    g.kill_routine = TRY(rom::word(image, 0x16392));
    g.death_vy = TRY(read::long_value(image, 0x16476));
    g.death_gravity = TRY(read::word(image, 0x1647E));
    g.death_vx = TRY(read::long_value(image, 0x16484));
    g.death_time = TRY(read::word(image, 0x16496));
    g.knock_gravity = TRY(read::word(image, 0x164CE));
    const FacingOffsets casing = FacingOffsets::of(TRY(shared::Offsets::read(image, 0x36CFC)));
    g.gun.casing_offset = casing.at;
    g.gun.casing_dy = casing.dy;
    g.gun.casing = 1;
    g.gun.speed = TRY(read::upper_half(image, 0x1DBAE));
    g.gun.mapping = TRY(rom::word(image, 0x1DB78));
    g.gun.damage = TRY(shared::shot_damage(image, 0x24));
    g.gun.sound = TRY(rom::byte(image, 0x16527));
    for (std::size_t f = 0; f < g.muzzles.size(); ++f)
        g.muzzles[f] = Point{TRY(read::signed_word(image, 0x1DB70 + 4 * f)), TRY(read::signed_word(image, 0x1DB72 + 4 * f))};
    g.wreckage = TRY(shared::Wreckage::load(image, 1));
    return g;
}

// The shot count is one less than the shots in a burst, because RECOIL ends the burst only when
// the count goes below zero.
void Gunner::rest(Enemy& o) const {
    o.mapping = rest_mapping;
    o.work[0] = rest_time;
    o.work[1] = burst_shots;
}

void Gunner::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // Hits are handled before the routine runs, so any routine word this sets is acted on in the
    // same tick.
    ctx.process_hit(o);
    // The `<=` allows MAX_HAND_OVERS + 1 passes at most.
    for (int hand_overs = 0; hand_overs <= MAX_HAND_OVERS; ++hand_overs) {
        // Sitting in his spot: he is knocked out when it stops being solid.
        if (in_spot(o.routine) && !terrain.solid_at(o.x, o.y)) {
            o.ay = knock_gravity;
            // The whole part of the vertical speed becomes -2 while its fraction is kept;
            // knock_gravity then acts on it.
            o.vy = with_whole(o.vy, -2);
            o.mapping = out_mapping;
            o.routine = KNOCKED_OUT;
            wreckage.throw_pieces(ctx, o, GRAPHICS);
            return;
        }
        switch (o.routine) {
        case START:
            o.flash_timer = 0;
            stop(o);
            o.kill_routine = kill_routine;
            o.facing = bit(ctx.spawn_flags, 0);
            rest(o);
            o.routine = REST;
            continue;
        case REST:
            o.work[0] = minus_one(o.work[0]);
            // The timer runs rest_time + 1 ticks. With rest_time 2 it reads 1, then 0, returning
            // each time, and on the third tick -1 lets it pass.
            if (o.work[0] >= 0) return;
            // The difference is widened to 64 bits so that subtracting two i32 positions cannot
            // overflow. When the player is out of range, the rest restarts and REST runs again at
            // once, taking the first tick off the new timer.
            if (std::abs(std::int64_t{ctx.player_y} - o.y) >= height_range) {
                rest(o);
                continue;
            }
            o.routine = FIRE;
            continue;
        case FIRE: {
            Gun aimed = gun;
            aimed.muzzle = {muzzles[o.facing & 1u], muzzles[o.facing & 1u]};
            aimed.fire(ctx, o, 0);
            o.mapping = rest_mapping;
            o.work[0] = shot_gap;
            o.routine = RECOIL;
            continue;
        }
        case RECOIL:
            o.work[0] = minus_one(o.work[0]);
            if (o.work[0] >= 0) return;
            o.mapping = recoil_mapping;
            o.work[1] = minus_one(o.work[1]);
            // With burst_shots 2 the count goes 1, 0, -1 across three recoils, so three shots are
            // fired before the rest.
            if (o.work[1] < 0) {
                rest(o);
                o.routine = REST;
                continue;
            }
            o.work[0] = shot_gap;
            o.routine = GAP;
            continue;
        case GAP:
            o.work[0] = minus_one(o.work[0]);
            // FIRE is set here but the update returns, so the next shot comes on the following
            // tick.
            if (o.work[0] < 0) o.routine = FIRE;
            return;
        case KILLED:
            o.mapping = out_mapping;
            o.ay = death_gravity;
            // He is flung away from the player: the stored speed when the player is on his left,
            // negated otherwise.
            o.vx = ctx.player_x < o.x ? death_vx : wrap::neg32(death_vx);
            o.vy = death_vy;
            o.work[1] = death_time;
            o.routine = FLUNG;
            wreckage.throw_pieces(ctx, o, GRAPHICS);
            continue;
        case FLUNG:
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] >= 0) return;
            ctx.burst(o.x, o.y);
            finish(o);
            return;
        default:
            // KNOCKED_OUT and any other routine word only wait to leave the screen.
            if (o.off_screen != 0) finish(o);
            return;
        }
    }
}

}  // namespace enemies::round2::gunner
