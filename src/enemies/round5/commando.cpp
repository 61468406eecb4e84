#include "enemies/round5/commando.hpp"

#include <algorithm>

#include "base/try.hpp"

namespace enemies::round5::commando {

namespace {

using play::objects::Enemy;

constexpr std::uint8_t BOUNCING = 12;
constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::int32_t AFTERIMAGE_LIFE = 240;
constexpr std::int32_t ENTRANCE_STEPS = 8;
constexpr std::uint8_t MARKER = 6;
constexpr std::uint8_t FLASH_LINE = 1;

// Facing 0 negates v and facing 1 keeps it, so one loaded speed or acceleration serves both
// directions.
std::int32_t toward(std::int32_t v, std::uint8_t facing) { return facing == 0 ? wrap::neg32(v) : v; }

}  // namespace

Result<Commando> Commando::load(rom::Image image) {
    Commando c;
    for (std::size_t k = 0; k < c.health_palette.size(); ++k) c.health_palette[k] = TRY(rom::byte(image, 0x13762 + k));
    // Seven palettes of six words each, twelve bytes apart; recolour picks one through the 32
    // health bytes.
    for (std::size_t p = 0; p < c.palettes.size(); ++p)
        for (std::size_t k = 0; k < c.palettes[p].size(); ++k)
            c.palettes[p][k] = TRY(rom::word(image, 0x13782 + 12 * p + 2 * k));
    c.flash_colour = TRY(rom::word(image, 0x13850));
    c.entry_dx = TRY(read::word(image, 0x13BE8));
    c.entry_y = TRY(read::word(image, 0x13BF0));
    c.entry_mapping = TRY(rom::word(image, 0x137D6));
    c.stand_mapping = TRY(rom::word(image, 0x13912));
    c.charge_mapping = TRY(rom::word(image, 0x139EA));
    c.recover_mapping = TRY(rom::word(image, 0x13BCE));
    c.wait = TRY(read::word(image, 0x13918));
    c.dash2_delay = TRY(read::word(image, 0x13982));
    c.charge = TRY(read::word(image, 0x139D6));
    c.volley = TRY(read::word(image, 0x139DC));
    c.shot_hold = TRY(read::word(image, 0x13A22));
    c.shot_recover = TRY(read::word(image, 0x13A3A));
    c.passes = TRY(read::word(image, 0x139D0));
    c.hurt_threshold = TRY(read::word(image, 0x13A76));
    c.dash2_vx = TRY(read::signed_word(image, 0x13C6E));
    c.dash2_ax = TRY(read::signed_word(image, 0x13C72));
    c.dash_vx = TRY(read::signed_word(image, 0x13C78));
    c.dash_ax = TRY(read::signed_word(image, 0x13C7C));
    c.return_dx[0] = TRY(read::signed_word(image, 0x13A8C));
    c.return_dx[1] = TRY(read::signed_word(image, 0x13A98));
    c.vulnerable_from = TRY(read::word(image, 0x13C44));
    c.reach_dx = TRY(read::word(image, 0x13C4E));
    c.reach = TRY(read::word(image, 0x13C5A));
    c.hit_routine = TRY(rom::word(image, 0x13882));
    c.kill_routine = TRY(rom::word(image, 0x13888));
    c.flash_time = TRY(read::word(image, rom::address::HIT_FLASH_TIME));
    c.afterimage_delay = TRY(rom::word(image, 0x13E84));
    c.dash_sound = TRY(rom::byte(image, 0x1394B));
    // Each muzzle reads an x word and a y word, with the pairs four bytes apart.
    for (std::size_t k = 0; k < c.muzzles.size(); ++k)
        c.muzzles[k] = Point{TRY(read::signed_word(image, 0x137D8 + 4 * k)), TRY(read::signed_word(image, 0x137DA + 4 * k))};
    c.shot_ax = TRY(read::signed_word(image, 0x137E0));
    c.shot_speed = TRY(read::signed_word(image, 0x137E2));
    c.shot_frames = TRY(rom::sequence(image, 0x1DC40));
    c.shot_damage = TRY(shared::shot_damage(image, 0x25));
    c.shot_sound = TRY(rom::byte(image, 0x13A15));
    c.puff_mask = TRY(rom::word(image, 0x13AD0));
    c.death_puffs = TRY(read::word(image, 0x13ABA));
    c.puff_sound = TRY(rom::byte(image, 0x13AD5));
    c.explosion = TRY(shared::ExplosionSpec::read(image, 0x13AF3, 0x13AE9, rom::address::EXPLOSION_B_SOUND));
    c.explosion_sound = TRY(rom::byte(image, 0x13B19));
    c.after_explosion = TRY(read::word(image, 0x13B10));
    c.after_jingle = TRY(read::word(image, rom::address::JINGLE_WAIT));
    c.jingle = TRY(read::music(image, rom::address::JINGLE));
    return c;
}

std::uint8_t Commando::reaction(const Enemy& o) const {
    // Before vulnerable_from he cannot be hit at all. After it, a hit lands only while update's
    // last reach check set work[6], no flash is running (work[1] below zero), and his routine is
    // still below hit_routine.
    if (o.routine < vulnerable_from) return PASSES;
    return o.work[6] != 0 && o.work[1] < 0 && o.routine < hit_routine ? DEFAULT : PASSES;
}

void Commando::afterimage(std::uint16_t delay, const ctx::GraphicsBases& bases,
                          std::vector<play::objects::Effect>& effects, const Enemy& o) {
    play::objects::Effect e = play::objects::Effect::pushed(BOUNCING);
    e.x = o.x;
    e.y = o.y;
    e.vx = o.vx;
    e.ax = o.ax;
    e.count = AFTERIMAGE_LIFE;
    // A slide that is slowing down (speed and acceleration of opposite sign) gets a life of
    // exactly the ticks it takes to stop. For example, vx 0x40000 and ax -0x2000 give -32, so 32
    // ticks. The division is done in 64 bits and made positive; other slides keep the fixed 240.
    if (o.ax != 0 && !same_sign(o.vx, o.ax)) {
        const std::int64_t ticks = std::int64_t{o.vx} / o.ax;
        e.count = static_cast<std::int32_t>(ticks < 0 ? -ticks : ticks);
    }
    e.mapping = o.mapping;
    const auto base = bases.find(CODE);
    // Art comes from the graphics base registered for CODE, or from the default when none is
    // registered.
    e.art_word = wrap::signed16(base == bases.end() ? ctx::DEFAULT_BASE : base->second);
    e.delay = static_cast<std::uint16_t>(delay + 1u);
    e.facing = o.facing;
    e.blinks = 1;
    effects.push_back(e);
}

void Commando::dash(ctx::Ctx& ctx, Enemy& o, std::int32_t vx, std::int32_t ax, std::uint16_t routine) const {
    // Only the whole part of the speed is replaced, mirrored by facing. The afterimage copies vx
    // and ax, so both must be set before it is made.
    o.vx = with_whole(o.vx, toward(vx, o.facing));
    o.ax = toward(ax, o.facing);
    o.work[0] = 3;
    o.routine = routine;
    afterimage(afterimage_delay, ctx.graphics_bases, ctx.effects, o);
}

void Commando::first_dash(ctx::Ctx& ctx, Enemy& o) const {
    dash(ctx, o, dash_vx, dash_ax, DASHING);
    ctx.effect_sound(dash_sound);
}

void Commando::fire(ctx::Ctx& ctx, Enemy& o) const {
    // f is 1 when the player is left of the commando; it picks that muzzle and mirrors speed and
    // acceleration below.
    const std::size_t f = ctx.player_x < o.x ? 1 : 0;
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, muzzles[f].x);
    p.y = wrap::add32(o.y, muzzles[f].y);
    p.vx = px(shot_speed);
    p.ax = shot_ax;
    if (f == 1) {
        p.vx = wrap::neg32(p.vx);
        p.ax = wrap::neg32(p.ax);
    }
    p.mapping = shot_frames.empty() ? 0 : shot_frames.front();
    p.contact_damage = shot_damage;
    p.box_mode = 1;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
    // The report plays whether or not the shot went.
    ctx.effect_sound(shot_sound);
    // Whichever routine called it, fire leaves the commando in SHOT_HOLD with the hold timer, so
    // FIRE gets no tick of its own when reached from CHARGING or RECOVER.
    o.routine = SHOT_HOLD;
    o.work[0] = shot_hold;
    o.mapping = charge_mapping;
}

void Commando::routine_step(ctx::Ctx& ctx, Enemy& o) const {
    // This is the damage taken since work[2] was last set. With work[2] 20, health 14 and
    // hurt_threshold 6, it is true.
    const bool hurt_enough = o.work[2] - o.health >= hurt_threshold;
    switch (o.routine) {
    case START:
    case WAIT_FLAG:
    case ENTER:
    case CYCLE:
        entrance(ctx, o);
        return;
    case STAND:
    case STANDING:
    case DASHING:
    case DASH2_WAIT:
    case SLIDING:
        dashes(ctx, o, hurt_enough);
        return;
    case CHARGING:
    case FIRE:
    case SHOT_HOLD:
    case RECOVER:
        volleys(ctx, o, hurt_enough);
        return;
    // Covers the loaded hit and kill routines and the death routines.
    default:
        hurt_or_die(ctx, o);
        return;
    }
}

// The entrance: he waits off screen for the game flag, walks in, and starts
// the cycle.
void Commando::entrance(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START:
        // He stays hidden and still until the flag. work[1] -1 means no flash, and work[2] starts
        // the damage count from full health.
        o.flash_timer = 0;
        o.mapping = 0;
        o.x = o.y = 0;
        stop(o);
        o.hit_routine = hit_routine;
        o.kill_routine = kill_routine;
        o.work[1] = -1;
        o.work[2] = o.health;
        o.routine = WAIT_FLAG;
        [[fallthrough]];
    case WAIT_FLAG:
        // Bit 0 of the game flags releases him. He appears at a fixed offset from the camera and
        // raises the marker that grenadiers look for in the snapshot.
        if ((ctx.game_flags & 1) == 0) return;
        o.x = wrap::add32(ctx.camera_x, entry_dx);
        o.y = entry_y;
        o.mapping = entry_mapping;
        o.work[19] = ENTRANCE_MARKER;
        o.work[5] = 0;
        o.routine = ENTER;
        return;
    case ENTER:
        // One step is taken each tick the flash_timer is a multiple of four, so the eight steps
        // take 29 to 32 ticks depending on its phase; then the marker is dropped.
        if (o.flash_timer % 4 == 0) ++o.work[5];
        if (o.work[5] != ENTRANCE_STEPS) return;
        o.work[19] = 0;
        [[fallthrough]];
    case CYCLE:
        o.work[4] = passes;
        o.routine = STAND;
        return;
    }
}

// The dashes: he stands, dashes across and off the screen, and comes back
// for another pass; hurt enough, or out of passes, he slides in to shoot.
void Commando::dashes(ctx::Ctx& ctx, Enemy& o, bool hurt_enough) const {
    switch (o.routine) {
    case STAND:
        o.mapping = stand_mapping;
        o.routine = STANDING;
        // The timer starts one below wait, so a wait of 0 dashes in this same tick.
        o.work[0] = minus_one(wait);
        if (o.work[0] < 0) first_dash(ctx, o);
        return;
    case STANDING:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] < 0) first_dash(ctx, o);
        return;
    case DASHING:
        // The dash runs until he is off screen. He is then placed at the return offset for his old
        // facing, turned, stopped, and charged one pass.
        if (o.off_screen == 0) return;
        o.x = wrap::add32(ctx.camera_x, return_dx[o.facing & 1]);
        o.facing ^= 1;
        o.flash_timer = 0;
        stop(o);
        --o.work[4];
        // With passes left and not hurt enough, he stands for another dash. Otherwise the second
        // dash follows, and a hurt exit resets work[2] so the next check counts from here.
        if (o.work[4] >= 0 && !hurt_enough) {
            o.mapping = stand_mapping;
            o.routine = STANDING;
            o.work[0] = minus_one(wait);
            if (o.work[0] < 0) first_dash(ctx, o);
            return;
        }
        if (hurt_enough) o.work[2] = o.health;
        o.routine = DASH2_WAIT;
        o.work[0] = minus_one(dash2_delay);
        if (o.work[0] < 0) dash(ctx, o, dash2_vx, dash2_ax, SLIDING);
        return;
    case DASH2_WAIT:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] < 0) dash(ctx, o, dash2_vx, dash2_ax, SLIDING);
        return;
    case SLIDING:
        // The slide ends once same_sign holds for speed and acceleration. He then turns, stops,
        // and starts charging with fresh pass and volley counts.
        if (!same_sign(o.vx, o.ax)) return;
        o.facing ^= 1;
        o.flash_timer = 0;
        stop(o);
        o.work[0] = charge;
        o.work[4] = passes;
        o.work[3] = volley;
        o.routine = CHARGING;
        return;
    }
}

// The volleys: he charges, fires and recovers, a volley at a time; hurt
// enough, or out of passes, he goes back to standing.
void Commando::volleys(ctx::Ctx& ctx, Enemy& o, bool hurt_enough) const {
    switch (o.routine) {
    case CHARGING: {
        o.mapping = charge_mapping;
        if (o.flash_timer % 4 == 0) {
            // Every fourth tick a sparkle shows at the muzzle opposite the facing index: facing 0
            // uses muzzle 1.
            const Point& m = muzzles[1 - (o.facing & 1)];
            ctx.charge_sparkle(wrap::add32(o.x, m.x), wrap::add32(o.y, m.y), 0);
        }
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        // fire overwrites this reload with shot_hold.
        o.work[0] = charge;
        o.routine = FIRE;
        fire(ctx, o);
        return;
    }
    case FIRE: fire(ctx, o); return;
    case SHOT_HOLD:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.routine = RECOVER;
        o.work[0] = shot_recover;
        o.mapping = recover_mapping;
        return;
    case RECOVER:
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        // One shot comes from the charge, and one more each time work[3] stays non-negative after
        // losing one. So volley 2 gives three shots: the charge, then at 1 and at 0.
        o.work[3] = minus_one(o.work[3]);
        if (o.work[3] >= 0) {
            o.work[0] = charge;
            o.routine = FIRE;
            fire(ctx, o);
            return;
        }
        o.work[4] = minus_one(o.work[4]);
        if (o.work[4] >= 0 && !hurt_enough) {
            o.work[0] = charge;
            o.work[3] = volley;
            o.routine = CHARGING;
            return;
        }
        // Passes still left here means hurt_enough cut the volleys short, so the damage count
        // restarts. routine_step then runs STAND in this same tick.
        if (o.work[4] >= 0) o.work[2] = o.health;
        o.work[4] = passes;
        o.routine = STAND;
        routine_step(ctx, o);
        return;
    }
}

// The hit and kill routines, the death puffs, the explosion and the jingle,
// then the next stage part.
void Commando::hurt_or_die(ctx::Ctx& ctx, Enemy& o) const {
    if (o.routine == hit_routine) {
        // A hit starts a flash of flash_time ticks for recolour and resumes the routine the hit
        // interrupted.
        o.work[1] = flash_time;
        o.cooldown = 0;
        o.routine = o.previous_routine;
    } else if (o.routine == kill_routine) {
        o.ax = 0;
        // Acceleration stops and speed is quartered by an arithmetic shift (0x40000 becomes
        // 0x10000). The marker is cleared so that a death during the entrance no longer removes
        // grenadiers.
        o.vx = wrap::asr(o.vx, 2);
        o.work[0] = death_puffs;
        o.work[19] = 0;
        o.routine = PUFFING;
    } else if (o.routine == PUFFING) {
        // He puffs on each tick whose flash_timer shares no bits with puff_mask; mask 7 gives one
        // puff per eight ticks.
        if ((o.flash_timer & puff_mask) != 0) return;
        ctx.effect_sound(puff_sound);
        ctx.fire_puffs(o.x, o.y);
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        ctx.explode(o.x, o.y, explosion);
        o.mapping = 0;
        stop(o);
        o.work[0] = after_explosion;
        o.routine = EXPLODED;
        ctx.effect_sound(explosion_sound);
    } else if (o.routine == EXPLODED) {
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        o.work[0] = after_jingle;
        o.routine = JINGLE;
        ctx.sounds.push_back(jingle);
    } else {
        o.work[0] = minus_one(o.work[0]);
        if (o.work[0] >= 0) return;
        ctx.next_substage();
        finish(o);
    }
}

void Commando::recolour(ctx::Ctx& ctx, Enemy& o) const {
    // Nothing is recoloured while he holds a shot, while he lingers, or when no flash runs.
    if (o.routine == SHOT_HOLD || o.work[1] < 0 || o.lingering != 0) return;
    if (o.work[1] != 0) {
        for (std::uint8_t k = 2; k <= 8; ++k) ctx.palette_op(play::hits::PaletteOp::set_colour(flash_colour, FLASH_LINE, k));
    } else {
        // On the flash's last tick (work[1] 0) the health palette returns. Health is clamped to at
        // least 1 and the index to at most 31, so health 0 reads entry 0 and health 40 reads entry
        // 31.
        const std::size_t health = std::max<std::size_t>(o.health, 1);
        const std::uint8_t p = health_palette[std::min<std::size_t>(health - 1, health_palette.size() - 1)];
        // Only seven colour groups exist: another number recolours nothing.
        if (p < palettes.size())
            for (std::uint8_t k = 0; k < 6; ++k)
                ctx.palette_op(play::hits::PaletteOp::set_colour(palettes[p][k], FLASH_LINE, static_cast<std::uint8_t>(k + 2)));
    }
    // After the restore the countdown goes below zero, which stops recolouring until the next hit.
    o.work[1] = minus_one(o.work[1]);
}

void Commando::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    ctx.process_hit(o);
    if (o.routine >= PUFFING && o.routine <= JINGLE) ctx.marker = MARKER;
    for (play::objects::Projectile& p : ctx.projectiles) {
        if (p.owner != ctx.current || shot_frames.empty()) continue;
        if (std::ranges::find(shot_frames, p.mapping) == shot_frames.end()) continue;
        // Only this commando's shots still showing a shot frame are animated, one frame per two
        // ticks of age, holding on the last. For example, age 5 shows frame 2.
        p.mapping = shot_frames[std::min<std::size_t>(shot_frames.size() - 1, p.age / 2u)];
    }
    routine_step(ctx, o);
    recolour(ctx, o);
    // This runs after the step and serves the next reaction call. He is hittable past
    // vulnerable_from and within reach of camera_x plus reach_dx, computed in 64 bits. For
    // example, camera 1000, reach_dx 160, x 1200 and reach 96 give 40 < 96.
    o.work[6] = o.routine >= vulnerable_from &&
                std::abs(std::int64_t{reach_dx} + ctx.camera_x - o.x) < std::int64_t{reach};
}

}  // namespace enemies::round5::commando
