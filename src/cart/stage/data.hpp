#pragma once

// One stage part as the cartridge describes it: its section, tile set and the
// art blocks that filled it, colour lines, layout and planes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/result.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"
#include "cart/stage/content.hpp"
#include "cart/stage/flags.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/planes.hpp"
#include "cart/stage/scroll.hpp"
#include "cart/stage/sections.hpp"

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
std::string_view name(Orientation orientation);

// The layout is 32 metatiles per row and at most 256 rows.
inline constexpr std::size_t LAYOUT_ROW = 32;
inline constexpr std::size_t LAYOUT_CAPACITY = 8192;

// Where the layout came from: the section's run-length stream, or a pattern
// of metatile bytes repeated on every row.
struct Rle {
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // after the end marker, or after the last byte used
    bool truncated = false;  // the 8192-byte limit cut it
    friend bool operator==(const Rle&, const Rle&) = default;
};
struct Pattern {
    std::uint32_t start = 0;
    std::uint32_t rows = 0;  // the pattern's length, 0..32
    friend bool operator==(const Pattern&, const Pattern&) = default;
};
using LayoutSource = std::variant<Rle, Pattern>;

struct RleLayout {
    std::vector<std::uint8_t> bytes;
    std::uint32_t end = 0;
    bool truncated = false;
};
// The long side in pixels of a layout of `length` bytes: 16 pixels per
// 32-byte row.
std::int32_t layout_extent(std::size_t length);

// The run-length layout stream at `start`.
Result<RleLayout> layout_rle(rom::Image rom, std::uint32_t start);

// An object or spawn record: four words w0..w3.
using Record = std::array<std::uint16_t, 4>;
using ColourLine = std::array<std::uint16_t, 16>;
using Metatile = std::array<std::uint16_t, 4>;

inline constexpr std::size_t MAX_OBJECT_RECORDS = 4;
inline constexpr std::size_t MAX_SPAWN_RECORDS = 32;

// A ROM span, end exclusive.
using Span = std::pair<std::uint32_t, std::uint32_t>;

struct StageData {
    id::StageId stage;
    std::size_t parts = 0;
    sections::Section section;
    Orientation orientation = Orientation::Horizontal;
    flags::SpecialMode special_mode = flags::SpecialMode::Normal;
    std::uint16_t mode_flags = 0;     // section word 7
    std::uint16_t runtime_flags = 0;  // the game's flag word from section words 4 and 7
    std::uint16_t autoscroll = 0;     // section word 13
    scroll::CameraBounds bounds;
    scroll::ScrollModel scroll;
    LayoutSource layout_source;

    // Metatile numbers, 32 per row, as loaded; the cells the game rewrites
    // while the part runs are its own copy (`assets::StageState`).
    std::vector<std::uint8_t> layout;
    Span metatile_table{};
    std::vector<Metatile> metatiles;
    Span collision_table{};
    std::array<std::uint8_t, 256> collision{};

    std::vector<render::Tile> tiles = std::vector<render::Tile>(TILE_COUNT);
    std::vector<bool> loaded = std::vector<bool>(TILE_COUNT);
    std::vector<TileUpload> uploads;
    std::vector<Record> object_records;  // at most 4
    std::vector<Record> spawn_records;   // at most 32

    std::uint32_t palette_set = 0;
    std::array<std::uint8_t, 4> palette_ids{};
    std::array<ColourLine, 4> cram{};

    std::uint16_t scroll_routine = 0;
    std::uint16_t plane_b_routine = 0;
    std::uint16_t palette_routine = 0;
    std::uint32_t animation_routine = 0;
    std::uint32_t scenery_routine = 0;

    planes::PlaneB plane_b;
    std::optional<planes::NameTable> plane_a;
    std::optional<planes::BossPlanes> boss_planes;

    // Everything of one part; nothing is built when any of it fails.
    static Result<StageData> load(rom::Image rom, id::StageId stage);
    // The asset report's text.
    std::string report() const;

    // The part's palette-effect byte: the low three bits of its mode flags,
    // which the cartridge keeps in bits 12..14 of the run-time flags.
    std::uint8_t palette_effect() const { return static_cast<std::uint8_t>(mode_flags & 7u); }

    // Stamps the plane A overlays of the stage plan (mode flags bit 4).
    Result<void> load_plane_a_overlay(rom::Image rom, std::span<const content::Overlay> overlays);
    // The last boss's arena: both planes redrawn and colour line 2 replaced.
    Result<void> final_boss_arena(rom::Image rom);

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
