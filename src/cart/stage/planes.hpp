#pragma once

// The console's two background planes as name tables, the plane maps the
// cartridge stamps into them, and the planes boss code redraws during a fight.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cart/signal.hpp"
#include "base/result.hpp"
#include "cart/rom.hpp"

namespace stage::data {
struct StageData;
}

namespace stage::planes {

inline constexpr std::uint32_t PLANE_A = 0xC000;
inline constexpr std::uint32_t PLANE_B = 0xE000;
inline constexpr std::size_t COLUMNS = 64;
inline constexpr std::size_t ROWS = 64;
inline constexpr std::size_t CELLS = COLUMNS * ROWS;
inline constexpr std::uint32_t ROW_BYTES = 128;  // of VRAM per name-table row

// The VRAM address a VDP write command addresses.
constexpr std::uint32_t vram_address(std::uint32_t command) {
    return ((command & 3u) << 14) | ((command >> 16) & 0x3FFFu);
}

// One plane's 64 × 64 cells, each unwritten or holding a name-table word.
struct NameTable {
    std::vector<std::optional<std::uint16_t>> cells;
    std::uint32_t base = PLANE_A;  // VRAM address of cell 0

    explicit NameTable(std::uint32_t first_cell = PLANE_A) : cells(CELLS), base(first_cell) {}

    // The cell of VRAM address `vram`, or a message when it lies outside.
    Result<std::size_t> cell_index(std::uint64_t vram) const;
    Result<void> write(std::uint64_t vram, std::uint16_t word);
    std::size_t written() const;

    friend bool operator==(const NameTable&, const NameTable&) = default;
};

enum class MapData : std::uint8_t { Compressed = 0, Raw = 1, Indirect = 2 };
std::string_view name(MapData data);

struct Placement {
    std::uint32_t command = 0;  // VDP write command
    std::uint16_t flags = 0;    // bit 11 mirror, bit 12 flip
    friend bool operator==(const Placement&, const Placement&) = default;
};

// One map read from the image, stamped into a table at each placement.
struct PlaneMap {
    std::vector<Placement> placements;
    std::vector<std::uint16_t> cells;  // width × height
    std::uint32_t address = 0;
    std::uint32_t stream_start = 0;
    std::uint32_t stream_end = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t base_word = 0;
    MapData data = MapData::Compressed;

    static Result<PlaneMap> load(rom::Image rom, std::uint32_t address, MapData data);
    Result<void> apply(NameTable& table) const;

    friend bool operator==(const PlaneMap&, const PlaneMap&) = default;
};

// Plane B of a stage part.
struct PlaneB {
    NameTable table{PLANE_B};
    std::vector<PlaneMap> maps;
    std::optional<std::string> description;
    std::uint16_t routine = 0;
    friend bool operator==(const PlaneB&, const PlaneB&) = default;
};

// Cell (r, c) at the command's address + 128 r + 2 c := base_word + bytes[r × width + c].
Result<void> write_byte_map(NameTable& table, std::uint32_t command, std::uint16_t base_word, std::uint32_t width,
                            std::uint32_t height, std::span<const std::uint8_t> bytes);
// A word map stored plainly: command, base word, width − 1, height − 1, words.
Result<void> write_word_map(NameTable& table, rom::Image rom, std::uint32_t address);

// The operands of a call of the cartridge's LZ word-map routine Func_00429A.
struct LzWordMapCall {
    std::uint32_t source = 0;  // corlith stream
    std::uint32_t command = 0;
    std::uint16_t base_word = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const LzWordMapCall&, const LzWordMapCall&) = default;
};
Result<LzWordMapCall> lz_word_map_call(rom::Image rom, std::uint32_t address);
Result<void> apply_lz_word_map(NameTable& table, rom::Image rom, std::uint32_t address);

// Round 3 substage 3: the corridor on plane A and the Hydra head on plane B.
struct Corridor {
    NameTable plane_a{PLANE_A};
    NameTable hydra{PLANE_B};
    std::int32_t first = 0;  // high half of the long word at $2C1FA
    std::int32_t second = 0;  // high half of the long word at $2C302
    friend bool operator==(const Corridor&, const Corridor&) = default;
};
// Round 5 substage 3: the mech body on plane B and the colour lines after its fade.
struct MechBody {
    NameTable plane_b{PLANE_B};
    std::array<std::array<std::uint16_t, 16>, 2> palettes{};
    friend bool operator==(const MechBody&, const MechBody&) = default;
};
// Round 4 substage 3: the gunboat hull on an otherwise empty plane A.
struct GunboatHull {
    NameTable plane_a{PLANE_A};
    friend bool operator==(const GunboatHull&, const GunboatHull&) = default;
};

struct BossPlanes {
    std::variant<Corridor, MechBody, GunboatHull> kind;

    // None for every stage but substage 3 of rounds 3, 4 and 5.
    static Result<std::optional<BossPlanes>> load(rom::Image rom, unsigned round, unsigned substage);
    friend bool operator==(const BossPlanes&, const BossPlanes&) = default;
};

// One plane boss code draws into during a fight.
struct BossPlane {
    static constexpr std::size_t LINES = 224;
    static constexpr std::size_t RASTER_ROWS = 28;
    static constexpr std::size_t RASTER_COLUMNS = 20;

    NameTable cells;
    NameTable pristine;  // as loaded
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<std::int16_t, LINES> lines{};
    // The raster block: one horizontal value per 8 lines, one vertical per column.
    std::array<std::int16_t, RASTER_ROWS> raster_rows{};
    std::array<std::int16_t, RASTER_COLUMNS> raster_columns{};
    bool raster_active = false;

    explicit BossPlane(const NameTable& table) : cells(table), pristine(table) {}
    friend bool operator==(const BossPlane&, const BossPlane&) = default;
};

struct BossRaster {
    std::optional<BossPlane> plane_a;
    std::optional<BossPlane> plane_b;
    std::uint8_t colour_lines = 0;  // stage colour lines the raster restores (0..4)

    BossRaster() = default;
    explicit BossRaster(const BossPlanes& boss_planes);

    static std::optional<BossRaster> for_stage(const data::StageData& data);
    // Plane A for addresses up to $DFFF, plane B above.
    Result<BossPlane*> table(std::uint32_t address);
    // Carries out one plane-drawing signal of the boss code (tags 0..14).
    Result<void> apply(rom::Image rom, const play::hits::Signal& signal);

    friend bool operator==(const BossRaster&, const BossRaster&) = default;
};

}  // namespace stage::planes
