/*
 * Reads the spitter's tuning from fixed cartridge addresses and runs its per-tick routine machine.
 * update dispatches on o.routine: WATCH waits for the player, and LUNGE and LUNGING run a number
 * of lunges. PLAY then steps through the frame list, whose actions lead through WIND_UP, SPIT and
 * HOLD and back into PLAY. When the list runs out, turn_step returns it to LUNGE. Blob and Bubbles
 * hold the shot and bubble-burst settings read at load. All per-object state lives in the Enemy
 * work slots, which update and its helpers share.
 */
#include "enemies/round3/spitter.hpp"

#include "base/try.hpp"
#include "enemies/shared.hpp"
#include "play/random.hpp"

namespace enemies::round3::spitter {

namespace {

using play::objects::Enemy;

constexpr std::uint8_t BOUNCING = 12;
constexpr std::int32_t BUBBLE_LIFE = 16;
// Base of the frame list: 4 bytes per entry, a mapping word followed by an action word.
constexpr std::size_t FRAMES = 0x18068;

}  // namespace

Result<Blob> Blob::load(rom::Image image) {
    Blob b;
    b.dx[0] = TRY(read::signed_word(image, 0x1834A));
    b.dy[0] = TRY(read::signed_word(image, 0x1834C));
    b.dx[1] = TRY(read::signed_word(image, 0x1834E));
    b.dy[1] = TRY(read::signed_word(image, 0x18350));
    b.vx = TRY(read::long_value(image, 0x18390));
    b.vy = TRY(read::long_value(image, 0x183A0));
    b.gravity = TRY(rom::word(image, 0x183A8));
    b.mapping = TRY(rom::word(image, 0x18348));
    const std::uint8_t code = TRY(rom::byte(image, 0x18353));
    b.damage = TRY(shared::shot_damage(image, code));
    return b;
}

Result<Bubbles> Bubbles::load(rom::Image image) {
    Bubbles b;
    // The stored byte is one less than the count, so 0 gives one bubble and 0xFF gives 256.
    b.count = TRY(rom::byte(image, 0x18281)) + 1;
    b.x_mask = TRY(rom::word(image, 0x182C2));
    b.x_offset = TRY(rom::word(image, 0x182C6));
    b.y_mask = TRY(rom::word(image, 0x182D4));
    b.angle_mask = TRY(rom::word(image, 0x182E4));
    b.angle_base = TRY(rom::word(image, 0x182E8));
    b.gravity = TRY(rom::word(image, 0x18300));
    b.tile_word = TRY(rom::word(image, 0x18306));
    b.mapping = TRY(rom::word(image, 0x1829E));
    return b;
}

void Bubbles::spawn(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // Each bubble takes three successive random values from the shared seed. s1 jitters x, s2
    // lifts y, and s3 picks the angle. The seed is left at s3, so the next bubble or any later
    // random use continues from there.
    for (std::int32_t n = 0; n < count; ++n) {
        const std::uint16_t s = ctx.random;
        const auto s1 = random::after(s);
        const auto s2 = random::after(s, 2);
        const auto s3 = random::after(s, 3);
        ctx.random = s3;
        const std::uint32_t a = (angle_mask & s3) + angle_base;
        const std::int32_t sn = sine(ctx, a);
        const std::int32_t cs = cosine(ctx, a);
        play::objects::Effect e = play::objects::Effect::pushed(BOUNCING);
        e.x = add(x, (x_mask & s1) - x_offset);
        e.y = add(y, -(y_mask & s2));
        // vx is 8*cs plus a quarter of cs doubled, about 8.5 times the cosine. For example, cs =
        // 256 gives 2048 + 128 = 2176, while vy is a plain 8 times the sine.
        e.vx = 8 * cs + 2 * wrap::asr(cs, 2);
        e.vy = 8 * sn;
        e.ay = gravity;
        e.count = BUBBLE_LIFE;
        e.mapping = mapping;
        e.art_word = wrap::signed16(tile_word);
        ctx.effects.push_back(e);
    }
}

Result<Spitter> Spitter::load(rom::Image image) {
    Spitter s;
    for (std::size_t k = 0; k < MAX_FRAMES; ++k) {
        // The list ends at the first mapping with bit 15 set, or after MAX_FRAMES entries,
        // whichever comes first.
        const std::uint16_t mapping = TRY(rom::word(image, FRAMES + 4 * k));
        if ((mapping & 0x8000) != 0) break;
        s.frames.push_back(Frame{mapping, TRY(rom::word(image, FRAMES + 4 * k + 2))});
    }
    // START and LUNGE read frames.front(), so an empty list is refused here instead of at run
    // time.
    if (s.frames.empty()) return std::unexpected(std::string("empty Enemy98 frame list"));
    s.wind_up_mapping = TRY(rom::word(image, 0x18064));
    s.spit_mapping = TRY(rom::word(image, 0x18066));
    s.hurt_routine = TRY(rom::word(image, 0x180EA));
    TRY(rom::word(image, 0x180F0));
    s.turn_count = TRY(read::word(image, 0x180F6));
    s.notice_range = TRY(read::word(image, 0x18116));
    s.lunge_speed = TRY(read::long_value(image, 0x1812A));
    s.lunge_acceleration = TRY(read::signed_word(image, 0x18130));
    s.pause_mask = TRY(rom::word(image, 0x18180));
    s.sound = TRY(rom::byte(image, 0x18199));
    s.wind_up_time = TRY(read::word(image, 0x181DC));
    s.spit_time = TRY(read::word(image, 0x1820E));
    s.blob = TRY(Blob::load(image));
    s.bubbles = TRY(Bubbles::load(image));
    return s;
}

// work[4] counts down once per call. When it drops below zero it reloads turn_count and flips the
// lunge direction in work[5]. With turn_count 2, the direction flips on every third call.
void Spitter::turn_step(Enemy& o) const {
    o.work[4] = add(o.work[4], -1);
    if (o.work[4] < 0) {
        o.work[4] = turn_count;
        o.work[5] ^= 1;
    }
    o.routine = LUNGE;
}

void Spitter::spit(ctx::Ctx& ctx, Enemy& o) const {
    o.mapping = spit_mapping;
    // facing is 1 when the player is at or to the right of the spitter, which selects the second
    // origin offset and a positive vx.
    const std::size_t f = o.facing != 0 ? 1 : 0;
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.x = add(o.x, blob.dx[f]);
    p.y = add(o.y, blob.dy[f]);
    p.art_word = wrap::signed16(ctx.base(CODE));
    p.step_x = 0;
    p.vx = o.facing != 0 ? blob.vx : wrap::neg32(blob.vx);
    p.vy = blob.vy;
    p.ax = 0;
    p.ay = blob.gravity;
    p.mapping = blob.mapping;
    const auto next = static_cast<std::uint16_t>(blob.mapping + 1);
    // The shot cycles through its mapping and the next one, each shown for two steps of the cycle.
    p.frame_cycle = std::array<play::objects::CycleFrame, 4>{
        {{blob.mapping, 0, 0}, {blob.mapping, 0, 0}, {next, 0, 0}, {next, 0, 0}}};
    p.contact_damage = blob.damage;
    ctx.shoot_capped(std::move(p), BLOB_CAP);
    o.routine = HOLD;
}

// work[1] holds the frame's n. The spit's own tick makes the first call, so with n = 2 the count
// goes 1, 0, -1 and PLAY resumes on the third call.
void Spitter::hold(ctx::Ctx& ctx, Enemy& o) const {
    o.work[1] = add(o.work[1], -1);
    if (o.work[1] < 0) {
        o.routine = PLAY;
        ctx.visible_sound(o.x, o.y, sound);
    }
}

// Kept whole: the per-tick work, then one short case per routine word in the
// order of the cartridge's jump table.
void Spitter::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // Facing is recomputed every tick before hits and routines, so spit always uses the current
    // side.
    o.facing = ctx.player_x >= o.x ? 1 : 0;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // Only WIND_UP, SPIT and HOLD take hits, and a registered hit ends the tick without running
    // the routine.
    if (vulnerable(o.routine) && ctx.process_hit(o) != play::objects::HIT_NONE) return;
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        o.hit_routine = hurt_routine;
        o.work[3] = 0;
        o.work[4] = turn_count;
        o.mapping = frames.front().mapping;
        o.routine = WATCH;
        [[fallthrough]];
    case WATCH:
        // START falls through, so a spitter can start its first lunge on the very tick it starts.
        if (distance(ctx.player_x, o.x) < notice_range) o.routine = LUNGE;
        break;
    case LUNGE:
        o.mapping = frames.front().mapping;
        o.vx = o.work[5] != 0 ? lunge_speed : wrap::neg32(lunge_speed);
        o.ax = o.work[5] != 0 ? lunge_acceleration : wrap::neg32(lunge_acceleration);
        o.routine = LUNGING;
        break;
    case LUNGING:
        // The word test of the routine: bit 15 of the acceleration against the
        // velocity's sign.
        if (((static_cast<std::uint32_t>(o.ax) >> 15) & 1u) != (o.vx < 0 ? 1u : 0u)) break;
        o.work[3] = add(o.work[3], -1);
        // work[3] counts the extra lunges left. START leaves it at 0, so the first lunge goes
        // straight to PLAY with the count at -1.
        if (o.work[3] >= 0) {
            turn_step(o);
            break;
        }
        // The next pass gets a random lunge count masked by pause_mask. The frame index and
        // flash_timer are reset so PLAY starts at frame 0.
        o.work[3] = pause_mask & random::next(ctx.random);
        o.flash_timer = 0;
        o.work[0] = 0;
        stop(o);
        o.routine = PLAY;
        ctx.visible_sound(o.x, o.y, sound);
        break;
    case PLAY: {
        // flash_timer rises by one each tick and was zeroed on entry, so PLAY advances one frame
        // every 8 ticks.
        if ((o.flash_timer & 7) != 0) break;
        const auto k = static_cast<std::size_t>(static_cast<std::uint32_t>(o.work[0]));
        // The index advances before the action runs, so returning from HOLD resumes at the
        // following frame.
        o.work[0] = add(o.work[0], 1);
        if (k >= frames.size()) {
            turn_step(o);
            break;
        }
        const Frame& frame = frames[k];
        o.mapping = frame.mapping;
        if ((frame.action & 0xFF) != 0) {
            o.work[1] = frame.action & 0xFF;
            o.work[2] = wind_up_time;
            o.routine = WIND_UP;
        } else if (frame.action != 0) {
            bubbles.spawn(ctx, o.x, o.y);
        }
        break;
    }
    case WIND_UP:
        o.work[2] = add(o.work[2], -1);
        if (o.work[2] >= 0) break;
        o.mapping = wind_up_mapping;
        o.routine = SPIT;
        // A spit_time of 0 leaves the count at -1, so the shot is fired in this same tick.
        o.work[2] = add(spit_time, -1);
        if (o.work[2] < 0) {
            spit(ctx, o);
            hold(ctx, o);
        }
        break;
    case SPIT:
        o.work[2] = add(o.work[2], -1);
        if (o.work[2] >= 0) break;
        spit(ctx, o);
        hold(ctx, o);
        break;
    case HOLD: hold(ctx, o); break;
    case EXPLODE:
        ctx.explode(o.x, o.y, ctx.shared.explosion);
        finish(o);
        break;
    default:
        // Any routine word not handled above returns to previous_routine with the hold count
        // cleared.
        o.work[1] = 0;
        o.routine = o.previous_routine;
        break;
    }
}

}  // namespace enemies::round3::spitter
