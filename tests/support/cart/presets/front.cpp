/*
 * Builds the "front" preset. It applies the font, player-frames, sound and option-tables presets,
 * then writes the boot logo's letters, sprites and wobble, the title screen's art, picture, texts,
 * sprites and colour tables, and the options screen's tables. The exported helpers (`letters`,
 * `logo_sprites`, `wobble`, `shade`, `flash`, `cycle`, `picture_cell`, `title_sprite`) compute the
 * same values the preset writes, so tests check the screens against them. `front_data` is what the
 * preset registers, and `front_preset` applies it by name.
 */
#include "support/cart/presets/front.hpp"

#include <stdexcept>
#include <string>

namespace support::front {

std::uint32_t write_command(std::uint16_t address) {
    // Address bits 0-13 go to bits 16-29 and bits 14-15 to bits 0-1, beside the VRAM-write marker:
    // 0xCA1C gives 0x4A1C0003.
    return 0x40000000u | std::uint32_t{address & 0x3FFFu} << 16 | std::uint32_t{address} >> 14;
}

std::vector<std::uint8_t> header(std::uint16_t vram, std::uint16_t base, std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> out;
    // Ten bytes: the write command, the base added to cells, then width - 1 and height - 1.
    push_long(out, write_command(vram));
    push_word(out, base);
    push_word(out, static_cast<std::uint16_t>(width - 1));
    push_word(out, static_cast<std::uint16_t>(height - 1));
    return out;
}

// The stream is passed already encoded, so callers choose Kosinski or corlith.
std::uint32_t art_block(Cartridge& c, std::uint16_t tile, std::uint16_t count, std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> block;
    push_word(block, tile);
    push_word(block, static_cast<std::uint16_t>(count - 1));
    block.insert(block.end(), stream.begin(), stream.end());
    return c.place(block);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

void text(Cartridge& c, std::uint32_t at, std::uint16_t vram, std::string_view line) {
    // A one-row map whose cells are the line's bytes, one byte each.
    Bytes block = header(vram, TEXT_BASE, static_cast<std::uint16_t>(line.size()), 1);
    block.insert(block.end(), line.begin(), line.end());
    c.bytes(at, block);
}

// Each byte is one row of an 8x8 bit mask; bit 7 - gx of row gy covers a 4x4 pixel square of a
// 32x32 letter.
constexpr std::array<std::array<std::uint8_t, 8>, 4> LETTER_SHAPES = {{
    {0x81, 0xC3, 0xE7, 0xFF, 0xFF, 0xE7, 0xC3, 0x81},
    {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},
    {0xFF, 0x81, 0xBD, 0xA5, 0xA5, 0xBD, 0x81, 0xFF},
    {0x18, 0x18, 0x18, 0xFF, 0xFF, 0x18, 0x18, 0x18},
}};

Bytes tiles(unsigned count, std::uint8_t (*pixel)(unsigned, unsigned, unsigned)) {
    Bytes out(32 * std::size_t{count});
    for (unsigned k = 0; k < count; ++k) {
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; x += 2) {
                out[32 * k + 4 * y + x / 2] = static_cast<std::uint8_t>(pixel(k, x, y) << 4 | pixel(k, x + 1, y));
            }
        }
    }
    return out;
}

std::uint8_t logo_art_pixel(unsigned k, unsigned x, unsigned y) {
    // Pixels where (x * y + k) is a multiple of 9 stay 0, so every row y = 0 and column x = 0 is
    // transparent; the others get 1 to 15.
    return static_cast<std::uint8_t>((x * y + k) % 9 == 0 ? 0 : (k + x / 2 + y / 2) % 15 + 1);
}

std::uint8_t background_pixel(unsigned k, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>(((x + y) / 2 + k) % 15 + 1);
}

std::uint32_t one_bpp_block(Cartridge& c, std::uint16_t tile, unsigned seed) {
    Bytes block;
    push_word(block, tile);
    push_word(block, ONE_BPP_COUNT - 1);
    // Uncompressed, 8 bytes per tile at one bit per pixel.
    for (unsigned i = 0; i < 8u * ONE_BPP_COUNT; ++i) block.push_back(static_cast<std::uint8_t>((i * 37 + seed) ^ (i >> 3)));
    return c.place(block);
}

// Map 0 shows the title logo's tiles on colour line 1; map 1 the logo art
// and both 1-bit blocks with priority.
std::uint32_t logo_map(Cartridge& c, unsigned index) {
    const std::uint16_t vram = index == 0 ? 0xC10C : 0xC310;
    const std::uint16_t width = index == 0 ? 28 : 24;
    const std::uint16_t height = index == 0 ? 4 : 2;
    const std::uint16_t base = index == 0 ? 0x2040 : 0xA100;
    Bytes block = header(vram, base, width, height);
    for (unsigned i = 0; i < std::uint32_t{width} * height; ++i) {
        std::uint16_t cell = 0;
        if (index == 0) {
            // Map 0 cells run 0 to 99 and repeat; map 1's first row is cells 0 to 23, and later
            // rows alternate 0x20-0x27 and 0x30-0x37 every 8 cells.
            cell = static_cast<std::uint16_t>(i % 100);
        } else if (i < width) {
            cell = static_cast<std::uint16_t>(i);
        } else {
            cell = static_cast<std::uint16_t>((i % 16 < 8 ? 0x20 : 0x30) + i % 8);
        }
        push_word(block, cell);
    }
    return c.place(block);
}

// The letters as a Kosinski stream short enough for the room before $78C4:
// each block row is written once and copied for the three rows under it.
Bytes letter_stream() {
    const Bytes art = letters();
    KosinskiWriter w;
    // Letter rows are 16 bytes (32 pixels). The 48-byte copy from 16 bytes back overlaps its own
    // output, so the literal row comes out three more times. This matches `letters()` only because
    // each shape bit covers four identical pixel rows.
    for (std::size_t row = 0; row < art.size() / 16; row += 4) {
        for (std::size_t i = 0; i < 16; ++i) w.literal(art[16 * row + i]);
        w.full_copy(16, 48);
    }
    return w.finish();
}

void boot_logo(Cartridge& c) {
    const Bytes stream = letter_stream();
    // Throws rather than let the stream reach the title sprites at TITLE_SPRITES.
    if (LETTERS + stream.size() > TITLE_SPRITES) throw std::logic_error("front preset: letters overrun $78C4");
    c.bytes(LETTERS, stream);
    for (unsigned i = 0; i < 4; ++i) c.words(LOGO_SPRITES + 8 * i, logo_sprites()[i]);
    const auto w = wobble();
    Bytes bytes(w.size());
    // Stored as signed bytes, from -3 to 3.
    for (std::size_t i = 0; i < w.size(); ++i) bytes[i] = static_cast<std::uint8_t>(w[i]);
    c.bytes(WOBBLE, bytes);
}

void title(Cartridge& c) {
    // Palette set 4: lines 3, 2, 1, 0 of the font preset's palettes.
    c.bytes(PALETTE_SET_4, {3, 2, 1, 0});
    for (unsigned i = 0; i < 32; ++i) c.word(SHADE + 2 * i, shade(i));
    for (unsigned i = 0; i < 16; ++i) c.word(FLASH + 2 * i, flash(i));
    for (unsigned i = 0; i < 16; ++i) c.word(CYCLE + 2 * i, cycle(i));

    // Kosinski-encoded, unlike the corlith-encoded logo art below.
    const std::uint32_t background = art_block(c, BACKGROUND_TILE, BACKGROUND_COUNT,
                                               encode_kosinski(tiles(BACKGROUND_COUNT, background_pixel)));
    // Eight entries: the intro's and the story's scenes use the rest.
    c.art_table(BACKGROUND_BANK, 8);
    // Only the title's entry, at offset 12, is filled here.
    c.art_table_entry(BACKGROUND_BANK, 12, background);

    Bytes cells;
    // Cells are corlith-encoded behind a 6-byte header: tile, width - 1, height - 1.
    for (unsigned i = 0; i < std::uint32_t{PICTURE_WIDTH} * PICTURE_HEIGHT; ++i) push_word(cells, picture_cell(i));
    c.words(PICTURE_HEADER, {BACKGROUND_TILE, PICTURE_WIDTH - 1, PICTURE_HEIGHT - 1});
    c.corlith(PICTURE_HEADER + 6, cells);

    // The start text on row 20, the menu frame that blanks it, the line
    // under the picture, and the menu's own header.
    text(c, START_TEXT, 0xCA1C, START);
    // 18 spaces at $CA10, so drawing the menu frame blanks the start text at $CA1C.
    text(c, MENU_FRAME, 0xCA10, std::string(18, ' '));
    text(c, FOOT_TEXT, 0xCD18, FOOT);
    c.bytes(MENU_HEADER, header(MENU_VRAM, TEXT_BASE, MENU_WIDTH, 1));

    // Sprites 0 to 5 sit at the fixed table; sprites 6 to 20 are placed elsewhere and reached
    // through the MOVING_SPRITES pointer.
    for (unsigned k = 0; k < 6; ++k) c.words(TITLE_SPRITES + 8 * k, title_sprite(k));
    Bytes moving;
    for (unsigned k = 6; k < 21; ++k) {
        for (const std::uint16_t w : title_sprite(k)) push_word(moving, w);
    }
    c.pointer(MOVING_SPRITES, c.place(moving));
    c.pointer(LOGO_ART, art_block(c, LOGO_ART_TILE, LOGO_ART_COUNT, encode_corlith(tiles(LOGO_ART_COUNT, logo_art_pixel))));
    c.pointer(LOGO_MAP0, logo_map(c, 0));
    c.pointer(LOGO_MAP1, logo_map(c, 1));
    c.pointer(LAST_ONE_BPP, one_bpp_block(c, LAST_ONE_BPP_TILE, 11));
    c.pointer(FIRST_ONE_BPP, one_bpp_block(c, FIRST_ONE_BPP_TILE, 5));
    Bytes blocks;
    for (unsigned j = 0; j < 36; ++j) {
        // 36 byte pairs: 4 * (j / 6), then 4 + 5 * (j mod 6); for example, j = 7 gives 4 and 9.
        blocks.push_back(static_cast<std::uint8_t>(4 * (j / 6)));
        blocks.push_back(static_cast<std::uint8_t>(4 + 5 * (j % 6)));
    }
    c.pointer(OPTIONS_BLOCKS, c.place(blocks));
}

}  // namespace

std::uint8_t letter_pixel(unsigned j, unsigned x, unsigned y) {
    const unsigned gx = x / 4;
    const unsigned gy = y / 4;
    if (((LETTER_SHAPES[j][gy] >> (7 - gx)) & 1) == 0) return 0;
    // Set pixels get colours 1 to 14; a clear shape bit leaves the whole 4x4 square at 0.
    return static_cast<std::uint8_t>(1 + (gx + 2 * gy + 3 * j) % 14);
}

std::vector<std::uint8_t> letters() {
    // Four letters of 32x32 pixels at 16 bytes per row, 512 bytes each.
    Bytes out(2048);
    for (unsigned j = 0; j < 4; ++j) {
        for (unsigned y = 0; y < 32; ++y) {
            for (unsigned x = 0; x < 32; x += 2) {
                out[512 * j + 16 * y + x / 2] = static_cast<std::uint8_t>(letter_pixel(j, x, y) << 4 | letter_pixel(j, x + 1, y));
            }
        }
    }
    return out;
}

std::array<std::array<std::uint16_t, 4>, 4> logo_sprites() {
    std::array<std::array<std::uint16_t, 4>, 4> out{};
    for (std::uint16_t i = 0; i < 4; ++i) {
        // They slide 256 pixels right and wobble into place.
        out[i] = {224, static_cast<std::uint16_t>(0x0F00 | (i < 3 ? i + 1 : 0)), static_cast<std::uint16_t>(0x8040 + 16 * i),
                  static_cast<std::uint16_t>(36 * i)};
    }
    return out;
}

std::array<std::int8_t, 32> wobble() {
    std::array<std::int8_t, 32> out{};
    // (5n + 3) mod 7 - 3 runs from -3 to 3; n = 0 gives 0 and n = 1 gives 1.
    for (unsigned n = 0; n < out.size(); ++n) out[n] = static_cast<std::int8_t>(static_cast<int>((n * 5 + 3) % 7) - 3);
    return out;
}

// Each value is masked to 0x0EEE, so every component stays even.
std::uint16_t shade(unsigned i) { return static_cast<std::uint16_t>((i * 0x0246 + 0x0420) & 0x0EEE); }
std::uint16_t flash(unsigned i) { return static_cast<std::uint16_t>(0x0EEE - ((i * 0x0022) & 0x0EEE)); }
std::uint16_t cycle(unsigned i) { return static_cast<std::uint16_t>((i * 0x0202 + 0x0006) & 0x0EEE); }

std::uint16_t picture_cell(unsigned i) {
    // Tiles run along diagonals through the background block; every seventh cell also gets bit
    // 0x0800.
    const unsigned tile = (i % PICTURE_WIDTH + i / PICTURE_WIDTH) % BACKGROUND_COUNT;
    return static_cast<std::uint16_t>(tile | (i % 7 == 0 ? 0x0800 : 0));
}

std::array<std::uint16_t, 4> title_sprite(unsigned k) {
    if (k < 6) {
        // Single cells of the first 1-bit block along the top.
        return {static_cast<std::uint16_t>(128 + 24), static_cast<std::uint16_t>(k + 1),
                static_cast<std::uint16_t>(0x2000 | (FIRST_ONE_BPP_TILE + k)), static_cast<std::uint16_t>(136 + 12 * k)};
    }
    // 2x2 cells of the title logo's tiles; entry 14 ends the list until the
    // animation links on to entries 15..20.
    const unsigned m = k - 6;
    // Entry 13 links to 14; 14 and 20 link to 0; the others link to the next entry.
    const unsigned link = k == 14 || k == 20 ? 0 : k + 1;
    return {static_cast<std::uint16_t>(128 + 112), static_cast<std::uint16_t>(0x0500 | link),
            static_cast<std::uint16_t>(0x2000 | (64 + 4 * m)), static_cast<std::uint16_t>(128 + 40 + 16 * m)};
}

// Applies the preset registered at the end of this file, through the cartridge's registry.
void front_preset(Cartridge& c) { c.preset("front"); }

namespace {

void options_screen(Cartridge& c) {
    c.bytes(LEVEL_POSITIONS, POSITION_OF_LEVEL);
    c.bytes(POSITION_LEVELS, LEVEL_AT_POSITION);
    for (std::uint32_t l = 0; l < 4; ++l) {
        const auto name = LEVEL_NAME_TEXTS[l];
        c.bytes(LEVEL_NAMES + 8 * l, Bytes(name.begin(), name.end()));
    }
    c.bytes(SECRET_SEQUENCE, SEQUENCE);
    for (std::uint32_t layout = 0; layout < 4; ++layout) c.bytes(FUNCTION_OFFSETS + 4 * layout, FUNCTION_OFFSET_BYTES[layout]);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const auto name = FUNCTION_NAME_TEXTS[k];
        c.bytes(FUNCTION_NAMES + 8 * k, Bytes(name.begin(), name.end()));
    }
}

void front_data(Cartridge& c) {
    // The other presets go first; the front's own tables are written over them.
    for (const char* name : {"font", "player-frames", "sound", "option-tables"}) c.preset(name);
    boot_logo(c);
    title(c);
    options_screen(c);
}

}  // namespace

SUPPORT_CARTRIDGE_PRESET("front",
                         "the font, player-frames and sound presets plus the boot logo's letters, sprites and "
                         "wobble, the title's logo, picture, texts, menu header and colour tables, palette set 4, the option "
                         "tables and the options screen's level names, hidden sequence and pad function names",
                         front_data);

}  // namespace support::front
