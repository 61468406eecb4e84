/*
 * Builds the "ending" preset on top of "game": tile blocks and corlith byte maps in art bank $28,
 * colour lines for palette sets 67 and 71 and the closing line, sprite mappings, masks, water
 * cells, staff records and story pages. The exported functions compute the same contents
 * `ending_preset` writes, so tests compare what the ending reads against them.
 * `converted_japanese` joins a given first image and a dump into one two-part image.
 */
#include "support/cart/presets/ending.hpp"

#include "support/cart/addresses.hpp"

#include <stdexcept>

namespace support::ending {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t CLOSING_LINE = 87;

// The VDP command that writes VRAM from `address`.
std::uint32_t write_command(std::uint16_t address) {
    // Address bits 0-13 go to bits 16-29 and bits 14-15 to bits 0-1, beside the VRAM-write marker
    // 0x40000000: 0xC000 gives 0x40000003, and 0xE000 gives 0x60000003.
    return 0x40000000u | std::uint32_t{address & 0x3FFFu} << 16 | std::uint32_t{address} >> 14;
}

std::uint16_t colour(unsigned r, unsigned g, unsigned b) {
    // Each component is taken mod 8 and put at bits 1-3 (red), 5-7 (green) and 9-11 (blue).
    return static_cast<std::uint16_t>((b % 8) << 9 | (g % 8) << 5 | (r % 8) << 1);
}

// Both give values 1 to 15, never 0, so every pixel of the art is set.
std::uint8_t cliff_pixel(unsigned k, unsigned x, unsigned y) { return static_cast<std::uint8_t>((k + x + y) % 15 + 1); }
std::uint8_t scene_pixel(unsigned k, unsigned x, unsigned y) { return static_cast<std::uint8_t>((3 * k + x + 2 * y) % 15 + 1); }

Bytes tiles(unsigned count, std::uint8_t (*pixel)(unsigned, unsigned, unsigned)) {
    // Two pixels per byte with the left one in the high nibble: 4 bytes per row and 32 per tile.
    Bytes out(32 * std::size_t{count});
    for (unsigned k = 0; k < count; ++k)
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; x += 2)
                out[32 * k + 4 * y + x / 2] = static_cast<std::uint8_t>(pixel(k, x, y) << 4 | pixel(k, x + 1, y));
    return out;
}

std::uint32_t art_block(Cartridge& c, std::uint16_t tile, std::uint16_t count, const Bytes& data) {
    Bytes block;
    push_word(block, tile);
    // Header of first tile and count - 1, then the corlith stream of the tiles.
    push_word(block, static_cast<std::uint16_t>(count - 1));
    const Bytes stream = encode_corlith(data);
    block.insert(block.end(), stream.begin(), stream.end());
    return c.place(block);
}

// A corlith byte map: header, then one byte per cell.
std::uint32_t byte_map(Cartridge& c, std::uint16_t vram, std::uint16_t base, unsigned seed) {
    Bytes block;
    push_long(block, write_command(vram));
    push_word(block, base);
    push_word(block, MAP_WIDTH - 1);
    push_word(block, MAP_HEIGHT - 1);
    Bytes cells(std::size_t{MAP_WIDTH} * MAP_HEIGHT);
    // Cells cycle through 0 to ART_COUNT - 1 from `seed`, so every cell names one of the block's
    // 16 tiles once the base is added.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>((i + seed) % ART_COUNT);
    const Bytes stream = encode_corlith(cells);
    block.insert(block.end(), stream.begin(), stream.end());
    return c.place(block);
}

std::string padded(std::string s, std::size_t width) {
    // Pads with spaces, or cuts a longer string down to `width`.
    s.resize(width, ' ');
    return s;
}

}  // namespace

std::vector<PageDef> pages() {
    return {
        {{"THE LAND IS AT PEACE", "  INDENTED LINE", "BROKEN \xFF BYTE"}, 36, 400},
        {{"THE END"}, 20, 0},
    };
}

std::vector<StaffDef> staff() {
    return {{"DIRECTOR", 0}, {"PROGRAMMER", 1}, {"THANKS", 0xFE}};
}

std::vector<std::string> staff_lines() {
    std::vector<std::string> out;
    for (const StaffDef& s : staff()) {
        // Count 0xFE gives one line; any other count gives count + 1 lines. So "DIRECTOR" (0)
        // appears once and "PROGRAMMER" (1) twice.
        const std::size_t times = s.count == 0xFE ? 1 : std::size_t{s.count} + 1;
        out.insert(out.end(), times, padded(s.line, 19));
    }
    return out;
}

std::uint16_t cliff_colour(unsigned i) { return colour(i % 7 + 1, i / 7, 3 * i); }
std::uint16_t scene_colour(unsigned i) { return colour(i / 9, i % 5 + 2, i + 1); }

std::array<std::uint16_t, 16> closing_colours() {
    std::array<std::uint16_t, 16> out{};
    for (unsigned i = 0; i < 16; ++i) out[i] = colour(7 - i % 8, i % 3, 7);
    return out;
}

std::array<std::array<std::uint16_t, 4>, 6> masks() {
    std::array<std::array<std::uint16_t, 4>, 6> out{};
    // Mask k is {0x100 + k, k + 1, 0, 0}.
    for (unsigned k = 0; k < 6; ++k) out[k] = {static_cast<std::uint16_t>(0x100 + k), static_cast<std::uint16_t>(k + 1), 0, 0};
    return out;
}

std::array<std::uint8_t, 8> water() { return {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08}; }

combat::MappingDef mapping(std::uint16_t number) {
    // Bits 3-4 width - 1, bits 1-2 height - 1.
    const auto piece = [](std::int8_t x, std::int8_t y, std::uint16_t tile, unsigned width, unsigned height) {
        return combat::MappingDef::Piece{x, y, tile, static_cast<std::uint8_t>((width - 1) << 3 | (height - 1) << 1)};
    };
    switch (number) {
        case 936: return {{}, {piece(-8, -16, 0x0010, 2, 2), piece(8, 0, 0x0014, 1, 1)}};
        case 914: return {{}, {piece(-4, -4, 0x0001, 1, 1)}};
        case 937: return {{}, {piece(0, 0, 0x0002, 1, 1)}};
        case 938:
        case 939:
        case 940:
        case 941: {
            const auto k = static_cast<std::uint16_t>(number - 938);
            return {{}, {piece(-8, -32, static_cast<std::uint16_t>(0x0020 + 4 * k), 2, 4),
                         piece(8, -8, static_cast<std::uint16_t>(0x0030 + k), 1, 1)}};
        }
    }
    throw std::invalid_argument("ending preset: no mapping " + std::to_string(number));
}

void ending_preset(Cartridge& c) {
    // Applied first, so the ending's tables are written over the game preset's cartridge.
    c.preset("game");

    // The art table: cliff tiles, scene tiles, cliff maps A and B, unused, scene map.
    c.art_table(ART_BANK, 6);
    c.art_table_entry(ART_BANK, 0, art_block(c, CLIFF_TILE, ART_COUNT, tiles(ART_COUNT, cliff_pixel)));
    c.art_table_entry(ART_BANK, 4, art_block(c, SCENE_TILE, ART_COUNT, tiles(ART_COUNT, scene_pixel)));
    c.art_table_entry(ART_BANK, 8, byte_map(c, 0xC000, CLIFF_TILE, 0));
    // The two maps share VRAM $E000 and differ in seed and in the high bits ORed into their bases.
    c.art_table_entry(ART_BANK, 12, byte_map(c, 0xE000, 0x2000 | CLIFF_TILE, 5));
    c.art_table_entry(ART_BANK, 20, byte_map(c, 0xE000, 0x4000 | SCENE_TILE, 3));

    // Palette set entries are 4 bytes apart; sets 67 and 71 hold the four colour-line numbers
    // each.
    c.bytes(address::PALETTE_SETS + 4 * 67, CLIFF_LINES);
    c.bytes(address::PALETTE_SETS + 4 * 71, SCENE_LINES);
    for (unsigned n = 0; n < 4; ++n) {
        ColourLine cliff{}, scene{};
        for (unsigned i = 0; i < 16; ++i) {
            // Line n of each set gets colours 16n to 16n + 15, so the four lines cover colours 0
            // to 63.
            cliff[i] = cliff_colour(16 * n + i);
            scene[i] = scene_colour(16 * n + i);
        }
        c.colour_line(CLIFF_LINES[n], cliff);
        c.colour_line(SCENE_LINES[n], scene);
    }
    c.colour_line(CLOSING_LINE, closing_colours());

    for (const std::uint16_t number : std::array<std::uint16_t, 7>{914, 936, 937, 938, 939, 940, 941}) {
        combat::write_mapping(c, number, mapping(number));
    }
    // Masks are 8 bytes (four words) apart.
    for (unsigned k = 0; k < 6; ++k) c.words(MASKS + 8 * k, masks()[k]);
    c.bytes(WATER, water());

    Bytes records;
    for (const StaffDef& s : staff()) {
        // Each record is 20 bytes: the line padded or cut to 19 bytes, then the count byte.
        const std::string line = padded(s.line, 19);
        records.insert(records.end(), line.begin(), line.end());
        records.push_back(s.count);
    }
    c.bytes(STAFF, records);

    c.word(PAGE_STEP, PAGE_STEP_VALUE);
    c.pointer(TEXT_POINTER, TEXT);
    Bytes text, table;
    for (const PageDef& p : pages()) {
        // Each page record is four words: text offset, width - 1, line count - 1, duration; 0xFFFF
        // ends the list. The first page is 3 lines of 36, so the second page's text starts at
        // offset 108.
        push_word(table, static_cast<std::uint16_t>(text.size()));
        push_word(table, static_cast<std::uint16_t>(p.width - 1));
        push_word(table, static_cast<std::uint16_t>(p.lines.size() - 1));
        push_word(table, p.duration);
        for (const std::string& line : p.lines) {
            const std::string l = padded(line, p.width);
            text.insert(text.end(), l.begin(), l.end());
        }
    }
    push_word(table, 0xFFFF);
    c.bytes(PAGE_RECORDS, table);
    c.bytes(TEXT, text);
}

std::vector<std::uint8_t> converted_japanese(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& dump) {
    // Padded or cut to CART_SIZE before the region byte is set, so the dump always starts at
    // CART_SIZE.
    first.resize(CART_SIZE);
    first[address::REGION_BYTE] = 'J';
    first.insert(first.end(), dump.begin(), dump.end());
    return first;
}

SUPPORT_CARTRIDGE_PRESET("ending",
                         "the game preset plus the ending art table, palette sets 67 and 71, closing colours, the "
                         "figure, particle and hero mappings, mask sprites, water cells, staff list and story pages",
                         ending_preset);

}  // namespace support::ending
