#pragma once

// The game's status strip: lives, shurikens, the ninjutsu icon and count, the
// health bar and the score, drawn from the cartridge's own HUD art, font and
// name-table blocks, and the window-mask sprites that hide every other sprite
// behind the strip.

#include "video/render.hpp"
#include "cart/rom.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace hud {

inline constexpr std::size_t MAP_WIDTH = 40;
inline constexpr std::size_t MAP_HEIGHT = 3;
using Map = std::array<std::uint16_t, MAP_WIDTH * MAP_HEIGHT>;

// What the game shows in the strip this tick.
struct HudState {
    std::uint32_t score = 0;  // the shown score
    std::uint16_t shurikens = 0;
    std::uint8_t health = 0;
    std::uint8_t max_health = 0;
    std::uint8_t lives = 0;
    std::uint8_t ninjutsu_count = 0;
    std::uint8_t ninjutsu = 0;  // the selected magic, 0..3
    bool infinite = false;
    bool melee_only = false;
};

// A name-table block header: base word, width and height in cells.
struct Header {
    std::uint16_t base = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

struct Renderer {
    std::uint16_t art_first = 0;
    std::vector<render::Tile> art;
    std::vector<std::optional<render::Tile>> font;  // tile numbers below art_first
    std::array<std::array<render::Tile, 6>, 4> icons{};
    render::Palette palette{};
    std::array<std::uint16_t, 17> health_colors{};
    std::array<std::array<std::uint8_t, 3>, 10> digits{};
    std::array<std::uint16_t, 2> lives_words{};
    Map frame_map{};
    Map box_map{};

    static Result<Renderer> load(rom::Image image);
    void draw(render::Frame& frame, const HudState& state) const;
    // The strip's map of the moment: the box map with the state written in.
    Map tilemap(const HudState& state) const;
};

// While the frame records sprites: the six cell-less sprites at table X 0
// and 1 that mask every sprite recorded before them on lines 0..24.
void window_masks(render::Frame& frame);

// Font glyphs as tiles for the tile numbers below `art_first`.
Result<std::vector<std::optional<render::Tile>>> font_tiles(rom::Image image, std::uint16_t art_first);
Result<Map> draw_frame_table(rom::Image image);
// Lays the block at `address` over `map` from (row, column); entries are words
// or bytes, and the block must be width x height.
Result<void> draw_table(rom::Image image, Map& map, std::uint32_t address, std::size_t column, std::size_t row,
                        std::size_t width, std::size_t height, bool words);
Result<Header> header(rom::Image image, std::uint32_t address);
// Three bytes at `address`.
Result<std::array<std::uint8_t, 3>> bytes(rom::Image image, std::uint32_t address);

}  // namespace hud
