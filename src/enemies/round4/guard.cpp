/*
 * Runs the guard boat. Each tick `update` does the housekeeping first: strike latch, mine
 * settling, hit processing, flash and damage colours, wake spray and the watch on a thrown mine.
 * It then calls `step` until a handler returns false, and drives the escort effects last. `step`
 * routes by routine range to arrive, cruise, attack, rest or sink. A handler returns true when the
 * routine it moved to should also run this tick. The cycle is entrance, bombing run, leaving and
 * returning, mine attacks, a random rest and back to cruising, until a kill leads to sinking and
 * the next sub-stage. work[0] is the shared countdown and work[1] the flash timer.
 */
#include "enemies/round4/guard.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "play/hits.hpp"
#include "play/hits.hpp"
#include "play/random.hpp"

namespace enemies::round4::guard {

namespace {

using play::hits::PaletteOp;
using play::objects::Enemy;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
// The boat's colours are all written to this palette line.
constexpr std::uint8_t BOAT_LINE = 1;
constexpr std::uint8_t RIDER_STAGE = escort::Escort::RIDER;
// The art group the boat draws with once it is back in view.
constexpr std::uint16_t BOAT_ART = 16;
// ctx.marker takes this value on every tick from KILLED through LAST.
constexpr std::uint8_t MARKER = 6;
// The burst's outer shots, in 1024ths of a turn either side of the aim.
constexpr std::uint32_t BURST_SPREAD = 56;
// After a throw, routine 60 waits this many ticks plus one before the standing mapping returns.
constexpr std::int32_t THROW_PAUSE = 32;

// Timer: one less, and whether it has run out.
bool expired(Enemy& o) {
    o.work[0] = minus_one(o.work[0]);
    return o.work[0] < 0;
}

// A new integer half of the x velocity, its fraction kept.
void set_whole_vx(Enemy& o, std::int32_t pixels) { o.vx = with_whole(o.vx, pixels); }

}  // namespace

Result<Guard> Guard::load(rom::Image image, const Mines& mines) {
    Guard g;
    g.colour_table = TRY(rom::bytes<32>(image, 0x136CE));
    // Each colour set is six words, so consecutive sets are read 12 bytes apart.
    for (std::size_t k = 0; k < g.colour_sets.size(); ++k) g.colour_sets[k] = TRY(rom::words<6>(image, 0x136EE + 12 * k));
    g.flash_length = TRY(rom::word_i(image, rom::address::HIT_FLASH_TIME));
    g.flash_colour = TRY(rom::word(image, 0x13F46));
    g.escort = TRY(escort::Escort::load(image));
    g.boat_palette = TRY(rom::words<16>(image, 0x13742));
    g.entry_colours = TRY(rom::words<6>(image, 0x13736));
    g.spray_a = {TRY(rom::byte(image, 0x143BB)), TRY(rom::signed_word(image, 0x143D0)), TRY(rom::word_i(image, 0x143C6))};
    g.spray_period = TRY(rom::word_i(image, 0x143B6));
    g.spray_b = {TRY(rom::byte(image, 0x14419)), TRY(rom::signed_word(image, 0x1442E)), TRY(rom::word_i(image, 0x14424))};
    g.wake_from = TRY(rom::word(image, 0x14404));
    g.wake_to = TRY(rom::word(image, 0x1440A));
    g.wake_mask = TRY(rom::word(image, 0x14414));
    g.entry_dx = TRY(rom::signed_word(image, 0x13FB8));
    g.entry_dy = TRY(rom::signed_word(image, 0x13FC4));
    g.entry_mapping = TRY(rom::word(image, 0x13FCC));
    g.entry_vx = TRY(rom::word_i(image, 0x13FD8));
    g.entry_timers = {TRY(rom::word_i(image, 0x13FDE)), TRY(rom::word_i(image, 0x14008))};
    g.entry_ax = TRY(rom::signed_word(image, 0x1401E));
    g.entry_ay = TRY(rom::signed_word(image, 0x14024));
    g.entry_mappings = {TRY(rom::word(image, 0x1402E)), TRY(rom::word(image, 0x1403A))};
    g.drop_x = TRY(rom::signed_word(image, 0x1405C));
    g.drop_vx = TRY(read::pixels(image, 0x14074));
    g.drop_vy = TRY(read::pixels(image, 0x1407A));
    g.drop_ay = TRY(rom::signed_word(image, 0x14080));
    g.drop_mapping = TRY(rom::word(image, 0x14086));
    // glide_height is the sum of two image words (for example, 100 and 20 give 120). GLIDE
    // compares it with the absolute y, not a camera-relative one.
    g.glide_height = wrap::add32(TRY(rom::signed_word(image, 0x140B4)), TRY(rom::word_i(image, 0x140B0)));
    g.glide_ax = TRY(rom::signed_word(image, 0x140CA));
    g.glide_ay = TRY(rom::signed_word(image, 0x140D0));
    g.glide_timer = TRY(rom::word_i(image, 0x140D6));
    g.settle_ay = TRY(rom::signed_word(image, 0x140F6));
    g.water_y = TRY(rom::word_i(image, 0x14104));
    g.settle_sound = TRY(rom::byte(image, 0x14123));
    g.cruise_mapping = TRY(rom::word(image, 0x14130));
    g.bombs = TRY(rom::word_i(image, 0x14136));
    g.bomb_delay = TRY(rom::word(image, 0x14442));
    g.bomb_mask = TRY(rom::word(image, 0x1443E));
    g.exposed_mapping = TRY(rom::word(image, 0x1416E));
    g.leave_ax = TRY(rom::signed_word(image, 0x14174));
    g.away_timer = TRY(rom::word_i(image, 0x14196));
    g.return_x = TRY(rom::word_i(image, 0x141BC));
    g.attack_timers = {TRY(rom::word_i(image, 0x141D0)), TRY(rom::word_i(image, 0x14208)),
                       TRY(rom::word_i(image, 0x1425E))};
    g.attack_mappings = {TRY(rom::word(image, 0x141DC)), TRY(rom::word(image, 0x1420E))};
    g.rest_timer = TRY(rom::word(image, 0x142C4));
    g.rest_mask = TRY(rom::word(image, 0x142C0));
    g.mine_dx = TRY(rom::signed_word(image, 0x146C6));
    g.mine_dy = TRY(rom::signed_word(image, 0x146CA));
    g.mine_speed = TRY(read::pixels(image, 0x146D6));
    g.mine_mapping = TRY(rom::word(image, 0x146E8));
    g.burst_mapping = TRY(rom::word(image, 0x147E2));
    g.mine_damage = TRY(shared::shot_damage(image, 0x38));
    g.mine_sound = TRY(rom::byte(image, 0x146F9));
    g.bomb_dy = TRY(rom::signed_word(image, 0x1448C));
    g.bomb_motion.vx = TRY(read::pixels(image, 0x14498));
    g.bomb_motion.vy = TRY(read::pixels(image, 0x1449E));
    g.bomb_motion.ay = TRY(rom::signed_word(image, 0x144A4));
    g.bomb_sound = TRY(rom::byte(image, 0x144C9));
    g.sink_vx = TRY(read::long_value(image, 0x1430C));
    g.sink_timer = TRY(rom::word_i(image, 0x14314));
    g.death_timers = {TRY(rom::word_i(image, 0x14362)), TRY(rom::word_i(image, 0x14382))};
    g.death_sound = TRY(rom::byte(image, 0x1436B));
    g.commands = {TRY(read::music(image, 0x13FF7)), TRY(read::third(image, 0x141E1)), TRY(read::music(image, 0x1438B))};
    g.mines = mines;
    return g;
}

std::uint8_t Guard::hit(const Enemy& o) const {
    // No hit result is given before GLIDE or while work[1] is not negative, that is, during a
    // flash and on the tick the damage colours are written.
    if (o.routine < GLIDE || o.work[1] >= 0) return 0;
    if (o.mapping == exposed_mapping) return 7;
    // work[9] was latched at the top of update only for the exposed mapping, so 1 appears here
    // only if the mapping has changed since then.
    return o.work[9] != 0 ? 1 : 3;
}

std::uint8_t Guard::colour_set(std::uint16_t health) const {
    // Health 0 and 1 both read entry 0; health above 32 reads entry 31.
    const auto entry = static_cast<std::size_t>(std::clamp<std::int32_t>(std::int32_t{health} - 1, 0, 31));
    // The table holds sets 0 to 6; anything above shows the last.
    return std::min(colour_table[entry], LAST_SET);
}

std::int32_t Guard::draw(ctx::Ctx& ctx, std::uint16_t base, std::uint16_t mask) const {
    // Adds the masked random value to base; mask 0x1F adds 0 to 31.
    return static_cast<std::int32_t>(base + (random::next(ctx.random) & mask));
}

void Guard::spray(ctx::Ctx& ctx, const Enemy& o, const Spray& s) const {
    // Only x follows the boat; y and life come straight from the Spray record.
    ctx.effects.push_back(round4::spray(ctx, wrap::add32(o.x, s.dx), s.y, s.life, false));
}

void Guard::colours(ctx::Ctx& ctx, Enemy& o) const {
    // A positive work[1] paints the flash and zero paints the health set; then the count drops.
    // After a flash of 5 ticks, the set is written once, on the sixth tick, and work[1] sits at -1
    // until the next HURT.
    if (o.routine == AWAY || o.work[1] < 0) return;
    if (o.work[1] > 0) {
        // The flash reaches index 8, which the damage colours leave alone.
        for (std::uint8_t index = 2; index <= 8; ++index)
            ctx.palette_op(PaletteOp::set_colour(flash_colour, BOAT_LINE, index));
    } else {
        const auto& set = colour_sets[colour_set(o.health)];
        for (std::uint8_t k = 0; k < set.size(); ++k)
            ctx.palette_op(PaletteOp::set_colour(set[k], BOAT_LINE, static_cast<std::uint8_t>(2 + k)));
    }
    o.work[1] = minus_one(o.work[1]);
}

void Guard::watch_mine(ctx::Ctx& ctx, Enemy& o) const {
    // Only the first live mine of this guard's mine_mapping is watched.
    Projectile* mine = nullptr;
    for (Projectile& p : ctx.projectiles) {
        if (p.alive != 0 && p.owner == ctx.current && p.mapping == mine_mapping) {
            mine = &p;
            break;
        }
    }
    if (mine == nullptr) {
        // With no such mine, the watch resets and a new throw starts from RISING again.
        o.sub_state = 0;
        return;
    }
    if (o.sub_state == RISING) {
        const std::int32_t top = wrap::add32(ctx.camera_y, o.work[7]);
        // The mine moves on until its y is at or above the target. It is then pinned there,
        // stopped, and the player's position is latched into home_y and extra as the burst aim.
        if (top < mine->y) return;
        mine->y = top;
        mine->vx = mine->vy = mine->ax = mine->ay = 0;
        mine->fx = mine->fy = 0;
        o.home_y = ctx.player_y;
        o.extra = ctx.player_x;
        o.work[6] = MINE_HOLD;
        o.sub_state = HOLDING;
        return;
    }
    if (o.sub_state != HOLDING) return;
    o.work[6] = minus_one(o.work[6]);
    // The hold lasts until work[6] goes negative, MINE_HOLD + 1 ticks in all.
    if (o.work[6] >= 0) return;
    mine->alive = 0;
    const std::int32_t x = mine->x, y = mine->y;
    const std::uint32_t aim =
        4u * shared::aim_angle(ctx.shared.atan_table, std::int64_t{o.extra} - x, std::int64_t{o.home_y} - y);
    // `mine` is not used past here: the shots may move the list.
    for (const std::uint32_t angle : {aim - BURST_SPREAD, aim, aim + BURST_SPREAD}) {
        const std::int32_t s = ctx.shared.sine.values[angle & 0x3FFu];
        // The cosine is read a quarter turn, 256 steps, further on in the same sine table.
        const std::int32_t c = ctx.shared.sine.values[(angle + 256u) & 0x3FFu];
        Projectile p = Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = x;
        p.y = y;
        p.mapping = burst_mapping;
        p.contact_damage = mine_damage;
        // vx is 16c plus c with its low two bits cleared, about 17c; for example, c = 10 gives 160
        // + 8 = 168.
        p.vx = wrap::add32(16 * c, static_cast<std::int32_t>(static_cast<std::uint32_t>(c) & ~3u));
        p.vy = 16 * s;
        ctx.shoot_capped(std::move(p), SHOT_CAP);
    }
    ctx.explode(x, y, ctx.shared.explosion);
    o.sub_state = 0;
}

void Guard::bob(ctx::Ctx& ctx, Enemy& o) const {
    // SETTLE sets work[8] to 0, so the first bob sprays at once; after that it sprays every
    // spray_period + 1 ticks.
    o.work[8] = minus_one(o.work[8]);
    if (o.work[8] < 0) {
        o.work[8] = spray_period;
        spray(ctx, o, spray_a);
    }
    const std::int32_t c = ctx.shared.sine.values[(static_cast<std::uint32_t>(o.work[2]) + 275u) & 0x3FFu];
    o.work[2] = (o.work[2] + 19) & 0xFFFF;
    // y moves by about 2.125 times the sine value, its phase stepping 19 per tick.
    play::objects::advance(o.y, o.y_fraction, 2 * c + wrap::asr(c, 3));
}

void Guard::sway(ctx::Ctx& ctx, Enemy& o, bool half) const {
    const std::int32_t c = ctx.shared.sine.values[(static_cast<std::uint32_t>(o.work[3]) + 260u) & 0x3FFu];
    o.work[3] = (o.work[3] + 4) & 0xFFFF;
    const std::int32_t d = 4 * c + wrap::asr(c, 2);
    // half, used throughout the mine attack, halves the x step with an arithmetic shift.
    play::objects::advance(o.x, o.x_fraction, half ? wrap::asr(d, 1) : d);
}

void Guard::bomb(ctx::Ctx& ctx, const Enemy& o) const {
    MineMotion motion = bomb_motion;
    // The low 16 bits of vx are cleared and a random value is ORed in, so each bomb keeps the
    // integer part and varies the rest.
    motion.vx = static_cast<std::int32_t>((static_cast<std::uint32_t>(motion.vx) & 0xFFFF0000u) | random::next(ctx.random));
    // The bomb sound plays only when Mines accepted the throw.
    if (mines.throw_mine(ctx, o.x, wrap::add32(o.y, bomb_dy), motion)) ctx.effect_sound(bomb_sound);
}

void Guard::throw_mine(ctx::Ctx& ctx, Enemy& o) const {
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = wrap::add32(o.x, mine_dx);
    p.y = wrap::add32(o.y, mine_dy);
    p.mapping = mine_mapping;
    p.contact_damage = mine_damage;
    p.vx = p.vy = mine_speed;
    p.pass_through = 1;
    // A throw the cap refuses leaves sub_state as it was, so nothing starts watching.
    if (!ctx.shoot_capped(std::move(p), SHOT_CAP)) return;
    ctx.effect_sound(mine_sound);
    o.sub_state = RISING;
    // The rise target added to camera_y ranges from 32 to 95.
    o.work[7] = static_cast<std::int32_t>((random::next(ctx.random) & 0x3Fu) + 32u);
}

void Guard::clean_up(ctx::Ctx& ctx, Enemy& o) const {
    for (std::size_t i = 0; i < ctx.projectiles.size(); ++i) {
        Projectile& p = ctx.projectiles[i];
        if (p.alive == 0 || p.owner != ctx.current) continue;
        // Other projectiles this guard owns stay alive.
        if (p.mapping == mines.mapping) {
            // Its bombs sink without a blast.
            p.alive = 0;
        } else if (p.mapping == mine_mapping || p.mapping == burst_mapping) {
            p.alive = 0;
            ctx.explode(p.x, p.y, ctx.shared.explosion);
        }
    }
    o.sub_state = 0;
}

bool Guard::step(ctx::Ctx& ctx, Enemy& o) const {
    // The 52 and 72 bounds follow the routine word order, so any new routine must fall inside its
    // handler's range.
    if (o.routine < CRUISE) return arrive(ctx, o);
    if (o.routine < 52) return cruise(ctx, o);
    if (o.routine < 72) return attack(ctx, o);
    if (o.routine < HURT) return rest(ctx, o);
    return sink(ctx, o);
}

// The entrance: the boat is set up off screen, comes in, drops onto the
// water with its escort, glides, lets the rider go and settles.
// Kept whole: one short case per routine word, in the order of the cartridge's
// jump table.
bool Guard::arrive(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case START:
        o.flash_timer = 0;
        stop(o);
        ctx.signals.push_back(play::hits::build(play::hits::signals::RidingStop{}));
        o.hit_routine = HURT;
        o.kill_routine = KILLED;
        o.x = wrap::add32(ctx.camera_x, entry_dx);
        o.y = wrap::add32(ctx.camera_y, entry_dy);
        o.mapping = entry_mapping;
        o.art_word = std::uint16_t{0};
        o.vx = entry_vx;
        o.work[0] = entry_timers[0];
        // -1 means no flash is pending, so colours writes nothing until HURT arms it.
        o.work[1] = -1;
        o.routine = 4;
        {
            PaletteOp::Colours line{};
            std::copy(boat_palette.begin(), boat_palette.end(), line.begin());
            ctx.palette_op(PaletteOp::set_line(line, BOAT_LINE));
        }
        // Both skiers start beside the boat at its entry spot.
        escort.enter(ctx, o);
        ctx.sounds.push_back(commands[0]);
        return false;
    case 4:
        if (!expired(o)) return false;
        o.work[0] = entry_timers[1];
        // At the end of the first timed leg the whole part of vx is zeroed and its fraction kept.
        set_whole_vx(o, 0);
        o.routine = 8;
        return true;
    case 8:
        if (!expired(o)) return false;
        o.ax = entry_ax;
        o.ay = entry_ay;
        o.routine = DROP_IN;
        return true;
    case DROP_IN:
        // The two entry mappings alternate every tick until the boat is off screen.
        o.mapping = entry_mappings[(o.flash_timer & 1) != 0 ? 0 : 1];
        if (o.off_screen == 0) return false;
        o.flash_timer = 0;
        stop(o);
        // The boat is then rebuilt at drop_x from the camera, at camera_y, with BOAT_ART's base
        // and bit 15 set and the entry colours painted.
        o.art_word = static_cast<std::uint16_t>(ctx.base(BOAT_ART) | 0x8000u);
        o.x = wrap::add32(ctx.camera_x, drop_x);
        o.y = ctx.camera_y;
        o.vx = drop_vx;
        o.vy = drop_vy;
        o.ay = drop_ay;
        o.mapping = drop_mapping;
        for (std::uint8_t k = 0; k < entry_colours.size(); ++k)
            ctx.palette_op(PaletteOp::set_colour(entry_colours[k], BOAT_LINE, static_cast<std::uint8_t>(2 + k)));
        o.routine = GLIDE;
        return false;
    case GLIDE:
        if (o.y <= glide_height) return false;
        // The rider appears on the tick the glide begins.
        escort.glide(ctx, o);
        o.ax = glide_ax;
        o.ay = glide_ay;
        o.work[0] = glide_timer;
        o.routine = 20;
        return true;
    case 20:
        if ((o.flash_timer & wake_mask) == 0) spray(ctx, o, spray_b);
        if (!expired(o)) return false;
        // The rider leaves.
        for (play::objects::Effect& e : ctx.effects)
            if (e.kind == escort::Escort::KIND && e.stage == RIDER_STAGE) e.count = 1;
        o.ay = settle_ay;
        o.routine = SETTLE;
        return true;
    case SETTLE:
        // The boat settles once y reaches water_y, and y is then set to water_y exactly.
        if (o.y < water_y) return false;
        o.flash_timer = 0;
        o.work[8] = 0;
        stop(o);
        o.y = water_y;
        o.work[0] = 2;
        o.routine = 28;
        ctx.effect_sound(settle_sound);
        return false;
    // Routine 28 ends the entrance and runs CRUISE on the same tick.
    case 28: o.routine = CRUISE; return true;
    default:
        return false;
    }
}

// The bombing run: bombs at random intervals while the boat bobs and sways,
// then it leaves the screen, stays away and comes back.
bool Guard::cruise(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case CRUISE:
        // work[4] counts the bombs left and work[5] the random delay to the next one. The boat
        // leaves only when work[4] goes negative, so it drops bombs + 1 bombs.
        o.work[4] = bombs;
        o.mapping = cruise_mapping;
        o.work[5] = draw(ctx, bomb_delay, bomb_mask);
        o.routine = BOMBING;
        return true;
    case BOMBING:
        bob(ctx, o);
        sway(ctx, o, false);
        o.work[5] = minus_one(o.work[5]);
        if (o.work[5] >= 0) return false;
        o.work[5] = draw(ctx, bomb_delay, bomb_mask);
        bomb(ctx, o);
        o.work[4] = minus_one(o.work[4]);
        if (o.work[4] >= 0) return false;
        o.mapping = exposed_mapping;
        o.ax = leave_ax;
        o.routine = LEAVE;
        return false;
    case LEAVE:
        return sail_off(ctx, o);
    case AWAY:
        if (!expired(o)) return false;
        // The boat comes back with an integer vx of -1, keeping the fraction.
        set_whole_vx(o, -1);
        o.routine = RETURN;
        return false;
    case RETURN:
        bob(ctx, o);
        // It turns to attack once x is at or left of camera_x + return_x.
        if (o.x > wrap::add32(ctx.camera_x, return_x)) return false;
        set_whole_vx(o, 0);
        o.routine = 52;
        o.work[0] = attack_timers[0];
        // work[4] 1 gives two throws, since routine 64 counts it down after each throw and leaves
        // only below zero.
        o.work[4] = 1;
        o.mapping = attack_mappings[0];
        ctx.sounds.push_back(commands[1]);
        return false;
    default:
        return false;
    }
}

// The mine attack: the guard stands up and throws mines, a set number of
// times, then the boat leaves again.
bool Guard::attack(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case 52:
        bob(ctx, o);
        sway(ctx, o, true);
        if (!expired(o)) return false;
        o.work[0] = attack_timers[1];
        o.mapping = attack_mappings[1];
        o.routine = THROW;
        return true;
    case THROW:
        bob(ctx, o);
        sway(ctx, o, true);
        if (!expired(o)) return false;
        // A throw refused by the cap does not stop the attack; the pause and the count go on.
        throw_mine(ctx, o);
        o.work[0] = THROW_PAUSE;
        o.routine = 60;
        return true;
    case 60:
        bob(ctx, o);
        sway(ctx, o, true);
        if (!expired(o)) return false;
        o.mapping = attack_mappings[0];
        o.work[0] = attack_timers[2];
        o.routine = 64;
        return true;
    case 64:
        bob(ctx, o);
        if (!expired(o)) return false;
        o.work[0] = attack_timers[1];
        o.work[4] = minus_one(o.work[4]);
        if (o.work[4] >= 0) {
            o.routine = 52;
            return true;
        }
        o.mapping = exposed_mapping;
        o.ax = leave_ax;
        // Leaving from 68 makes sail_off move on to 72, the rest.
        o.routine = 68;
        return false;
    case 68:
        return sail_off(ctx, o);
    default:
        return false;
    }
}

// After the mine attack: away for a random rest, then back to cruising.
bool Guard::rest(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case 72:
        if (!expired(o)) return false;
        // The rest length is random, and the boat drifts back at an integer vx of -1 until the
        // rest ends.
        o.work[0] = draw(ctx, rest_timer, rest_mask);
        set_whole_vx(o, -1);
        o.routine = 76;
        return true;
    case 76:
        bob(ctx, o);
        if (!expired(o)) return false;
        set_whole_vx(o, 0);
        o.routine = CRUISE;
        return false;
    default:
        return false;
    }
}

// Hurt and killed: the hurt flash, then the boat sinks in explosions, the
// jingle plays and the next stage part follows.
bool Guard::sink(ctx::Ctx& ctx, Enemy& o) const {
    switch (o.routine) {
    case HURT:
        // HURT arms the flash that colours and hit read, then resumes the interrupted routine.
        o.work[1] = flash_length;
        o.routine = o.previous_routine;
        return false;
    case KILLED:
        // clean_up runs once, and routine 88 follows on the same tick.
        clean_up(ctx, o);
        o.routine = 88;
        return true;
    case 88:
        o.ax = 0;
        o.vx = sink_vx;
        o.work[0] = sink_timer;
        o.routine = SINKING;
        return true;
    case SINKING: {
        // Explosions come every eighth tick with the sound taken from sound_table[1]. The sink
        // timer counts only these ticks.
        if ((o.flash_timer & 7) != 0) return false;
        shared::ExplosionSpec spec = ctx.shared.explosion_b;
        spec.sound = ctx.shared.sound_table[1];
        ctx.explode(o.x, o.y, spec);
        if (!expired(o)) return false;
        o.flash_timer = 0;
        o.mapping = 0;
        stop(o);
        o.art_word = std::uint16_t{0};
        // The boat is hidden by clearing mapping, art word and y.
        o.y = 0;
        o.work[0] = death_timers[0];
        o.routine = 96;
        ctx.effect_sound(death_sound);
        return false;
    }
    case 96:
        if (!expired(o)) return false;
        o.work[0] = death_timers[1];
        o.routine = LAST;
        ctx.sounds.push_back(commands[2]);
        return false;
    default:
        // Routines past 96 but below LAST do nothing. At LAST the final timer starts the next
        // sub-stage, and lingering is cleared.
        if (o.routine < LAST) return false;
        if (!expired(o)) return false;
        ctx.next_substage();
        o.lingering = 0;
        stop(o);
        return false;
    }
}

// The boat bobs on until it is off the screen, then stops there and waits in
// the routine after this one (away after the bombing run, the rest after the
// mine attack).
bool Guard::sail_off(ctx::Ctx& ctx, Enemy& o) const {
    bob(ctx, o);
    if (o.off_screen == 0) return false;
    o.vx = 0;
    o.ax = 0;
    o.work[0] = away_timer;
    o.routine = static_cast<std::uint16_t>(o.routine + 4u);
    // Returning true runs the next routine's first tick at once.
    return true;
}

void Guard::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // work[9] is latched before hits are processed, and only for a strike pending while the
    // exposed mapping shows; hit reads it.
    o.work[9] = o.pending_strike && o.mapping == exposed_mapping ? 1 : 0;
    mines.settle(ctx);
    ctx.process_hit(o);
    // The marker is set on every tick from KILLED through LAST, before the routines run.
    if (o.routine >= KILLED && o.routine <= LAST) ctx.marker = MARKER;
    colours(ctx, o);
    // The wake spray runs on ticks matching wake_mask while the routine is in the half-open range
    // from wake_from to wake_to, both read from the image.
    if (o.routine >= wake_from && o.routine < wake_to && (o.flash_timer & wake_mask) == 0) spray(ctx, o, spray_b);
    watch_mine(ctx, o);
    // Handlers chain until one returns false, so several routine changes can happen in one tick.
    // Every chain must end in a handler that returns false.
    while (step(ctx, o)) {
    }
    // The escorts come after the routines, so the rider copies the boat's position as this tick
    // left it.
    escort.drive(ctx, o);
}

}  // namespace enemies::round4::guard
