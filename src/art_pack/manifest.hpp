#pragma once

// `pack.json`, the manifest every art pack carries: its records, the strict
// reader, the checks a freshly read manifest must pass and the pretty writer.
//
// The reader refuses what the records do not describe: unknown keys at any
// depth, keys given twice, missing required keys, numbers that are not whole
// or do not fit their field, fixed-length arrays of another length. Its
// messages, for example:
//   missing field `tile`
//   unknown field `comment`, expected one of `version`, `name`, `sheets`, `player_frames`
//   duplicate field `x`
//   invalid type: string "2", expected u32
//   invalid value: integer `256`, expected u8
//   invalid length 3, expected an array of length 4
// The value found reads: string "…", integer `…`, floating point `…` (as
// written), boolean `…`, null, map or sequence. The value wanted reads: u8,
// u32, u64, i32, a boolean, a string, struct Manifest (struct Sheet, struct
// Cell, struct PlayerSheet), a sequence or an array of length N. Syntax errors carry the
// JSON reader's own text; a NUL byte after the root value is "trailing
// characters"; objects and arrays nested 128 deep give "recursion limit
// exceeded". Every message ends with " at line L column C", the last
// character the reader took, both counted from 1 (column 0: nothing taken).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art_pack/player_sheet.hpp"
#include "art_pack/rgba.hpp"
#include "base/result.hpp"
#include "video/render/pixels.hpp"

namespace art_pack {

// The only manifest version there is.
inline constexpr std::uint32_t MANIFEST_VERSION = 1;

// One 8x8 area of a sheet standing for one tile drawn in one colour line.
struct Cell {
    std::string tile;          // 64 hexadecimal digits: the tile's 32 bytes
    std::uint8_t line = 0;     // colour line; the loader takes only 0..3
    std::uint64_t x = 0;       // left edge on the sheet, native pixels
    std::uint64_t y = 0;       // top edge on the sheet, native pixels
    bool flip_x = false;       // the area shows the tile mirrored left to right
    bool flip_y = false;       // the area shows the tile mirrored top to bottom
    // The cell's reference picture, row by row in the tile's own orientation;
    // the loader wants exactly 64 entries.
    std::optional<std::vector<Rgba>> baseline;

    bool operator==(const Cell&) const = default;
};

// One PNG sheet of tile art.
struct Sheet {
    std::string file;               // PNG path relative to the pack's root
    std::uint64_t width = 0;        // native pixels
    std::uint64_t height = 0;       // native pixels
    std::array<render::Palette, 4> palettes{};  // reference colours of lines 0..3
    std::vector<Cell> cells;

    bool operator==(const Sheet&) const = default;
};

struct Manifest {
    std::uint32_t version = 0;
    std::string name;
    std::vector<Sheet> sheets;
    std::vector<player::PlayerSheet> player_frames;

    bool operator==(const Manifest&) const = default;
};

// The strict reader alone: one JSON value that must be a Manifest, nothing but
// white space after it.
Result<Manifest> read_manifest(std::string_view text);

// Reads `pack.json` and applies the manifest checks in order: a reader failure
// ("pack.json: " and its message), the version, a NUL in the name.
Result<Manifest> parse_manifest(std::string_view bytes);

// Pretty JSON: two spaces per level, one member or element a line, keys in
// record order, `player_frames` left out when empty, `baseline` left out when
// absent, no final newline. Reading the text back gives an equal manifest.
std::string write_manifest(const Manifest& manifest);

}  // namespace art_pack
