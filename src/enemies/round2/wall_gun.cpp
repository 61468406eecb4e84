/*
 * Drives a wall-mounted gun whose routine words step through START, WAIT, the optional SLIDE_OUT
 * and SLIDE_BACK, AIM and FIRING, with a hurt pause and a burst on death. update runs the per-tick
 * hit check, then dispatches on the routine. wait and aim reset the timer in work[1], animate
 * advances work[2] through a frame list, and fire builds the shot, its flash, the casing and the
 * sound. A sliding gun slides out while the player is inside its vertical window, aims and fires,
 * and slides back once the player leaves it.
 */
#include "enemies/round2/wall_gun.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace enemies::round2::wall_gun {

namespace {

using play::objects::Enemy;

constexpr std::size_t FRAME_TABLE = 0x192BE;
constexpr std::uint16_t HURT_AT = 0x14;
constexpr std::uint16_t KILLED_AT = 0x18;
constexpr std::uint8_t FLASH = 17;

}  // namespace

Result<WallGun> WallGun::load(rom::Image image) {
    WallGun g;
    // Five words of the routine's table; the first, third and fifth are
    // never used.
    TRY(rom::word(image, 0x192BE));
    g.rest_mapping = TRY(rom::word(image, 0x192C0));
    TRY(rom::word(image, 0x192C2));
    g.aim_mapping = TRY(rom::word(image, 0x192C4));
    TRY(rom::word(image, 0x192C6));
    // All three frame lists are read against the same FRAME_TABLE base.
    g.open_frames = TRY(shared::frame_list(image, 0x19404, FRAME_TABLE));
    g.close_frames = TRY(shared::frame_list(image, 0x1945A, FRAME_TABLE));
    g.fire_frames = TRY(shared::frame_list(image, 0x19484, FRAME_TABLE));
    g.slide_distance = TRY(read::word(image, 0x19318));
    g.wait_time = TRY(read::word(image, 0x19386));
    g.slide_steps = TRY(read::word(image, 0x193CE));
    g.slide_speed = TRY(read::long_value(image, 0x193D8));
    g.aim_time = TRY(read::word(image, 0x194E4));
    g.range_dy = TRY(read::word(image, 0x19336));
    g.range = TRY(read::word(image, 0x1933A));
    g.muzzle_dx = TRY(read::signed_word(image, 0x19584));
    g.muzzle_dy = TRY(read::signed_word(image, 0x195A6));
    g.angle = TRY(rom::word(image, 0x19580));
    g.shot_mapping = TRY(rom::word(image, 0x3041A));
    g.damage = TRY(shared::shot_damage(image, 0x2A));
    g.casing = FacingOffsets::of(TRY(shared::Offsets::read(image, 0x19602)));
    g.sound = TRY(rom::byte(image, 0x1955B));
    return g;
}

std::uint8_t WallGun::reaction(const Enemy& o) const {
    switch (o.routine) {
    case WAIT: case SLIDE_OUT: case SLIDE_BACK: case FIRING: case AIM: return DEFAULT;
    default: return PASSES;
    }
}

bool WallGun::animate(Enemy& o, const std::vector<shared::FrameEntry>& frames) const {
    // Only the low 16 bits of the counter are compared, while the stored counter wraps at 256.
    const auto step = static_cast<std::uint32_t>(o.work[2]) & 0xFFFFu;
    for (const shared::FrameEntry& f : frames) {
        // The first entry whose duration is at least the step wins, so durations act as rising
        // limits: with {3, 7}, steps 0 to 3 show the first mapping, steps 4 to 7 the second, and
        // step 8 returns false.
        if (f.duration < step) continue;
        o.mapping = f.mapping;
        o.work[2] = (o.work[2] + 1) & 0xFF;
        return true;
    }
    // The animation has run out.
    return false;
}

void WallGun::wait(Enemy& o) const {
    o.routine = WAIT;
    o.work[1] = wait_time;
    o.work[2] = 0;
}

void WallGun::aim(Enemy& o) const {
    o.routine = AIM;
    o.work[1] = aim_time;
    o.mapping = aim_mapping;
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void WallGun::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    const std::uint16_t flags = ctx.spawn_flags;
    const bool sliding = bit(flags, 1) != 0;
    const bool mirrored = bit(flags, 0) != 0;
    // A sliding gun that has left the screen is removed, but only after START has cleared
    // off_screen on its first tick.
    if (sliding && o.off_screen != 0 && o.routine != START) {
        finish(o);
        return;
    }
    const std::uint8_t hit = ctx.process_hit(o);
    // HURT_PAUSE primes the countdown that HURT_ROUTINE runs down before it restores
    // previous_routine.
    if (hit == play::objects::HIT_HURT) o.work[3] = HURT_PAUSE;
    if (hit == play::objects::HIT_HURT || hit == play::objects::HIT_KILLED) return;
    switch (o.routine) {
    case START:
        o.off_screen = 0;
        stop(o);
        // An unmirrored gun faces 1, a mirrored one 0.
        o.facing = static_cast<std::uint8_t>(1 - bit(flags, 0));
        // A sliding gun starts inside the wall.
        if (sliding) o.x = wrap::add32(o.x, mirrored ? wrap::neg32(slide_distance) : slide_distance);
        o.mapping = rest_mapping;
        // 0x14 and 0x18 equal HURT_ROUTINE and KILLED.
        o.hit_routine = HURT_AT;
        o.kill_routine = KILLED_AT;
        o.routine = WAIT;
        o.work[0] = 0;
        o.work[1] = wait_time;
        o.work[2] = 0;
        return;
    case WAIT: {
        o.work[1] = minus_one(o.work[1]);
        // Only on the tick the timer reaches 0.
        if (o.work[1] != 0) return;
        const auto dy = static_cast<std::uint32_t>(wrap::add32(wrap::add32(o.y, wrap::neg32(ctx.player_y)), range_dy));
        // The unsigned 16-bit compare tests a window in one step: the player is in range when y +
        // range_dy - range < player_y <= y + range_dy. With y 100, range_dy 32 and range 64,
        // player_y from 69 to 132 passes.
        const bool in_range = (dy & 0xFFFFu) < static_cast<std::uint32_t>(range);
        if (sliding) {
            if (in_range) {
                o.routine = SLIDE_OUT;
            } else {
                // Only the animation counter is reset; work[0] keeps the slide position, which
                // SLIDE_BACK counts down to 0.
                o.routine = SLIDE_BACK;
                o.work[2] = 0;
            }
        } else if (in_range) {
            aim(o);
        } else {
            wait(o);
        }
        return;
    }
    case SLIDE_OUT:
        // A gun already fully out goes straight to aim on its first SLIDE_OUT tick; this happens
        // when it is back in WAIT after firing and the player is still in range.
        if (o.work[0] == slide_steps) {
            aim(o);
            return;
        }
        // An unmirrored gun moves by the negated speed, opposite to the START offset into the
        // wall.
        play::objects::advance(o.x, o.x_fraction, mirrored ? slide_speed : wrap::neg32(slide_speed));
        o.work[0] = o.work[0] + 1;
        // Restarting the counter loops the opening animation for as long as the slide lasts.
        if (!animate(o, open_frames)) o.work[2] = 0;
        return;
    case SLIDE_BACK:
        if (o.work[0] == 0) {
            wait(o);
            return;
        }
        play::objects::advance(o.x, o.x_fraction, mirrored ? wrap::neg32(slide_speed) : slide_speed);
        o.work[0] = minus_one(o.work[0]);
        if (!animate(o, close_frames)) o.work[2] = 0;
        return;
    case FIRING:
        if (!animate(o, fire_frames)) wait(o);
        return;
    case HURT_ROUTINE:
        o.work[3] = minus_one(o.work[3]);
        if (o.work[3] <= 0) o.routine = o.previous_routine;
        return;
    case KILLED:
        ctx.burst(o.x, o.y);
        finish(o);
        return;
    default:
        // AIM and any routine not listed above land here; the aim_time countdown fires on the tick
        // it reaches 0.
        o.work[1] = minus_one(o.work[1]);
        if (o.work[1] != 0) return;
        o.routine = FIRING;
        o.work[2] = 0;
        fire(ctx, o, flags);
        return;
    }
}

void WallGun::fire(ctx::Ctx& ctx, const Enemy& o, std::uint16_t spawn_flags) const {
    const std::int64_t dx = std::int64_t{o.x} - ctx.camera_x;
    // The gun fires only when its x is within -32 to 351 of the camera; otherwise nothing is
    // spawned.
    if (dx < -32 || dx > 351) return;
    const bool mirrored = bit(spawn_flags, 0) != 0;
    const std::uint32_t d = mirrored ? 0 : angle;
    const std::int32_t s = ctx.shared.sine.values[d & 1023];
    // A turn is 1024 steps, so +256 is a quarter turn ahead and gives the cosine. A mirrored gun
    // always uses index 0.
    const std::int32_t c = ctx.shared.sine.values[(d + 256) & 1023];
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    shot.x = wrap::add32(o.x, mirrored ? wrap::neg32(muzzle_dx) : muzzle_dx);
    shot.y = wrap::add32(o.y, muzzle_dy);
    const auto scale = static_cast<std::uint32_t>(shift) & 31u;
    // vx is scaled by 4.25 and vy by 4 before the shift. With the default shift of 2 that gives
    // 17c and 16s; for example, c = 256 gives 1088 << 2 = 4352.
    shot.vx = static_cast<std::int32_t>(static_cast<std::uint32_t>(4 * c + wrap::asr(c, 2)) << scale);
    shot.vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(4 * s) << scale);
    shot.mapping = shot_mapping;
    shot.contact_damage = damage;
    shot.pass_through = 1;
    shot.lifetime = 0xFFFF;
    // The position is saved before shot is moved into shoot_capped.
    const std::int32_t x = shot.x;
    const std::int32_t y = shot.y;
    // When shoot_capped refuses the shot, the flash, casing and sound are skipped too.
    if (!ctx.shoot_capped(std::move(shot), 8)) return;
    play::objects::Effect flash = play::objects::Effect::pushed(FLASH);
    flash.x = x;
    flash.y = y;
    flash.mapping = ctx.shared.pair_frames.empty() ? std::uint16_t{0} : ctx.shared.pair_frames.front().mapping;
    ctx.effects.push_back(flash);
    const Point at = casing.at[o.facing & 1u];
    ctx.casing(wrap::add32(o.x, at.x), wrap::add32(wrap::add32(o.y, at.y), casing.dy[0]), o.facing == 1, 0);
    ctx.effect_sound(sound);
}

}  // namespace enemies::round2::wall_gun
