/*
 * Drives one flyer per tick through a routine state machine whose states step by 4. It is held at
 * camera_y minus entry_height until the player is within trigger_width horizontally. It then
 * drops, brakes past a point brake_height short of the player's y, and rises back to it. From
 * there it repeatedly picks a glide or a swoop, levels into a pass that fires once and settles
 * into a height band, and hovers before picking again. Killed, it sinks swaying and smoking until
 * it meets terrain or leaves the screen, smoulders on the ground, then ends in a small blast.
 */
#include "enemies/round7/flyer.hpp"

#include <array>

#include "base/try.hpp"
#include "play/random.hpp"

namespace enemies::round7::flyer {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint16_t START = 0;
constexpr std::uint16_t WAIT = 4;
constexpr std::uint16_t DROP = 8;
constexpr std::uint16_t BRAKE = 12;
constexpr std::uint16_t RISE = 16;
constexpr std::uint16_t ATTACK = 20;
constexpr std::uint16_t PASS = 24;
constexpr std::uint16_t HOVER = 28;
constexpr std::uint16_t KILLED = 32;
constexpr std::uint16_t SINK = 36;
constexpr std::uint16_t GROUND = 40;

// Attack kinds kept in work[0] while the routine is ATTACK.
constexpr std::int32_t GLIDE = 0;
constexpr std::int32_t SWOOP_LEFT = 4;
constexpr std::int32_t SWOOP_RIGHT = 8;

constexpr std::uint8_t PIECE = 12;
// The sway offsets are the half turn's cosines.
constexpr std::uint32_t SWAY = rom::address::HALF_TURN;

// The player's depth below the pass height, and the horizontal distance.
std::int64_t depth(const ctx::Ctx& ctx, const Enemy& o, std::int32_t margin) {
    // A negative gap clamps to 0, so a player above the pass height always counts as zero depth.
    const std::int64_t l = std::int64_t{ctx.player_y} - (std::int64_t{o.y} + margin);
    return l < 0 ? 0 : l;
}

}  // namespace

Result<Flyer> Flyer::read(rom::Image image) {
    Flyer f;
    f.sway.reserve(SWAY_COUNT);
    // The table is read with a 4-byte stride, so only every other word of it is taken, SWAY_COUNT
    // of them.
    for (std::size_t j = 0; j < SWAY_COUNT; ++j) f.sway.push_back(TRY(rom::signed_word(image, SWAY + 4 * j)));
    f.mapping = TRY(rom::word(image, 0x1C772));
    f.wreck_mapping = TRY(rom::word(image, 0x1CA9E));
    f.entry_height = TRY(rom::word_i(image, 0x1C780));
    f.trigger_width = TRY(rom::word_i(image, 0x1C78C));
    f.drop_speed = TRY(rom::signed_word(image, 0x1C7A4));
    f.brake_height = TRY(rom::word_i(image, 0x1C7B4));
    f.brake = TRY(rom::signed_word(image, 0x1C7BE));
    f.rise_speed = TRY(rom::signed_word(image, 0x1C7D8));
    f.glide_ay = TRY(rom::signed_word(image, 0x1C828));
    // The raw_pointer reads are whole 32-bit values used directly as 16.16 speeds, not passed
    // through px or with_whole.
    f.glide_vx = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1C842)));
    f.pass_vx = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1C898)));
    f.pass_margin = TRY(rom::word_i(image, 0x1C868));
    f.swoop_left_ax = TRY(rom::signed_word(image, 0x1C8BE));
    f.swoop_right_ax = TRY(rom::signed_word(image, 0x1C934));
    f.swoop_left_vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1C8C4)));
    f.swoop_right_vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1C93A)));
    f.swoop_left_ay = TRY(rom::signed_word(image, 0x1C8CC));
    f.swoop_right_ay = TRY(rom::signed_word(image, 0x1C942));
    f.swoop_left_limit = TRY(rom::word(image, 0x1C8D2));
    f.swoop_right_limit = TRY(rom::word(image, 0x1C948));
    f.pass_ticks = TRY(rom::word_i(image, 0x1C880));
    // Both band edges are offsets from the pass height.
    const std::int32_t near_margin = TRY(rom::word_i(image, 0x1C868));
    f.band_near = near_margin + TRY(rom::word_i(image, 0x1C9C2));
    const std::int32_t far_margin = TRY(rom::word_i(image, 0x1C868));
    f.band_far = far_margin + TRY(rom::word_i(image, 0x1C9DA));
    f.shot_vx = TRY(rom::signed_word(image, 0x1CA3E));
    f.shot_vy = TRY(rom::signed_word(image, 0x1CA42));
    f.shot_mapping = TRY(rom::word(image, 0x1CA6E));
    f.damage = TRY(shot_damage_at(image, 0x1CA27));
    f.shot_sound = TRY(rom::byte(image, 0x1CA79));
    f.fall_vy = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, 0x1CAB0)));
    f.sway_start = TRY(rom::word_i(image, 0x1CADA));
    f.smoke_period = TRY(rom::word_i(image, 0x1CAD0));
    f.ground_smoke_period = TRY(rom::word_i(image, 0x1CB74));
    f.ground_ticks = TRY(rom::word_i(image, 0x1CB7E));
    f.smoke_dx = TRY(rom::signed_byte(image, 0x1CAC5));
    f.smoke_dy = TRY(rom::signed_byte(image, 0x1CACB));
    f.smoke_spread_x = TRY(rom::byte(image, 0x1CAB9));
    f.smoke_spread_y = TRY(rom::byte(image, 0x1CABF));
    std::array<std::uint16_t, SMOKE_WORDS> smoke{};
    // Words are read one per tick, so runs with step 1 turns a word repeated n times into one
    // frame of n ticks.
    for (std::size_t k = 0; k < SMOKE_WORDS; ++k) smoke[k] = TRY(rom::word(image, 0x37B8C + 2 * k));
    f.smoke_frames = runs(smoke, 1);
    return f;
}

void Flyer::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain& terrain) const {
    ctx.process_hit(o);
    switch (o.routine) {
    case START:
        stop(o);
        o.kill_routine = KILLED;
        o.mapping = mapping;
        o.routine = WAIT;
        // START falls into WAIT, so the first tick already places it and tests the trigger.
        [[fallthrough]];
    case WAIT:
        // It is placed again every waiting tick, so it follows camera_y as the view scrolls.
        o.y = wrap::sub32(ctx.camera_y, entry_height);
        // The window is half-open, player_x - trigger_width < x <= player_x + trigger_width, and
        // is worked out in 64 bits so the bounds cannot wrap.
        if (std::int64_t{ctx.player_x} - trigger_width < o.x && o.x <= std::int64_t{ctx.player_x} + trigger_width) {
            o.vy = with_whole(o.vy, drop_speed);
            o.routine = DROP;
        }
        return;
    case DROP:
        if (o.y > std::int64_t{ctx.player_y} - brake_height) {
            o.ay = brake;
            o.routine = BRAKE;
        }
        return;
    case BRAKE:
        // Once the braking acceleration has turned vy negative, a fixed rise speed replaces it.
        if (o.vy < 0) {
            o.vy = px(rise_speed);
            o.ay = 0;
            o.routine = RISE;
        }
        return;
    case RISE:
        // The rise ends at the same threshold that started the brake.
        if (o.y <= std::int64_t{ctx.player_y} - brake_height) {
            o.vy = 0;
            choose(ctx, o);
        }
        return;
    case ATTACK: attack(ctx, o); return;
    case PASS: pass(ctx, o); return;
    case HOVER:
        o.mapping = mapping;
        // The hover holds the plain mapping for the pass_ticks that PASS left in work[0], then
        // picks again.
        if (dec(o.work[0]) == 0) choose(ctx, o);
        return;
    case KILLED:
        o.mapping = wreck_mapping;
        o.ax = o.ay = o.vx = 0;
        // The work slots are reused from here: [0] sway direction, [1] sway index, [2] the x the
        // sway centres on, [3] smoke countdown.
        o.vy = fall_vy;
        o.work[0] = 0;
        o.work[1] = sway_start;
        o.work[2] = o.x;
        o.work[3] = smoke_period;
        o.routine = SINK;
        ctx.small_blast(o.x, o.y);
        return;
    case SINK: sink(ctx, o, terrain); return;
    case GROUND:
        // work[3] now paces smoke at the ground period, and work[0] counts down the ground_ticks
        // set on landing. Routine 44 has no case, so the default case ends it.
        if (dec(o.work[3]) == 0) {
            o.work[3] = ground_smoke_period;
            smoke(ctx, o.x, o.y);
        }
        if (dec(o.work[0]) == 0) o.routine = 44;
        return;
    default:
        ctx.small_blast(o.x, o.y);
        finish(o);
        return;
    }
}

void Flyer::choose(const ctx::Ctx& ctx, Enemy& o) const {
    // It glides when the depth below the pass height is less than the horizontal distance, and
    // otherwise swoops toward the player's side; e.g. depth 20 with distance 50 glides, while
    // depth 60 with distance 50 and the player left gives SWOOP_LEFT. work[1] at 0 marks the first
    // ATTACK tick.
    if (depth(ctx, o, pass_margin) < distance(ctx.player_x, o.x))
        o.work[0] = GLIDE;
    else
        o.work[0] = ctx.player_x < o.x ? SWOOP_LEFT : SWOOP_RIGHT;
    o.work[1] = 0;
    o.routine = ATTACK;
}

// Each branch sets its motion on the first tick only, when work[1] becomes 1. After that, every
// tick compares depth l with distance m: the glide levels out once l >= m, and the swoops once l
// <= m.
void Flyer::attack(ctx::Ctx& ctx, Enemy& o) const {
    const bool player_left = ctx.player_x < o.x;
    const bool first = o.work[1] == 0;
    std::int32_t pass_speed = 0;
    const std::int64_t l = depth(ctx, o, pass_margin);
    const std::int64_t m = distance(ctx.player_x, o.x);
    if (o.work[0] == GLIDE) {
        if (first) {
            o.work[1] = 1;
            o.ay = glide_ay;
            o.vx = player_left ? wrap::neg32(glide_vx) : glide_vx;
            o.vy = -1;
        } else if (static_cast<std::uint32_t>(o.vy) < 0xFFFF0000u) {
            o.vy = with_whole(o.vy, -1);
        }
        if (l < m) return;
        pass_speed = player_left ? wrap::neg32(pass_vx) : pass_vx;
    } else if (o.work[0] == SWOOP_LEFT) {
        if (first) {
            o.work[1] = 1;
            o.vx = -1;
            o.vy = swoop_left_vy;
            o.ax = swoop_left_ax;
            o.ay = swoop_left_ay;
        }
        // The whole part is compared as an unsigned word; e.g. with limit 0xFFFC, whole -6
        // (0xFFFA) and +1 both become -4, while -2 stays.
        if (static_cast<std::uint16_t>(static_cast<std::uint32_t>(o.vx) >> 16) < swoop_left_limit)
            o.vx = with_whole(o.vx, swoop_left_limit);
        if (l > m) return;
        // SWOOP_LEFT levels out at +pass_vx and SWOOP_RIGHT at -pass_vx, while the glide heads
        // toward the player's side.
        pass_speed = pass_vx;
    } else if (o.work[0] == SWOOP_RIGHT) {
        if (first) {
            o.work[1] = 1;
            o.vx = 0;
            o.vy = swoop_right_vy;
            o.ax = swoop_right_ax;
            o.ay = swoop_right_ay;
        }
        // Also unsigned; e.g. with limit 3, whole 5 and whole -1 (0xFFFF) both become 3.
        if (static_cast<std::uint16_t>(static_cast<std::uint32_t>(o.vx) >> 16) >= swoop_right_limit)
            o.vx = with_whole(o.vx, swoop_right_limit);
        if (l > m) return;
        pass_speed = wrap::neg32(pass_vx);
    } else {
        return;
    }
    // The pass speed replaces all motion, and work[0] starts the pass countdown.
    o.vx = pass_speed;
    o.vy = o.ax = o.ay = 0;
    o.work[0] = pass_ticks;
    o.routine = PASS;
}

void Flyer::pass(ctx::Ctx& ctx, Enemy& o) const {
    // It fires only on the first PASS tick, while work[0] still equals pass_ticks, and the mapping
    // alternates with work[0]'s low bit.
    if (o.work[0] == pass_ticks) fire(ctx, o);
    o.mapping = static_cast<std::uint16_t>(mapping + (static_cast<std::uint32_t>(o.work[0]) & 1u));
    const std::int64_t near = std::int64_t{ctx.player_y} - band_near;
    const std::int64_t far = std::int64_t{ctx.player_y} - band_far;
    // y moves one unit a tick toward the band far < y <= near, measured from the player's y.
    if (o.y > near)
        o.y = wrap::add32(o.y, -1);
    else if (o.y <= far)
        o.y = wrap::add32(o.y, 1);
    if (o.work[0] != 0) dec(o.work[0]);
    // At 0 the countdown holds, and it keeps moving until it is inside the band; only then does it
    // hover.
    if (o.work[0] == 0 && far < o.y && o.y <= near) {
        o.vx = 0;
        o.work[0] = pass_ticks;
        o.routine = HOVER;
    }
}

void Flyer::fire(ctx::Ctx& ctx, const Enemy& o) const {
    const std::int32_t v = ctx.player_x < o.x ? wrap::neg32(shot_vx) : shot_vx;
    Projectile p = Projectile::enemy_shot();
    p.x = o.x;
    p.y = o.y;
    p.vx = px(v);
    p.vy = px(shot_vy);
    // Bit 15 of the speed is its sign for magnitudes under 0x8000, so a leftward shot gets facing
    // 1.
    p.facing = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> 15) & 1u);
    p.mapping = shot_mapping;
    p.contact_damage = damage;
    // The sound plays only when shoot_capped returns true for the shot under SHOT_CAP.
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.visible_sound(o.x, o.y, shot_sound);
}

void Flyer::sink(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    // Leaving the screen ends it at once with a small blast.
    if (o.off_screen != 0) {
        ctx.small_blast(o.x, o.y);
        finish(o);
        return;
    }
    // The sway index moves by 2 a tick, up while work[0] is 1 and down while it is 0, and reflects
    // at the ends. E.g. 64 going up becomes (62 - 64) & 0x3F = 62 going down, and 0 going down
    // becomes 2 going up.
    std::int32_t i = o.work[1];
    if (o.work[0] != 0) {
        i = wrap::add32(i, 2);
        if (i > 64) {
            o.work[0] = 0;
            i = wrap::sub32(62, o.work[1]) & 0x3F;
        }
    } else {
        i = wrap::add32(i, -2);
        if (i < 0) {
            o.work[0] = 1;
            i = wrap::sub32(2, o.work[1]);
        }
    }
    o.work[1] = i;
    // An index outside sway gives offset 0. The entry is shifted right arithmetically by 8, and x
    // is set fresh from the centre in work[2] rather than accumulated.
    const std::int32_t offset = i >= 0 && static_cast<std::size_t>(i) < sway.size() ? wrap::asr(sway[static_cast<std::size_t>(i)], 8) : 0;
    o.x = wrap::add32(o.work[2], offset);
    if (dec(o.work[3]) == 0) {
        o.work[3] = smoke_period;
        smoke(ctx, o.x, o.y);
    }
    // On terrain the fall stops, and work[0] turns from sway direction into the ground countdown.
    if (terrain.solid_at(o.x, o.y)) {
        o.work[3] = ground_smoke_period;
        o.vy = 0;
        o.work[0] = ground_ticks;
        o.routine = GROUND;
    }
}

void Flyer::smoke(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // Two random values are drawn from the seed, and ctx.random moves two steps on.
    const std::uint16_t r = ctx.random;
    ctx.random = random::after(r, 2);
    const auto spread = [](std::int32_t half, std::uint32_t random) {
        // (2 * half * b) >> 8 - half maps a byte b to about -half..+half; e.g. half 8 gives -8 at
        // 0, 0 at 128 and 7 at 255.
        return wrap::asr(static_cast<std::int32_t>(2 * half * static_cast<std::int32_t>(random & 0xFFu)), 8) - half;
    };
    const std::int32_t px = wrap::add32(wrap::add32(x, smoke_dx), spread(smoke_spread_x, random::after(r)));
    const std::int32_t py = wrap::add32(wrap::add32(y, smoke_dy), spread(smoke_spread_y, random::after(r, 2)));
    std::uint32_t before = 0;
    // Each frame becomes an effect at the same point, delayed by the earlier frames' ticks plus
    // one, so the frames show one after another; zero-tick frames are skipped.
    for (const Frame& f : smoke_frames) {
        if (f.ticks == 0) continue;
        Effect e = Effect::pushed(PIECE);
        e.x = px;
        e.y = py;
        e.count = f.ticks;
        e.mapping = f.mapping;
        e.delay = static_cast<std::uint16_t>(before + 1u);
        ctx.effects.push_back(e);
        before += f.ticks;
    }
}

}  // namespace enemies::round7::flyer
