/*
 * Drives two kinds: a spawner that sends riders in from the view's edge or drops them from a kite
 * it flies, and the riders themselves. Both are state machines keyed on the object's routine word
 * and stepped once per update, with timers kept in work slots and counted down by minus_one until
 * they go negative. The spawner creates riders through ctx.spawn and sets their first routine and
 * motion. Each tick it passes the kite's motion to its Carrier, whose step result tells it when
 * the glide has ended or the kite is gone. Riders run, re-enter from the edge, ride in, leap to
 * fire one aimed shot, and leave once their passes run out.
 */
#include "enemies/round2/riders.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/random.hpp"

namespace enemies::round2::riders {

namespace {

using play::objects::Enemy;

constexpr std::uint16_t RIDER = 0x0C;
// The riders' art.
constexpr std::uint16_t GRAPHICS = 0x08;
constexpr std::int32_t ONE = 0x10000;

// Spawner routines.
constexpr std::uint16_t START = 0;
constexpr std::uint16_t EDGE = 4;
constexpr std::uint16_t EDGE_WAIT = 8;
constexpr std::uint16_t KITE = 12;
constexpr std::uint16_t KITE_GLIDE = 16;
constexpr std::uint16_t KITE_NEXT = 20;
constexpr std::uint16_t KITE_WAIT = 24;
constexpr std::uint16_t END = 28;
constexpr std::uint16_t KITE_LEAVING = 32;

}  // namespace

Result<Spawner> Spawner::load(rom::Image image) {
    Spawner s;
    s.ride_mapping = TRY(rom::word(image, 0x13364));
    s.drop_mapping = TRY(rom::word(image, 0x13424));
    s.kite = TRY(Carrier::load(image));
    s.entry_offset = TRY(read::signed_word(image, 0x13344));
    s.entry_y = TRY(read::word(image, 0x13350));
    s.drop_gravity = TRY(read::word(image, 0x1340A));
    return s;
}

void Spawner::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    // The flags are kept whole here: START reads bit 4, and EDGE or KITE take the low four bits as
    // a rider count.
    o.work[0] = spawn.flags;
    o.art_word = 0;
}

void Spawner::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    routine(ctx, o);
    // routine may have finished the object; in that case the kite is not stepped.
    if (!o.live()) return;
    const int kite_step = kite.step(ctx, o, o.work[7] != 0);
    // KITE_GLIDE waits for work[0] to be cleared here.
    if (kite_step == Carrier::GLIDE_ENDED) o.work[0] = 0;
    // A spawner in KITE_LEAVING lives until the carrier reports its kite gone.
    if (kite_step == Carrier::GONE && o.routine == KITE_LEAVING) finish(o);
}

void Spawner::routine(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START:
        stop(o);
        // Bit 4 of the flags picks the kite; otherwise riders come from the edge.
        o.routine = bit(static_cast<std::uint32_t>(o.work[0]), 4) != 0 ? KITE : EDGE;
        return;
    case EDGE: {
        const std::uint16_t r = random::next(ctx.random);
        o.work[2] = (r & 63) + 16;
        o.work[0] &= 15;
        // With no riders left, the break goes to the shared ending below.
        if (o.work[0] == 0) break;
        o.routine = EDGE_WAIT;
        // The wait starts at 15 to 78, taken from the random word's low six bits.
        o.work[2] = (r & 63) + 15;
        return;
    }
    case EDGE_WAIT:
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] >= 0) return;
        o.work[0] = minus_one(o.work[0]);
        o.routine = EDGE;
        // The count is taken down before send_rider, so a spawn that ctx.spawn refuses still uses
        // up a rider.
        send_rider(ctx);
        return;
    case KITE: {
        // The riders to drop come from the flags' low four bits, and work[0] is then reused as the
        // glide flag.
        o.work[1] = o.work[0] & 15;
        const std::uint16_t r = random::next(ctx.random);
        // The launch value is 64 to 191, from the random word's low seven bits.
        kite.launch(ctx, o, (r & 127) + 64);
        o.work[7] = 1;
        o.work[0] = 1;
        o.routine = KITE_GLIDE;
        return;
    }
    case KITE_GLIDE:
        // The kite's glide has ended once work[0] is cleared.
        if (o.work[0] == 0) o.routine = KITE_NEXT;
        return;
    case KITE_NEXT:
        o.work[2] = 59;
        // The count is checked before each wait and taken down after it, so drops continue until
        // the count goes negative.
        if (o.work[1] < 0) break;
        o.routine = KITE_WAIT;
        o.work[2] = 58;
        return;
    case KITE_WAIT:
        o.work[2] = minus_one(o.work[2]);
        if (o.work[2] >= 0) return;
        o.work[1] = minus_one(o.work[1]);
        o.routine = KITE_NEXT;
        drop_rider(ctx, o);
        return;
    // END and both breaks all arrive at the shared ending below.
    case END: break;
    default: return;
    }
    // The end: the kite leaves, and the spawner goes with it.
    o.work[7] = 0;
    // With work[3] clear the spawner finishes at once; otherwise it waits in KITE_LEAVING, and
    // update finishes it when the carrier reports GONE.
    if (o.work[3] == 0)
        finish(o);
    else
        o.routine = KITE_LEAVING;
}

void Spawner::send_rider(ctx::Ctx& ctx) const {
    const std::array<std::uint16_t, 2> ids{ride_mapping, drop_mapping};
    const std::int32_t x = ctx.entry_x(entry_offset, ids, false);
    Child* child = ctx.spawn(RIDER, x, wrap::add32(ctx.camera_y, entry_y));
    // A refused spawn sends nothing; the count was already taken down in EDGE_WAIT.
    if (child == nullptr) return;
    Enemy& e = child->enemy;
    e.art_word = ctx.tile_base(GRAPHICS);
    e.facing = 1;
    e.vx = ONE;
    e.mapping = ride_mapping;
    // The new rider starts in RUNNING with vx at 1.0.
    e.routine = Rider::RUNNING;
}

void Spawner::drop_rider(ctx::Ctx& ctx, const Enemy& o) const {
    Child* child = ctx.spawn(RIDER, wrap::add32(o.x, -8), o.y);
    if (child == nullptr) return;
    Enemy& e = child->enemy;
    e.art_word = ctx.tile_base(GRAPHICS);
    e.facing = 1;
    // Between -1.0 and 0, from the current random value.
    e.vx = e.vy = std::int32_t{ctx.random} - ONE;
    e.ay = drop_gravity;
    e.mapping = drop_mapping;
}

Result<Rider> Rider::load(rom::Image image) {
    Rider r;
    r.road = TRY(read::word(image, 0x13474));
    r.lane = TRY(read::word(image, 0x1350A));
    r.run_mapping = TRY(rom::word(image, 0x13364));
    r.ride_mapping = TRY(rom::word(image, 0x1368C));
    r.leap_mapping = TRY(rom::word(image, 0x13556));
    r.top_mapping = TRY(rom::word(image, 0x136A6));
    r.fired_mapping = TRY(rom::word(image, 0x136B6));
    r.leave_mapping = TRY(rom::word(image, 0x135E0));
    r.hit_mapping = TRY(rom::word(image, 0x13618));
    r.entry_offset = TRY(read::word(image, 0x13502));
    r.give_up = TRY(read::word(image, 0x13576));
    r.leap_vy = TRY(read::signed_word(image, 0x13544));
    r.leap_gravity = TRY(read::word(image, 0x1354A));
    r.leap_vx = TRY(read::signed_word(image, 0x13550));
    r.leave_vx = TRY(read::signed_word(image, 0x135E6));
    r.kill_routine = TRY(rom::word(image, 0x13492));
    r.muzzle = FacingOffsets::of(TRY(shared::Offsets::read(image, rom::address::SHOT_OFFSETS)));
    r.sound = TRY(rom::byte(image, 0x13667));
    return r;
}

std::uint8_t Rider::reaction(const Enemy& o) const {
    // Only while riding in, riding fast or leaping does a rider take the default reaction; in
    // every other routine, hits pass through.
    return o.routine == RIDING_IN || o.routine == RIDING_FAST || o.routine == LEAP ? DEFAULT : PASSES;
}

void Rider::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // flash_timer counts every tick and paces the run and ride animations.
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    switch (o.routine) {
    case DROPPING:
        // The rider falls until y passes road, then lands there and starts running at one pixel a
        // tick.
        if (o.y <= road) return;
        o.flash_timer = 0;
        o.vy = o.ay = 0;
        o.y = road;
        o.routine = RUNNING;
        run(ctx, o, 1);
        return;
    // whole(o.vx) keeps the whole-pixel speed while run draws a new fraction.
    case RUNNING: run(ctx, o, whole(o.vx)); return;
    case RE_ENTER: {
        o.priority = 0;
        // Each re-entry takes a pass off work[3], which run sets to 1; leap reads its sign on
        // landing.
        o.work[3] = minus_one(o.work[3]);
        // random::next gives a 16-bit word, so vx lies from -2.0 up to just under -1.0.
        o.vx = std::int32_t{random::next(ctx.random)} - 2 * ONE;
        // The rider leaps after 32 to 95 ticks. It speeds up once its x is no more than camera x
        // plus work[1], which is 0 to 255.
        o.work[0] = (random::next(ctx.random) & 63) + 32;
        o.work[1] = random::next(ctx.random) & 255;
        o.work[2] = 0;
        const std::array<std::uint16_t, 1> ids{ride_mapping};
        o.x = ctx.entry_x(entry_offset, ids, o.facing != 0);
        o.y = lane;
        o.routine = RIDING_IN;
        // Falls through, so the rider rides in on the same tick it re-enters.
        [[fallthrough]];
    }
    case RIDING_IN: {
        const std::uint8_t hit = ctx.process_hit(o);
        // A hurt or killed rider does nothing more this tick.
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        ride(o);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] < 0) {
            o.ay = leap_gravity;
            o.vx = with_whole(o.vx, leap_vx);
            o.vy = with_whole(o.vy, leap_vy);
            o.mapping = leap_mapping;
            o.routine = LEAP;
        } else if (wrap::add32(ctx.camera_x, o.work[1]) >= o.x) {
            o.routine = RIDING_FAST;
            // 4.0 plus a 16-bit fraction, from 4.0 up to just under 5.0.
            o.vx = 4 * ONE + random::next(ctx.random);
        }
        return;
    }
    case RIDING_FAST: {
        const std::uint8_t hit = ctx.process_hit(o);
        if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
        ride(o);
        // The rider comes round again only when he is past camera x plus give_up and also off
        // screen.
        if (o.x > wrap::add32(ctx.camera_x, give_up) && o.off_screen != 0) o.routine = RE_ENTER;
        return;
    }
    case LEAP: leap(ctx, o); return;
    case LEAVING:
        if (o.off_screen != 0) finish(o);
        return;
    case KILLED:
        // A killed rider is flung with leave_vx across and -2 up under fixed gravity, then counted
        // down from 16 in FLUNG.
        o.vx = with_whole(o.vx, leave_vx);
        o.vy = with_whole(o.vy, -2);
        o.ax = 0;
        o.ay = 0x2800;
        o.work[0] = 16;
        o.mapping = hit_mapping;
        o.routine = FLUNG;
        return;
    default:
        // FLUNG and any other routine: the timer runs negative, then the rider explodes and is
        // removed.
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        ctx.explode(o.x, o.y, ctx.shared.explosion_c);
        finish(o);
        return;
    }
}

void Rider::run(ctx::Ctx& ctx, Enemy& o, std::int32_t speed) const {
    o.kill_routine = kill_routine;
    // A random fraction every tick.
    o.vx = wrap::add32(px(speed), random::next(ctx.random));
    // Bit 2 of flash_timer flips every four ticks, so the run alternates between run_mapping and
    // the mapping after it.
    o.mapping = static_cast<std::uint16_t>(run_mapping + bit(o.flash_timer, 2));
    if (o.off_screen == 0) return;
    // Running off screen gives the rider one pass and brings him back through RE_ENTER.
    o.work[3] = 1;
    o.routine = RE_ENTER;
}

void Rider::ride(Enemy& o) const {
    // Six riding frames, the next every fourth tick.
    if ((o.flash_timer & 3u) == 0) {
        o.work[2] = o.work[2] + 1;
        // work[2] runs 0 to 5, then wraps to 0.
        if (o.work[2] > 5) o.work[2] = 0;
    }
    o.mapping = static_cast<std::uint16_t>(ride_mapping + static_cast<std::uint32_t>(o.work[2]));
}

void Rider::leap(ctx::Ctx& ctx, Enemy& o) const {
    const std::uint8_t hit = ctx.process_hit(o);
    if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
    if (o.vy < 0) {
        // Within a pixel a tick of the top.
        if (o.vy > -ONE) o.mapping = top_mapping;
    } else if (o.work[4] != 0) {
        o.mapping = fired_mapping;
    }
    // Nothing below happens until vy has the same sign as ay, the descending half of the leap.
    if (!same_sign(o.vy, o.ay)) return;
    // A shot the cap refuses leaves work[4] clear, so fire is tried again on each tick of the
    // descent.
    if (o.work[4] == 0) fire(ctx, o);
    // Landing is when y passes lane; the rider then rides fast again while passes remain, or
    // leaves.
    if (o.y <= lane) return;
    o.work[4] = 0;
    o.y = lane;
    o.vy = o.ay = 0;
    if (o.work[3] >= 0) {
        o.routine = RIDING_FAST;
        o.vx = 4 * ONE + random::next(ctx.random);
    } else {
        o.routine = LEAVING;
        o.mapping = leave_mapping;
        o.vx = with_whole(o.vx, leave_vx);
    }
}

bool Rider::fire(ctx::Ctx& ctx, Enemy& o) const {
    const auto [across, down] =
        shared::unit_vector(std::int64_t{ctx.player_x} - o.x, std::int64_t{ctx.player_y} - o.y);
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    shot.look = play::objects::Look{};
    // The low bit of facing picks the muzzle offset, and dy[0] is added to every shot.
    const Point at = muzzle.at[o.facing & 1u];
    shot.x = wrap::add32(o.x, at.x);
    shot.y = wrap::add32(wrap::add32(o.y, at.y), muzzle.dy[0]);
    // The unit vector toward the player is scaled by 3 to give the shot's speed.
    shot.vx = 3 * across;
    shot.vy = 3 * down;
    shot.mapping = SHOT_MAPPING;
    shot.contact_damage = ctx.shot_damage;
    shot.lifetime = 0xFFFF;
    // Only a shot that shoot_capped accepts marks the rider as having fired and plays the sound.
    if (!ctx.shoot_capped(std::move(shot), 8)) return false;
    o.work[4] = 1;
    ctx.visible_sound(o.x, o.y, sound);
    return true;
}

}  // namespace enemies::round2::riders
