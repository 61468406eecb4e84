#pragma once

// The title picture as the console shows it: the game's logo, the background
// picture, the start text and the logo sprites in a VDP model, the fade toward
// the title palette and the timed animation that follows it; text blocks and
// the title's scrolling menu drawn into that model; and the options screen's
// background built from the same picture. The logo loaders are shared with
// the intro, which ends on the same logo.

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "video/vdp.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace title_art {

// Y + 128, size and link, tile word, X + 128.
using Entry = std::array<std::uint16_t, 4>;
using Vram = std::span<std::uint8_t, 0x10000>;

inline constexpr std::size_t LOGO_SPRITES = 21;

// Text blocks of the title: the start text, the menu frame that replaces it
// and the line under the picture.
inline constexpr std::uint32_t START_TEXT = 0x9080;
inline constexpr std::uint32_t MENU_FRAME = 0x909C;
inline constexpr std::uint32_t FOOT_TEXT = 0x90B8;

struct TitleArt {
    vdp::Vdp vdp;
    std::array<std::uint16_t, 64> target{};  // what the fade-in moves toward
    std::array<std::uint8_t, 128> char_map{};
    std::array<std::uint16_t, 32> shade{};  // colours 16..47 move toward these early on
    std::array<std::uint16_t, 16> flash{};
    std::array<std::uint16_t, 16> cycle{};  // colour 27's cycle
    std::uint16_t counter = 0;              // ticks of animation

    static Result<TitleArt> title(rom::Image image);
    // The options screen's background.
    static Result<TitleArt> options(rom::Image image);
    // The title's background picture on plane B from row 8, column 16, each
    // cell offset by `base`.
    static Result<void> load_picture(Vram vram, rom::Image image, std::uint16_t base);

    // A text block through the character map.
    Result<void> text(rom::Image image, std::uint32_t address);
    // `visible` rows of `items` from `top` in the band around line 168, with
    // the cursor on `selected` and arrows where more rows lie beyond; at
    // most 7 rows fit the picture.
    Result<void> scrolling_menu(rom::Image image, std::span<const std::string_view> items, std::size_t top,
                                std::size_t visible, std::size_t selected);
    // One step of the displayed colours toward `target`; false once none moved.
    bool fade_in();
    // One tick of the timeline that follows the fade-in.
    void animate(std::uint16_t frame_counter);
};

// The 21 logo sprites: six stored as they stand, fifteen moved by (dx, dy).
Result<std::array<Entry, LOGO_SPRITES>> logo_sprites(rom::Image image, std::int32_t dy, std::int32_t dx);
// The logo's own tiles.
Result<void> logo_art(Vram vram, rom::Image image);
// The logo's tiles, its lettering and its two plane maps.
Result<void> draw_logo(vdp::Vdp& vdp, rom::Image image);

}  // namespace title_art
