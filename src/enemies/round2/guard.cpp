/*
 * Loads the spear guard's constants and runs both the guard and his kite under one enemy kind.
 * `update` splits on work[19]: the kite child only runs the carrier step and looks up the guard's
 * work[4] in the snapshot. For the guard, `update` processes hits and starts a hop when his
 * contact box has hurt the player. It then puts out his low contact boxes and loops `step` until a
 * routine waits for the next update. Last it draws the afterimage trail and recomputes work[5],
 * the flag that `reaction` reads. Routines fall into ranges: entrance, patrol, attack, then hurt
 * and death.
 */
#include "enemies/round2/guard.hpp"

#include <array>
#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "play/hits.hpp"

namespace enemies::round2::guard {

namespace {

using play::objects::Effect;
using play::objects::Enemy;

// The kite child is spawned under the guard's own code.
constexpr std::uint16_t GUARD = 0x1C;
constexpr std::uint16_t SPEAR = 0x94;
// The guard wears the riders' art.
constexpr std::uint16_t GRAPHICS = 0x08;
constexpr std::uint8_t TRAIL = 12;
constexpr std::uint8_t HURT_FLICKER = 29;
// The stage-part marker his death raises every tick.
constexpr std::uint8_t DEATH_MARKER = 6;
// His colours go into colour line 1 from index 9.
constexpr std::uint8_t COLOUR_LINE = 1;
constexpr std::uint8_t FIRST_COLOUR = 9;
// Once he has run off screen the first time.
constexpr std::uint16_t HURT_AT = 0x48;
// 0x48 and 0x4C are HURT_ROUTINE and KILLED. They are set only from the first off-screen wait
// onward.
constexpr std::uint16_t KILLED_AT = 0x4C;

// The result is base plus the masked bits of the random value. With mask 15 and base 30, it lies
// in 30..45.
std::int32_t masked_random(const ctx::Ctx& ctx, std::int32_t base, std::int32_t mask) {
    // The current value, not advanced.
    return wrap::add32(base, mask & std::int32_t{ctx.random});
}

}  // namespace

// Kept whole: one read per constant, in the order of the routines that hold them.
Result<Guard> Guard::load(rom::Image image) {
    Guard g;
    g.kite = TRY(riders::Carrier::load(image));
    g.colours = TRY(rom::words<7>(image, 0x42DF4));
    g.entrance_music = TRY(read::music(image, 0x1535B));
    g.kite_ticks = TRY(read::word(image, 0x15366));
    // The quick count sits in bits 1..3 of the opcode's high byte.
    const std::uint8_t opcode = TRY(rom::byte(image, 0x15384));
    // A field of 0 counts as 8, so the offset runs from 1 to 8. A byte of 0x0A gives 5.
    g.jump_off_dx = (opcode >> 1 & 7) == 0 ? 8 : opcode >> 1 & 7;
    g.jump_off.vx = TRY(read::signed_word(image, 0x15394));
    g.jump_off.vy = TRY(read::signed_word(image, 0x1539A));
    g.jump_off.ay = TRY(read::signed_word(image, 0x153A0));
    g.jump_off_mapping = TRY(rom::word(image, 0x153A6));
    g.landing_line = TRY(read::word(image, 0x153B6));
    g.landing_vx = TRY(read::signed_word(image, 0x153CA));
    g.landing_ax = TRY(read::signed_word(image, 0x153D0));
    g.run_mappings = TRY(rom::word(image, 0x153E4));
    g.off_screen_wait = TRY(read::word(image, 0x153FA));
    g.pause_mask = TRY(read::word(image, 0x15440));
    g.pause_base = TRY(read::word(image, 0x15444));
    g.run_speed = TRY(read::signed_word(image, 0x1544C));
    // Stored negated, because `TURN` applies it after flipping his facing.
    g.turn_speed = wrap::neg32(TRY(read::signed_word(image, 0x1550A)));
    g.leap.vx = TRY(read::signed_word(image, 0x15468));
    g.leap.vy = TRY(read::signed_word(image, 0x1546E));
    g.leap.ay = TRY(read::signed_word(image, 0x15474));
    g.leap_mapping = TRY(rom::word(image, 0x1547A));
    g.spears_per_leap = TRY(read::word(image, 0x15480));
    g.first_spear_delay = TRY(read::word(image, 0x15486));
    g.ground_line = TRY(read::word(image, 0x154B8));
    g.turn_mask = TRY(read::word(image, 0x154EE));
    g.turn_base = TRY(read::word(image, 0x154F2));
    g.trigger_distance = TRY(read::word(image, 0x15528));
    g.dive.vx = TRY(read::signed_word(image, 0x1552E));
    g.dive.vy = TRY(read::signed_word(image, 0x15534));
    g.dive.ay = TRY(read::signed_word(image, 0x1553A));
    g.dive_mapping = TRY(rom::word(image, 0x15540));
    g.dive_hold = TRY(read::word(image, 0x15546));
    g.dive_sound = TRY(read::third(image, 0x1554F));
    g.dive_second_mapping = TRY(rom::word(image, 0x1555E));
    g.second_stage.vx = TRY(read::signed_word(image, 0x15570));
    g.second_stage.vy = TRY(read::signed_word(image, 0x15576));
    g.second_stage.ax = TRY(read::signed_word(image, 0x1557C));
    g.second_stage.ay = TRY(read::signed_word(image, 0x15582));
    g.second_stage_mapping = TRY(rom::word(image, 0x15588));
    g.contact_sound = TRY(rom::byte(image, 0x15597));
    g.dive_landing_vx = TRY(read::signed_word(image, 0x155B4));
    g.dive_landing_ax = TRY(read::signed_word(image, 0x155BA));
    g.return_mask = TRY(read::word(image, 0x155DC));
    g.return_base = TRY(read::word(image, 0x155E0));
    g.hop_mapping = TRY(rom::word(image, 0x15600));
    g.hop.vx = TRY(read::signed_word(image, 0x15606));
    g.hop.vy = TRY(read::signed_word(image, 0x1560C));
    g.hop.ax = TRY(read::signed_word(image, 0x15612));
    g.hop.ay = TRY(read::signed_word(image, 0x15618));
    g.hurt_mapping = TRY(rom::word(image, 0x1585A));
    g.hurt_life = TRY(read::word(image, 0x15860));
    g.hurt.vy = TRY(read::signed_word(image, 0x15866));
    g.hurt.ay = TRY(read::signed_word(image, 0x1586C));
    g.hurt.vx = TRY(read::signed_word(image, 0x15872));
    g.run_frames = TRY(read::word(image, 0x15718));
    g.run_base = TRY(rom::word(image, 0x15724));
    const std::uint16_t air_base = TRY(rom::word(image, 0x15740));
    const auto air_steps = TRY(rom::bytes<4>(image, 0x1572C));
    for (std::size_t i = 0; i < air_steps.size(); ++i)
        g.air_frames[i] = static_cast<std::uint16_t>(air_base + air_steps[i]);
    g.vulnerable_from = TRY(read::word(image, 0x1574E));
    g.vulnerable_reach = TRY(read::word(image, 0x15758));
    g.death_vx = TRY(read::signed_word(image, 0x156A4));
    g.death_mapping = TRY(rom::word(image, 0x156AA));
    g.death_puffs = TRY(read::word(image, 0x156B0));
    g.puff_sound = TRY(rom::byte(image, 0x156CB));
    g.explosion = TRY(shared::ExplosionSpec::read(image, 0x156E3, 0x156E1, rom::address::EXPLOSION_B_SOUND));
    g.after_explosion_wait = TRY(read::word(image, 0x15700));
    g.explosion_sound = TRY(rom::byte(image, 0x15709));
    g.after_jingle_wait = TRY(read::word(image, rom::address::JINGLE_WAIT));
    g.jingle = TRY(read::music(image, rom::address::JINGLE));
    g.contact_mapping = TRY(rom::word(image, 0x15A60));
    g.contact_dx = TRY(read::word(image, 0x15A74));
    g.contact_dy = TRY(read::word(image, 0x15A78));
    g.contact_damage = TRY(shared::shot_damage(image, 0x39));
    g.shot_floor = TRY(read::word(image, 0x15AB8));
    g.hop_sound = TRY(read::third(image, 0x15AE5));
    g.spear_dy = TRY(read::signed_word(image, 0x15B1E));
    g.spear_art = TRY(rom::word(image, 0x15B26));
    g.spear_mapping = TRY(rom::word(image, 0x15B2C));
    g.spear_vy = TRY(read::signed_word(image, 0x15B32));
    g.spear_gravity = TRY(read::signed_word(image, 0x15B38));
    g.spear_sound = TRY(rom::byte(image, 0x15B41));
    return g;
}

std::uint8_t Guard::reaction(const Enemy& o) const {
    // Routines 24 to 71 cover patrol and attack. He is never hurt during the entrance or while
    // already hurt or dying, and the kite is never hurt.
    const bool in_fight = o.routine >= PAUSE && o.routine < HURT_ROUTINE;
    return o.work[5] != 0 && in_fight && o.work[19] == 0 ? HURT : PASSES;
}

void Guard::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // The kite child shares this kind and does nothing else.
    if (o.work[19] == 1) {
        fly_kite(ctx, o);
        return;
    }
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    // His contact box hurt the player: he hops off.
    if (o.routine < HURT_ROUTINE && ctx.player_hit == ctx.current) {
        ctx.sounds.push_back(hop_sound);
        o.routine = HOP;
    }
    // Only his own contact boxes are put out, and only once they have fallen past `shot_floor`.
    for (play::objects::Projectile& p : ctx.projectiles)
        if (p.owner == ctx.current && p.mapping == contact_mapping && p.y > shot_floor) p.alive = 0;
    routine(ctx, o);
    // The trail starts after his first run off screen, where work[6] is set to 1.
    if (o.work[6] != 0) trail(ctx, o);
    // As of the end of this update.
    o.work[5] = o.routine >= vulnerable_from && o.x <= wrap::add32(ctx.camera_x, vulnerable_reach) ? 1 : 0;
}

void Guard::fly_kite(ctx::Ctx& ctx, Enemy& o) const {
    // The guard needs it while he is there and says so.
    bool keep = false;
    // If the parent index is missing or outside the snapshot, `keep` stays false and the kite
    // drops away.
    if (o.parent && *o.parent < ctx.snapshot.size()) {
        const ctx::SnapshotEntry& guard = ctx.snapshot[*o.parent];
        keep = guard.live && guard.work[4] != 0;
    }
    if (kite.step(ctx, o, keep) == riders::Carrier::GONE) finish(o);
}

void Guard::run_frame(Enemy& o) const {
    // Cycles from 0 to run_frames - 1. With run_frames 3 the counter goes 1, 2, 0, 1, and with 1
    // or less it stays 0.
    o.work[0] = o.work[0] + 1 >= run_frames ? 0 : o.work[0] + 1;
    o.mapping = static_cast<std::uint16_t>(run_base + static_cast<std::uint32_t>(o.work[0]));
}

// Gives a new frame every 8 ticks of the flash timer, cycling through all four.
std::uint16_t Guard::air_frame(const Enemy& o) const { return air_frames[(o.flash_timer >> 3) & 3u]; }

void Guard::land(Enemy& o, std::int32_t vx, std::int32_t ax) const {
    // Resetting the timer restarts the run animation and the spacing of later random waits.
    o.flash_timer = 0;
    o.vy = 0;
    o.vx = px(vx);
    o.ax = ax;
    o.ay = 0;
}

void Guard::routine(ctx::Ctx& ctx, Enemy& o) const {
    // Each routine that returns true hands on to one that must act in this same update. Any chain
    // of true returns has to reach a false one, or the update never ends.
    while (step(ctx, o)) {
    }
}

// One routine; true when the next one runs in the same update.
bool Guard::step(ctx::Ctx& ctx, Enemy& o) const {
    // Routine ranges pick the handler: below 24 is the entrance, below 44 the patrol, below 72 the
    // attack, and the rest is hurt and death.
    if (o.routine < PAUSE) return arrive(ctx, o);
    if (o.routine < STALK) return patrol(ctx, o);
    if (o.routine < HURT_ROUTINE) return attack(ctx, o);
    return hurt_and_death(ctx, o);
}

// The entrance: the riders stop, he calls the kite, rides it in, jumps off,
// lands and runs off screen, then waits there.
bool Guard::arrive(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case ENTRANCE:
        o.flash_timer = 0;
        stop(o);
        ctx.signals.push_back(play::hits::build(play::hits::signals::RidingStop{}));
        for (std::size_t i = 0; i < colours.size(); ++i)
            ctx.palette_op(play::hits::PaletteOp::set_colour(colours[i], COLOUR_LINE,
                                                              static_cast<std::uint8_t>(FIRST_COLOUR + i)));
        o.art_word = ctx.tile_base(GRAPHICS);
        o.routine = CALL_KITE;
        ctx.sounds.push_back(entrance_music);
        return false;
    case CALL_KITE:
        if (Child* child = ctx.spawn(GUARD, o.x, o.y)) {
            Enemy& k = child->enemy;
            // work[19] makes `update` treat the child as a kite. work[16] ties the child to this
            // guard so that `RIDE` can find it.
            k.work[19] = 1;
            k.work[16] = static_cast<std::int32_t>(ctx.current);
            k.art_word = 0;
            kite.launch(ctx, k, kite_ticks);
            // A non-zero work[4] is what `fly_kite` reads to keep the kite waiting for him.
            o.work[4] = 1;
        }
        o.work[0] = 1;
        o.routine = RIDE;
        return true;
    case RIDE: {
        const auto current = static_cast<std::int32_t>(ctx.current);
        for (const ctx::SnapshotEntry& e : ctx.snapshot) {
            // The guard looks only for a live kite whose work[16] names him.
            if (!e.live || e.work[19] != 1 || e.work[16] != current) continue;
            // He jumps once the kite waits or drops.
            if (e.work[3] < riders::Carrier::WAITING) return false;
            // He leaves from the kite's position, `jump_off_dx` pixels back, facing 1.
            o.x = wrap::add32(e.x, -jump_off_dx);
            o.y = e.y;
            o.vx = with_whole(o.vx, jump_off.vx);
            o.vy = with_whole(o.vy, jump_off.vy);
            o.ay = jump_off.ay;
            o.mapping = jump_off_mapping;
            o.facing = 1;
            o.routine = JUMP_OFF;
            break;
        }
        // True runs `JUMP_OFF` at once. Without a matching kite, or before it waits, he stays
        // riding.
        if (o.routine != JUMP_OFF) return false;
        return true;
    }
    case JUMP_OFF:
        // He falls until his y passes `landing_line`, then snaps onto it.
        if (o.y <= landing_line) return false;
        land(o, landing_vx, landing_ax);
        o.y = landing_line;
        o.routine = FIRST_RUN;
        return true;
    case FIRST_RUN:
        o.mapping = static_cast<std::uint16_t>(run_mappings + bit(o.flash_timer, 2));
        if (o.off_screen == 0) return false;
        o.flash_timer = 0;
        stop(o);
        // From here on, hits go to the hurt and kill routines, and the trail starts.
        o.work[0] = off_screen_wait;
        o.work[3] = 0;
        o.hit_routine = HURT_AT;
        o.kill_routine = KILLED_AT;
        o.facing = 0;
        o.routine = OFF_SCREEN;
        o.work[6] = 1;
        return false;
    case OFF_SCREEN:
        // This counts down the wait. With a wait of 2, the third update moves him to `PAUSE`.
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] < 0) o.routine = PAUSE;
        return false;
    default:
        return false;
    }
}

// The patrol: a random pause on the run, a leap that throws spears, the
// landing, and a random wait before he turns back.
bool Guard::patrol(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case PAUSE:
        // Drops the fraction of vy and any gravity before the run.
        o.vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.vy) & 0xFFFF0000u);
        o.ay = 0;
        o.work[1] = masked_random(ctx, pause_base, pause_mask);
        o.vx = px(run_speed);
        o.work[0] = 0;
        o.routine = RUN;
        return true;
    case RUN:
        run_frame(o);
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] >= 0) return false;
        o.mapping = leap_mapping;
        o.vx = with_whole(o.vx, leap.vx);
        o.vy = with_whole(o.vy, leap.vy);
        o.ay = leap.ay;
        // Spears start only after `first_spear_delay` ticks of the leap.
        o.work[1] = first_spear_delay;
        o.work[2] = spears_per_leap;
        o.routine = LEAP;
        return false;
    case LEAP:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] < 0) {
            // One spear on each 16th tick while work[2] is not negative. A `spears_per_leap` of 2
            // gives at most three spears.
            if ((o.flash_timer & 15u) == 0 && o.work[2] >= 0) {
                throw_spear(ctx, o);
                o.work[2] = minus_one(o.work[2]);
            }
            o.mapping = air_frame(o);
        }
        if (o.y <= ground_line) return false;
        land(o, run_speed, 0);
        o.y = ground_line;
        o.routine = LANDED;
        return true;
    case LANDED:
        run_frame(o);
        if (o.off_screen == 0) return false;
        o.flash_timer = 0;
        stop(o);
        o.work[1] = masked_random(ctx, turn_base, turn_mask);
        o.routine = TURN;
        return true;
    case TURN:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] >= 0) return false;
        // After the random wait, he faces back and comes on at `turn_speed`, stalking from the
        // next update.
        o.facing ^= 1;
        o.vx = with_whole(o.vx, turn_speed);
        o.routine = STALK;
        return false;
    default:
        return false;
    }
}

// The attack: he stalks the player, dives when near, falls with his contact
// box out, runs off and comes back; a hop when his box hurt the player.
bool Guard::attack(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case STALK:
        run_frame(o);
        // Widened to 64 bits so the distance cannot overflow.
        if (std::abs(std::int64_t{ctx.player_x} - o.x) >= trigger_distance) return false;
        o.vx = with_whole(o.vx, dive.vx);
        o.vy = with_whole(o.vy, dive.vy);
        o.ay = dive.ay;
        o.mapping = dive_mapping;
        o.work[1] = dive_hold;
        o.routine = DIVE;
        ctx.sounds.push_back(dive_sound);
        return false;
    case DIVE:
        o.work[1] = minus_one(o.work[1]);
        // After `dive_hold` ticks he switches to the second dive frame.
        if (o.work[1] < 0) o.mapping = dive_second_mapping;
        // Still rising.
        if (!same_sign(o.vy, o.ay)) return false;
        // Once vy has the sign of ay, the second stage starts and his contact box goes out with
        // that motion.
        o.vx = with_whole(o.vx, second_stage.vx);
        o.vy = with_whole(o.vy, second_stage.vy);
        o.ax = second_stage.ax;
        o.ay = second_stage.ay;
        o.mapping = second_stage_mapping;
        o.routine = DIVE_FALL;
        fire_contact_box(ctx, o);
        ctx.effect_sound(contact_sound);
        return false;
    case DIVE_FALL:
        if (o.y <= ground_line) return false;
        land(o, dive_landing_vx, dive_landing_ax);
        o.y = ground_line;
        o.routine = RUN_OFF;
        return true;
    case RUN_OFF:
        run_frame(o);
        if (o.off_screen == 0) return false;
        o.flash_timer = 0;
        stop(o);
        o.work[1] = masked_random(ctx, return_base, return_mask);
        o.routine = RETURN;
        return true;
    case RETURN:
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] >= 0) return false;
        // He turns back and starts a new patrol from `PAUSE`.
        o.facing ^= 1;
        o.routine = PAUSE;
        return false;
    // Entered from `update` when his contact box has hurt the player.
    case HOP:
        o.mapping = hop_mapping;
        o.vx = with_whole(o.vx, hop.vx);
        o.vy = with_whole(o.vy, hop.vy);
        o.ax = hop.ax;
        o.ay = hop.ay;
        o.routine = HOPPING;
        return true;
    case HOPPING:
        // He keeps the hop frame while rising, then uses air frames and lands like a dive.
        if (!same_sign(o.vy, o.ay)) return false;
        o.mapping = air_frame(o);
        if (o.y <= ground_line) return false;
        land(o, dive_landing_vx, dive_landing_ax);
        o.y = ground_line;
        o.routine = RUN_OFF;
        return false;
    default:
        return false;
    }
}

// Hurt and killed: a hurt flicker, then the smoking fall, the explosion, the
// jingle and the next stage part.
bool Guard::hurt_and_death(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case HURT_ROUTINE: {
        // Hurt only spawns a flicker effect that copies his art and facing. He then resumes the
        // routine stored in `previous_routine`.
        o.routine = o.previous_routine;
        Effect e = Effect::pushed(HURT_FLICKER);
        e.x = o.x;
        e.y = o.y;
        e.vx = px(hurt.vx);
        e.vy = px(hurt.vy);
        e.ay = hurt.ay;
        e.count = hurt_life;
        e.mapping = hurt_mapping;
        e.art_word = wrap::signed16(o.art_word.value_or(0));
        e.facing = o.facing;
        e.aside = 1;
        ctx.effects.push_back(e);
        return false;
    }
    case KILLED:
        // The marker is raised on every update until the stage part ends.
        ctx.marker = DEATH_MARKER;
        // work[3] tells the spears he is dying, and clearing work[4] lets the kite go.
        o.work[3] = 1;
        o.work[4] = 0;
        o.flash_timer = 0;
        o.vy = o.ax = o.ay = 0;
        o.vx = px(death_vx);
        o.mapping = death_mapping;
        o.work[0] = death_puffs;
        o.routine = SMOKING;
        return true;
    case SMOKING:
        ctx.marker = DEATH_MARKER;
        // One puff every 8 ticks. Because `death_puffs` is minus one, a value of 3 gives four
        // puffs before the explosion.
        if ((o.flash_timer & 7u) != 0) return false;
        ctx.effect_sound(puff_sound);
        ctx.fire_puffs(o.x, o.y);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return false;
        ctx.explode(o.x, o.y, explosion);
        o.flash_timer = 0;
        // He is hidden by clearing his mapping and art and moving him to y 0, while the later
        // waits still run.
        o.mapping = 0;
        stop(o);
        o.art_word = 0;
        o.y = 0;
        o.work[0] = after_explosion_wait;
        o.routine = EXPLODED;
        ctx.effect_sound(explosion_sound);
        return false;
    case EXPLODED:
        ctx.marker = DEATH_MARKER;
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return false;
        o.work[0] = after_jingle_wait;
        o.routine = JINGLE;
        ctx.sounds.push_back(jingle);
        return false;
    default:
        // Catches `JINGLE` and above. Unlisted routine values below it do nothing.
        if (o.routine < JINGLE) return false;
        ctx.marker = DEATH_MARKER;
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return false;
        // The stage part changes only after the jingle wait has run out.
        ctx.next_substage();
        finish(o);
        return false;
    }
}

void Guard::throw_spear(ctx::Ctx& ctx, const Enemy& o) const {
    Child* child = ctx.spawn(SPEAR, o.x, wrap::add32(o.y, spear_dy));
    // If the spawn gives no child, no spear is thrown and no sound plays. The leap still counts
    // that spear.
    if (child == nullptr) return;
    Enemy& s = child->enemy;
    s.art_word = spear_art;
    s.mapping = spear_mapping;
    s.vy = px(spear_vy);
    s.ay = spear_gravity;
    ctx.effect_sound(spear_sound);
}

void Guard::fire_contact_box(ctx::Ctx& ctx, const Enemy& o) const {
    play::objects::Projectile box = play::objects::Projectile::enemy_shot();
    box.owner = ctx.current;
    box.x = wrap::add32(o.x, contact_dx);
    box.y = wrap::add32(o.y, contact_dy);
    // The box copies his motion, so it falls along with him. Its lifetime is 0xFFFF and it passes
    // through, so it lasts until `update` puts it out below `shot_floor`.
    box.vx = o.vx;
    box.vy = o.vy;
    box.ax = o.ax;
    box.ay = o.ay;
    box.mapping = contact_mapping;
    box.contact_damage = contact_damage;
    box.pass_through = 1;
    box.lifetime = 0xFFFF;
    ctx.shoot_capped(std::move(box), 8);
}

void Guard::trail(ctx::Ctx& ctx, Enemy& o) const {
    const std::int32_t j = o.work[6];
    o.work[6] = j + 1;
    // Each update draws one of the four entries in turn, skipping any whose mapping is 0. All
    // entries use the facing of the newest entry.
    const std::size_t k = static_cast<std::uint32_t>(j) & 3u;
    if (o.work[12 + k] != 0) {
        const auto at = static_cast<std::uint32_t>(o.work[8 + k]);
        Effect e = Effect::pushed(TRAIL);
        e.x = wrap::signed16(static_cast<std::uint16_t>(at >> 16));
        e.y = wrap::signed16(static_cast<std::uint16_t>(at));
        e.count = 1;
        e.mapping = static_cast<std::uint16_t>(o.work[12 + k]);
        // Colour line 3.
        e.art_word = wrap::signed16(static_cast<std::uint16_t>((o.art_word.value_or(0) & 0x97FFu) | 0x6000u));
        e.facing = o.work[7] != 0 ? 1 : 0;
        e.aside = 1;
        ctx.effects.push_back(e);
    }
    // On even steps the entries shift toward index 0 and the newest takes his current state. The
    // state is packed as x in the high 16 bits and y in the low, so x 0x120 and y 0x80 give
    // 0x01200080.
    if ((j & 1) != 0) return;
    for (std::size_t i = 0; i < 3; ++i) {
        o.work[8 + i] = o.work[9 + i];
        o.work[12 + i] = o.work[13 + i];
    }
    o.work[11] = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.x) << 16 | (static_cast<std::uint32_t>(o.y) & 0xFFFFu));
    o.work[15] = o.mapping;
    o.work[7] = o.facing;
}

}  // namespace enemies::round2::guard
