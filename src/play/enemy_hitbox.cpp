/*
 * Converts an enemy's box offsets, taken from its stored box or else its mapping, into a box
 * placed at the enemy's position.
 */
#include "play/enemy_hitbox.hpp"

namespace mapping {

Box enemy_hitbox(const Mappings& mappings, const play::objects::Enemy& enemy) {
    Box offsets;
    if (enemy.stored_box) {
        offsets = *enemy.stored_box;
    } else {
        const auto it = mappings.find(enemy.mapping);
        if (it == mappings.end()) return Box{};
        const Mapping& m = it->second;
        offsets = Box{m.box_x, m.box_y, static_cast<std::int32_t>(m.box_half_width),
                      static_cast<std::int32_t>(m.box_half_height)};
    }
    // With no art word the y offset is always added; for offset y 10 at enemy y 100, bit 12 set
    // gives 90 and clear gives 110.
    const bool flipped = enemy.art_word && (*enemy.art_word & 0x1000) != 0;
    return Box{enemy.facing != 0 ? detail::sub(enemy.x, offsets.x) : detail::add(enemy.x, offsets.x),
               flipped ? detail::sub(enemy.y, offsets.y) : detail::add(enemy.y, offsets.y), offsets.half_width,
               offsets.half_height};
}

}  // namespace mapping
