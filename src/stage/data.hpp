#pragma once

// One stage part as the cartridge describes it: its section, tile set and the
// art blocks that filled it, colour lines, layout and planes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fatal.hpp"
#include "render.hpp"
#include "rom.hpp"
#include "stage/id.hpp"
#include "stage/planes.hpp"
#include "stage/sections.hpp"

namespace stage::data {

inline constexpr std::size_t TILE_COUNT = 2048;
inline constexpr std::size_t TILE_BYTES = 32;

enum class UploadKind : std::uint8_t { Background = 0, Foreground = 1, Object = 2, Boss = 3 };
std::string_view name(UploadKind kind);

// One installed art block.
struct TileUpload {
    UploadKind kind = UploadKind::Background;
    std::string name;
    std::uint32_t start = 0;  // header or data start
    std::uint32_t end = 0;    // after the compressed stream
    std::size_t first = 0;    // first tile written
    std::size_t count = 0;
    std::size_t missing = 0;  // bytes the decoded data lacked, written as zeros
    bool remap = false;       // the object pixel remap was applied

    friend bool operator==(const TileUpload&, const TileUpload&) = default;
};

enum class Orientation : std::uint8_t { Horizontal = 0, Vertical = 1 };

// An object or spawn record: four words w0..w3.
using Record = std::array<std::uint16_t, 4>;
using ColourLine = std::array<std::uint16_t, 16>;
using Metatile = std::array<std::uint16_t, 4>;

inline constexpr std::size_t MAX_OBJECT_RECORDS = 4;
inline constexpr std::size_t MAX_SPAWN_RECORDS = 32;

struct StageData {
    id::StageId stage;
    std::size_t parts = 0;
    sections::Section section;
    Orientation orientation = Orientation::Horizontal;
    std::uint16_t mode_flags = 0;  // section word 7

    std::vector<std::uint8_t> layout;  // metatile numbers, 32 per row
    std::vector<Metatile> metatiles;

    std::vector<render::Tile> tiles = std::vector<render::Tile>(TILE_COUNT);
    std::vector<bool> loaded = std::vector<bool>(TILE_COUNT);
    std::vector<TileUpload> uploads;
    std::vector<Record> object_records;  // at most 4
    std::vector<Record> spawn_records;   // at most 32

    std::uint32_t palette_set = 0;
    std::array<std::uint8_t, 4> palette_ids{};
    std::array<ColourLine, 4> cram{};

    planes::PlaneB plane_b;
    std::optional<planes::NameTable> plane_a;
    std::optional<planes::BossPlanes> boss_planes;

    // The part's background, foreground and object art, and its boss art in
    // a boss arena; also the object and spawn records.
    Result<void> load_art(rom::Image rom);
    Result<void> load_palettes(rom::Image rom);
    // The boss art of round index `index` (round − 1).
    Result<void> load_boss_art(rom::Image rom, std::uint32_t index);
    Result<void> install(TileUpload upload, std::span<const std::uint8_t> bytes);
};

// Moves object pixel values 2..8 up to 9..15, in place.
void remap_object_pixels(std::span<std::uint8_t> bytes);

}  // namespace stage::data
