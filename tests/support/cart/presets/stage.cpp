/*
 * Builds the stage data of a synthetic cartridge. default_stages fills a Stages value with seven
 * rounds of deterministic data, and write_stages lays it out in a Cartridge. It puts
 * variable-sized blocks wherever cart.place returns and stores their pointers, and the operands of
 * instructions, at fixed addresses. It returns a Written record of those placements. write_stages
 * keys the Written maps by 1-based round and substage, while its loops and the fixed tables use
 * 0-based indices. The preset, image_with and build each call write_stages on a fresh or given
 * cartridge, and the helpers at the end read pointers back out of a finished image.
 */
#include "support/cart/presets/stage.hpp"
#include "support/cart/presets/riding.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/presets/effects.hpp"

#include <set>
#include <stdexcept>

#include <fmt/format.h>

namespace support::stage {

namespace {

// Fixed cartridge addresses the stage loaders read.
constexpr std::uint32_t PART_TABLES = 0x4AB36;
// Word tables of 8 bytes per round and 2 per substage, written at base + 8r + 2s, so each round
// has four word slots.
constexpr std::uint32_t SCROLL_ROUTINES = 0x1D5A;
constexpr std::uint32_t PLANE_B_ROUTINES = 0x2FC8;
constexpr std::uint32_t PALETTE_ROUTINES = 0x9C0;
// Pointer slots at 8r + 4s: a third substage (s = 2) lands on 8(r+1), the first substage of the
// next round, so write_stages routes these writes through once().
constexpr std::uint32_t ANIMATION_TABLES = 0x39602;
// Pointer per substage at 16r + 4s, so the stride is four pointers per round.
constexpr std::uint32_t SCENERY_TABLES = 0x39CD0;
// Music-row bytes at 16r + 8(s & 1) + (p & 7): substages 0 and 2 map to the same eight bytes,
// which is why default_stages copies rows from the first substage to the third.
constexpr std::uint32_t PART_MUSIC = 0x60D6;
// One byte per round, written at BOSS_MUSIC + r + 1, so round 0 uses the second byte.
constexpr std::uint32_t BOSS_MUSIC = 0x6155;
// Four rows of 16 bytes: three words at +0, +2 and +4 and the stride at +12; the other bytes are
// never written.
constexpr std::uint32_t CAMERA_ROWS = 0x1A0C;
constexpr std::uint32_t METATILE_TABLES = 0xFF23E;
// Halves of eight words (16 bytes) each, written at PALETTE_HALVES + 16h.
constexpr std::uint32_t PALETTE_HALVES = 0x42DA2;
constexpr std::uint32_t LINE_B4 = 0x42FD2;
constexpr std::uint32_t LINE_F8 = 0x43012;
// Four-byte sets at 4 * ((16r + (s == 1 ? 8 : 0) + p) % 256): substages 0 and 2 share slots here
// as well.
constexpr std::uint32_t PALETTE_SETS = 0x43042;
// Four palette ids per round at BOSS_PALETTE_SETS + 4r.
constexpr std::uint32_t BOSS_PALETTE_SETS = 0x43202;
// Receives one 32-bit pointer per kabuki source, in order.
constexpr std::uint32_t KABUKI_SOURCES = 0x329C0;

// Opcode words written in front of an operand to rebuild an instruction in place; lea() pairs
// LEA_A0 with a 32-bit target, and the two MOVE words take a long or word immediate.
constexpr std::uint16_t LEA_A0 = 0x41F9;
constexpr std::uint16_t MOVE_L_D0 = 0x203C;
constexpr std::uint16_t MOVE_W_D0 = 0x303C;

// The LEAs of the plane B routines that name a map, and the map's kind.
const std::map<std::uint32_t, std::uint8_t> LEA_KINDS = {
    {0x30F4, 0}, {0x3100, 0}, {0x3114, 0}, {0x3120, 0}, {0x312C, 1}, {0x3140, 0},
    {0x3272, 0}, {0x327E, 1}, {0x3292, 1}, {0x32A6, 0}, {0x32E6, 0},
};
// Instruction sites, each aimed by write_stages at one of the three layout patterns, in order.
constexpr std::uint32_t PATTERN_LEAS[3] = {0x2D3E, 0x2D48, 0x2D7A};

// Instruction sites for one plane A overlay: `data` gets the cells' stream pointer, each
// destination gets one command, and base, width and height each get a word operand.
struct OverlaySite {
    std::uint32_t data;
    std::vector<std::uint32_t> destinations;
    std::uint32_t base, width, height;
};
// The destination counts (one, four, two) must not exceed the command counts of stages.overlays,
// since write_stages reads commands with at() and throws std::out_of_range otherwise.
const OverlaySite OVERLAY_SITES[3] = {
    {0x2EA0, {0x2EB2}, 0x2EB8, 0x2EBC, 0x2EC0},
    {0x2ED0, {0x2EE2, 0x2EEC, 0x2EF6, 0x2F00}, 0x2F06, 0x2F0A, 0x2F0E},
    {0x2F30, {0x2F42, 0x2F4C}, 0x2F52, 0x2F56, 0x2F5A},
};

// Big-endian, high byte first: {0x1234} gives 12 34.
Bytes words_be(const std::vector<std::uint16_t>& words) {
    Bytes out;
    for (std::uint16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w));
    }
    return out;
}

// Encodes `data` as a Corlith stream and places it, returning the stream's address.
std::uint32_t place_corlith(Cartridge& cart, const Bytes& data) {
    return cart.place(encode_corlith(data));
}

// A plane map with its data stored as `kind` (0 compressed, 1 raw, 2 indirect).
std::uint32_t place_plane_map(Cartridge& cart, const PlaneMapDef& map, std::uint8_t kind) {
    // Header: base word, width − 1, height − 1, the byte-cells flag, placement count − 1, then a
    // 32-bit command and a 16-bit flags word per placement; a 4×2 map stores 03 01.
    Bytes out;
    push_word(out, map.base_word);
    out.push_back(static_cast<std::uint8_t>(map.width - 1));
    out.push_back(static_cast<std::uint8_t>(map.height - 1));
    out.push_back(map.byte_cells ? 1 : 0);
    // The count is stored minus one, so an empty list would wrap to 255.
    if (map.placements.empty()) throw std::logic_error("stage preset: a plane map needs a placement");
    out.push_back(static_cast<std::uint8_t>(map.placements.size() - 1));
    for (const auto& [command, flags] : map.placements) {
        push_long(out, command);
        push_word(out, flags);
    }
    Bytes cells;
    // With byte_cells each cell keeps only its low byte; otherwise it is stored as a big-endian
    // word.
    for (std::uint16_t c : map.cells) {
        if (map.byte_cells) {
            cells.push_back(static_cast<std::uint8_t>(c));
        } else {
            push_word(cells, c);
        }
    }
    // Kind 1 appends the cells raw and kind 0 appends a Corlith stream. Any other kind places the
    // stream separately and ends the header with its 32-bit pointer instead.
    if (kind == 1) {
        out.insert(out.end(), cells.begin(), cells.end());
    } else if (kind == 0) {
        const Bytes stream = encode_corlith(cells);
        out.insert(out.end(), stream.begin(), stream.end());
    } else {
        push_long(out, place_corlith(cart, cells));
    }
    return cart.place(out);
}

// Layout: 32-bit command, base word, width − 1 and height − 1 as words, then the cells as
// big-endian words, with no end marker.
Bytes word_map_bytes(const WordMapDef& map) {
    Bytes out;
    push_long(out, map.command);
    push_word(out, map.base_word);
    push_word(out, static_cast<std::uint16_t>(map.width - 1));
    push_word(out, static_cast<std::uint16_t>(map.height - 1));
    const Bytes cells = words_be(map.cells);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// Overwrites six bytes at `at`: the LEA_A0 opcode, then the 32-bit target at at + 2.
void lea(Cartridge& cart, std::uint32_t at, std::uint32_t target) { cart.word(at, LEA_A0).longword(at + 2, target); }

// Writes a table slot once; a second claim with the same value is the same
// entry seen through an overlapping index.
template <typename Write>
void once(std::set<std::uint32_t>& seen, std::uint32_t at, Write write) {
    // `seen` holds absolute addresses across every table that write_stages guards, so only the
    // first write to an address lands and later ones are dropped even when their value differs.
    if (seen.insert(at).second) write();
}

// Cells count up from `first` across width × height: width 4, height 2 and first 5 give cells 5 to
// 12, under a single placement with flags 0.
PlaneMapDef small_map(std::uint16_t base_word, std::uint32_t command, std::uint8_t width, std::uint8_t height,
                       bool byte_cells, std::uint16_t first) {
    PlaneMapDef m;
    m.base_word = base_word;
    m.width = width;
    m.height = height;
    m.byte_cells = byte_cells;
    m.placements = {{command, 0}};
    for (std::uint16_t i = 0; i < width * height; ++i) m.cells.push_back(static_cast<std::uint16_t>(first + i));
    return m;
}

// The first nine of sixteen words; the rest start at zero and callers set words 9 to 13
// afterwards. Negative coordinates are stored as two's complement.
std::array<std::uint16_t, 16> part_words(std::int16_t camera_x, std::int16_t camera_y, std::int16_t player_x,
                                         std::int16_t player_y, std::uint16_t flags, std::int16_t exit_x,
                                         std::int16_t exit_y, std::uint16_t mode, std::int16_t y_max) {
    std::array<std::uint16_t, 16> w{};
    w[0] = static_cast<std::uint16_t>(camera_x);
    w[1] = static_cast<std::uint16_t>(camera_y);
    w[2] = static_cast<std::uint16_t>(player_x);
    w[3] = static_cast<std::uint16_t>(player_y);
    w[4] = flags;
    w[5] = static_cast<std::uint16_t>(exit_x);
    w[6] = static_cast<std::uint16_t>(exit_y);
    w[7] = mode;
    w[8] = static_cast<std::uint16_t>(y_max);
    return w;
}

// Camera at (0, 288), player at (48, 432), exit at (1000, 432) and y_max 288, over a 64-column
// layout with floor 1 from row 28. The palette ids are four consecutive values from seed % 40:
// seed 7 gives 7, 8, 9 and 10.
PartDef horizontal_part(unsigned seed, std::uint16_t mode = 0) {
    PartDef p;
    p.words = part_words(0, 288, 48, 432, 0, 1000, 432, mode, 288);
    p.layout = horizontal_layout(64, 28, 1);
    p.objects = {{0, 2, 0, 0x10}, {1, 3, 0, 0x14}};
    p.spawns = {{0x0100, 0x01A0, 0x0000, 0x0020}, {0x0180, 0x01A0, 0x0001, 0x0024}};
    p.music_row = static_cast<std::uint8_t>(seed % 8);
    p.palette_ids = {static_cast<std::uint8_t>(seed % 40), static_cast<std::uint8_t>(seed % 40 + 1),
                     static_cast<std::uint8_t>(seed % 40 + 2), static_cast<std::uint8_t>(seed % 40 + 3)};
    return p;
}

// Keeps the horizontal part's spawns, music row and palette ids, but replaces its words (with the
// VERTICAL flag), its layout (64 rows walled at both edges) and its objects (one).
PartDef vertical_part(unsigned seed, std::uint16_t mode = 0) {
    PartDef p = horizontal_part(seed, mode);
    p.words = part_words(0, 0x300, 64, 0x3E0, VERTICAL, 200, 16, mode, 0x300);
    p.layout = vertical_layout(64, 1);
    p.objects = {{0, 4, 0, 0x10}};
    return p;
}

// A MODE_BOSS part with no objects or spawns on a 32-column layout. `vertical` replaces flags word
// 4 with VERTICAL.
PartDef boss_part(unsigned seed, bool vertical = false) {
    PartDef p = horizontal_part(seed, MODE_BOSS);
    if (vertical) p.words[4] = VERTICAL;
    p.words[12] = 256;  // the arena's camera y
    p.layout = horizontal_layout(32, 28, 1);
    p.objects = {};
    p.spawns = {};
    return p;
}

// The palette routine is 0x1000 + 0x10r + s, so r = 2 and s = 3 give 0x1023. The seed 100r + 10s
// gives each substage its own background (8 tiles from tile 0x300) and foreground (32 tiles from
// tile 1).
SubstageDef substage(unsigned r, unsigned s, std::uint16_t scroll, std::uint16_t plane_b, std::vector<PartDef> parts) {
    SubstageDef sub;
    sub.scroll_routine = scroll;
    sub.plane_b_routine = plane_b;
    sub.palette_routine = static_cast<std::uint16_t>(0x1000 + 0x10 * r + s);
    const std::uint32_t seed = 100 * r + 10 * s;
    sub.background = {0x300, 8, tile_bytes(seed + 1, 8)};
    sub.foreground = {0x001, 32, tile_bytes(seed + 2, 32)};
    // Sixteen metatiles of four consecutive words 4m + 1 to 4m + 4, with 0x0800 ORed into the
    // third word.
    for (std::uint16_t m = 0; m < 16; ++m)
        sub.metatiles.push_back({static_cast<std::uint16_t>(4 * m + 1), static_cast<std::uint16_t>(4 * m + 2),
                                 static_cast<std::uint16_t>(0x0800 | (4 * m + 3)), static_cast<std::uint16_t>(4 * m + 4)});
    // Only collision entries 1 to 5 get values; the rest keep the SubstageDef default.
    sub.collision[1] = 0x01;
    sub.collision[2] = 0x05;
    sub.collision[3] = 0x85;
    sub.collision[4] = 0x09;
    sub.collision[5] = 0x0D;
    sub.parts = std::move(parts);
    return sub;
}

}  // namespace

// 32 bytes per tile, byte i being seed·7 + 13i + 5(i / 32) + 1 mod 256: seed 0 gives 1 at i = 0
// and 166 at i = 32 (422 − 256).
Bytes tile_bytes(std::uint32_t seed, std::size_t tiles) {
    Bytes out(32 * tiles);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(seed * 7 + i * 13 + (i >> 5) * 5 + 1);
    return out;
}

// Column-major with LAYOUT_ROW bytes per column; rows from `ground` to the end of each column get
// `floor`. A ground of LAYOUT_ROW or more leaves the layout all zero.
Bytes horizontal_layout(std::size_t columns, std::size_t ground, std::uint8_t floor) {
    Bytes out(columns * LAYOUT_ROW, 0);
    for (std::size_t c = 0; c < columns; ++c)
        for (std::size_t r = ground; r < LAYOUT_ROW; ++r) out[c * LAYOUT_ROW + r] = floor;
    return out;
}

// `rows` lines of LAYOUT_ROW bytes, with the first and last byte of each line set to `wall`.
Bytes vertical_layout(std::size_t rows, std::uint8_t wall) {
    Bytes out(rows * LAYOUT_ROW, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        out[r * LAYOUT_ROW] = wall;
        out[r * LAYOUT_ROW + LAYOUT_ROW - 1] = wall;
    }
    return out;
}

// Pairs of (run − 1, value) with runs capped at 255, so a count byte never exceeds 254 and the FF
// FF terminator cannot be read as a pair. Input 00 00 00 05 gives 02 00 00 05 FF FF, and an empty
// layout gives only FF FF.
Bytes encode_layout_rle(const Bytes& layout) {
    Bytes out;
    for (std::size_t i = 0; i < layout.size();) {
        std::size_t run = 1;
        while (i + run < layout.size() && run < 255 && layout[i + run] == layout[i]) ++run;
        out.push_back(static_cast<std::uint8_t>(run - 1));
        out.push_back(layout[i]);
        i += run;
    }
    out.push_back(0xFF);
    out.push_back(0xFF);
    return out;
}

Stages default_stages() {
    Stages stages;
    // Horizontal rows 0 and 2, vertical rows 1 and 3.
    stages.camera_rows = {{{0, 0x300, 0}, {0, 0xC0, 0}, {16, 0x200, 8}, {0, 0x100, 0}}};

    // Colour c of line id is ((2·id + c) & 0x777) << 1, masked to 0x0EEE: id 1 and c 3 give 0x00A.
    for (std::uint16_t id = 0; id < 106; ++id) {
        ColourLine line;
        for (std::uint16_t c = 0; c < 16; ++c) line[c] = static_cast<std::uint16_t>(((id * 2 + c) & 0x777) << 1 & 0x0EEE);
        stages.colour_lines.push_back(line);
    }
    // Thirty-five halves of 0x0E00 | ((8h + c) % 0xEE): h 1 and c 0 give 0x0E08.
    for (std::uint16_t h = 0; h < 35; ++h) {
        std::array<std::uint16_t, 8> half;
        for (std::uint16_t c = 0; c < 8; ++c) half[c] = static_cast<std::uint16_t>(0x0E00 | (h * 8 + c) % 0xEE);
        stages.palette_halves.push_back(half);
    }
    stages.line_b4.fill(0x00B4);
    stages.line_f8.fill(0x00F8);

    // Six shared art blocks of 8 tiles, with seeds 1000 to 1005.
    for (std::uint32_t k = 0; k < 6; ++k) stages.arts.push_back({0, 8, tile_bytes(1000 + k, 8)});
    // Keyed by the object codes the parts use. Entries are (offset, art index) pairs stored as two
    // words each, so −1 is written as 0xFFFF.
    stages.object_art[0x10] = {{0x400, 0}, {0x408, 1}, {-1, 16}};
    stages.object_art[0x14] = {{0x400, 2}, {-1, 8}};
    stages.object_art[0x20] = {{-1, 0}};
    stages.object_art[0xB4] = {{0x400, 3}, {-1, 8}};
    stages.object_art[0xF8] = {{0x400, 4}, {-1, 8}};

    // Plane B sources.
    for (const auto& [at, kind] : LEA_KINDS)
        stages.lea_maps[at] = small_map(static_cast<std::uint16_t>(0x4000 + at), 0x60000003 + (at & 0x7E) * 0x10000, 4, 2,
                                      kind != 1, static_cast<std::uint16_t>(at & 0xF));
    // Keys are 1-based (round 1–7, substage 1–4) because write_stages stores each map at 16(r − 1)
    // + 4(s − 1).
    for (unsigned r = 1; r <= 7; ++r)
        for (unsigned s = 1; s <= 4; ++s)
            stages.table_maps[{r, s}] =
                small_map(static_cast<std::uint16_t>(0x6000 + 16 * r + s), 0x60000003, 8, 4, true, static_cast<std::uint16_t>(r + s));
    // Eight 2×2 word-cell maps whose cells start at 0x100·p; part map 0 gets a second placement,
    // so a count byte above zero is exercised.
    for (std::uint16_t p = 0; p < 8; ++p)
        stages.part_maps.push_back(small_map(static_cast<std::uint16_t>(0x7000 + p), 0x60800003, 2, 2, false,
                                           static_cast<std::uint16_t>(0x100 * p)));
    stages.part_maps[0].placements.push_back({0x61800003, 0x1000});

    // Patterns of 16, 16 and 32 bytes cycling through 0, 1 and 2 from offset k, so pattern 1
    // begins 1, 2, 0.
    stages.layout_patterns = {Bytes(16, 0), Bytes(16, 0), Bytes(32, 0)};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < stages.layout_patterns[k].size(); ++i)
            stages.layout_patterns[k][i] = static_cast<std::uint8_t>((i + k) % 3);

    // Each overlay has as many commands as its site has destinations and width × height cells (8,
    // 4 and 3).
    stages.overlays[0] = {{0x40880003}, 0x8100, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    stages.overlays[1] = {{0x41000003, 0x41080003, 0x41100003, 0x41180003}, 0x8200, 2, 2, {9, 10, 11, 12}};
    stages.overlays[2] = {{0x42000003, 0x42400003}, 0x8300, 3, 1, {13, 14, 15}};

    // The cell count comes from the CorridorDef's default width and height; the cells are numbered
    // from 1 and wrap at 256.
    CorridorDef& c = stages.corridor;
    c.cells.resize(std::size_t{c.width} * c.height);
    for (std::size_t i = 0; i < c.cells.size(); ++i) c.cells[i] = static_cast<std::uint8_t>(i + 1);
    for (unsigned i = 0; i < 8; ++i) c.strip_commands[i] = 0x44000003 + 0x800000 * i;
    c.hydra = {0x68000003, 0x0300, 4, 3, {}};
    for (std::uint16_t i = 0; i < 12; ++i) c.hydra.cells.push_back(static_cast<std::uint16_t>(0x10 + i));

    // The mech is 21×3 with 63 cells and the gunboat 6×2 with 12, matching width × height.
    stages.mech = {0x76800003, 0x2400, 21, 3, {}};
    for (std::uint16_t i = 0; i < 63; ++i) stages.mech.cells.push_back(static_cast<std::uint16_t>(0x20 + i));
    stages.gunboat = {0x40000003, 0x4000, 6, 2, {}};
    for (std::uint16_t i = 0; i < 12; ++i) stages.gunboat.cells.push_back(static_cast<std::uint16_t>(0x30 + i));
    // Six sources of 240 bytes (20 + 11·20), byte i of source d being d·16 + i mod 256.
    for (std::size_t d = 0; d < 6; ++d) {
        stages.kabuki_sources[d].resize(20 + 11 * 20);
        for (std::size_t i = 0; i < stages.kabuki_sources[d].size(); ++i)
            stages.kabuki_sources[d][i] = static_cast<std::uint8_t>(d * 16 + i);
    }

    // Seven rounds of three substages; the scroll routines are all different.
    auto seamless = [](unsigned seed) {
        // Two horizontal parts; the second gets a hand-off origin of (0x0400, 0) and the objects
        // 0xB4 and 0x10.
        std::vector<PartDef> parts{horizontal_part(seed), horizontal_part(seed + 1)};
        parts[1].words[9] = 0x0400;  // hand-off origin
        parts[1].words[10] = 0x0000;
        parts[1].objects = {{0, 5, 0, 0xB4}, {7, 0, 0, 0x10}};
        return parts;
    };
    auto door_substage = [](unsigned seed) {
        // Parts use seed, seed + 1 and seed + 2: a vertical part, a MODE_DOOR part with entrance
        // and exit flags and a single 0xF8 object, and a MODE_RELOAD part.
        PartDef door = horizontal_part(seed + 1, MODE_DOOR);
        door.words[4] = DOOR_ENTRANCE | DOOR_EXIT;
        door.objects = {{0, 1, 0, 0xF8}};
        PartDef reload = horizontal_part(seed + 2, MODE_RELOAD);
        reload.words[4] = 2;  // camera row 2
        reload.words[11] = 0x0280;
        return std::vector<PartDef>{vertical_part(seed), door, reload};
    };
    auto overlay_parts = [](unsigned seed, std::uint16_t mode) {
        // Only the first part carries MODE_OVERLAY; the second keeps the plain mode.
        return std::vector<PartDef>{horizontal_part(seed, static_cast<std::uint16_t>(mode | MODE_OVERLAY)),
                                     horizontal_part(seed + 1, mode)};
    };
    auto round4_parts = [](unsigned seed, std::uint16_t mode) {
        std::vector<PartDef> parts;
        // Three parts, each with MODE_OVERLAY, seeded seed to seed + 2.
        for (unsigned p = 0; p < 3; ++p) parts.push_back(horizontal_part(seed + p, static_cast<std::uint16_t>(mode | MODE_OVERLAY)));
        return parts;
    };

    // Part seeds run 1 to 35 across the rounds without repeats, so music rows (seed % 8) and
    // palette ids vary from part to part.
    stages.rounds.resize(7);
    // The first part of the game holds only kinds its round registers: a
    // forest ninja past the komuso, where the other parts keep an object no
    // round registers.
    std::vector<PartDef> first = seamless(1);
    // Keeps the original second spawn (code 0x24) and adds a spawn with code 0x14 at x 0x2BC.
    first[0].spawns = {first[0].spawns[1], {0x02BC, 0x01A0, 0x0000, 0x0014}};
    stages.rounds[0].substages = {substage(1, 1, 0x1E18, 0x303C, first),
                                substage(1, 2, 0x1E88, 0x30F4, door_substage(3)),
                                substage(1, 3, 0x2366, 0x1AB2, {boss_part(6)})};
    stages.rounds[1].substages = {substage(2, 1, 0x1ED4, 0x310C, overlay_parts(7, MODE_HORSE)),
                                substage(2, 2, 0x202C, 0x312C, overlay_parts(9, 0)),
                                substage(2, 3, 0x207C, 0x3272, {horizontal_part(11), boss_part(12)})};
    stages.rounds[2].substages = {substage(3, 1, 0x1F52, 0x3292, {vertical_part(13), vertical_part(14)}),
                                substage(3, 2, 0x1F68, 0x32E6, {vertical_part(15)}),
                                substage(3, 3, 0x1F7E, 0x319A, {boss_part(16)})};
    stages.rounds[3].substages = {substage(4, 1, 0x2386, 0x32B2, round4_parts(17, MODE_SURF)),
                                substage(4, 2, 0x24AE, 0x303C, {horizontal_part(20)}),
                                substage(4, 3, 0x23C0, 0x326C, {boss_part(21)})};
    stages.rounds[4].substages = {substage(5, 1, 0x254A, 0x303C, {horizontal_part(22), vertical_part(23)}),
                                substage(5, 2, 0x261C, 0x30F4, {vertical_part(24)}),
                                substage(5, 3, 0x2776, 0x1AB2, {boss_part(25)})};
    stages.rounds[5].substages = {substage(6, 1, 0x2710, 0x310C, {horizontal_part(26), horizontal_part(27)}),
                                substage(6, 2, 0x27AA, 0x312C, {horizontal_part(28), horizontal_part(29), horizontal_part(30)}),
                                substage(6, 3, 0x1F84, 0x326C, {boss_part(31, true)})};
    stages.rounds[6].substages = {substage(7, 1, 0x291C, 0x3272, {horizontal_part(32), horizontal_part(33)}),
                                substage(7, 2, 0x1E16, 0x3292, {horizontal_part(34)}),
                                substage(7, 3, 0x295E, 0x1AB2, {boss_part(35)})};
    // The riding parts of 2-1 and 4-1 scroll on their own.
    for (auto* sub : {&stages.rounds[1].substages[0], &stages.rounds[3].substages[0]})
        for (auto& part : sub->parts) part.words[13] = riding::SCROLL_WORD;
    // The horse rides on the round-2 guard's ground line, in the picture of
    // its fixed camera, and the guard waits at the exit: his arrival stops the
    // view and his death ends the substage.
    for (auto& part : stages.rounds[1].substages[0].parts) part.words[3] = riding::GROUND;
    // Appended only to 2-1's first part, at GUARD_X on the same GROUND line the parts' player y
    // now uses.
    stages.rounds[1].substages[0].parts[0].spawns.push_back(
        {static_cast<std::uint16_t>(riding::GUARD_X), riding::GROUND, 0x0000, riding::GUARD_CODE});
    // Round 6's arena is drawn from its layout: give it a pattern of metatiles.
    Bytes& arena = stages.rounds[5].substages[2].parts[0].layout;
    // Fills the arena with metatile indices cycling 0 to 6.
    for (std::size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<std::uint8_t>(i % 7);
    // Boss music rows 8 to 14, palette ids 50 + r, 51 + r, 59 and 67, and boss art whose second
    // entry uses art index r % 5.
    for (unsigned r = 0; r < 7; ++r) {
        stages.rounds[r].boss_music_row = static_cast<std::uint8_t>(8 + r);
        stages.rounds[r].boss_palette_ids = {static_cast<std::uint8_t>(50 + r), static_cast<std::uint8_t>(51 + r),
                                           static_cast<std::uint8_t>(59), static_cast<std::uint8_t>(67)};
        stages.rounds[r].boss_art = {{0x500, 5}, {0x508, static_cast<std::uint16_t>(r % 5)}};
    }
    // These sets are written after the seven rounds' sets in the boss art table, but their lists
    // are not recorded in Written.
    stages.extra_boss_art = {{{0x500, 5}}, {{0x508, 3}}};
    // Substages 1 and 3 share their palette sets and music rows; keep them equal.
    for (auto& round : stages.rounds)
        for (std::size_t p = 0; p < round.substages[2].parts.size() && p < round.substages[0].parts.size(); ++p) {
            // Substages 0 and 2 share music and palette slots and once() keeps the first write, so
            // these copies keep the third substage's data equal to what is stored. Only parts
            // present in both substages are copied: a one-part boss substage takes part 0 alone.
            round.substages[2].parts[p].palette_ids = round.substages[0].parts[p].palette_ids;
            round.substages[2].parts[p].music_row = round.substages[0].parts[p].music_row;
        }
    return stages;
}

Written write_stages(Cartridge& cart, const Stages& stages) {
    Written out;
    const unsigned rounds = static_cast<unsigned>(stages.rounds.size());
    // The round count word comes from stages.rounds.size(), not from a fixed seven.
    cart.word(address::ROUND_COUNT, static_cast<std::uint16_t>(rounds));

    // Camera rows.
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Row k starts at CAMERA_ROWS + 16k; its three values are stored as words at +0, +2 and
        // +4.
        const std::uint32_t row = CAMERA_ROWS + 16 * k;
        for (std::uint32_t i = 0; i < 3; ++i) cart.word(row + 2 * i, static_cast<std::uint16_t>(stages.camera_rows[k][i]));
        cart.word(row + 12, stages.strides[k]);
    }

    // Art tables shared by every stage.
    std::vector<std::uint32_t> art_streams;
    // Six bytes per art: count − 1 as a word, then the stream pointer.
    Bytes headers;
    for (const TileBlock& art : stages.arts) {
        const std::uint32_t stream = place_corlith(cart, art.data);
        art_streams.push_back(stream);
        push_word(headers, static_cast<std::uint16_t>(art.count - 1));
        push_long(headers, stream);
    }
    out.arts = art_streams;
    // With no arts, six zero bytes are placed so the bank still points at a table.
    const std::uint32_t header_table = cart.place(headers.empty() ? Bytes(6, 0) : headers);
    cart.art_bank(address::ART_HEADERS_BANK, header_table);

    // Object art: a per-code pointer table to records holding the list pointer.
    Bytes per_object_table(0x104, 0);
    // The code is a byte offset into per_object_table, which gets a 4-byte big-endian record
    // pointer at code to code + 3; 0x104 bytes cover codes 0 to 0x100.
    for (const auto& [code, entries] : stages.object_art) {
        Bytes list;
        for (const auto& [o, k] : entries) {
            push_word(list, static_cast<std::uint16_t>(o));
            push_word(list, k);
        }
        const std::uint32_t list_at = cart.place(list);
        out.object_art_lists[code] = list_at;
        // The record is object_art_offset zero bytes followed by the list pointer, and the bank
        // header below stores the same offset.
        Bytes record(stages.object_art_offset + 4, 0);
        record[stages.object_art_offset] = static_cast<std::uint8_t>(list_at >> 24);
        record[stages.object_art_offset + 1] = static_cast<std::uint8_t>(list_at >> 16);
        record[stages.object_art_offset + 2] = static_cast<std::uint8_t>(list_at >> 8);
        record[stages.object_art_offset + 3] = static_cast<std::uint8_t>(list_at);
        const std::uint32_t record_at = cart.place(record);
        for (unsigned b = 0; b < 4; ++b) per_object_table[code + b] = static_cast<std::uint8_t>(record_at >> (24 - 8 * b));
    }
    const std::uint32_t per_object = cart.place(per_object_table);
    Bytes object_art;
    // Bank header: the per-code table pointer, then the offset as a long.
    push_long(object_art, per_object);
    push_long(object_art, stages.object_art_offset);
    cart.art_bank(address::OBJECT_ART_BANK, cart.place(object_art));

    // Boss art per round, then the sets past the rounds.
    Bytes boss_table;
    // Rounds first, then the extra sets, so entry i of boss_table is round i while i is below the
    // round count.
    std::vector<const std::vector<std::pair<std::uint16_t, std::uint16_t>>*> sets;
    for (const RoundDef& round : stages.rounds) sets.push_back(&round.boss_art);
    for (const auto& set : stages.extra_boss_art) sets.push_back(&set);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        Bytes list;
        // Three words per entry (first, count, 0); the list ends with 0x8000, 0, 0.
        for (const auto& [first, k] : *sets[i]) {
            push_word(list, first);
            push_word(list, k);
            push_word(list, 0);
        }
        push_word(list, 0x8000);
        push_word(list, 0);
        push_word(list, 0);
        const std::uint32_t list_at = cart.place(list);
        if (i < stages.rounds.size()) out.boss_art_lists.push_back(list_at);
        Bytes entry;
        // Each entry pairs the shared art header table with one list; boss_table holds pointers to
        // these entries.
        push_long(entry, header_table);
        push_long(entry, list_at);
        push_long(boss_table, cart.place(entry));
    }
    cart.art_bank(address::BOSS_ART_BANK, cart.place(boss_table));

    // Colour lines and palette sets.
    for (std::size_t id = 0; id < stages.colour_lines.size(); ++id)
        cart.default_colour_line(static_cast<std::uint32_t>(id), stages.colour_lines[id]);
    // Half h goes to PALETTE_HALVES + 16h.
    for (std::size_t h = 0; h < stages.palette_halves.size(); ++h)
        cart.words(static_cast<std::uint32_t>(PALETTE_HALVES + 16 * h), stages.palette_halves[h]);
    cart.words(LINE_B4, stages.line_b4);
    cart.words(LINE_F8, stages.line_f8);

    // Per-round and per-substage tables.
    Bytes round_pointers(4 * rounds, 0);
    // Three tables with one 4-byte pointer per round, filled by put_long during the loop and
    // copied to fixed addresses after it.
    Bytes part_table_pointers(4 * rounds, 0);
    Bytes object_list_pointers(4 * rounds, 0);
    // Keyed by byte offset 16r + 4s. As maps, they let background_streams and foreground_streams
    // replace a placed block at the same offset.
    std::map<std::uint32_t, std::uint32_t> background_table, foreground_table;  // by offset
    // Shared by the animation, music and palette-set writes, whose slots overlap between
    // substages.
    std::set<std::uint32_t> seen;
    // Writes big-endian into a buffer already sized to hold it; it never grows the buffer.
    const auto put_long = [](Bytes& b, std::size_t at, std::uint32_t v) {
        for (unsigned i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    for (unsigned r = 0; r < rounds; ++r) {
        const RoundDef& round = stages.rounds[r];
        const unsigned substages = static_cast<unsigned>(round.substages.size());
        Bytes round_record;
        // Round record: substage count word, then one pointer per substage, appended in the loop
        // below.
        push_word(round_record, static_cast<std::uint16_t>(substages));
        // Thirty-two bytes per substage give room for eight layout pointers at 32s + 4p. std::max
        // keeps a round without substages from placing an empty block.
        Bytes part_block(32 * std::max(1u, substages), 0);
        Bytes object_lists(4 * std::max(1u, substages), 0);
        cart.byte(BOSS_MUSIC + r + 1, round.boss_music_row);
        cart.bytes(BOSS_PALETTE_SETS + 4 * r, round.boss_palette_ids);

        for (unsigned s = 0; s < substages; ++s) {
            const SubstageDef& sub = round.substages[s];
            cart.word(SCROLL_ROUTINES + 8 * r + 2 * s, sub.scroll_routine);
            cart.word(PLANE_B_ROUTINES + 8 * r + 2 * s, sub.plane_b_routine);
            cart.word(PALETTE_ROUTINES + 8 * r + 2 * s, sub.palette_routine);
            // An overlapping slot keeps the animation of the substage written first, which is the
            // earlier round's third substage.
            once(seen, ANIMATION_TABLES + 8 * r + 4 * s, [&] { cart.pointer(ANIMATION_TABLES + 8 * r + 4 * s, sub.animation); });
            cart.pointer(SCENERY_TABLES + 16 * r + 4 * s, sub.scenery);

            // Art blocks: first tile, count − 1, Kosinski data.
            for (bool fg : {false, true}) {
                // Background before foreground. Each block is its first tile, count − 1, then the
                // Kosinski stream; the table uses offset 16r + 4s and Written uses 1-based keys.
                const TileBlock& block = fg ? sub.foreground : sub.background;
                Bytes b;
                push_word(b, block.first);
                push_word(b, static_cast<std::uint16_t>(block.count - 1));
                const Bytes stream = encode_kosinski(block.data);
                b.insert(b.end(), stream.begin(), stream.end());
                const std::uint32_t at = cart.place(b);
                (fg ? foreground_table : background_table)[16 * r + 4 * s] = at;
                (fg ? out.foregrounds : out.backgrounds)[{r + 1, s + 1}] = at;
            }

            // Metatiles and the collision table right after them.
            Bytes metatiles;
            // Four words per metatile, followed directly by the collision bytes. `end` is the
            // collision start: 16 metatiles give end = start + 128.
            for (const Metatile& m : sub.metatiles)
                for (std::uint16_t w : m) push_word(metatiles, w);
            Bytes block = metatiles;
            block.insert(block.end(), sub.collision.begin(), sub.collision.end());
            const std::uint32_t start = cart.place(block);
            const std::uint32_t end = start + static_cast<std::uint32_t>(metatiles.size());
            Bytes pair;
            push_long(pair, start);
            push_long(pair, end);
            // The METATILE_TABLES slot points at a placed 8-byte (start, end) pair.
            cart.pointer(METATILE_TABLES + 16 * r + 4 * s, cart.place(pair));
            out.metatile_tables[{r + 1, s + 1}] = {start, end};

            // Sections.
            const unsigned parts = static_cast<unsigned>(sub.parts.size());
            // Substage record: part count word, then each part's 16 words (32 bytes); section_word
            // relies on this layout.
            Bytes record;
            push_word(record, static_cast<std::uint16_t>(parts));
            Bytes lists(4 * std::max(1u, parts), 0);
            for (unsigned p = 0; p < parts; ++p) {
                const PartDef& part = sub.parts[p];
                for (std::uint16_t w : part.words) push_word(record, w);

                // The layout pointer goes to entry 32s + 4p of the round's part block, which
                // layout_address reads back.
                const std::uint32_t layout = cart.place(encode_layout_rle(part.layout));
                put_long(part_block, 32 * s + 4 * p, layout);
                out.layouts[{r + 1, s + 1, p}] = layout;

                // Four object slots, then the spawn list at +32, each ended by a record with bit 15.
                Bytes objects(32, 0xFF);
                // Up to four objects of four words each; the unused slots stay 0xFF, and objects
                // past the fourth are dropped.
                for (std::size_t i = 0; i < part.objects.size() && i < 4; ++i)
                    for (std::size_t k = 0; k < 4; ++k) {
                        objects[8 * i + 2 * k] = static_cast<std::uint8_t>(part.objects[i][k] >> 8);
                        objects[8 * i + 2 * k + 1] = static_cast<std::uint8_t>(part.objects[i][k]);
                    }
                for (const Record& rec : part.spawns)
                    for (std::uint16_t w : rec) push_word(objects, w);
                // The spawn list ends with four 0xFFFF words, one whole record.
                for (int k = 0; k < 4; ++k) push_word(objects, 0xFFFF);
                const std::uint32_t list = cart.place(objects);
                put_long(lists, 4 * p, list);
                out.object_lists[{r + 1, s + 1, p}] = list;

                // (s & 1) makes substages 0 and 2 share a music row and p & 7 wraps parts past
                // eight; once keeps the first row written.
                const std::uint32_t music = PART_MUSIC + 16 * r + 8 * (s & 1) + (p & 7);
                once(seen, music, [&] { cart.byte(music, part.music_row); });
                // Only substage 1 gets the +8 offset, so substages 0 and 2 share palette sets; the
                // % 256 keeps the index within 256 sets.
                const std::uint32_t set = PALETTE_SETS + 4 * ((16 * r + (s == 1 ? 8 : 0) + p) % 256);
                once(seen, set, [&] { cart.bytes(set, part.palette_ids); });
            }
            // Placed only after every part's words are appended, so it holds the whole record.
            const std::uint32_t record_at = cart.place(record);
            out.substage_records[{r + 1, s + 1}] = record_at;
            Bytes ptr;
            push_long(ptr, record_at);
            round_record.insert(round_record.end(), ptr.begin(), ptr.end());
            put_long(object_lists, 4 * s, cart.place(lists));
        }
        put_long(round_pointers, 4 * r, cart.place(round_record));
        put_long(part_table_pointers, 4 * r, cart.place(part_block));
        put_long(object_list_pointers, 4 * r, cart.place(object_lists));
    }
    // The three per-round tables are written only after every round's blocks are placed.
    cart.bytes(address::ROUND_TABLE, round_pointers);
    cart.bytes(PART_TABLES, part_table_pointers);
    cart.bytes(address::OBJECT_LISTS, object_list_pointers);
    // Added after the per-substage art blocks, so a stream at an existing offset replaces that
    // entry.
    for (const auto& [offset, data] : stages.background_streams) background_table[offset] = place_corlith(cart, data);
    for (const auto& [offset, data] : stages.foreground_streams) foreground_table[offset] = place_corlith(cart, data);
    // Each bank gets an art table sized 32, then an entry for every offset collected above.
    for (const auto& [bank, table] : {std::pair{address::BACKGROUND_BANK, &background_table},
                                      std::pair{address::FOREGROUND_BANK, &foreground_table}}) {
        cart.art_table(bank, 32);
        for (const auto& [offset, at] : *table) cart.art_table_entry(bank, offset, at);
    }

    // Plane B routines: the LEAs that name their maps.
    for (const auto& [at, map] : stages.lea_maps) {
        // Maps at sites missing from LEA_KINDS are stored compressed (kind 0).
        const auto kind = LEA_KINDS.find(at);
        const std::uint32_t map_at = place_plane_map(cart, map, kind == LEA_KINDS.end() ? 0 : kind->second);
        lea(cart, at, map_at);
        out.lea_maps[at] = map_at;
    }
    // Sixteen bytes per round for rounds 1–7, four per substage; the LEA at 0x3000 is pointed at
    // this table.
    Bytes by_stage(16 * 7, 0);
    for (const auto& [rs, map] : stages.table_maps)
        put_long(by_stage, 16 * (rs.first - 1) + 4 * (rs.second - 1), place_plane_map(cart, map, 0));
    lea(cart, 0x3000, cart.place(by_stage));
    // At least 4 bytes even with no part maps; each part map is stored indirectly (kind 2).
    Bytes by_part(4 * std::max<std::size_t>(1, stages.part_maps.size()), 0);
    for (std::size_t p = 0; p < stages.part_maps.size(); ++p) put_long(by_part, 4 * p, place_plane_map(cart, stages.part_maps[p], 2));
    lea(cart, 0x32B2, cart.place(by_part));

    // Layout patterns and plane A overlays.
    for (std::size_t k = 0; k < 3; ++k) lea(cart, PATTERN_LEAS[k], cart.place(stages.layout_patterns[k]));
    // Each overlay's cells go to a Corlith stream named by the site's LEA. Each destination gets a
    // MOVE.L of its command, and base, width − 1 and height − 1 get MOVE.W operands.
    for (std::size_t k = 0; k < 3; ++k) {
        const OverlaySite& site = OVERLAY_SITES[k];
        const OverlayDef& o = stages.overlays[k];
        lea(cart, site.data, place_corlith(cart, o.cells));
        for (std::size_t d = 0; d < site.destinations.size(); ++d)
            cart.word(site.destinations[d], MOVE_L_D0).longword(site.destinations[d] + 2, o.commands.at(d));
        cart.word(site.base, MOVE_W_D0).word(site.base + 2, o.base);
        cart.word(site.width, MOVE_W_D0).word(site.width + 2, static_cast<std::uint16_t>(o.width - 1));
        cart.word(site.height, MOVE_W_D0).word(site.height + 2, static_cast<std::uint16_t>(o.height - 1));
    }

    // The 3-3 corridor.
    const CorridorDef& c = stages.corridor;
    // The corridor's cells become a Corlith stream whose pointer is stored in the instructions
    // below; the other fields are written as operands at fixed addresses.
    out.corridor_stream = place_corlith(cart, c.cells);
    cart.longword(0x319C, c.command).word(0x31A2, c.base);
    cart.word(0x31A6, static_cast<std::uint16_t>(c.width - 1)).word(0x31AA, static_cast<std::uint16_t>(c.height - 1));
    cart.pointer(0x31AE, out.corridor_stream);
    cart.word(0x3172, c.strip_base).word(0x316C, static_cast<std::uint16_t>(c.strip_length - 1));
    // The eight strip commands are placed as a list of longs, and its pointer is stored at 0x31C0.
    Bytes strips;
    for (std::uint32_t command : c.strip_commands) push_long(strips, command);
    cart.pointer(0x31C0, cart.place(strips));
    cart.byte(0x31D3, c.floor_repeat).longword(0x31D6, c.p).longword(0x31DC, c.q).longword(0x31E2, c.s);
    cart.longword(0x31FA, c.floor_command).word(0x3200, c.floor_base);
    cart.word(0x3204, static_cast<std::uint16_t>(c.floor_width - 1)).word(0x3208, static_cast<std::uint16_t>(c.floor_height - 1));
    // The hydra map is copied inline at a fixed address, not placed, so its bytes overwrite
    // whatever was there.
    cart.bytes(0x2D2EE, word_map_bytes(c.hydra));
    cart.longword(0x2C1FA, c.hydra_first).longword(0x2C302, c.hydra_second);

    // The 4-3 gunboat hull through Func_00429A, the 5-3 mech body.
    out.gunboat_stream = place_corlith(cart, words_be(stages.gunboat.cells));
    cart.word(0x2DC18, 0x43F9).longword(0x2DC1A, out.gunboat_stream);
    cart.word(0x2DC1E, MOVE_L_D0).longword(0x2DC20, stages.gunboat.command);
    cart.word(0x2DC24, 0x363C).word(0x2DC26, stages.gunboat.base_word);
    cart.byte(0x2DC28, 0x72).byte(0x2DC29, static_cast<std::uint8_t>(stages.gunboat.width - 1));
    cart.byte(0x2DC2A, 0x74).byte(0x2DC2B, static_cast<std::uint8_t>(stages.gunboat.height - 1));
    cart.word(0x2DC2C, 0x4EB9).longword(0x2DC2E, 0x429A);
    // The mech map is copied inline at a fixed address.
    cart.bytes(0x35A28, word_map_bytes(stages.mech));

    Bytes kabuki;
    // Each source is placed and its pointer appended, in order.
    for (const Bytes& source : stages.kabuki_sources) push_long(kabuki, cart.place(source));
    cart.bytes(KABUKI_SOURCES, kabuki);

    // The boss parts' data, which every stage part's load reads.
    bosses::write_part_data(cart, bosses::default_part_data());
    return out;
}

// Copies `length` bytes from the address stored big-endian at pointer_at into the image's last
// `length` bytes, then repoints pointer_at there. The image does not grow; with 0x80000 bytes and
// length 0x100 the block lands at 0x7FF00. The copy goes through a temporary, so overlapping
// ranges are fine, and the original bytes stay in place.
std::uint32_t move_to_end(std::vector<std::uint8_t>& image, std::uint32_t pointer_at, std::size_t length) {
    const std::uint32_t from = static_cast<std::uint32_t>(image.at(pointer_at) << 24 | image.at(pointer_at + 1) << 16 |
                                                          image.at(pointer_at + 2) << 8 | image.at(pointer_at + 3));
    const auto to = static_cast<std::uint32_t>(image.size() - length);
    const std::vector<std::uint8_t> block(image.begin() + from, image.begin() + from + static_cast<std::ptrdiff_t>(length));
    std::copy(block.begin(), block.end(), image.begin() + to);
    for (unsigned i = 0; i < 4; ++i) image[pointer_at + i] = static_cast<std::uint8_t>(to >> (24 - 8 * i));
    return to;
}

void stages(Cartridge& cart) {
    // The effects are attached before writing, and the riding preset runs after, so its writes
    // land over the stage data.
    write_stages(cart, effects::attach(cart, default_stages()));
    cart.preset("riding");
}

// Registers the "stage" preset under this name, bound to stages().
SUPPORT_CARTRIDGE_PRESET("stage",
                         "seven rounds of stages: sections, layouts, art, palettes, plane B routines, overlays, boss planes",
                         stages);

// `extra` runs after write_stages, so it can overwrite anything that call wrote.
std::vector<std::uint8_t> image_with(const Stages& stages, const std::function<void(Cartridge&)>& extra) {
    Cartridge cart;
    write_stages(cart, stages);
    if (extra) extra(cart);
    return cart.image();
}

// Returns the image together with the Written placements of the same write.
Built build(const Stages& stages) {
    Cartridge cart;
    Built b;
    b.written = write_stages(cart, stages);
    b.image = cart.image();
    return b;
}

// A function-local static, built on the first call and shared by every later caller.
const Built& default_build() {
    static const Built built = build();
    return built;
}

// Record address, + 2 for the count word, + 32 per part, + 2 per word: part 1 word 4 lies at +42.
// Round and substage are 1-based and at() throws for a missing pair.
std::uint32_t section_word(const Written& written, unsigned round, unsigned substage, unsigned part, unsigned w) {
    return written.substage_records.at({round, substage}) + 2 + 32 * part + 2 * w;
}

// Big-endian read with no bounds checks.
std::uint32_t long_at(const std::vector<std::uint8_t>& image, std::uint32_t at) {
    return static_cast<std::uint32_t>(image[at] << 24 | image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3]);
}

// Round and substage are 1-based and part is 0-based: reads the round's part-block pointer, then
// its entry 32(substage − 1) + 4·part.
std::uint32_t layout_address(const std::vector<std::uint8_t>& image, unsigned round, unsigned substage, unsigned part) {
    return long_at(image, long_at(image, PART_TABLES + 4 * (round - 1)) + 32 * (substage - 1) + 4 * part);
}

}  // namespace support::stage
