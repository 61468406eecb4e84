/*
 * Builds combat records: an enemy placed at its spawn point, with its home there and health one
 * more than the spawn's stored value; a hostile enemy shot with lifetime and pierce at their
 * maximum; and a launch read from three image addresses.
 */
#include "combat/objects.hpp"

#include "base/try.hpp"

namespace combat::objects {

Enemy Enemy::from_spawn(std::size_t index, const spawns::Spawn& spawn) {
    Enemy e;
    e.spawn = index;
    e.x = e.home_x = spawn.x;
    e.y = e.home_y = spawn.y;
    e.health = static_cast<std::uint16_t>(spawn.health_minus_one + 1u);
    return e;
}

Projectile Projectile::enemy_shot() {
    Projectile p;
    p.hostile = 1;
    p.alive = 1;
    p.lifetime = 0xFFFF;
    p.pierce = 0xFFFF;
    p.touch_mark = 2;
    return p;
}

Result<Launch> Launch::read(rom::Image image, std::size_t a, std::size_t b, std::size_t c) {
    Launch launch;
    launch.long_c = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, c)));
    launch.long_a = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, a)));
    launch.word_b = TRY(rom::word(image, b));
    return launch;
}

}  // namespace combat::objects
