/*
 * Builds synthetic video data for test cartridges. Small generator functions turn indexes into
 * glyph rows, 4-bit pixels, palette words and frame bytes, and the writers place them at fixed
 * cartridge addresses: a font, character map, HUD art, colour lines, HUD draw tables, icons, and
 * the player's resident tiles and DMA frame records. Every generated byte is a pure function of
 * its indexes, so an expected value can be recomputed from them. Of the three presets registered
 * at the end, "hud" applies "font" first and "player-frames" applies "player" first.
 */
#include "support/cart/presets/video.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/presets/player.hpp"

namespace support::video {

std::uint8_t glyph_row(unsigned t, unsigned r) {
    return static_cast<std::uint8_t>((t * 29 + r * 53 + 7) ^ (r << 5));
}

std::uint8_t hud_art_pixel(unsigned k, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>((k + 3 * x + 5 * y) % 16);
}

std::uint8_t icon_pixel(unsigned s, unsigned j, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>((4 * s + j + x + 2 * y) & 15);
}

// Packs two 4-bit pixels per byte, left pixel in the high nibble: 4 bytes per 8-pixel row and 32
// per tile. The pixel function must return values below 16, or the right pixel's high bits land in
// the left nibble.
std::vector<std::uint8_t> tiles_of(unsigned count, std::uint8_t (*pixel)(unsigned, unsigned, unsigned)) {
    std::vector<std::uint8_t> out(32 * std::size_t{count});
    for (unsigned k = 0; k < count; ++k) {
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; x += 2) {
                out[32 * k + 4 * y + x / 2] = static_cast<std::uint8_t>(pixel(k, x, y) << 4 | pixel(k, x + 1, y));
            }
        }
    }
    return out;
}

// Three 3-bit fields at bits 9, 5 and 1, the Mega Drive colour word layout. Example: p=0, i=1
// gives 1<<9 | 5<<5 | 1<<1 = 0x2A2.
std::uint16_t palette_word(unsigned p, unsigned i) {
    return static_cast<std::uint16_t>(((p * 3 + i) & 7) << 9 | ((i * 5 + p) & 7) << 5 | ((i + 7 * p) & 7) << 1);
}

// Control codes below 32 map to tile 0 and the rest to c-31 within 7 bits. So 'A' (65) maps to 34,
// and 159 wraps to 0.
std::uint8_t char_tile(unsigned c) {
    return static_cast<std::uint8_t>(c < 32 ? 0 : (c - 31) & 0x7F);
}

std::array<std::uint16_t, 9> frame_words() {
    return {0x0050, 0x0851, 0x1052, 0x1853, 0x0054, 0x0855, 0x0056, 0x0057, 0x0058};
}

void char_map(Cartridge& c) {
    // One entry per possible character byte, indexed by the code itself.
    std::vector<std::uint8_t> map(256);
    for (unsigned ch = 0; ch < 256; ++ch) map[ch] = char_tile(ch);
    c.bytes(0x48E2, map);
}

void font(Cartridge& c, std::uint16_t first, std::uint16_t count) {
    // The header holds the first tile and count-1. A count of 0 wraps that word to 0xFFFF and
    // writes no glyphs.
    c.words(0x3A000, {first, static_cast<std::uint16_t>(count - 1)});
    std::vector<std::uint8_t> glyphs(8 * std::size_t{count});
    for (unsigned i = 0; i < count; ++i) {
        // Rows are seeded by the absolute tile number, so moving `first` changes every glyph's
        // bytes.
        for (unsigned r = 0; r < 8; ++r) glyphs[8 * i + r] = glyph_row(first + i, r);
    }
    c.bytes(0x3A004, glyphs);
}

void hud_art(Cartridge& c, std::uint16_t first, std::uint16_t count) {
    // Packed: the resident art blocks at $3C422 onward follow it.
    c.words(0x3BFFA, {first, static_cast<std::uint16_t>(count - 1)});
    c.bytes(0x3BFFE, pack_corlith(tiles_of(count, hud_art_pixel), 2));
}

void palettes(Cartridge& c) {
    for (unsigned p = 0; p < 8; ++p) {
        ColourLine line;
        for (unsigned i = 0; i < 16; ++i) line[i] = palette_word(p, i);
        c.colour_line(p, line);
    }
    c.bytes(address::PALETTE_SETS, {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 6, 6, 6, 6});
}

void words(Cartridge& c) {
    const auto w = frame_words();
    c.words(0xA498, w);
}

void font_preset(Cartridge& c) { c.preset("font"); }

std::uint8_t frame_byte(unsigned i) {
    // Every third index gives 97..105 and the others 33..92. For example, i=3 gives 100 and i=1
    // gives 34.
    return static_cast<std::uint8_t>(i % 3 == 0 ? 97 + i % 9 : 33 + i % 60);
}

void hud_tables(Cartridge& c, const HudLayout& layout) {
    // Frame table: base, width - 1, height - 1, then 120 bytes.
    c.words(0xA34E, {0x0000, static_cast<std::uint16_t>(layout.frame_width - 1),
                     static_cast<std::uint16_t>(layout.frame_height - 1)});
    std::vector<std::uint8_t> frame(120);
    for (unsigned i = 0; i < 120; ++i) frame[i] = frame_byte(i);
    c.bytes(0xA354, frame);
    // The six draw tables: a long, base, width - 1, height - 1, entries.
    const auto word_table = [&](std::uint32_t at, std::uint16_t first, std::uint16_t height = 3) {
        c.longword(at, 0x40000003);
        c.words(at + 4, {0x0000, 2, static_cast<std::uint16_t>(height - 1)});
        for (unsigned i = 0; i < 9; ++i) c.word(at + 10 + 2 * i, static_cast<std::uint16_t>(first + i));
    };
    word_table(0xA3CC, 0x41);
    word_table(0xA3E8, 0x4A);
    word_table(0xA404, 0x53);
    word_table(0xA442, 0x5C, layout.table_a442_height);
    c.longword(0xA47C, 0x40000003);
    c.words(0xA480, {0x0040, 3, 0});
    c.bytes(0xA486, {0x20, 0x21, 0x22, 0x23});
    c.longword(0xA48A, 0x40000003);
    c.words(0xA48E, {0x0040, 2, 0});
    c.bytes(0xA494, {0x24, 0x25, 0x26});
    // Lives block: a 1x1 header and its two words.
    c.words(0xA424, {0x0040, static_cast<std::uint16_t>(layout.lives_width - 1), 0, 0x0028, 0x0029});
    // Health colours and the digits' tiles.
    for (unsigned h = 0; h < 17; ++h) c.word(0xA87E + 2 * h, static_cast<std::uint16_t>(h * 0x0022));
    // Each digit gets three consecutive tiles and a zero pad byte. Digit 9 gets 0x5B, 0x5C, 0x5D.
    for (unsigned k = 0; k < 10; ++k) {
        c.bytes(0xAA2A + 4 * k, {static_cast<std::uint8_t>(0x40 + 3 * k), static_cast<std::uint8_t>(0x41 + 3 * k),
                                  static_cast<std::uint8_t>(0x42 + 3 * k), 0});
    }
    // The four ninjutsu icon sets: tiles $72..$77 each.
    for (unsigned s = 0; s < 4; ++s) {
        std::vector<std::uint8_t> art(6 * 32);
        for (unsigned j = 0; j < 6; ++j) {
            for (unsigned y = 0; y < 8; ++y) {
                for (unsigned x = 0; x < 8; x += 2) {
                    art[32 * j + 4 * y + x / 2] =
                        static_cast<std::uint8_t>(icon_pixel(s, j, x, y) << 4 | icon_pixel(s, j, x + 1, y));
                }
            }
        }
        // Set 3 alone is cut (or zero-padded, if `icon3_bytes` exceeds 192) before packing.
        if (s == 3) art.resize(layout.icon3_bytes);
        // Reserves room for the 4-byte header plus a stream of up to twice the raw size.
        const std::uint32_t at = c.allocate(16 + art.size() * 2);
        // Only set 2 takes its first tile and count from the layout; the others cover tiles 0x72
        // onward, six tiles.
        if (s == 2) {
            c.words(at, {layout.icon2_first, static_cast<std::uint16_t>(layout.icon2_count - 1)});
        } else {
            c.words(at, {0x72, 5});
        }
        c.corlith(at + 4, art);
        // The pointer table holds one long per set.
        c.pointer(0x3C88A + 4 * s, at);
    }
}

void hud_preset(Cartridge& c) { c.preset("hud"); }

std::uint8_t resident_pixel(unsigned tile, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>((tile * 3 + x + 5 * y) % 15 + 1);
}

std::uint8_t dma_pixel(unsigned block, unsigned x, unsigned y) {
    return static_cast<std::uint8_t>((block * 7 + 2 * x + y) % 16);
}

std::array<std::uint8_t, 32> tile_bytes(unsigned k, std::uint8_t (*pixel)(unsigned, unsigned, unsigned)) {
    std::array<std::uint8_t, 32> out{};
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; x += 2) out[4 * y + x / 2] = static_cast<std::uint8_t>(pixel(k, x, y) << 4 | pixel(k, x + 1, y));
    }
    return out;
}

PlayerFrames player_frames(Cartridge& c) {
    c.preset("player");
    PlayerFrames out;
    std::vector<std::uint8_t> resident;
    for (unsigned t = RESIDENT_FIRST; t < RESIDENT_FIRST + RESIDENT_COUNT; ++t) {
        const auto b = tile_bytes(t, resident_pixel);
        resident.insert(resident.end(), b.begin(), b.end());
    }
    // The block is a header (first tile, count-1) followed by the corlith stream, and entry 0 of
    // the eight-entry art table points at it.
    out.resident_block = c.allocate(resident.size() * 2);
    c.words(out.resident_block, {RESIDENT_FIRST, RESIDENT_COUNT - 1});
    c.corlith(out.resident_block + 4, resident);
    // Room for the powered art and the ninjutsu magics' blocks after the hero's.
    c.art_table(address::PLAYER_TILES_BANK, 8);
    c.art_table_entry(address::PLAYER_TILES_BANK, 0, out.resident_block);

    std::vector<std::uint8_t> art;
    // 202 frame blocks plus blocks 202 and 203, which the second records of frames 63 and 191 use.
    for (unsigned k = 0; k < 204; ++k) {
        const auto b = tile_bytes(k, dma_pixel);
        art.insert(art.end(), b.begin(), b.end());
    }
    out.art = c.place(art);

    std::uint32_t r = address::DMA_RECORDS;
    const auto record = [&](unsigned block, unsigned tile, bool last) {
        const std::uint32_t source = out.art + 32 * block;
        // Each record takes 10 bytes, and the source address is split into a 128 KiB bank byte and
        // a word offset within it. For example, source 0x23456 gives bank 1 and word 0x1A2B. The
        // destination word is the tile number times 32.
        c.bytes(r, {16, 0, 0x97, static_cast<std::uint8_t>(source / 0x20000)});
        c.words(r + 4, {static_cast<std::uint16_t>((source % 0x20000) / 2), static_cast<std::uint16_t>(tile * 32),
                        static_cast<std::uint16_t>(last ? 1 : 0)});
        r += 10;
    };
    for (unsigned f = 0; f < 202; ++f) {
        out.records[f] = r;
        // The table entry for frame f is a 16-bit offset from FRAME_TABLE, stored at +2+4f.
        c.word(address::FRAME_TABLE + 2 + 4 * f, static_cast<std::uint16_t>(r - address::FRAME_TABLE));
        // Most frames copy block f to tile f+1 in a single last record. Frames 63 and 191 get two
        // records, flagging only the second as last. Frames 64, 65 and 182 send their block to
        // other tiles.
        if (f == 63) {
            record(f, f + 1, false);
            record(202, 65, true);
        } else if (f == 64) {
            record(f, 66, true);
        } else if (f == 191) {
            record(f, f + 1, false);
            record(203, 183, true);
        } else if (f == 182) {
            record(f, 400, true);
        } else if (f == 65) {
            record(f, 401, true);
        } else {
            record(f, f + 1, true);
        }
    }
    return out;
}

namespace {

void font_data(Cartridge& c) {
    char_map(c);
    // With their defaults, font and HUD art are written along with everything else the "font"
    // preset covers.
    font(c);
    hud_art(c);
    palettes(c);
    words(c);
}

void hud_data(Cartridge& c) {
    // The HUD tables are added on top of the whole font preset.
    c.preset("font");
    hud_tables(c);
}

void player_frames_data(Cartridge& c) { player_frames(c); }

}  // namespace

SUPPORT_CARTRIDGE_PRESET("player-frames", "the player preset plus resident tiles, DMA records and art of every frame",
                         player_frames_data);
SUPPORT_CARTRIDGE_PRESET("font", "cartridge font, character map, HUD art, palettes and frame words", font_data);
SUPPORT_CARTRIDGE_PRESET("hud", "the font's data plus the HUD tables, digits, health colours and icons", hud_data);

}  // namespace support::video
