/*
 * Builds the one enemy projectile of a boss's touch, with the caller's damage, and places it on
 * the player according to `as_shot` before pushing it into the context's projectiles.
 */
#include "bosses/contact.hpp"

#include <utility>

#include "base/wrap.hpp"

namespace bosses::contact {

void strike(enemies::ctx::Ctx& ctx, std::uint8_t damage, bool as_shot, std::int32_t from_x) {
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    if (as_shot) {
        // A boss exactly at the player's x puts the shot at +1.
        p.x = wrap::add32(ctx.player_x, from_x >= ctx.player_x ? 1 : -1);
        p.y = wrap::add32(ctx.player_y, -10);
    } else {
        p.x = ctx.player_x;
        p.y = wrap::add32(ctx.player_y, 40);
        p.contact = 1;
    }
    p.mapping = STRIKE_MAPPING;
    p.lifetime = 1;
    p.contact_damage = damage;
    ctx.push_projectile_unchecked(std::move(p));
}

}  // namespace bosses::contact
