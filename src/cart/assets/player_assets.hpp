#pragma once

// Assets read once from the cartridge image: the sound cue headers and the
// hero's frames.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cart/addresses.hpp"
#include "cart/assets/player_animation.hpp"
#include "base/result.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"

#include <array>
#include <optional>
#include <span>
#include <utility>

namespace assets::player_assets {

// One music or effect command's header as the sound driver reads it.
struct SoundCue {
    std::vector<std::uint32_t> channels;  // sequence starts, FM channels first
    std::uint32_t header_start = 0;
    std::uint32_t header_end = 0;  // just after the last channel entry
    std::uint32_t instruments = 0;
    std::uint8_t id = 0;
};

struct SoundAssets {
    static constexpr std::uint32_t MUSIC_TABLE = rom::address::MUSIC_HEADERS;
    static constexpr std::uint32_t EFFECT_TABLE = rom::address::EFFECT_HEADERS;
    static constexpr std::uint8_t FIRST_MUSIC = 0x81;
    static constexpr std::uint8_t FIRST_EFFECT = 0x9D;
    static constexpr std::size_t MUSIC_COUNT = 28;
    static constexpr std::size_t EFFECT_COUNT = 60;
    static constexpr std::uint32_t Z80_START = rom::address::SOUND_PROGRAM;
    static constexpr std::uint32_t Z80_END = 0x6CC27;

    std::vector<SoundCue> music;
    std::vector<SoundCue> effects;
    std::uint32_t z80_start = Z80_START;
    std::uint32_t z80_end = Z80_END;

    static Result<SoundAssets> load(rom::Image image);
    std::string report() const;
};

// --- The hero's frames. The cartridge keeps a few resident tiles in video
// memory and streams the rest of each frame by DMA before showing its sprite
// mapping; loading replays that against a model of video memory.

inline constexpr std::uint32_t RESIDENT_POINTER = rom::address::ART_BANKS;
inline constexpr std::uint32_t FRAME_TABLE = rom::address::PLAYER_FRAMES;
inline constexpr std::uint32_t DMA_AREA_END = 0x24932;
inline constexpr std::uint16_t FIRST_DMA_OFFSET = 808;
inline constexpr std::uint16_t LAST_DMA_OFFSET = 3667;
inline constexpr std::uint16_t LAST_MAPPING = 958;
inline constexpr std::size_t FRAME_COUNT = 202;
inline constexpr std::size_t VRAM_SIZE = 0x10000;

// 64 KiB of video memory, each byte unset or known.
using VideoMemory = std::vector<std::optional<std::uint8_t>>;
// Byte ranges [first, second) of video memory written since the last restore.
using DirtyRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Transfer {
    std::uint32_t source_start = 0;
    std::uint32_t source_end = 0;  // exclusive
    std::uint32_t destination = 0;  // byte address in video memory
    bool operator==(const Transfer&) const = default;
};

struct PlayerTile {
    render::Tile pixels{};
    std::uint8_t line = 0;
    std::int32_t x = 0;  // top-left corner relative to the hero
    std::int32_t y = 0;
    bool hflip = false;
    bool vflip = false;
};

struct PlayerPiece {
    std::size_t first_tile = 0;
    std::size_t end_tile = 0;  // exclusive
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t width = 1;  // cells
    std::uint8_t height = 1;
};

using Range = std::pair<std::uint32_t, std::uint32_t>;

struct PlayerFrame {
    std::optional<std::uint16_t> art_frame_id;
    std::uint16_t mapping_number = 0;
    Range mapping_range{};
    Range dma_range{};
    std::vector<Range> art_ranges;
    std::optional<std::uint16_t> retained_dma_state;
    std::vector<PlayerTile> tiles;
    std::vector<PlayerPiece> pieces;

    // The four palettes are those of colour lines 0..3; (x, y) the hero's
    // screen position; `mirror` flips the frame about x.
    void draw(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y, bool mirror) const;
    void draw_on_line(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                      bool mirror, std::uint8_t line) const;
    // The frame thinned to a checkerboard, on line 0, without player art.
    void draw_ghost(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y,
                    bool mirror) const;

private:
    // The frame's painted art from the pack `frame` holds, or null.
    std::shared_ptr<const render::ArtCells> player_art(const render::Frame& frame) const;
    void draw_tiles(render::Frame& frame, const render::Lines& palettes, std::int32_t x, std::int32_t y, bool mirror,
                    std::uint8_t line, bool ghost) const;
};

struct PlayerAssets {
    std::vector<PlayerFrame> frames;  // index = frame number
    // (mapping number, frame): $1D with frame 132's tiles, $1F with frame 182's.
    std::vector<std::pair<std::uint16_t, PlayerFrame>> extra_frames;
    const player_animation::PlayerTables* tables = nullptr;

    static Result<PlayerAssets> load(rom::Image image);
    std::string report() const;
};

struct FrameTransfers {
    std::uint32_t start = 0;  // the record list
    std::uint32_t end = 0;
    std::vector<Transfer> transfers;
};

// Frame f's DMA records.
Result<FrameTransfers> transfers(rom::Image image, std::size_t frame);
// Copies the transfers' source bytes into video memory as known bytes.
Result<void> dma(rom::Image image, std::span<const Transfer> transfers, VideoMemory& vram, DirtyRanges& dirty);

struct MappingTiles {
    std::vector<PlayerTile> tiles;
    std::vector<PlayerPiece> pieces;
    std::uint32_t mapping_end = 0;
};
// The tiles of mapping `number` as video memory holds them for frame f.
Result<MappingTiles> mapping_tiles(rom::Image image, std::size_t frame, std::uint16_t number, const VideoMemory& vram);

}  // namespace assets::player_assets
