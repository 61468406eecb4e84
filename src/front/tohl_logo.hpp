#pragma once

// The power-on logo animation: four letters built from letter art in the
// cartridge, shown in one of two variants, then a white glint through the
// palette and a fade to black; Start fades to black at once. Everything is
// drawn through the logo's own front-end VDP.

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "video/front_vdp.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tohl_logo {

enum class Outcome : std::uint8_t { Finished = 0, Skipped = 1, Running = 2 };

// Y + 128, size and link, tile word, X + 128.
using Entry = std::array<std::uint16_t, 4>;

// Four pictures of 32x32 pixels, 512 bytes each.
inline constexpr std::size_t LETTER_BYTES = 2048;
// The letters twice as large, two bytes per byte and every row twice.
inline constexpr std::size_t ZOOMED_BYTES = 4 * LETTER_BYTES;

// `source` laid out as sprite cells that run down columns `height` cells
// tall, into `out` of the same length (what does not fit stays zero).
void columns(std::span<const std::uint8_t> source, std::size_t height, std::span<std::uint8_t> out);

struct Logo {
    front_vdp::FrontVdp video;
    std::vector<std::uint8_t> letters;  // at least LETTER_BYTES
    std::uint16_t font_tile = 0;
    std::vector<std::uint8_t> font;  // 4-bit tiles
    std::uint32_t skip_armed = 0;    // a frame step of the first wait is still to be skipped
    std::uint32_t skip_at = 0;       // at this wait count
    std::array<std::array<std::uint16_t, 16>, 4> palettes{};
    std::array<Entry, 4> rom_sprites{};
    std::array<std::int8_t, 32> wobble{};
    std::uint32_t wait = 0;  // ticks before the state machine runs again
    std::uint16_t state = 0;
    std::uint16_t sub_state = 0;
    std::uint16_t timer = 0;  // in the pause and the glint a saved colour
    std::uint8_t variant = 0;

    static Result<Logo> create(rom::Image image, std::uint8_t variant, std::uint16_t frame_counter);

    // One tick; `start` is a Start press this tick.
    Outcome tick(bool start);

    // A bar of 8 cells by 32 rows on the 128-cell plane A.
    void bar(std::uint16_t word);
    // The 32 rows of the letter picture at `src`, one cell per pixel, each row
    // 40 cells wide from `vram`, rows `stride` bytes apart.
    void cells(std::size_t src, std::uint16_t vram, std::uint16_t stride);
    // Letter `letter`'s rows two pixels to a cell (tile 256 + byte), even
    // rows on plane A and odd ones on plane B.
    void half_cells(std::size_t letter);

    // A letter row as 32 cells, one solid tile per pixel.
    static std::array<std::uint16_t, 32> row_pixels(std::span<const std::uint8_t, 16> row);
    // A letter row as 64 cells, two per pixel.
    static std::array<std::uint16_t, 64> zoom16(std::span<const std::uint8_t, 16> row);
    // The letters at twice their size as 4-bit pixels.
    static void build_art(std::span<const std::uint8_t, LETTER_BYTES> letters, std::span<std::uint8_t, ZOOMED_BYTES> out);

private:
    void frame_step();
    Outcome fade(Outcome done);
    void initialise();
    void slide();
    void zoom();
    void pause();
    void glint();
    Outcome finish();
    std::span<const std::uint8_t, 16> letter_row(std::size_t at) const;
};

}  // namespace tohl_logo
