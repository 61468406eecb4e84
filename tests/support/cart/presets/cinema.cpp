/*
 * Builds the "cinema" preset on top of "front". It writes palette sets, the logo's colour tables,
 * eight chained scene sprites, bank $24 art blocks, a packed late art block, the scenes' maps, and
 * the story's map and Latin text. Every value comes from a fixed formula, so tests can recompute
 * the expected data through lit, shade, latin_rows, japanese_rows and glyph_row. japanese_image
 * builds a second cartridge from the same preset with Japanese text and glyphs, and appends its
 * Japanese-release image to a copy of the first image whose region byte is set to 'J'. front loads
 * a front-end state from any image and sets its frame counter.
 */
#include "support/cart/presets/cinema.hpp"

#include "support/cart/addresses.hpp"
#include "support/cart/presets/ending.hpp"
#include "support/cart/presets/front.hpp"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

namespace support::cinema {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bank number that bank_art passes to art_table_entry.
constexpr std::uint32_t BANK = 0x24;

// 32 bytes per tile. The high nibble runs 1..15, so it is never zero, and the low nibble runs
// 0..15. With i = 0 and seed 0 the first byte is 0x10.
Bytes tiles(unsigned count, unsigned seed) {
    Bytes out(32 * std::size_t{count});
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned hi = (static_cast<unsigned>(i) * 7 + seed) % 15 + 1;
        const unsigned lo = (static_cast<unsigned>(i) * 3 + seed * 5) % 16;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

// Bank $24 entry `offset`: an art block of `count` tiles from `tile`.
void bank_art(Cartridge& c, std::uint32_t offset, std::uint16_t tile, std::uint16_t count, bool kosinski) {
    // Seeding with offset + tile gives each bank entry different pixels.
    const Bytes data = tiles(count, offset + tile);
    const Bytes stream = kosinski ? encode_kosinski(data) : encode_corlith(data);
    c.art_table_entry(BANK, offset, front::art_block(c, tile, count, stream));
}

// A map header with its cells as own-format LZ words (or bytes).
void lz_map(Cartridge& c, std::uint32_t at, std::uint16_t vram, std::uint16_t base, std::uint16_t width,
            std::uint16_t height, unsigned seed, bool bytes) {
    // Map header first, then the packed cells. When bytes is set, each cell keeps only its low
    // four bits, dropping the 0x0800 flag: with seed 1, cell 0 is 0x0801 and is stored as byte 1.
    Bytes block = front::header(vram, base, width, height);
    Bytes cells;
    for (unsigned i = 0; i < std::uint32_t{width} * height; ++i) {
        const auto cell = static_cast<std::uint16_t>((i * 5 + seed) % 16 | (i % 9 == 0 ? 0x0800 : 0));
        if (bytes) cells.push_back(static_cast<std::uint8_t>(cell & 15));
        else push_word(cells, cell);
    }
    const Bytes stream = encode_corlith(cells);
    block.insert(block.end(), stream.begin(), stream.end());
    c.bytes(at, block);
}

void intro_data(Cartridge& c) {
    // Palette sets: the font preset's lines 0..3 in three orders.
    c.bytes(address::PALETTE_SETS + 4 * 0x42, {1, 2, 3, 0});
    c.bytes(address::PALETTE_SETS + 4 * 0x44, {2, 3, 0, 1});
    c.bytes(address::PALETTE_SETS + 4 * 0x45, {3, 0, 1, 2});
    // Sixteen lit words and thirty-two shade words, each produced by the public formulas so tests
    // can compare them directly.
    for (unsigned i = 0; i < 16; ++i) c.word(LOGO_LIT + 2 * i, lit(i));
    for (unsigned i = 0; i < 32; ++i) c.word(LOGO_SHADE + 2 * i, shade(i));
    // Eight four-word sprites, 8 bytes apart. Each second word links to the next sprite, and
    // sprite 7 links to 0, which ends the chain. The first word cycles through 168, 184, 200 and
    // 216, and the last steps by 24 from 128.
    for (unsigned k = 0; k < 8; ++k) {
        const std::uint16_t link = k == 7 ? 0 : static_cast<std::uint16_t>(k + 1);
        c.words(SCENE_SPRITES + 8 * k, {static_cast<std::uint16_t>(128 + 40 + 16 * (k % 4)),
                                        static_cast<std::uint16_t>(0x0500 | link),
                                        static_cast<std::uint16_t>(0x2200 + 4 * k),
                                        static_cast<std::uint16_t>(128 + 24 * k)});
    }
    bank_art(c, 4, 0x200, 16, true);
    bank_art(c, 8, 0x260, 16, true);
    bank_art(c, 16, 0x280, 16, true);
    bank_art(c, 20, 0x240, 8, true);
    bank_art(c, 24, 0x220, 8, true);
    bank_art(c, 28, 0x230, 8, false);
    {
        // Striped tiles (each row one repeated byte) packed with back
        // references: the block must end before the ending's masks.
        Bytes data(32 * 8);
        for (std::size_t i = 0; i < data.size(); ++i) {
            const unsigned row = static_cast<unsigned>(i / 4);
            // Four bytes make one tile row, so every byte in a row is equal. Multiplying by 0x11
            // repeats a colour from 1..15 in both nibbles.
            data[i] = static_cast<std::uint8_t>(((row * 5 + 3) % 15 + 1) * 0x11);
        }
        Bytes block;
        push_word(block, 0x250);
        push_word(block, 7);
        const Bytes stream = pack_corlith(data, 0);
        // The 4 header bytes plus the stream must fit below ending::MASKS. Otherwise the builder
        // throws before writing anything.
        if (block.size() + stream.size() > ending::MASKS - LATE_ART) throw std::logic_error("late art overruns the masks");
        block.insert(block.end(), stream.begin(), stream.end());
        c.bytes(LATE_ART, block);
    }
    lz_map(c, FIRST_BACK_MAP, 0xE000, 0x4200, 40, 14, 1, true);
    // The first scene's front map is the title picture: only its write
    // command lies before the picture's header.
    c.longword(FIRST_FRONT_MAP, front::write_command(0xC100));
    lz_map(c, TRANSFER_MAP, TRANSFER_VRAM, 0x6240, TRANSFER_WIDTH, TRANSFER_HEIGHT, 2, false);
    lz_map(c, SECOND_BACK_MAP, 0xE000, 0x2260, 24, 16, 3, false);
    lz_map(c, SECOND_FRONT_MAP, 0xC308, 0x4280, 20, 10, 4, false);
}

void story_data(Cartridge& c) {
    bank_art(c, 0, 0x34D, 12, true);
    // Map header words, followed at STORY_MAP + 4 by 320 packed cell words.
    c.words(STORY_MAP, {31, 9});
    Bytes cells;
    for (unsigned i = 0; i < 320; ++i) push_word(cells, static_cast<std::uint16_t>(i % 12 | (i % 5 == 0 ? 0x800 : 0)));
    c.corlith(STORY_MAP + 4, cells);
    Bytes text;
    for (const std::string& row : latin_rows()) {
        // Each row is preceded by its length minus one: "ROW 0 OF THE TALE" has 17 characters, so
        // its byte is 16.
        text.push_back(static_cast<std::uint8_t>(row.size() - 1));
        text.insert(text.end(), row.begin(), row.end());
    }
    c.bytes(STORY_TEXT, text);
}

void cinema_data(Cartridge& c) {
    c.preset("front");
    intro_data(c);
    story_data(c);
}

}  // namespace

// i = 0 gives 0x0E0E and i = 1 gives 0x0C0C. From i = 8 the unsigned subtraction wraps, and the
// mask still keeps the result within 0x0EEE.
std::uint16_t lit(unsigned i) { return static_cast<std::uint16_t>((0x0E0E - i * 0x0202) & 0x0EEE); }
// i = 0 gives 0x0208 and i = 1 gives 0x066A.
std::uint16_t shade(unsigned i) { return static_cast<std::uint16_t>((i * 0x0462 + 0x0208) & 0x0EEE); }

std::vector<std::string> latin_rows() {
    std::vector<std::string> rows;
    // Rows differ by their number and by r % 4 trailing dots, for example "ROW 3 OF THE TALE...".
    for (unsigned r = 0; r < 25; ++r) rows.push_back(fmt::format("ROW {} OF THE TALE{}", r, std::string(r % 4, '.')));
    return rows;
}

std::vector<std::vector<std::uint8_t>> japanese_rows() {
    std::vector<std::vector<std::uint8_t>> rows;
    for (unsigned r = 0; r < 21; ++r) {
        std::vector<std::uint8_t> row;
        // Row r holds 4 + r % 17 codes, each in 1..159. No code is 0, so the 0 that japanese_text
        // adds after each row always marks a row's end.
        for (unsigned j = 0; j < 4 + r % 17; ++j) row.push_back(static_cast<std::uint8_t>((r * 7 + j * 3) % 159 + 1));
        rows.push_back(row);
    }
    return rows;
}

std::uint16_t glyph_row(unsigned g, unsigned row) {
    // The first term moves one pair of bits by row % 4. The second varies with the glyph and the
    // third with the row.
    return static_cast<std::uint16_t>((0x8001u << (row % 4)) ^ (g * 0x0101u) ^ (row * 0x1110u));
}

front_end::Front front(const std::vector<std::uint8_t>& image, std::uint16_t frame_counter) {
    // The image is copied into a shared buffer. A load failure is rethrown as runtime_error
    // carrying the loader's message.
    auto f = front_end::Front::load(std::make_shared<const std::vector<std::uint8_t>>(image));
    if (!f) throw std::runtime_error(f.error());
    f->frame_counter = frame_counter;
    return *f;
}

std::vector<std::uint8_t> japanese_text() {
    std::vector<std::uint8_t> out;
    for (const auto& row : japanese_rows()) {
        out.insert(out.end(), row.begin(), row.end());
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> japanese_image(std::span<const std::uint8_t> text) {
    const auto& first = preset_image("cinema");
    Cartridge jp;
    jp.preset("cinema");
    jp.bytes(JAPANESE_TEXT, text);
    // 160 glyphs of 16 words each: 5120 bytes written at JAPANESE_GLYPHS.
    Bytes glyphs;
    for (unsigned g = 0; g < 160; ++g) {
        for (unsigned row = 0; row < 16; ++row) push_word(glyphs, glyph_row(g, row));
    }
    jp.bytes(JAPANESE_GLYPHS, glyphs);
    std::vector<std::uint8_t> out = first;
    // Only the copy of the first image gets the 'J'. The appended Japanese image is left as
    // jp.image renders it.
    out[address::REGION_BYTE] = 'J';
    const auto dump = jp.image(Release::jp);
    out.insert(out.end(), dump.begin(), dump.end());
    return out;
}

SUPPORT_CARTRIDGE_PRESET("cinema",
                         "the front preset plus the intro's palette sets, colour tables, scene sprites, art, maps and "
                         "the part-way map, and the story's background and Latin text",
                         cinema_data);

}  // namespace support::cinema
