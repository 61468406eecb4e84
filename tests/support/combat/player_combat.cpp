/*
 * Sets up a combat part for tests of the player's attacks. The constructor fills the shared sound
 * table, the steering directions, the fan velocities, the shot and sword mappings and the frame
 * lists. After that, enemy adds targets and attacks runs one tick against the part's terrain.
 */
#include "support/combat/player_combat.hpp"

#include "support/cart/presets/combat_ready.hpp"

#include <array>

namespace support::player_combat {

Armed::Armed() {
    // Every entry of the table, whatever its size, is filled from its own index, so entry 2 holds
    // sound(2), which is 0x9F.
    for (std::size_t i = 0; i < c.loaded.shared.sound_table.size(); ++i) c.loaded.shared.sound_table[i] = sound(static_cast<std::uint8_t>(i));
    c.weapons.directions = support::combat_ready::direction_words();
    for (std::size_t i = 0; i < 8; ++i) {
        // SPREAD_WORDS holds x,y pairs. Speed i takes words 2i and 2i+1, each scaled by 16, so
        // speed 3 reads words 6 and 7.
        c.weapons.spread_velocities[i] = {support::combat_ready::SPREAD_WORDS[2 * i] * 16,
                                          support::combat_ready::SPREAD_WORDS[2 * i + 1] * 16};
    }
    ::combat::mapping::Mapping shot;
    shot.box_half_width = shot.box_half_height = SHOT_HALF;
    shot.pieces = {rom::SpritePiece{-4, -4, 0, 1, 1}};
    // The same shot box serves every id from 202 to 209 inclusive.
    for (std::uint16_t id = 202; id <= 209; ++id) c.loaded.mappings[id] = shot;
    ::combat::mapping::Mapping sword;
    sword.box_x = SWORD_BOX_X;
    sword.box_half_width = sword.box_half_height = SWORD_HALF;
    // Id 212 is not in this list, so it gets no sword box.
    for (const int id : {210, 211, 213, 214, 215, 216}) c.loaded.mappings[static_cast<std::uint16_t>(id)] = sword;
    c.loaded.shared.impact_frames = {520};
    c.loaded.shared.big_spark_frames = {540};
    c.loaded.shared.extra_frames = {550};
    c.loaded.sound_a = 0xA0;
    c.loaded.sound_c = 0xC0;
    c.status.shurikens = 10;
}

std::size_t Armed::enemy(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint16_t health) {
    // add_active places the enemy and gives its list index. Health is then set on that entry, and
    // the same index is returned.
    const std::size_t i = add_active(code, x, y);
    c.lists.enemies[i].health = health;
    return i;
}

::play::hits::CombatEvents Armed::attacks(std::int32_t x, std::int32_t y, bool left) {
    // Forwards with zero for the two middle arguments and the part's own terrain.
    return c.update_attacks(x, y, left, 0, 0, terrain);
}

}  // namespace support::player_combat
