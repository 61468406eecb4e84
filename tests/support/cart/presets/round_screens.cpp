// The round screens' tables on a game cartridge.

#include "support/cart/presets/round_screens.hpp"

#include "support/cart/addresses.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "support/cart/presets/front.hpp"

namespace support::round_screens {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t CLEAR_TITLE = 0xECB6;
constexpr std::uint32_t TALLY_SHEET = 0xECCC;
constexpr std::uint32_t PORTRAIT_BANK = 0x2C;
constexpr std::uint32_t PORTRAIT_MAP = 0xF40E;
constexpr std::uint32_t FIRST_CARD_ART = 0x3A1D4;
constexpr std::array<std::uint32_t, 3> CARD_ART{0xBE8C, 0xC1FC, 0xD372};
constexpr std::uint32_t CARD_MAP = 0xE90E;
constexpr std::uint32_t CARD_LZ_MAP = 0xE950;
constexpr std::uint32_t CARD_LINES = 0xBA54;
constexpr std::uint32_t CARD_LAST_LINE = 0xBA70;
constexpr std::uint32_t CARD_PAN = 0xBA7E;
constexpr std::uint32_t CARD_MARKERS = 0xEB34;
constexpr std::uint32_t CARD_FRAMES = 0xEB24;
constexpr std::uint32_t CARD_TITLES = 0xBE70;
constexpr std::uint32_t CARD_SUBTITLES = 0xEC84;
constexpr std::uint16_t MARKER_MAPPING = 880;

// Builds `count` 8x8 tiles at 4 bits a pixel, 32 bytes each: byte 4y + x/2 of tile k holds pixel x
// in its high nibble and pixel x + 1 in its low one. With portrait_pixel and r = 0, k = 0, y = 0,
// pixels 0 and 1 are 1 and 2, so byte 0 is 0x12; pixel functions must stay below 16 or the shift
// spills into the next nibble.
Bytes tiles(unsigned count, unsigned seed, std::uint8_t (*pixel)(unsigned, unsigned, unsigned, unsigned)) {
    Bytes out(32 * std::size_t{count});
    for (unsigned k = 0; k < count; ++k)
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; x += 2)
                out[32 * k + 4 * y + x / 2] = static_cast<std::uint8_t>(pixel(seed, k, x, y) << 4 | pixel(seed, k, x + 1, y));
    return out;
}

// A text block: header, then the bytes.
Bytes text_block(std::uint16_t vram, std::uint16_t width, std::uint16_t height, const Bytes& bytes) {
    Bytes out = front::header(vram, 0, width, height);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// A one-row text block whose width is the line's length; TITLE's 12 characters give a 12x1 block.
Bytes line_block(std::uint16_t vram, const std::string& line) {
    return text_block(vram, static_cast<std::uint16_t>(line.size()), 1, Bytes(line.begin(), line.end()));
}

void tally(Cartridge& c) {
    c.bytes(CLEAR_TITLE, line_block(TITLE_VRAM, std::string(TITLE)));
    c.bytes(TALLY_SHEET, text_block(SHEET_VRAM, SHEET_WIDTH, SHEET_HEIGHT, sheet()));

    // Six art-table entries, one per round index, 4 bytes apart.
    c.art_table(PORTRAIT_BANK, 6);
    for (unsigned r = 0; r < 6; ++r) {
        const Bytes art = tiles(PORTRAIT_TILES, r, portrait_pixel);
        // Every portrait is loaded to the same tile $100 and differs only by its seed r, so the
        // pixels show which round's portrait was loaded.
        const std::uint32_t block = front::art_block(c, PORTRAIT_TILE, PORTRAIT_TILES, encode_kosinski(art));
        c.art_table_entry(PORTRAIT_BANK, 4 * r, block);
    }
    c.bytes(PORTRAIT_MAP, front::header(PORTRAIT_VRAM, PORTRAIT_BASE, PORTRAIT_WIDTH, PORTRAIT_HEIGHT));
    c.bytes(address::PALETTE_SETS + 4 * 0x46, PORTRAIT_LINES);
}

// Writes art blocks 1..3 only; block 0 at $3A1D4 comes from first_card_art, which callers add
// separately.
void card(Cartridge& c, std::span<const Piece> pieces) {
    for (std::size_t b = 0; b < CARD_ART.size(); ++b) {
        Bytes block;
        // Each art block opens with two words, the target tile and the tile count minus one, and
        // its corlith data follows at +4.
        push_word(block, CARD_TILES[b + 1]);
        push_word(block, CARD_ART_TILES - 1);
        c.bytes(CARD_ART[b], block);
        // Seeds b + 1 keep these blocks' pixels apart from block 0, which uses seed 0.
        c.corlith(CARD_ART[b] + 4, tiles(CARD_ART_TILES, static_cast<unsigned>(b + 1), card_pixel));
    }
    Bytes map = front::header(MAP_VRAM, MAP_BASE, MAP_WIDTH, MAP_HEIGHT);
    // The plain map's 8x4 = 32 bytes cycle 0, 1, 2, 3.
    for (unsigned i = 0; i < MAP_WIDTH * MAP_HEIGHT; ++i) map.push_back(map_byte(i));
    c.bytes(CARD_MAP, map);
    c.bytes(CARD_LZ_MAP, front::header(LZ_MAP_VRAM, LZ_MAP_BASE, MAP_WIDTH, MAP_HEIGHT));
    Bytes lz;
    // The corlith map cycles 3, 2, 1, 0, the reverse of the plain map, so the two can be told
    // apart on screen.
    for (unsigned i = 0; i < MAP_WIDTH * MAP_HEIGHT; ++i) lz.push_back(lz_map_byte(i));
    c.corlith(CARD_LZ_MAP + 10, lz);
    c.bytes(address::PALETTE_SETS + 4 * 9, CARD_SET_LINES);

    // Round indexes 0..6, seven records in each per-round table.
    for (unsigned r = 0; r < 7; ++r) {
        // card_lines gives 3 bytes into a 4-byte slot; the last line byte has its own
        // 2-byte-stride table.
        c.bytes(CARD_LINES + 4 * r, card_lines(r));
        c.byte(CARD_LAST_LINE + 2 * r, card_last_line(r));
        // Pans come out as 300, 0, 32, 48, ... for r = 0, 1, 2, 3.
        c.word(CARD_PAN + 4 * r, pan(r));
        const auto m = marker(r);
        // Marker records are 8 bytes: X, Y, tile and a zero word; r = 1 gives 72, 92, $0044, 0.
        c.words(CARD_MARKERS + 8 * r, {m[0], m[1], m[2], 0});
        // Title and subtitle blocks are placed in free space and only their pointers sit in the
        // tables; r = 0 gives "ROUND 1" and "LAND OF A".
        c.pointer(CARD_TITLES + 4 * r, c.place(line_block(CARD_TITLE_VRAM, card_title(r))));
        c.pointer(CARD_SUBTITLES + 4 * r, c.place(line_block(CARD_SUBTITLE_VRAM, card_subtitle(r))));
    }
    // Mapping header, then 6 bytes per piece: x, y, tile word, size 0 for 1x1, and a last byte
    // that is 1 only on the final piece to end the mapping.
    Bytes mapping{0, 0, 8, 8};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        mapping.push_back(static_cast<std::uint8_t>(pieces[i].x));
        mapping.push_back(static_cast<std::uint8_t>(pieces[i].y));
        push_word(mapping, pieces[i].tile);
        mapping.push_back(0);  // 1x1
        mapping.push_back(i + 1 == pieces.size() ? 1 : 0);
    }
    c.sprite_mapping(MARKER_MAPPING, mapping);
    // Four 2x2 frames whose bytes run 1 + 4k .. 4 + 4k; frame 2, for example, holds 9, 10, 11, 12.
    for (unsigned k = 0; k < 4; ++k) {
        Bytes frame = front::header(FRAME_VRAM, FRAME_BASE, 2, 2);
        for (unsigned i = 0; i < 4; ++i) frame.push_back(frame_byte(k, i));
        c.pointer(CARD_FRAMES + 4 * k, c.place(frame));
    }
}

// Same layout as the other card blocks, with tile CARD_TILES[0] and seed 0, but encoded here into
// one byte vector so it can be copied raw into an image.
Bytes first_card_art() {
    Bytes block;
    push_word(block, CARD_TILES[0]);
    push_word(block, CARD_ART_TILES - 1);
    const Bytes art = encode_corlith(tiles(CARD_ART_TILES, 0, card_pixel));
    block.insert(block.end(), art.begin(), art.end());
    return block;
}

}  // namespace

std::vector<std::uint8_t> sheet() {
    const std::array<std::string_view, SHEET_HEIGHT> rows{
        "HI SCORE",    "", "SCORE", "", "", "STAR BONUS",     "", "NINJUTSU BONUS", "",
        "LIFE BONUS", "", "FULL LIFE BONUS", "", "PERFECT BONUS"};
    Bytes out;
    // Each of the 14 rows is padded with spaces to 24 columns, giving 336 bytes in all.
    for (const std::string_view row : rows) {
        std::string line(row);
        line.resize(SHEET_WIDTH, ' ');
        // Rows ending in BONUS get "00" in columns 22 and 23, the last two of the row.
        if (row.ends_with("BONUS")) line.replace(22, 2, "00");
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::uint8_t portrait_pixel(unsigned r, unsigned k, unsigned x, unsigned y) {
    // The result is always 1..15, so no portrait pixel is colour 0 and each fits a nibble.
    return static_cast<std::uint8_t>((r + k + x + 2 * y) % 15 + 1);
}

std::uint8_t card_pixel(unsigned block, unsigned k, unsigned x, unsigned y) {
    // Also 1..15; the x * y term makes the pattern differ along both axes.
    return static_cast<std::uint8_t>((3 * block + k + x * y) % 15 + 1);
}

std::uint8_t map_byte(unsigned i) { return static_cast<std::uint8_t>(i % 4); }
std::uint8_t lz_map_byte(unsigned i) { return static_cast<std::uint8_t>(3 - i % 4); }

std::string card_title(unsigned r) { return fmt::format("ROUND {}", r + 1); }
std::string card_subtitle(unsigned r) { return fmt::format("LAND OF {}", static_cast<char>('A' + r)); }

// "game" goes first so the tally and card tables overwrite its bytes where they meet.
void round_screens_preset(Cartridge& c) {
    c.preset("game");
    tally(c);
    card(c, MARKER_PIECES);
}

std::vector<std::uint8_t> with_first_card_art(std::vector<std::uint8_t> image) {
    const Bytes block = first_card_art();
    // Writes straight into the image bytes at $3A1D4, over the font, instead of going through a
    // Cartridge.
    std::copy(block.begin(), block.end(), image.begin() + FIRST_CARD_ART);
    force_release_crc(image);
    return image;
}

void card_tables(Cartridge& c, std::span<const Piece> pieces, bool first_art) {
    // Only for a cartridge without the font, where nothing else occupies $3A1D4.
    if (first_art) c.bytes(FIRST_CARD_ART, first_card_art());
    card(c, pieces);
}

std::vector<std::uint8_t> short_game(std::uint16_t rounds) {
    std::vector<std::uint8_t> image = with_first_card_art(preset_image("round-screens"));
    constexpr std::uint32_t at = address::ROUND_TABLE;
    // Reads the big-endian long at ROUND_TABLE, the address of the first round's record.
    const std::uint32_t record = static_cast<std::uint32_t>(image[at]) << 24 | static_cast<std::uint32_t>(image[at + 1]) << 16 |
                                 static_cast<std::uint32_t>(image[at + 2]) << 8 | image[at + 3];
    put_word(image, address::ROUND_COUNT, rounds);
    // The record's first word becomes 1, one substage for round 1.
    put_word(image, record, 1);
    force_release_crc(image);
    return image;
}

SUPPORT_CARTRIDGE_PRESET("round-screens",
                         "game with the round screens: clear title, tally sheet, boss portraits, and the round card's "
                         "art, maps, palettes, pans, markers, animation frames and texts",
                         round_screens_preset);

}  // namespace support::round_screens
