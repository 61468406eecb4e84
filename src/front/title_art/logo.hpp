#pragma once

// What the title picture and the options background share of the logo
// loaders, and the VRAM writes of the title art.

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "front/title_art.hpp"
#include "video/vdp.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace title_art::logo {

// Big-endian at the address with bit 0 cleared.
inline void put_word(Vram vram, std::size_t address, std::uint16_t value) {
    const std::size_t a = address & 0xFFFE;
    vram[a] = static_cast<std::uint8_t>(value >> 8);
    vram[a + 1] = static_cast<std::uint8_t>(value);
}

// From (tile & $7FF) * 32 on, wrapping at 64 KiB.
inline void put_tiles(Vram vram, std::uint16_t tile, std::span<const std::uint8_t> bytes) {
    const std::size_t start = (tile & 0x7FFu) * 32u;
    for (std::size_t i = 0; i < bytes.size(); ++i) vram[(start + i) & 0xFFFF] = bytes[i];
}

// The 1-bit art block at `address` expanded with `bg` and `fg` and written
// at its own tile, its first tile left blank when asked.
Result<void> one_bpp(vdp::Vdp& vdp, rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg,
                     bool blank_first = false);

// The options screen's logo: its art, lettering and maps, placed 64 rows and
// three columns further on than the title's.
Result<void> options_logo(vdp::Vdp& vdp, rom::Image image);
// The options screen's sprites: the moving logo sprites on the next colour
// line and 36 solid blocks after them.
Result<void> options_sprites(vdp::Vdp& vdp, rom::Image image);

}  // namespace title_art::logo
