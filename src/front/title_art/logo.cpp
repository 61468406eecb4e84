// The title logo: its sprites, its tiles and lettering, and its two plane
// maps, as the title, the intro and the options screen draw them.

#include "front/title_art/logo.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "cart/compression.hpp"
#include "video/front_vdp.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace title_art {

namespace {

// Six sprites stored whole, then the longs that lead to the logo's parts.
constexpr std::uint32_t FIXED_SPRITES = 0x78C4;
// Fixed entries are read 8 bytes apart from FIXED_SPRITES. ART, MAPS and MOVING_SPRITES are long
// pointers, read through rom::pointer.
constexpr std::size_t FIXED_SPRITE_COUNT = 6;
constexpr std::uint32_t ART = 0x3E1AC;
constexpr std::array<std::uint32_t, 2> MAPS = {0x3E1B0, 0x3E1B4};
constexpr std::uint32_t MOVING_SPRITES = 0x3E1B8;
// 21 - 6 = 15 sprites move with the offset.
constexpr std::size_t MOVING_SPRITE_COUNT = LOGO_SPRITES - FIXED_SPRITE_COUNT;
// Two 1-bit blocks: the one the logo loader writes last, and the one it
// writes first.
constexpr std::uint32_t LAST_ONE_BPP = 0x3E1BC;
constexpr std::uint32_t FIRST_ONE_BPP = 0x3E1C0;
// The options screen's 36 block positions in cells: a y byte, then an x byte.
constexpr std::uint32_t OPTIONS_BLOCKS = 0x3E1C4;
// The blocks fill sprite entries 21 to 56.
constexpr std::size_t OPTIONS_BLOCK_COUNT = 36;
constexpr std::size_t OPTIONS_FIRST_BLOCK = 21;

// The options screen shows the logo 64 rows and 3 columns further on.
constexpr std::uint16_t OPTIONS_MAP_OFFSET = 0x2006;
// Replaces map 0's header base on the options screen.
constexpr std::uint16_t OPTIONS_MAP0_BASE = 0x4280;

using Moving = std::array<Entry, MOVING_SPRITE_COUNT>;

Result<Moving> moving_sprites(rom::Image image, std::int32_t dy, std::int32_t dx) {
    Moving out{};
    const auto at = TRY(rom::pointer(image, MOVING_SPRITES));
    for (std::size_t j = 0; j < out.size(); ++j) {
        auto e = TRY((rom::words<4>(image, std::size_t{at} + 8 * j)));
        // The offsets are added with 16-bit wraparound, so a negative dx such as -12 moves the X
        // word left.
        e[0] = wrap::add16(e[0], dy);
        e[3] = wrap::add16(e[3], dx);
        out[j] = e;
    }
    return out;
}

Result<void> one_bpp_at(vdp::Vdp& vdp, rom::Image image, std::uint32_t pointer, std::uint8_t bg, std::uint8_t fg,
                        bool blank_first = false) {
    // The address is read as a long first, then the block it points to is expanded.
    const auto at = TRY(rom::pointer(image, pointer));
    return logo::one_bpp(vdp, image, at, bg, fg, blank_first);
}

// Where a map goes: its header's address moved by `offset`, and its cells'
// base word replaced or masked.
struct Placement {
    std::uint16_t offset = 0;
    std::optional<std::uint16_t> base;
    std::uint16_t base_mask = 0xFFFF;
};

Result<void> logo_map(vdp::Vdp& vdp, rom::Image image, std::size_t index, const Placement& placement) {
    const auto at = TRY(rom::pointer(image, MAPS[index]));
    const auto h = TRY(front_vdp::map_header(image, at));
    const std::size_t start = std::size_t{at} + 10;
    const std::size_t count = h.width * h.height;
    // The count is checked against half the image size before 2 * count is used, so a huge header
    // fails instead of overflowing the fit check.
    if (count > image.size() / 2 || !rom::detail::fits(image, start, 2 * count)) {
        return fail(fmt::format("logo map {} truncated", index));
    }
    std::vector<std::uint16_t> cells(count);
    for (std::size_t i = 0; i < count; ++i) cells[i] = rom::detail::load_word(image, start + 2 * i);
    // A mask of $7FFF clears bit 15 of the base word.
    const std::uint16_t base = static_cast<std::uint16_t>(placement.base.value_or(h.base) & placement.base_mask);
    // The destination is the header's address plus the offset, cut to 16 bits.
    vdp.write_map(static_cast<std::uint16_t>(h.vram + placement.offset), h.width, base, cells);
    return {};
}

// Keeps the size in the high byte and puts the link in the low byte.
void set_link(Entry& e, std::size_t link) { e[1] = static_cast<std::uint16_t>((e[1] & 0xFF00) | link); }

}  // namespace

// The fixed six keep their stored positions; only the moving fifteen take dy and dx.
Result<std::array<Entry, LOGO_SPRITES>> logo_sprites(rom::Image image, std::int32_t dy, std::int32_t dx) {
    std::array<Entry, LOGO_SPRITES> out{};
    for (std::size_t i = 0; i < FIXED_SPRITE_COUNT; ++i) out[i] = TRY((rom::words<4>(image, FIXED_SPRITES + 8 * i)));
    const auto moving = TRY(moving_sprites(image, dy, dx));
    std::copy(moving.begin(), moving.end(), out.begin() + FIXED_SPRITE_COUNT);
    return out;
}

// Tiles go to the number in the block's first word, through put_tiles, which wraps at 64 KiB.
Result<void> logo_art(Vram vram, rom::Image image) {
    const auto at = TRY(rom::pointer(image, ART));
    const auto bytes = TRY(front_vdp::block_tiles(image, at, assets::corlith));
    const auto tile = TRY(rom::word(image, at));
    logo::put_tiles(vram, tile, bytes);
    return {};
}

Result<void> draw_logo(vdp::Vdp& vdp, rom::Image image) {
    // Blocks are written in this order, so any tile a later block shares with an earlier one ends
    // up as the later block's.
    TRY(one_bpp_at(vdp, image, FIRST_ONE_BPP, 0, 13));
    TRY(logo_art(vdp.vram, image));
    for (std::size_t index = 0; index < MAPS.size(); ++index) TRY(logo_map(vdp, image, index, {}));
    return one_bpp_at(vdp, image, LAST_ONE_BPP, 0, 15);
}

namespace logo {

Result<void> one_bpp(vdp::Vdp& vdp, rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg,
                     bool blank_first) {
    auto block = TRY(front_vdp::one_bpp(image, address, bg, fg));
    // 32 bytes is one 4-bit tile; a shorter block is cleared only as far as it goes.
    if (blank_first) std::fill_n(block.bytes.begin(), std::min<std::size_t>(32, block.bytes.size()), 0);
    vdp.write_tiles(block.tile, block.bytes);
    return {};
}

Result<void> options_logo(vdp::Vdp& vdp, rom::Image image) {
    // Same loads as draw_logo, but with background colour 15 and colour 13 for both 1-bit blocks.
    TRY(one_bpp_at(vdp, image, FIRST_ONE_BPP, 15, 13));
    TRY(logo_art(vdp.vram, image));
    TRY(logo_map(vdp, image, 0, {OPTIONS_MAP_OFFSET, OPTIONS_MAP0_BASE}));
    // Map 1 keeps its header base but loses bit 15.
    TRY(logo_map(vdp, image, 1, {OPTIONS_MAP_OFFSET, std::nullopt, 0x7FFF}));
    return one_bpp_at(vdp, image, LAST_ONE_BPP, 15, 13, true);
}

Result<void> options_sprites(vdp::Vdp& vdp, rom::Image image) {
    // Moved 12 pixels left compared with the stored positions.
    const auto moving = TRY(moving_sprites(image, 0, -12));
    for (std::size_t j = 0; j < moving.size(); ++j) {
        Entry e = moving[j];
        e[2] = wrap::add16(e[2], 0x2000);  // the next colour line
        vdp.sprites[FIXED_SPRITE_COUNT + j] = e;
    }
    const auto blocks = TRY(rom::pointer(image, OPTIONS_BLOCKS));
    for (std::size_t j = 0; j < OPTIONS_BLOCK_COUNT; ++j) {
        const auto y = TRY(rom::byte(image, std::size_t{blocks} + 2 * j));
        const auto x = TRY(rom::byte(image, std::size_t{blocks} + 2 * j + 1));
        const std::size_t entry = OPTIONS_FIRST_BLOCK + j;
        // Positions are in cells, so y 3 gives Y word 152. Size byte $0F; each entry links to the
        // next. Tile word $6430 is tile $430, one of the solid tiles options() fills.
        vdp.sprites[entry] = {static_cast<std::uint16_t>(8 * y + 128), static_cast<std::uint16_t>(0x0F00 + entry + 1),
                              0x6430, static_cast<std::uint16_t>(8 * x + 128)};
    }
    // The last block ends the chain with link 0.
    set_link(vdp.sprites[OPTIONS_FIRST_BLOCK + OPTIONS_BLOCK_COUNT - 1], 0);
    // 14 links to 15 and 20 to 21, so the chain runs through the moving sprites into the blocks.
    set_link(vdp.sprites[14], 15);
    set_link(vdp.sprites[20], 21);
    return {};
}

}  // namespace logo

}  // namespace title_art
