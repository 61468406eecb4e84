#pragma once

// Filling the front-end screens' VDP model from the image the way the
// cartridge's front-end code does: art blocks, name tables, text through the
// font map, palette sets, and the CRAM fades run on a working copy of CRAM
// that is handed to the model once per tick.

#include "cart/addresses.hpp"
#include "cart/compression.hpp"
#include "cart/rom.hpp"
#include "video/vdp.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace front_vdp {

inline constexpr std::uint32_t FONT_MAP = rom::address::CHARACTER_MAP;
inline constexpr std::uint32_t PALETTE_SETS = 0x41F1A;
inline constexpr std::uint32_t PALETTES = rom::address::COLOUR_LINES;
inline constexpr std::uint32_t ART_BANKS = rom::address::ART_BANKS;

using Cram = std::array<std::uint16_t, 64>;
using Sprites = std::array<std::array<std::uint16_t, 4>, 80>;

struct MapHeader {
    std::uint16_t vram = 0;
    std::uint16_t base = 0;
    std::size_t width = 0;  // cells
    std::size_t height = 0;
};

Result<MapHeader> map_header(rom::Image image, std::uint32_t address);
// One cell per byte: the font map's tile for that character code.
Result<std::vector<std::uint16_t>> text_cells(rom::Image image, std::span<const std::uint8_t> text);
// Four CRAM lines from the palette numbers of set `set`.
Result<std::array<std::array<std::uint16_t, 16>, 4>> palette_set(rom::Image image, std::uint16_t set);
// The pointer at entry `entry` of the table that bank `bank` of $80000 points at.
Result<std::uint32_t> art(rom::Image image, std::uint32_t bank, std::uint32_t entry);
// `decoded` cut or padded with zeros to exactly last + 1 tiles.
std::vector<std::uint8_t> tiles(std::vector<std::uint8_t> decoded, std::uint16_t last);

// A decoder of the image: Kosinski or corlith.
using Decoder = Result<assets::Decoded> (*)(std::span<const std::uint8_t>, std::size_t, std::size_t);
// The tiles of an art block: the data from address + 4 decoded (limit
// $10000) and cut or padded to the last tile index in the word at address + 2.
Result<std::vector<std::uint8_t>> block_tiles(rom::Image image, std::uint32_t address, Decoder decode);

struct OneBpp {
    std::uint16_t tile = 0;
    std::vector<std::uint8_t> bytes;  // 4-bit tiles
};
// A 1-bit art block expanded with colour `bg` for clear bits and `fg` for set ones.
Result<OneBpp> one_bpp(rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg);

struct FrontVdp {
    vdp::Vdp vdp;
    Cram cram{};
    Cram target{};
    Sprites sprites{};
    std::array<std::int16_t, 2> hscroll{};
    std::array<std::int16_t, 2> vscroll{};
    std::uint16_t speed = 0;  // fades act when (frame & speed) == 0
    std::uint16_t frame = 0;
    bool cram_dirty = false;

    explicit FrontVdp(std::uint16_t frame_counter = 0) : frame(frame_counter) {}

    // Loaders: each leaves VRAM unchanged when it fails.
    Result<void> one_bpp_tiles(rom::Image image, std::uint32_t address, std::uint8_t bg, std::uint8_t fg);
    Result<void> kosinski_tiles(rom::Image image, std::uint32_t address);
    Result<void> kosinski_tiles_at(rom::Image image, std::uint32_t address, std::uint16_t tile);
    Result<void> lz_tiles(rom::Image image, std::uint32_t address);
    Result<void> lz_tiles_at(rom::Image image, std::uint32_t address, std::uint16_t tile);
    Result<void> byte_map(rom::Image image, std::uint32_t address);
    Result<void> lz_byte_map(rom::Image image, std::uint32_t address);
    Result<void> lz_word_map(rom::Image image, std::uint32_t address);
    Result<void> lz_words_to(rom::Image image, std::uint32_t address, std::uint16_t vram, std::uint16_t base,
                             std::size_t width, std::size_t height);
    void clear_plane_a();
    void clear_plane_b();

    // Palette steps on the working CRAM.
    void fade_toward(std::size_t first, std::span<const std::uint16_t> colors);
    // One step toward `target`; false once nothing differed.
    bool fade_in();
    // One step toward black; false once everything was black.
    bool fade_out();
    // One step of the 16 words from `first` toward white, whatever `speed`.
    bool brighten(std::size_t first);

    // The end of a screen tick: staging sprites, scroll and a changed CRAM go
    // to the model, and the counter advances.
    void commit();
};

}  // namespace front_vdp
