// The walker's tick: the hold on the player, the hit palette and the hit it
// takes, the guard against the player's attack, one routine, and the strikes
// of its weapons.

#include "bosses/boss1/boss1.hpp"

#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "base/wrap.hpp"
#include "bosses/boss1/routines.hpp"
#include "bosses/contact.hpp"
#include "play/hits.hpp"

namespace bosses::boss1 {

namespace {

using combat::mapping::Box;
using play::objects::Enemy;

// Ninjutsu strikes deal this much to the walker, and only they land through
// its guard.
constexpr std::uint8_t NINJUTSU_DAMAGE = 8;
// Action codes of the fallback: an attack of the player's close by, the
// player above the boss, anything else.
constexpr std::uint16_t ATTACKING = 5;
constexpr std::uint16_t ABOVE = 16;
constexpr std::uint16_t STANDING = 1;
// Where an attack point counts as close: this far to either side, from this
// far above the player to this far below.
constexpr std::int64_t CLOSE_X = 40;
constexpr std::int64_t CLOSE_ABOVE = 80;
constexpr std::int64_t CLOSE_BELOW = 8;
// The player's body box is combat mapping 1's.
constexpr std::uint16_t PLAYER_BODY = 1;

std::uint16_t action_code(const enemies::ctx::Ctx& ctx, const Enemy& e) {
    if (ctx.boss.action) return *ctx.boss.action;
    const std::uint8_t priority = ctx.current_priority();
    for (const enemies::ctx::ShotPoint& p : ctx.shot_points) {
        if (p.priority != priority) continue;
        const std::int64_t dy = std::int64_t{p.y} - ctx.player_y;
        if (std::llabs(std::int64_t{p.x} - ctx.player_x) <= CLOSE_X && dy >= -CLOSE_ABOVE && dy <= CLOSE_BELOW)
            return ATTACKING;
    }
    return ctx.player_y < e.y ? ABOVE : STANDING;
}

// The weapon of the boss's current mapping against the player's body.
void strike(const Weapon& w, enemies::ctx::Ctx& ctx, const Enemy& e, const Box& body) {
    if (e.mapping != w.mapping || w.half_width <= 0 || w.half_height <= 0) return;
    const Box box{e.facing != 0 ? wrap::add32(e.x, w.x_offset) : wrap::sub32(e.x, w.x_offset),
                  wrap::add32(e.y, w.y_offset), w.half_width, w.half_height};
    if (!box.overlaps(body)) return;
    if (e.routine == CHARGE && !w.as_shot) ctx.boss.forced_event = static_cast<std::uint8_t>(1u + e.facing);
    contact::strike(ctx, w.damage, w.as_shot, e.x);
}

}  // namespace

std::string Boss1::label(std::uint16_t) const { return fmt::format("Boss1 ${:05X}", ROUTINE); }

std::uint16_t Boss1::initial_mapping(std::uint16_t) const { return k_.pose_mapping(0); }

void Boss1::activate(enemies::ctx::Ctx&, Enemy& object, const play::spawns::Spawn&) const {
    object.state = play::objects::ACTIVE;
}

void Boss1::update(enemies::ctx::Ctx& ctx, Enemy& e, const play::spawns::Spawn&,
                   const game::terrain::Terrain& terrain) const {
    ctx.signals.push_back(play::hits::build(play::hits::signals::HoldPlayer{}));
    k_.flasher.step(ctx, e.work[FLASH], k_.health_palette, e.health == 0 ? 0u : e.health - 1u);
    const std::uint8_t landed = ctx.process_hit(e);
    if (landed == play::objects::HIT_HURT || landed == play::objects::HIT_KILLED) {
        if (landed == play::objects::HIT_KILLED) e.work[FLAGS] |= FATAL;
        e.routine = REEL;
        e.work[DELAY] = 2;
        e.vx = e.vy = e.ax = e.ay = 0;
    }
    routines::Tick tick{k_, ctx, e, terrain, action_code(ctx, e)};

    if (e.routine < CHARGE && e.routine != REEL) {
        auto& boss = ctx.boss;
        if (boss.attack_met == 0 && boss.attack_box && routines::placed_box(ctx, e).overlaps(*boss.attack_box)) {
            boss.attack_met = 1;
            boss.attack_mark = k_.block_mark;
        }
        if (e.routine <= 7) e.facing = ctx.player_x >= e.x ? 1 : 0;
    }
    e.stored_box.reset();
    e.work[HIT_ZONE] = ZONE_NONE;

    routines::run(tick);

    if (e.state != play::objects::ACTIVE && e.state != play::objects::FLASHING) return;
    const auto body = ctx.mappings.find(PLAYER_BODY);
    if (body == ctx.mappings.end() || body->second.box_half_width == 0 || body->second.box_half_height == 0) return;
    const Box player = combat::mapping::mapping_hitbox(ctx.mappings, PLAYER_BODY, ctx.player_x, ctx.player_y, false);
    strike(k_.weapon_a, ctx, e, player);
    strike(k_.weapon_b, ctx, e, player);
}

std::uint8_t Boss1::hit(const Enemy& e) const {
    if (e.hit_result <= play::objects::HIT_KILLED) return 0;
    switch (e.work[HIT_ZONE]) {
    case ZONE_GUARDED: return 3;
    case ZONE_BODY: return 2;
    default: return 0;
    }
}

std::uint8_t Boss1::hit_by(const Enemy& e, std::uint16_t, std::uint8_t damage) const {
    if (damage == NINJUTSU_DAMAGE && e.hit_result >= play::objects::HIT_DEFLECTED && e.routine <= 27 &&
        e.routine != REEL)
        return 3;
    return hit(e);
}

std::uint8_t Boss1::ninjutsu_damage(std::uint16_t, std::uint8_t) const { return NINJUTSU_DAMAGE; }

}  // namespace bosses::boss1
