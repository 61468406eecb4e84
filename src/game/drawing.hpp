#pragma once

// The sprites of the game's picture, drawn by `Game::draw` in the cartridge's
// painter's order: the player, its ghost and its player-shaped effects, each
// sprite layer's objects, and single mappings at a screen position.

#include <cstdint>

#include "video/render.hpp"

namespace game {

struct Game;

// The player as it stands this tick: blinking while invulnerable, the mount
// under it and the shield's frames.
void draw_player(const Game& game, render::Frame& frame, const render::Lines& palettes, std::int32_t sprite_camera_y);
// The practice ghost's frame of this tick, in its own colours.
void draw_ghost(const Game& game, render::Frame& frame, std::int32_t sprite_camera_y);
// The player-shaped effects of sprite layer `layer`.
void draw_player_effects(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                         std::int32_t sprite_camera_y);
// The combat list and stage objects of sprite layer `layer`, with what that
// layer adds: the approaching pickups (7), objects (6) and effects (4).
void draw_layer(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint8_t layer,
                std::int32_t sprite_camera_y);
// Sprite mapping `mapping` at screen position (x, y); nothing for a mapping
// the cartridge lacks.
void draw_mapping(const Game& game, render::Frame& frame, const render::Lines& palettes, std::uint16_t mapping,
                  std::int32_t x, std::int32_t y, std::uint16_t base, bool mirror);

}  // namespace game
