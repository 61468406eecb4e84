// The flyer's shots: launches under the weight cap, and every tick the
// bullets that reach their line burst, the shells animate, sway once they
// reach their line and burst into bomb shrapnel when the boss hovers again.

#include <algorithm>

#include "base/wrap.hpp"
#include "bosses/boss2/boss2.hpp"
#include "play/objects.hpp"

namespace bosses::boss2 {

namespace {

using play::objects::Effect;
using play::objects::Enemy;
using play::objects::Projectile;
using enemies::ctx::Ctx;

// The shared burst frames.
constexpr std::uint8_t BURST = 0;
// The sway mark of a shell retired this tick, until its burst is launched.
constexpr std::uint8_t BURSTING = 2;

}  // namespace

bool shots_in_flight(const Ctx& ctx) {
    return std::ranges::any_of(ctx.projectiles, [](const play::objects::Projectile& p) {
        return p.alive != 0 && (p.hostile & 1) != 0;
    });
}

void Boss2::fire(Ctx& ctx, const Projectile& shot, std::int32_t x, std::int32_t y, std::int32_t vx,
                 std::int32_t vy) const {
    std::uint32_t weight = 0;
    for (const Projectile& p : ctx.projectiles)
        if (p.alive != 0) weight += p.hostile;
    if (weight >= d_.shot_cap) return;
    Projectile p = shot;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.owner = ctx.current;
    ctx.push_projectile_unchecked(std::move(p));
}

// A shot the boss retires is no longer alive: the projectile pass removes
// it, and neither the cap nor the hover counts it any more. Every bullet
// burst comes before the shells' bursts, which launch only once the walk has
// retired every shell that bursts this tick.
void Boss2::keep_shots(Ctx& ctx, const Enemy& e) const {
    const std::size_t count = ctx.projectiles.size();
    bool bursting = false;
    for (Projectile& p : ctx.projectiles) {
        if (p.owner != ctx.current || p.alive == 0 || p.hostile == 0) continue;
        if (p.mapping == d_.bullet.mapping) {
            if (p.y < d_.bullet_line) continue;
            p.alive = 0;
            Effect fx = Effect::pushed(BURST);
            fx.x = p.x;
            fx.y = p.y;
            fx.mapping = ctx.shared.impact_frames.empty() ? 0 : ctx.shared.impact_frames.front();
            fx.art_word = wrap::signed16(ctx.boss.burst_tile);
            ctx.effects.push_back(fx);
        } else if (p.mapping == d_.shell.mapping) {
            const std::uint32_t shown = std::uint32_t{p.age} / d_.shell_period % d_.shell_frames;
            const auto frame = static_cast<std::uint16_t>(shown * 4u);
            p.art_word = static_cast<std::int16_t>(static_cast<std::uint16_t>(d_.shell.art_word) + frame);
            if (p.sway.on != 0) {
                p.y = wrap::add32(p.sway.base_y, wrap::asr(ctx.shared.sine.values[p.sway.phase & 0x3FF], 10));
                p.sway.phase = static_cast<std::uint16_t>(p.sway.phase + d_.sway_step);
                if (e.routine == HOVER) {
                    p.alive = 0;
                    p.sway.on = BURSTING;
                    bursting = true;
                }
            } else if (p.y >= d_.shell_line) {
                p.vx = p.vy = p.ax = p.ay = 0;
                p.sway.on = 1;
                p.sway.base_y = d_.shell_line;
            }
        }
    }
    if (!bursting) return;
    // By index: the shrapnel launches grow the list.
    for (std::size_t i = 0; i < count; ++i) {
        Projectile& shell = ctx.projectiles[i];
        if (shell.owner != ctx.current || shell.mapping != d_.shell.mapping || shell.sway.on != BURSTING) continue;
        shell.sway.on = 1;
        const std::int32_t x = shell.x;
        const std::int32_t y = shell.y;
        if (shell.break_effect.tag != play::objects::BreakEffect::NONE)
            ctx.effects.push_back(play::objects::break_piece(shell, ctx.random));
        for (const auto& [vx, vy] : d_.shrapnel) fire(ctx, d_.bomb, x, y, vx, vy);
        ctx.sounds.push_back(d_.sounds.shell_burst);
    }
}

}  // namespace bosses::boss2
