/*
 * Runs the foot soldier as a state machine keyed on the routine word. load reads his timings,
 * speeds, mappings and gun from the ROM image, activate marks him active, and update steps him
 * once a tick. Walking, firing, ducking and recovering count work[1] down and check the ground,
 * falling when it is gone. Shots go through the shared Gun, and turning, falling and starting to
 * walk are helpers that update calls from those states.
 */
#include "enemies/round2/soldier.hpp"

#include <cstdlib>

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace enemies::round2::soldier {

namespace {

using play::objects::Enemy;

bool grounded(const Enemy& o, const game::terrain::Terrain& terrain) {
    // He counts as standing when the terrain 8 pixels below his y is solid.
    return terrain.solid_at(o.x, wrap::add32(o.y, 8));
}

}  // namespace

Result<Soldier> Soldier::load(rom::Image image) {
    Soldier s;
    s.walk_mapping = TRY(rom::word(image, 0x131D2));
    s.walk_frames = TRY(read::word(image, 0x131CC));
    s.aim_mapping = TRY(rom::word(image, 0x1307A));
    s.duck_mapping = TRY(rom::word(image, 0x1308E));
    s.fall_mapping = TRY(rom::word(image, 0x12F9C));
    s.walk_time = TRY(read::word(image, 0x1302E));
    s.aim_time = TRY(read::word(image, 0x13080));
    s.duck_time = TRY(read::word(image, 0x1309A));
    s.fire_time = TRY(read::word(image, 0x130BC));
    s.recover_time = TRY(read::word(image, 0x130DA));
    s.duck_recover_time = TRY(read::word(image, 0x13114));
    s.walk_speed = TRY(read::pixels(image, 0x1301C));
    s.fall_gravity = TRY(read::word(image, 0x13180));
    s.fall_vy = TRY(read::signed_word(image, 0x13186));
    s.look_x = TRY(read::word(image, 0x13240));
    s.look_y = TRY(read::word(image, 0x13244));
    s.kill_routine = TRY(rom::word(image, 0x13000));
    s.hit_routine = TRY(rom::word(image, 0x13006));
    // Muzzle and casing offsets are each read as FacingOffsets and copied into the gun's separate
    // fields.
    const FacingOffsets muzzle = FacingOffsets::of(TRY(shared::Offsets::read(image, 0x13254)));
    const FacingOffsets casing = FacingOffsets::of(TRY(shared::Offsets::read(image, 0x1325A)));
    s.gun.muzzle = muzzle.at;
    s.gun.shot_dy = muzzle.dy;
    s.gun.casing_offset = casing.at;
    s.gun.casing_dy = casing.dy;
    s.gun.casing = 0;
    s.gun.speed = TRY(read::upper_half(image, 0x1CD86));
    s.gun.mapping = TRY(rom::word(image, 0x1CD62));
    s.gun.damage = TRY(shared::shot_damage(image, 0x00));
    s.gun.sound = TRY(rom::byte(image, 0x1327F));
    s.click_sound = TRY(rom::byte(image, 0x13287));
    return s;
}

void Soldier::activate(ctx::Ctx&, Enemy& o, const play::spawns::Spawn& spawn) const {
    o.state = play::objects::ACTIVE;
    // Negative, so that his first walking step shows the first mapping.
    o.work[0] = static_cast<std::int32_t>(0xFFFF8000u | spawn.flags);
}

void Soldier::walking_step(Enemy& o, const game::terrain::Terrain& terrain) const {
    // Frames and the edge check run only on every fourth tick of flash_timer.
    if ((o.flash_timer & 3u) != 0) return;
    // A frame index outside 0 to walk_frames-1, such as the negative one from activate, restarts
    // at walk_mapping with work[0] set to 1. With walk_frames 3 the mappings go +0, +1, +2, +0.
    if (o.work[0] >= 0 && o.work[0] < walk_frames) {
        o.mapping = static_cast<std::uint16_t>(walk_mapping + static_cast<std::uint32_t>(o.work[0]));
        o.work[0] = o.work[0] + 1;
    } else {
        o.mapping = walk_mapping;
        o.work[0] = 1;
    }
    // A ledge or a wall ahead turns him round.
    const std::int32_t ahead = wrap::add32(o.x, o.facing == 0 ? 16 : -16);
    const bool floor = terrain.solid_at(ahead, o.y);
    if (!floor || terrain.solid_at(ahead, wrap::add32(o.y, -16))) {
        o.facing ^= 1;
        o.vx = wrap::neg32(o.vx);
    }
}

void Soldier::fall(Enemy& o) const {
    o.ay = fall_gravity;
    o.vy = with_whole(o.vy, fall_vy);
    // The fall halves his speed and reverses it.
    o.vx = wrap::neg32(wrap::asr(o.vx, 1));
    o.mapping = fall_mapping;
    // FALLING is above FLYING, so update only lets him move until he is off screen and then
    // removes him.
    o.routine = FALLING;
}

void Soldier::step_or_fall(Enemy& o, const game::terrain::Terrain& terrain) const {
    if (!grounded(o, terrain)) {
        fall(o);
        return;
    }
    walking_step(o, terrain);
    o.routine = WALK;
}

void Soldier::start_walking(const ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    // He faces the player: facing 1 with a negative speed when the player is to his left.
    o.facing = ctx.player_x < o.x ? 1 : 0;
    o.vx = o.facing == 1 ? wrap::neg32(walk_speed) : walk_speed;
    o.work[1] = walk_time;
    o.routine = STEP;
    // STEP is set first, and step_or_fall, run at once, either takes a step and sets WALK or drops
    // him.
    step_or_fall(o, terrain);
}

bool Soldier::shot_coming(const ctx::Ctx& ctx, const Enemy& o) const {
    const bool player_left = ctx.player_x < o.x;
    const std::uint8_t priority = ctx.current_priority();
    for (const ctx::ShotPoint& p : ctx.shot_points) {
        const std::int64_t above = std::int64_t{o.y} - p.y;
        // A shot point counts only if it is 1 to look_y pixels above him, within look_x across, on
        // the current priority and on the player's side of him; the first match is enough.
        if (above <= 0 || above > look_y) continue;
        if (std::abs(std::int64_t{p.x} - o.x) > look_x || p.priority != priority) continue;
        if ((p.x < o.x) == player_left) return true;
    }
    return false;
}

void Soldier::fire(ctx::Ctx& ctx, const Enemy& o, std::size_t pose) const {
    // A refused shot clicks; he still shows the pose.
    if (!gun.fire(ctx, o, pose)) ctx.visible_sound(o.x, o.y, click_sound);
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void Soldier::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    // Routines past FLYING are not stepped here; he is removed once off screen.
    if (o.routine > FLYING) {
        if (o.off_screen != 0) finish(o);
        return;
    }
    // The loop lets AIM, FIRED and DUCK hand over with continue, so the next routine also runs on
    // the same tick. For example, AIM fires and FIRED then takes its first tick off fire_time at
    // once.
    for (;;) {
        switch (o.routine) {
        case START:
            o.flash_timer = 0;
            o.vy = o.ax = o.ay = 0;
            // The hit and kill routines are copied into the object here, before he starts walking.
            o.hit_routine = hit_routine;
            o.kill_routine = kill_routine;
            start_walking(ctx, o, terrain);
            return;
        case STEP: step_or_fall(o, terrain); return;
        case WALK:
            if (!grounded(o, terrain)) {
                fall(o);
                return;
            }
            walking_step(o, terrain);
            o.work[1] = minus_one(o.work[1]);
            // Aiming wins when the walk timer runs out; a coming shot is only looked for while
            // walking time remains.
            if (o.work[1] < 0) {
                o.mapping = aim_mapping;
                o.work[1] = aim_time;
                o.routine = AIM;
                o.vx = 0;
            } else if (shot_coming(ctx, o)) {
                o.mapping = duck_mapping;
                o.work[1] = duck_time;
                o.work[2] = 1;
                o.routine = DUCK;
                o.vx = 0;
            }
            return;
        case AIM:
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] >= 0) return;
            fire(ctx, o, 0);
            o.work[1] = fire_time;
            // aim_mapping + 1 is the firing pose; FIRED steps back one mapping when its time is
            // up.
            o.mapping = static_cast<std::uint16_t>(o.mapping + 1u);
            o.routine = FIRED;
            continue;
        case FIRED:
            if (!grounded(o, terrain)) {
                fall(o);
                return;
            }
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] >= 0) return;
            o.work[1] = recover_time;
            o.mapping = static_cast<std::uint16_t>(o.mapping - 1u);
            o.routine = RECOVER;
            continue;
        case RECOVER:
        case DUCK_RECOVER:
            if (!grounded(o, terrain)) {
                fall(o);
                return;
            }
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] >= 0) return;
            // Both recoveries clear the ducking flag and start walking toward the player again.
            o.work[2] = 0;
            start_walking(ctx, o, terrain);
            return;
        case DUCK:
            if (!grounded(o, terrain)) {
                fall(o);
                return;
            }
            o.work[1] = minus_one(o.work[1]);
            if (o.work[1] >= 0) return;
            // Pose 1 is the low shot from the duck; AIM fires pose 0.
            fire(ctx, o, 1);
            o.work[1] = duck_recover_time;
            o.routine = DUCK_RECOVER;
            continue;
        // The hurt routine hands back the routine saved in previous_routine.
        case HURT_ROUTINE: o.routine = o.previous_routine; return;
        case LAUNCHED: {
            const play::objects::Launch& launch = ctx.shared.launch;
            o.mapping = fall_mapping;
            o.ay = launch.word_b;
            // The sign of long_c depends on which side of him the player is.
            o.vx = ctx.player_x < o.x ? launch.long_c : wrap::neg32(launch.long_c);
            o.vy = launch.long_a;
            o.routine = FLYING;
            return;
        }
        case FLYING:
            // Flight ends off screen, or on solid terrain while vy has the same sign as ay.
            if (o.off_screen != 0 || (same_sign(o.vy, o.ay) && terrain.solid_at(o.x, o.y))) {
                ctx.explode(o.x, o.y, ctx.shared.explosion);
                finish(o);
            }
            return;
        default: return;
        }
    }
}

}  // namespace enemies::round2::soldier
