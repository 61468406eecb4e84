// The arena planes of the boss fights and the signals boss code draws them with.

#include <algorithm>

#include <fmt/format.h>

#include "cart/addresses.hpp"
#include "cart/compression.hpp"
#include "cart/stage/data.hpp"
#include "cart/stage/planes.hpp"
#include "base/try.hpp"

namespace stage::planes {

namespace {

// The output cap for the corlith decode of the corridor map.
constexpr std::size_t DECODE_LIMIT = 65536;

// Operands of the 3-3 corridor's setup code.
constexpr std::uint32_t CORRIDOR_COMMAND = 0x319C;
// Each of these is the address of an operand inside the setup code, so the values themselves are
// read from the image.
constexpr std::uint32_t CORRIDOR_BASE = 0x31A2;
constexpr std::uint32_t CORRIDOR_WIDTH = 0x31A6;
constexpr std::uint32_t CORRIDOR_HEIGHT = 0x31AA;
constexpr std::uint32_t CORRIDOR_STREAM = 0x31AE;
constexpr std::uint32_t STRIP_LENGTH = 0x316C;
constexpr std::uint32_t STRIP_BASE = 0x3172;
constexpr std::uint32_t STRIP_COMMANDS = 0x31C0;
constexpr std::size_t STRIPS = 8;
// A single byte: the floor loop runs repeat + 1 times.
constexpr std::uint32_t FLOOR_REPEAT = 0x31D3;
constexpr std::uint32_t FLOOR_P = 0x31D6;
constexpr std::uint32_t FLOOR_Q = 0x31DC;
constexpr std::uint32_t FLOOR_S = 0x31E2;
constexpr std::uint32_t FLOOR_COMMAND = 0x31FA;
constexpr std::uint32_t FLOOR_BASE = 0x3200;
constexpr std::uint32_t FLOOR_WIDTH = 0x3204;
constexpr std::uint32_t FLOOR_HEIGHT = 0x3208;
// HYDRA_FIRST and HYDRA_SECOND are read as raw long words. Their high halves become the hydra
// plane's x and y.
constexpr std::uint32_t HYDRA_MAP = 0x2D2EE;
constexpr std::uint32_t HYDRA_FIRST = rom::address::HYDRA_REST_X;
constexpr std::uint32_t HYDRA_SECOND = rom::address::HYDRA_RISE_Y;

constexpr std::uint32_t GUNBOAT_CALL = rom::address::GUNBOAT_HULL;
constexpr std::uint32_t MECH_MAP = 0x35A28;
constexpr std::uint32_t MECH_PALETTES[2] = {rom::address::MECH_HURT_PALETTE, rom::address::MECH_CHARGE_PALETTE};

constexpr std::uint32_t KABUKI_SOURCES = 0x329C0;
// Doors 0..2 draw 10 rows starting 20 bytes into their source. Doors 3..5 draw 11 rows from the
// source's start.
constexpr std::uint32_t KABUKI_DOORS[6] = {0xC086, 0xC09E, 0xC0B6, 0xC606, 0xC61E, 0xC636};
constexpr std::uint16_t KABUKI_TILE_BASE = 0x6080;

void append_long(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (unsigned shift : {24u, 16u, 8u, 0u}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Everything except the hydra goes onto plane A in three passes: the decoded map, eight strips cut
// from the start of the same decoded bytes, then the generated floor. Each size check comes before
// its write, so a short source fails without drawing that part.
Result<Corridor> load_corridor(rom::Image rom) {
    Corridor corridor;
    const std::uint32_t command = TRY(rom::pointer(rom, CORRIDOR_COMMAND));
    const std::uint16_t base = TRY(rom::word(rom, CORRIDOR_BASE));
    // Width and height are stored one less than the cell counts.
    const std::uint32_t width = std::uint32_t{TRY(rom::word(rom, CORRIDOR_WIDTH))} + 1;
    const std::uint32_t height = std::uint32_t{TRY(rom::word(rom, CORRIDOR_HEIGHT))} + 1;
    const std::uint32_t stream = TRY(rom::pointer(rom, CORRIDOR_STREAM));
    auto [bytes, end] = TRY(assets::corlith(rom, stream, DECODE_LIMIT));
    (void)end;
    if (bytes.size() < std::size_t{width} * height) return fail("short 3-3 corridor map");
    TRY(write_byte_map(corridor.plane_a, command, base, width, height, bytes));

    // Eight one-row strips cut from the same decoded bytes.
    const std::uint16_t strip_base = TRY(rom::word(rom, STRIP_BASE));
    const std::size_t length = std::size_t{TRY(rom::word(rom, STRIP_LENGTH))} + 1;
    if (bytes.size() < STRIPS * length) return fail("short 3-3 corridor strips");
    const std::uint32_t commands = TRY(rom::pointer(rom, STRIP_COMMANDS));
    // Strip i takes bytes i × length up to (i + 1) × length and is written through the i-th
    // command pointer.
    for (std::size_t i = 0; i < STRIPS; ++i) {
        const std::uint32_t strip_command = TRY(rom::pointer(rom, std::size_t{commands} + 4 * i));
        TRY(write_byte_map(corridor.plane_a, strip_command, strip_base, static_cast<std::uint32_t>(length), 1,
                           std::span(bytes).subspan(i * length, length)));
    }

    // The floor is generated from four long words.
    const std::uint8_t repeat = TRY(rom::byte(rom, FLOOR_REPEAT));
    const std::uint32_t p = TRY(rom::pointer(rom, FLOOR_P));
    const std::uint32_t q = TRY(rom::pointer(rom, FLOOR_Q));
    const std::uint32_t s = TRY(rom::pointer(rom, FLOOR_S));
    std::vector<std::uint8_t> pattern;
    std::vector<std::uint8_t> second;
    // Each pass adds the longs s and s + p + q to the pattern, and s + p and s + 2p + q to the
    // second half, which is appended after the loop. Repeat 1 gives two passes and 32 bytes, and
    // the floor's width × height must not exceed that count.
    for (unsigned n = 0; n <= repeat; ++n) {
        append_long(pattern, s);
        append_long(pattern, s + p + q);
        append_long(second, s + p);
        append_long(second, s + p + q + p);
    }
    pattern.insert(pattern.end(), second.begin(), second.end());
    const std::uint32_t floor_width = std::uint32_t{TRY(rom::word(rom, FLOOR_WIDTH))} + 1;
    const std::uint32_t floor_height = std::uint32_t{TRY(rom::word(rom, FLOOR_HEIGHT))} + 1;
    if (pattern.size() < std::size_t{floor_width} * floor_height) return fail("short generated 3-3 floor");
    const std::uint32_t floor_command = TRY(rom::pointer(rom, FLOOR_COMMAND));
    const std::uint16_t floor_base = TRY(rom::word(rom, FLOOR_BASE));
    TRY(write_byte_map(corridor.plane_a, floor_command, floor_base, floor_width, floor_height, pattern));

    TRY(write_word_map(corridor.hydra, rom, HYDRA_MAP));
    // The high 16 bits of each long word, read as signed.
    corridor.first = static_cast<std::int16_t>(TRY(rom::raw_pointer(rom, HYDRA_FIRST)) >> 16);
    corridor.second = static_cast<std::int16_t>(TRY(rom::raw_pointer(rom, HYDRA_SECOND)) >> 16);
    return corridor;
}

// The VRAM addresses tags 5 and 6 name: `columns` × `rows` cells from `vram`.
template <typename Each>
Result<void> each_cell(std::uint32_t vram, std::uint32_t columns, std::uint32_t rows, Each each) {
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) TRY(each(std::uint64_t{vram} + ROW_BYTES * r + 2u * c));
    return {};
}

}  // namespace

// Only substage 3 of rounds 3, 4 and 5 has preloaded planes. Every other stage gets an empty
// optional, not an error.
Result<std::optional<BossPlanes>> BossPlanes::load(rom::Image rom, unsigned round, unsigned substage) {
    if (substage != 3) return std::nullopt;
    switch (round) {
    case 3:
        return BossPlanes{TRY(load_corridor(rom))};
    case 4: {
        GunboatHull hull;
        TRY(apply_lz_word_map(hull.plane_a, rom, GUNBOAT_CALL));
        return BossPlanes{hull};
    }
    case 5: {
        MechBody mech;
        TRY(write_word_map(mech.plane_b, rom, MECH_MAP));
        for (std::size_t k = 0; k < 2; ++k) mech.palettes[k] = TRY(rom::words<16>(rom, MECH_PALETTES[k]));
        return BossPlanes{mech};
    }
    default:
        return std::nullopt;
    }
}

// The corridor puts its map on plane A and the hydra on plane B, 272 lines below its second
// offset. The mech uses plane B and the gunboat plane A. If a plane is left unset, `table` fails
// for addresses on that side.
BossRaster::BossRaster(const BossPlanes& boss_planes) {
    if (const auto* corridor = std::get_if<Corridor>(&boss_planes.kind)) {
        plane_a.emplace(corridor->plane_a);
        plane_b.emplace(corridor->hydra);
        plane_b->x = corridor->first;
        plane_b->y = corridor->second + 272;
        colour_lines = 3;
    } else if (const auto* mech = std::get_if<MechBody>(&boss_planes.kind)) {
        plane_b.emplace(mech->plane_b);
        colour_lines = 4;
    } else if (const auto* hull = std::get_if<GunboatHull>(&boss_planes.kind)) {
        plane_a.emplace(hull->plane_a);
        colour_lines = 0;
    }
}

// Preloaded planes take precedence. Round 6 substage 3 is the one stage whose plane is built here
// from layout data.
std::optional<BossRaster> BossRaster::for_stage(const data::StageData& data) {
    if (data.boss_planes) return BossRaster(*data.boss_planes);
    if (data.stage.round != 6 || data.stage.substage != 3) return std::nullopt;

    // Round 6 substage 3 draws its arena on plane A from the layout's
    // top-left 32 × 32 metatiles.
    NameTable table(PLANE_A);
    for (std::size_t i = 0; i < ROWS; ++i)
        for (std::size_t k = 0; k < COLUMNS; ++k) {
            // Each metatile covers 2 × 2 cells, and the layout is 32 metatiles to a line: row by
            // row when vertical, column by column otherwise. Cell (row 5, column 8) lies in
            // metatile row 2, column 4. That is layout index 68 when vertical and 130 otherwise,
            // and its word is metatile entry (8 & 1) + 2 × (5 & 1) = 2.
            const std::size_t mrow = i >> 1;
            const std::size_t mcol = k >> 1;
            const std::size_t offset = data.orientation == data::Orientation::Vertical ? mrow * 32 + mcol : mcol * 32 + mrow;
            std::uint16_t word = 0;
            // An out-of-range layout index or metatile number leaves the cell at 0.
            if (offset < data.layout.size() && data.layout[offset] < data.metatiles.size())
                word = data.metatiles[data.layout[offset]][(k & 1) + 2 * (i & 1)];
            table.cells[i * COLUMNS + k] = word;
        }
    BossRaster raster;
    raster.plane_a.emplace(table);
    raster.colour_lines = 4;
    return raster;
}

Result<BossPlane*> BossRaster::table(std::uint32_t address) {
    // Addresses up to $DFFF select plane A, and anything higher selects plane B.
    std::optional<BossPlane>& plane = address <= 0xDFFF ? plane_a : plane_b;
    if (!plane) return fail(fmt::format("no boss-drawn plane at ${:04x}", address));
    return &*plane;
}

// Kept whole: one short case per signal tag, in the tags' order.
Result<void> BossRaster::apply(rom::Image rom, const play::hits::Signal& signal) {
    switch (signal.tag()) {
    case 0: {  // a kabuki door opens or closes
        const unsigned door = signal.b();
        if (door > 5) return fail("invalid kabuki door");
        const std::uint32_t vram = KABUKI_DOORS[door];
        BossPlane* plane = TRY(table(vram));
        // byte2 modulo 6 picks the source pointer, whatever the door.
        std::uint32_t source = TRY(rom::pointer(rom, KABUKI_SOURCES + 4u * (signal.byte2() % 6u)));
        if (door <= 2) source += 20;
        const std::uint32_t rows = door <= 2 ? 10 : 11;
        return each_cell(vram, 10, rows, [&](std::uint64_t v) -> Result<void> {
            const std::uint64_t offset = v - vram;  // 128 per row, 2 per column
            // Source rows are 20 bytes wide, so the door cell at row 2, byte 6 reads source + 40 +
            // 6.
            const std::uint64_t at = std::uint64_t{source} + 20 * (offset / ROW_BYTES) + (offset % ROW_BYTES);
            const std::uint16_t word = TRY(rom::word(rom, static_cast<std::size_t>(at)));
            return plane->cells.write(v, static_cast<std::uint16_t>(word + KABUKI_TILE_BASE));
        });
    }
    case 1: {  // the mech body moves and turns
        BossPlane* plane = TRY(table(PLANE_B));
        // The offsets are applied in unsigned arithmetic, so they wrap and do not overflow. Any
        // raster block on this plane is switched off.
        plane->x = static_cast<std::int32_t>(static_cast<std::uint32_t>(signal.v()) - 84u);
        plane->y = static_cast<std::int32_t>(static_cast<std::uint32_t>(signal.u()) + 304u);
        plane->raster_active = false;
        // Rows 45..62, columns 0..20 are rebuilt from the loaded copy on each signal. They come
        // back either as they were, or mirrored left to right with bit 11 of each word toggled,
        // where an unset cell counts as 0.
        const bool mirror = (signal.b() & 1) != 0;
        constexpr std::size_t FIRST_ROW = 45, ROW_COUNT = 18, WIDTH = 21;
        for (std::size_t r = FIRST_ROW; r < FIRST_ROW + ROW_COUNT; ++r)
            for (std::size_t c = 0; c < WIDTH; ++c) {
                if (mirror) {
                    const auto& from = plane->pristine.cells[r * COLUMNS + (WIDTH - 1 - c)];
                    plane->cells.cells[r * COLUMNS + c] = static_cast<std::uint16_t>(from.value_or(0) ^ 0x0800);
                } else {
                    plane->cells.cells[r * COLUMNS + c] = plane->pristine.cells[r * COLUMNS + c];
                }
            }
        return {};
    }
    case 2: {
        // The command at the signal's address picks the plane. write_word_map then reads the whole
        // call from that same address.
        const std::uint32_t command = TRY(rom::pointer(rom, signal.long4()));
        BossPlane* plane = TRY(table(vram_address(command)));
        return write_word_map(plane->cells, rom, signal.long4());
    }
    case 3: {
        const std::size_t at = signal.long4();
        const std::uint32_t command = TRY(rom::pointer(rom, at));
        const std::uint16_t base = TRY(rom::word(rom, at + 4));
        const std::uint32_t width = std::uint32_t{TRY(rom::word(rom, at + 6))} + 1;
        const std::uint32_t height = std::uint32_t{TRY(rom::word(rom, at + 8))} + 1;
        const std::size_t start = at + 10;
        const std::size_t length = std::size_t{width} * height;
        // start is compared first, then length against what remains, so the sum is never formed
        // and cannot overflow.
        if (start > rom.size() || length > rom.size() - start) return fail("truncated byte map");
        BossPlane* plane = TRY(table(vram_address(command)));
        return write_byte_map(plane->cells, command, base, width, height, rom.subspan(start, length));
    }
    case 4: {
        // The call is parsed here only to find its plane; apply_lz_word_map reads it again.
        const LzWordMapCall call = TRY(lz_word_map_call(rom, signal.long4()));
        BossPlane* plane = TRY(table(vram_address(call.command)));
        return apply_lz_word_map(plane->cells, rom, signal.long4());
    }
    case 5: {  // fill a rectangle
        // Fills b columns by byte2 rows, starting at the VRAM word at +4, with the word at +6.
        BossPlane* plane = TRY(table(signal.w()));
        const std::uint16_t word = signal.word6();
        return each_cell(signal.w(), signal.b(), signal.byte2(),
                         [&](std::uint64_t v) { return plane->cells.write(v, word); });
    }
    case 6: {  // restore a rectangle as loaded
        BossPlane* plane = TRY(table(signal.w()));
        return each_cell(signal.w(), signal.b(), signal.byte2(), [&](std::uint64_t v) -> Result<void> {
            // Fails for an address outside the loaded copy's table. An unset loaded cell is
            // restored as 0.
            const std::size_t i = TRY(plane->pristine.cell_index(v));
            return plane->cells.write(v, plane->pristine.cells[i].value_or(0));
        });
    }
    case 7: {  // the raster block
        // Bit 0 of b picks the plane. The row values come from +2 onward and the column values
        // follow straight after them, and only tag 1 clears the flag, on plane B.
        BossPlane* plane = TRY(table((signal.b() & 1) != 0 ? PLANE_B : PLANE_A));
        for (std::size_t k = 0; k < BossPlane::RASTER_ROWS; ++k)
            plane->raster_rows[k] = static_cast<std::int16_t>(signal.word_at(2 + 2 * k));
        for (std::size_t k = 0; k < BossPlane::RASTER_COLUMNS; ++k)
            plane->raster_columns[k] =
                static_cast<std::int16_t>(signal.word_at(2 + 2 * (BossPlane::RASTER_ROWS + k)));
        plane->raster_active = true;
        return {};
    }
    case 8: {  // per-line values of a band of lines
        BossPlane* plane = TRY(table((signal.byte3() & 1) != 0 ? PLANE_B : PLANE_A));
        const std::size_t first = signal.b();
        const std::size_t last = std::min<std::size_t>(first + signal.byte2(), BossPlane::LINES);
        for (std::size_t line = first; line < last; ++line)
            plane->lines[line] = static_cast<std::int16_t>(signal.w());
        return {};
    }
    case 14: {
        BossPlane* plane = TRY(table(PLANE_A));
        // Every line of plane A from 124 to the end takes the word at +4.
        std::fill(plane->lines.begin() + 124, plane->lines.end(), static_cast<std::int16_t>(signal.w()));
        return {};
    }
    // Any other tag changes nothing and succeeds.
    default:
        return {};
    }
}

}  // namespace stage::planes
