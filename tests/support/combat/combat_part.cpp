/*
 * Builds a combat state for per-tick tests. The constructor installs the shared enemy data and two
 * hand-built mappings, `kind` registers scripted behaviours on first use, `add` appends a spawn
 * together with its enemy, and `tick` runs one object update against the grid terrain.
 */
#include "support/combat/combat_part.hpp"

namespace support::combat_part {

Part::Part() {
    c.loaded.shared = support::enemies::preset_shared();
    c.loaded.player_mappings = {0, PLAYER};
    // Index 1 of the player mappings selects `PLAYER`.
    c.input.player_mapping_index = 1;
    ::combat::mapping::Mapping boxed;
    boxed.pieces = {rom::SpritePiece{-8, -16, BOXED_TILE, 2, 2}};
    boxed.box_y = -8;
    boxed.box_half_width = boxed.box_half_height = 8;
    c.loaded.mappings[BOXED] = boxed;
    ::combat::mapping::Mapping player;
    player.box_y = -16;
    player.box_half_width = 8;
    player.box_half_height = 16;
    c.loaded.mappings[PLAYER] = player;
}

support::enemies::ScriptedBehavior& Part::kind(std::uint16_t code) {
    auto& b = kinds[code];
    // Only the first request for a code creates a behaviour and adds it to the roster; later calls
    // return the same object, so the roster gets no duplicate.
    if (!b) {
        b = std::make_shared<support::enemies::ScriptedBehavior>();
        c.loaded.roster.add(code, b);
    }
    return *b;
}

std::size_t Part::add(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint16_t flags,
                      std::uint8_t contact_damage) {
    ::play::spawns::Spawn s;
    // Spawn addresses step by 8 from $10000; the third spawn, for example, sits at $10010.
    s.address = 0x10000 + 8 * c.lists.spawns.size();
    s.handler = 0x20000;
    s.x = x;
    s.y = y;
    s.flags = flags;
    s.code = code;
    s.contact_damage = contact_damage;
    c.lists.spawns.push_back(s);
    // Each enemy keeps its spawn's index, and the two lists grow together, so enemy i and spawn i
    // stay paired.
    c.lists.enemies.push_back(::play::objects::Enemy::from_spawn(c.lists.spawns.size() - 1, s));
    return c.lists.enemies.size() - 1;
}

std::size_t Part::add_active(std::uint16_t code, std::int32_t x, std::int32_t y, std::uint8_t contact_damage) {
    // Spawn flags are $8000, and the enemy is then made active with the boxed mapping.
    const std::size_t i = add(code, x, y, 0x8000, contact_damage);
    c.lists.enemies[i].state = ::play::objects::ACTIVE;
    c.lists.enemies[i].mapping = BOXED;
    return i;
}

::play::hits::CombatEvents Part::tick(std::int32_t x, std::int32_t y, bool left) {
    // The two zeros are the camera position.
    return c.update_objects(x, y, left, 0, 0, terrain);
}

}  // namespace support::combat_part
