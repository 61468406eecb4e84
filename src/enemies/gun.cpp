/*
 * Fires a Gun's shot and, on success, its casing and report. Facing chooses the muzzle and casing
 * points, and pose adds a y offset. The shot is handed to the context's capped shooter; only if it
 * is taken are the casing thrown and the sound played at the object's position.
 */
#include "enemies/gun.hpp"

#include <cassert>

#include "base/wrap.hpp"

namespace enemies {

FacingOffsets FacingOffsets::of(const shared::Offsets& o) {
    const auto& v = o.values;
    // Values 0–3 are the two facing points, and 4–5 are the two pose y offsets.
    return FacingOffsets{{Point{v[0], v[1]}, Point{v[2], v[3]}}, {v[4], v[5]}};
}

bool Gun::fire(ctx::Ctx& ctx, const play::objects::Enemy& object, std::size_t pose) const {
    const std::size_t facing = object.facing & 1u;
    pose &= 1u;
    play::objects::Projectile shot = play::objects::Projectile::enemy_shot();
    // A blank look: the first hit test uses mapping 0.
    shot.look = play::objects::Look{};
    shot.x = wrap::add32(object.x, muzzle[facing].x);
    shot.y = wrap::add32(wrap::add32(object.y, muzzle[facing].y), shot_dy[pose]);
    // Facing 1 sends the shot left.
    shot.step_x = facing == 1 ? -std::int32_t{speed} : std::int32_t{speed};
    shot.mapping = mapping;
    shot.contact_damage = damage;
    // When 8 enemy shots are out, nothing else happens: no casing and no sound.
    if (!ctx.shoot_capped(std::move(shot), 8)) return false;
    assert(casing < 2);
    // Thrown backwards: the casing's speed is mirrored for facing 0.
    ctx.casing(wrap::add32(object.x, casing_offset[facing].x),
               wrap::add32(wrap::add32(object.y, casing_offset[facing].y), casing_dy[pose]), facing == 1,
               static_cast<std::size_t>(casing));
    ctx.visible_sound(object.x, object.y, sound);
    return true;
}

}  // namespace enemies
