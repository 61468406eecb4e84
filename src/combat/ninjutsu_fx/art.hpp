#pragma once

// The graphics of the four ninjutsu magics and of the shield, which the
// cartridge copies into video memory only while they are needed: tiles keyed
// by the video-memory tile they would occupy, and the sprite mappings they are
// drawn with.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "base/shared_map.hpp"
#include "cart/rom.hpp"
#include "video/render.hpp"

namespace ninjutsu_fx::art {

// The transfer list of the shield's tiles.
inline constexpr std::uint32_t SHIELD_TRANSFERS = 0x2454A;
// At most this many transfer records in one list.
inline constexpr std::size_t MAX_TRANSFERS = 16;

// Read-only once loaded: copies share the maps.
struct Art {
    // Tile index (a video-memory byte address / 32) -> tile.
    base::SharedMap<std::size_t, render::Tile> tiles;
    base::SharedMap<std::uint16_t, std::vector<rom::SpritePiece>> mappings;

    // The art of magic `kind` (4 and above: as 3).
    static Result<Art> load(rom::Image image, std::uint8_t kind);

    // Tile sources; a later one replaces tiles of an earlier one.
    // A block: first tile, count - 1, corlith data.
    Result<void> compressed(rom::Image image, std::size_t address);
    // A list of the cartridge's memory-to-video transfer records.
    Result<void> dma(rom::Image image, std::size_t address);
    // The block pointed at by (pointer at $80000) + offset.
    Result<void> root(rom::Image image, std::size_t offset);
    // The block pointed at by (pointer at $8001C) + 4 index.
    Result<void> resident(rom::Image image, std::size_t index);
    // Reads and keeps the mapping's pieces.
    Result<void> mapping(rom::Image image, std::uint16_t id);

    // The cell source of `combat::mapping::draw_pieces`: null when missing.
    const render::Tile* tile(std::size_t index) const {
        const auto found = tiles.find(index);
        return found == tiles.end() ? nullptr : &found->second;
    }

    friend bool operator==(const Art&, const Art&) = default;
};

// The shield's art: the same members, its own recipe.
struct Shield : Art {
    static Result<Shield> load(rom::Image image);
};

}  // namespace ninjutsu_fx::art
