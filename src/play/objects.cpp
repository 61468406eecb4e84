/*
 * Builds the starting records for spawned enemies and for enemy shots, reads a launch's three
 * start values from the image, and makes the sprite effect a shot leaves when it breaks.
 */
#include "play/objects.hpp"

#include "base/try.hpp"

namespace play::objects {

Enemy Enemy::from_spawn(std::size_t index, const spawns::Spawn& spawn) {
    Enemy e;
    e.spawn = index;
    e.x = e.home_x = spawn.x;
    e.y = e.home_y = spawn.y;
    // Health is stored minus one, so a record of 0 gives 1 health.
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
    // The reads run in the order c, a, b, and the first failing read returns its error.
    launch.long_c = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, c)));
    launch.long_a = static_cast<std::int32_t>(TRY(rom::raw_pointer(image, a)));
    launch.word_b = TRY(rom::word(image, b));
    return launch;
}

Effect break_piece(const Projectile& p, std::uint16_t random) {
    const BreakEffect& b = p.break_effect;
    Effect e;
    if (b.form == 1) {
        e = Effect::pushed(2);
        e.vx = -0x80000;
        // The speed goes into the high half, so a speed of 3 becomes 0x30000, which is 3 pixels
        // per tick.
        e.vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.speed) << 16);
        e.ay = b.motion;
        // Bit 11 of the tile word is cleared here and turned into facing, and bit 15 becomes the
        // priority.
        e.art_word = static_cast<std::int16_t>(b.tile_word & ~0x0800u);
        e.ticks = 1;
        e.facing = (b.tile_word & 0x0800) != 0 ? 1 : 0;
        e.priority = static_cast<std::uint8_t>(b.tile_word >> 15);
        e.aside = static_cast<std::uint8_t>((random >> 8) & 1u);
    } else {
        e = Effect::pushed(36);
        // Forcing bit 7 makes the byte negative, so both velocities lie between -128 and -1 times
        // 1024. For example, 0x05 becomes 0x85, which is -123, giving -125952.
        e.vx = static_cast<std::int8_t>((random & 0xFFu) | 0x80u) * 1024;
        e.vy = static_cast<std::int8_t>((random >> 8) | 0x80u) * 1024;
        e.frame_divisor = b.period;
        e.count = b.period;
        e.stage = b.flag;
    }
    e.x = p.x;
    e.y = p.y;
    e.mapping = b.mapping;
    return e;
}

}  // namespace play::objects
