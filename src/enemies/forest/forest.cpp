/*
 * Runs round 1's enemy kinds through one Behavior. update clears the pending hit result, answers a
 * hurt with a spark and either a knock-back or the samurai flash, then hands the object to its
 * kind's routine by spawn code; dying plays out the death, passing samurai codes to samurai_dying.
 * The detail helpers are motion and display steps the per-kind files share. Loading reads the
 * rules and the round-6 ninja spawn records that throw_delay consults.
 */
#include "enemies/forest/forest.hpp"

#include <algorithm>
#include <utility>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/kind.hpp"
#include "enemies/round4/sources.hpp"

namespace enemies::forest {

namespace {

using play::objects::Enemy;
using play::objects::Projectile;
namespace st = play::objects;

// The spawn flag that starts a ninja standing instead of hidden.
constexpr std::uint16_t STANDING = 0x10;
// The health palettes and the flash fill go to colour line 1.
constexpr std::uint8_t HEALTH_LINE = 1;
constexpr std::uint8_t FLASH_COUNT = 8;

bool samurai_code(std::uint16_t code) { return code == SAMURAI || code == LEADER; }

}  // namespace

namespace detail {

// Never goes below 0: 0 stays 0 and 1 becomes 0, both true; 5 becomes 4, false.
bool count_down(std::uint16_t& timer) {
    const std::uint16_t old = timer;
    if (old != 0) timer = static_cast<std::uint16_t>(old - 1);
    return old <= 1;
}

void integrate(Enemy& o) {
    // Velocity changes first, so this tick's acceleration already moves the object this tick.
    o.vx = st::accelerate(o.vx, o.ax);
    o.vy = st::accelerate(o.vy, o.ay);
    move_once(o);
}

void move_once(Enemy& o) {
    st::advance(o.x, o.x_fraction, o.vx);
    st::advance(o.y, o.y_fraction, o.vy);
}

void land(Enemy& o) {
    // Clearing the low four bits rounds down: y = 37 lands at 32.
    o.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) & ~15u);
    stop(o);
}

bool off_window(const ctx::Ctx& ctx, const Enemy& o) {
    // Widened to 64 bits so the margins cannot overflow; 96 pixels past either window edge or 320
    // below the camera's y count as off, and nothing counts above.
    const std::int64_t camera = ctx.camera_x;
    return o.x < camera + ctx.window_left - 96 || o.x > camera + ctx.window_right + 96 ||
           o.y > std::int64_t{ctx.camera_y} + 320;
}

void push_box(ctx::Ctx& ctx, const Enemy& o) {
    play::hits::signals::PushBox box;
    const auto it = ctx.mappings.find(o.mapping);
    // A mapping missing from the table still pushes a signal, from a default box. The x offset
    // mirrors when facing is set, the y offset when the art word has bit 0x1000.
    if (it != ctx.mappings.end()) {
        const combat::mapping::Mapping& m = it->second;
        const bool flipped = o.art_word && (*o.art_word & 0x1000) != 0;
        box.x = wrap::add32(o.x, o.facing != 0 ? wrap::neg32(m.box_x) : m.box_x);
        box.y = wrap::add32(o.y, flipped ? wrap::neg32(m.box_y) : m.box_y);
        box.half_width = static_cast<std::int32_t>(m.box_half_width);
        box.half_height = static_cast<std::int32_t>(m.box_half_height);
    }
    ctx.signals.push_back(play::hits::build(box));
}

void health_palette(ctx::Ctx& ctx, const Enemy& o) {
    // Health 1..6 picks entries 0..5, higher clamps to 5, and 0 also picks entry 0; health 3 gives
    // entry 2.
    const std::size_t entry = o.health == 0 ? 0 : std::min<std::size_t>(o.health - 1u, 5);
    ctx.palette_op(play::hits::PaletteOp::set_eight(ctx.shared.health_palettes[entry], HEALTH_LINE, 0));
}

std::uint8_t facing_player(const ctx::Ctx& ctx, const Enemy& o) { return o.x <= ctx.player_x ? 1 : 0; }

}  // namespace detail

using namespace detail;

Result<Forest> Forest::load(rom::Image image) {
    Forest f;
    f.rules = TRY(rules::Rules::load(image));
    f.round6_sources = TRY(round4::round_sources(image, 6, NINJA));
    return f;
}

std::string Forest::label(std::uint16_t code) const {
    // The routine's own table, indexed by the code rotated; rows it leaves
    // blank fall through to the leader's text.
    const auto d = static_cast<std::uint16_t>(code - NINJA);
    // Rotating right by 4 within 16 bits turns codes 0x10 apart into consecutive rows: 0x24 gives
    // row 1, 0xB4 row 10; a code below NINJA, or off the 0x10 steps, becomes a large row and falls
    // to default.
    const auto row = static_cast<std::uint16_t>(d >> 4 | d << 12);
    switch (row) {
    case 0: return "Enemy14_Ninja $1490C";
    case 1: return "Enemy24_Komuso $15CEE";
    case 3: return "Enemy44 $1699C";
    case 10: return "EnemyB4_Samurai $1BB1C";
    default: return "EnemyB8_SamuraiLeader $1C5F0";
    }
}

std::uint16_t Forest::initial_mapping(std::uint16_t code) const {
    switch (code) {
    case LEAPER: return rules.leaper.mappings[0];
    case KOMUSO: return rules.komuso.mappings[0];
    case NINJA: return rules.ninja.mappings[2];
    // Every other code, both samurai included, starts on the stand mapping.
    default: return rules.samurai.stand_mapping;
    }
}

void Forest::activate(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn) const {
    switch (spawn.code) {
    case NINJA:
        o.mapping = rules.ninja.mappings[2];
        o.state = (spawn.flags & STANDING) != 0 ? st::ACTIVE : 1;
        return;
    case KOMUSO:
        o.mapping = rules.komuso.mappings[0];
        o.extra = rules.komuso.step;
        o.facing = 0;
        o.state = st::ACTIVE;
        return;
    case LEAPER:
        o.mapping = rules.leaper.mappings[0];
        o.state = 1;
        return;
    default: activate_samurai(ctx, o, spawn.code); return;
    }
}

std::uint8_t Forest::hit(const Enemy& o) const { return hit_by(o, NINJA, 0); }

std::uint8_t Forest::hit_by(const Enemy& o, std::uint16_t code, std::uint8_t) const {
    // The small kinds answer 0 while flashing and 3 otherwise; the leader answers 5 in its entry
    // phases; samurai answer 3 only with no cooldown and spare_a set, else 2.
    if (!samurai_code(code)) return o.state == st::FLASHING ? 0 : 3;
    if (code == LEADER && (o.routine == LEADER_WAITING || o.routine == LEADER_ENTERING)) return 5;
    return o.cooldown == 0 && o.spare_a != 0 ? 3 : 2;
}

void Forest::update(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                    const game::terrain::Terrain& terrain) const {
    const std::uint16_t code = spawn.code;
    // The box goes out before the hit check, so it exists even on a hurt tick.
    if (samurai_code(code)) push_box(ctx, o);
    const std::uint8_t r = o.hit_result;
    // Cleared at once so each hit is handled on one tick only.
    o.hit_result = st::HIT_NONE;
    if (r == st::HIT_HURT) {
        ctx.spark(o, false);
        if (code == NINJA || code == KOMUSO || code == LEAPER) {
            knock_back(ctx, o, code);
        } else {
            o.mapping = rules.samurai.hurt_mapping;
            o.flash_timer = rules.samurai.hurt;
            o.cooldown = rules.samurai.hit_cooldown;
            ctx.palette_op(play::hits::PaletteOp::fill_first(ctx.shared.flash_colour, HEALTH_LINE, FLASH_COUNT));
        }
        o.state = st::FLASHING;
        return;
    }
    if (r == st::HIT_DEFLECTED) {
        ctx.sounds.push_back(ctx.shared.hit_sound);
        ctx.spark(o, false);
    }
    switch (code) {
    case NINJA: ninja(ctx, o, spawn, terrain); return;
    case KOMUSO: komuso(ctx, o, terrain); return;
    case LEAPER: leaper(ctx, o, terrain); return;
    default: samurai(ctx, o, code); return;
    }
}

void Forest::knock_back(ctx::Ctx& ctx, Enemy& o, std::uint16_t code) const {
    const play::objects::Launch& launch = code == NINJA    ? rules.ninja.launch
                                            : code == KOMUSO ? rules.komuso.launch
                                                             : ctx.shared.launch;
    o.mapping = code == NINJA ? rules.ninja.knock_mapping
                : code == KOMUSO ? rules.komuso.knock_mapping
                                 : rules.leaper.mappings[4];
    o.home_y = o.y;
    // vx is long_c when the player is left of the object and negated otherwise, each with ax
    // added; home_y keeps the height it left from, which the komuso's death compares against.
    o.vx = st::accelerate(ctx.player_x < o.x ? launch.long_c : wrap::neg32(launch.long_c), o.ax);
    o.ay = launch.word_b;
    o.vy = st::accelerate(launch.long_a, o.ay);
    // A plain move, because the acceleration is already in the new velocities.
    move_once(o);
}

void Forest::dying(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                   const game::terrain::Terrain& terrain) const {
    const std::uint16_t code = spawn.code;
    const bool small = code == NINJA || code == KOMUSO || code == LEAPER;
    // Samurai keep their box only while sub_state is 0.
    if (!small && o.sub_state == 0) push_box(ctx, o);
    const std::uint8_t r = o.hit_result;
    o.hit_result = st::HIT_NONE;
    if (r == st::HIT_KILLED) {
        o.sub_state = 0;
        o.flash_timer = o.timer_b = 0;
        if (!small) {
            samurai_dying(ctx, o, code, true);
            return;
        }
        // Knocked back as when hurt, but it stays dying.
        knock_back(ctx, o, code);
        if (o.sparks != 0) ctx.spark(o, true);
        return;
    }
    if (!small) {
        samurai_dying(ctx, o, code, false);
        return;
    }
    // The komuso moves until y passes home_y, then bursts, throws its hat as a kind-4 effect at
    // half its vx and finishes.
    if (code == KOMUSO) {
        if (o.y <= o.home_y) {
            integrate(o);
            return;
        }
        ctx.burst(o.x, o.y);
        const shared::Shared& s = ctx.shared;
        st::Effect hat = st::Effect::pushed(4);
        hat.x = wrap::add32(o.x, s.hat_dx);
        hat.y = wrap::add32(o.y, s.hat_dy);
        hat.vx = wrap::asr(o.vx, 1);
        hat.vy = s.hat_vy;
        hat.ay = static_cast<std::int32_t>(s.hat_ay);
        hat.count = s.hat_life;
        hat.mapping = s.hat_mapping;
        hat.art_word = wrap::signed16(ctx.base(KOMUSO));
        hat.facing = o.facing;
        ctx.effects.push_back(hat);
        finish(o);
        return;
    }
    // The other small kinds move until off the window or in solid ground while not rising, then
    // explode.
    if (!off_window(ctx, o) && !(o.vy >= 0 && terrain.solid_at(o.x, o.y))) {
        integrate(o);
        return;
    }
    ctx.explode(o.x, o.y, ctx.shared.explosion);
    finish(o);
}

void Forest::finish(Enemy& o) {
    o.lingering = 0;
    stop(o);
}

void Forest::throw_star(ctx::Ctx& ctx, Enemy& o, bool aimed) const {
    const rules::Ninja& n = rules.ninja;
    o.state = 3;
    o.sub_state = 0;
    o.timer_b = aimed ? 1 : 0;
    o.mapping = n.throw_mappings[aimed ? 2 : 0];
    o.flash_timer = n.throw_pose;
    Projectile p = Projectile::enemy_shot();
    // side picks the origin pair for the facing; values[4] adds a further y offset.
    const std::size_t side = o.facing != 0 ? 2 : 0;
    p.x = wrap::add32(o.x, n.origin.values[side]);
    p.y = wrap::add32(wrap::add32(o.y, n.origin.values[side + 1]), n.origin.values[4]);
    if (aimed) {
        // Aimed stars go 3 times the unit vector toward the player; straight ones step whole
        // throw_speed along the facing.
        const auto [ux, uy] = shared::unit_vector(std::int64_t{ctx.player_x} - o.x, std::int64_t{ctx.player_y} - o.y);
        p.vx = 3 * ux;
        p.vy = 3 * uy;
    } else {
        const std::int32_t step = whole(n.throw_speed);
        p.step_x = o.facing != 0 ? step : wrap::neg32(step);
    }
    p.mapping = STAR_MAPPING;
    p.contact_damage = ctx.shot_damage;
    // The sound plays only when the shot is accepted under the cap.
    if (ctx.shoot_capped(std::move(p), SHOT_CAP)) ctx.sounds.push_back(ctx.sound_b);
}

std::uint16_t Forest::throw_delay(const play::spawns::Spawn& spawn) const {
    // Spawn records from the round-6 set use the round-6 delay.
    return round6_sources.contains(spawn.address) ? rules.ninja.throw_delay_round6 : rules.ninja.throw_delay;
}

}  // namespace enemies::forest
