// The art blocks and colour lines of a stage part.

#include <algorithm>

#include <fmt/format.h>

#include "cart/compression.hpp"
#include "cart/addresses.hpp"
#include "cart/stage/data.hpp"
#include "base/try.hpp"

namespace stage::data {

namespace {

// The output cap handed to every Kosinski and corlith decode in this file.
constexpr std::size_t DECODE_LIMIT = 65536;

// Pointers to the art tables.
constexpr std::uint32_t OBJECT_ART_HEADERS = 0x80004;  // 6 bytes per art: count − 1, data pointer
constexpr std::uint32_t OBJECT_ART_LISTS = rom::address::OBJECT_ART_LISTS;    // two pointers: per-object table, list offset
constexpr std::uint32_t BOSS_ART = 0x8000C;
constexpr std::uint32_t FOREGROUND_ART = rom::address::FOREGROUND_ART;
constexpr std::uint32_t BACKGROUND_ART = rom::address::BACKGROUND_ART;

// The palette tables: four colour-line numbers per set, 32 bytes per line.
constexpr std::uint32_t PALETTE_SETS = 0x43042;
constexpr std::uint32_t BOSS_PALETTE_SETS = 0x43202;
constexpr std::uint32_t COLOUR_LINES = rom::address::COLOUR_LINES;
constexpr std::uint32_t OBJECT_PALETTE_HALVES = 0x42DA2;
constexpr std::uint32_t OBJECT_B4_LINE = 0x42FD2;  // objects $B4 and $B8
constexpr std::uint32_t OBJECT_F8_LINE = rom::address::OBJECT_F8_LINE;

// The art lists end only at a terminating entry; a list that has not ended
// after this many entries is not art (a zero-filled list would otherwise
// decode art again and again to the end of the image).
constexpr std::size_t MAX_ART_ENTRIES = 256;

constexpr std::uint16_t BOSS_ARENA = 0x1000;

// A Kosinski block: first tile, count − 1, then the stream.
Result<void> install_block(StageData& data, rom::Image rom, std::uint32_t table_pointer, UploadKind kind,
                           std::string name) {
    // Round and substage count from 1 here, but the table index needs them from 0.
    const unsigned r = data.stage.round - 1u;
    const unsigned s = data.stage.substage - 1u;
    const std::uint32_t table = TRY(rom::pointer(rom, table_pointer));
    // Each round has 16 bytes of block pointers, four per substage, so round 2 substage 3 reads
    // the pointer at table + 16 + 8.
    const std::uint32_t block = TRY(rom::pointer(rom, std::size_t{table} + 16u * r + 4u * s));
    const std::uint16_t first = TRY(rom::word(rom, block));
    const std::uint16_t count = TRY(rom::word(rom, std::size_t{block} + 2));
    auto [bytes, end] = TRY(assets::kosinski(rom, std::size_t{block} + 4, DECODE_LIMIT));
    // The stored count is one less than the tile count. The decoder's end offset is kept with the
    // upload, next to the block address.
    TileUpload upload{kind, std::move(name), block, static_cast<std::uint32_t>(end), first, std::size_t{count} + 1, 0, false};
    return data.install(std::move(upload), bytes);
}

// Reads 8-byte records of four words until one whose first word has its top bit set. That
// terminator is dropped, and reaching `max` just stops, with no error.
Result<std::vector<Record>> records(rom::Image rom, std::uint32_t at, std::size_t max) {
    std::vector<Record> out;
    for (std::size_t i = 0; i < max; ++i) {
        const Record rec = TRY(rom::words<4>(rom, std::size_t{at} + 8 * i));
        if ((rec[0] & 0x8000) != 0) break;
        out.push_back(rec);
    }
    return out;
}

// One corlith art block from a header table of (count − 1, data pointer) rows.
struct ArtBlock {
    std::uint32_t data = 0;
    std::uint32_t end = 0;
    std::size_t count = 0;
    std::vector<std::uint8_t> bytes;
};
// Row k of the header table is 6 bytes, so k = 3 reads the count at headers + 18 and the data
// pointer at headers + 20.
Result<ArtBlock> art_block(rom::Image rom, std::uint32_t headers, std::uint16_t k) {
    ArtBlock block;
    const std::size_t row = std::size_t{headers} + 6u * k;
    block.count = std::size_t{TRY(rom::word(rom, row))} + 1;
    block.data = TRY(rom::pointer(rom, row + 2));
    auto [bytes, end] = TRY(assets::corlith(rom, block.data, DECODE_LIMIT));
    block.bytes = std::move(bytes);
    block.end = static_cast<std::uint32_t>(end);
    return block;
}

}  // namespace

std::string_view name(UploadKind kind) {
    switch (kind) {
    case UploadKind::Background: return "Background";
    case UploadKind::Foreground: return "Foreground";
    case UploadKind::Object: return "Object";
    case UploadKind::Boss: return "Boss";
    }
    return "Background";
}

// Data shorter than the requested tiles is not an error: each tile is cleared first and filled
// while bytes last, and the shortfall goes into `missing`. Bytes beyond count tiles are ignored.
// Every tile in the range is marked loaded either way.
Result<void> StageData::install(TileUpload upload, std::span<const std::uint8_t> bytes) {
    if (upload.first + upload.count > TILE_COUNT)
        return fail(fmt::format("{}: invalid tile transfer {}", stage, upload.name));
    const std::size_t wanted = TILE_BYTES * upload.count;
    const std::size_t taken = std::min(bytes.size(), wanted);
    // With 4 tiles wanted and bytes for 2.5, tiles 0 and 1 are filled, tile 2 half filled and tile
    // 3 left zero, and missing is 1.5 tiles of bytes.
    upload.missing = wanted - taken;
    for (std::size_t i = 0; i < upload.count; ++i) {
        render::Tile& tile = tiles[upload.first + i];
        tile.bytes.fill(0);
        const std::size_t from = TILE_BYTES * i;
        if (from < taken) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), std::min(TILE_BYTES, taken - from), tile.bytes.begin());
        loaded[upload.first + i] = true;
    }
    uploads.push_back(std::move(upload));
    return {};
}

// Background and foreground blocks come first, then object art, then boss art. A later upload over
// the same tiles replaces the earlier pixels.
Result<void> StageData::load_art(rom::Image rom) {
    TRY(install_block(*this, rom, BACKGROUND_ART, UploadKind::Background, "background"));
    TRY(install_block(*this, rom, FOREGROUND_ART, UploadKind::Foreground, "foreground"));

    // Four object slots, then the spawn list, which always starts 32 bytes in.
    const std::uint32_t list = section.object_records;
    object_records = TRY(records(rom, list, MAX_OBJECT_RECORDS));
    // The object records take four 8-byte slots, so the spawn list is read from this fixed offset
    // even when fewer object records were found.
    spawn_records = TRY(records(rom, list + 32u, MAX_SPAWN_RECORDS));

    const std::uint32_t lists = TRY(rom::pointer(rom, OBJECT_ART_LISTS));
    const std::uint32_t per_object = TRY(rom::pointer(rom, lists));
    const std::uint32_t list_offset = TRY(rom::pointer(rom, std::size_t{lists} + 4));
    const std::uint32_t headers = TRY(rom::pointer(rom, OBJECT_ART_HEADERS));
    // Carried from one object record to the next. The k of each list's terminator is added, so a
    // later object's tiles follow the earlier ones.
    std::uint16_t base = 0;  // running tile base
    for (const Record& rec : object_records) {
        // The per-object table holds raw cartridge addresses.
        const std::uint32_t v = TRY(rom::raw_pointer(rom, std::size_t{per_object} + rec[3]));
        const std::uint32_t x = TRY(rom::pointer(rom, std::size_t{v} + list_offset));
        for (std::size_t e = 0;; ++e) {
            const std::size_t entry = std::size_t{x} + 4 * e;
            // Each entry is a signed tile offset and an art index. A negative offset ends the
            // list, and its index widens base: base 0 and a terminator of (−1, $20) start the next
            // object's offsets at tile $20.
            const std::int32_t o = TRY(rom::signed_word(rom, entry));
            const std::uint16_t k = TRY(rom::word(rom, entry + 2));
            if (o < 0) {
                base = static_cast<std::uint16_t>(base + k);
                break;
            }
            // This check comes after the terminator test, so a list may hold 256 art entries
            // before its end marker.
            if (e == MAX_ART_ENTRIES) return fail(fmt::format("{}: unterminated object art list at ${:06x}", stage, x));
            ArtBlock block = TRY(art_block(rom, headers, k));
            const bool remap = rec[0] != 0;
            // Only the bytes of the block's own tiles are remapped. Any extra decoded bytes stay
            // as they are.
            if (remap)
                remap_object_pixels(std::span(block.bytes).first(std::min(block.bytes.size(), TILE_BYTES * block.count)));
            TileUpload upload{UploadKind::Object, fmt::format("object ${:02x}", k), block.data, block.end,
                              static_cast<std::uint16_t>(o + base), block.count, 0, remap};
            TRY(install(std::move(upload), block.bytes));
        }
    }

    if ((mode_flags & BOSS_ARENA) != 0) TRY(load_boss_art(rom, stage.round - 1u));
    return {};
}

Result<void> StageData::load_boss_art(rom::Image rom, std::uint32_t index) {
    const std::uint32_t table = TRY(rom::pointer(rom, BOSS_ART));
    const std::uint32_t entry_table = TRY(rom::pointer(rom, std::size_t{table} + 4u * index));
    const std::uint32_t headers = TRY(rom::pointer(rom, entry_table));
    const std::uint32_t list = TRY(rom::pointer(rom, std::size_t{entry_table} + 4));
    for (std::size_t e = 0;; ++e) {
        // Entries are 6 bytes: the first tile, then the art index, and the last two bytes are not
        // read here. A first word with its top bit set ends the list.
        const std::size_t entry = std::size_t{list} + 6 * e;
        const std::uint16_t first = TRY(rom::word(rom, entry));
        if ((first & 0x8000) != 0) break;
        if (e == MAX_ART_ENTRIES) return fail(fmt::format("{}: unterminated boss art list at ${:06x}", stage, list));
        const std::uint16_t k = TRY(rom::word(rom, entry + 2));
        ArtBlock block = TRY(art_block(rom, headers, k));
        TileUpload upload{UploadKind::Boss, fmt::format("boss ${:02x}", k), block.data, block.end, first, block.count, 0, false};
        TRY(install(std::move(upload), block.bytes));
    }
    return {};
}

Result<void> StageData::load_palettes(rom::Image rom) {
    const unsigned r = stage.round - 1u;
    const bool arena = (mode_flags & BOSS_ARENA) != 0;
    if (arena) {
        palette_set = BOSS_PALETTE_SETS + 4u * r;
    } else {
        // There are sixteen sets per round, the second substage's sets start eight further on, and
        // the part is added last. Round 2, substage 2, part 1 gives 16 + 8 + 1 = 25, the set at
        // PALETTE_SETS + 100.
        const unsigned i = (16u * r + (stage.substage == 2 ? 8u : 0u) + stage.part) % 256u;
        palette_set = PALETTE_SETS + 4u * i;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        palette_ids[k] = TRY(rom::byte(rom, std::size_t{palette_set} + k));
        cram[k] = TRY(rom::words<16>(rom, COLOUR_LINES + 32u * palette_ids[k]));
    }
    if (arena) return {};

    ColourLine& line = cram[1];
    for (const Record& rec : object_records) {
        if (rec[3] == 0xB4 || rec[3] == 0xB8) {
            line = TRY(rom::words<16>(rom, OBJECT_B4_LINE));
            break;
        }
        if (rec[3] == 0xF8) {
            line = TRY(rom::words<16>(rom, OBJECT_F8_LINE));
            break;
        }
        const std::size_t half = OBJECT_PALETTE_HALVES + 16u * std::size_t{rec[1]};
        if (rec[0] == 0) {
            const auto colours = TRY(rom::words<8>(rom, half));
            std::copy(colours.begin(), colours.end(), line.begin() + 1);
        } else if (rec[0] == 1) {
            const auto colours = TRY(rom::words<7>(rom, half + 2));
            std::copy(colours.begin(), colours.end(), line.begin() + 9);
        } else {
            return fail(fmt::format("{}: unsupported palette remap {}", stage, rec[0]));
        }
    }
    return {};
}

// Each 4-byte group holds eight 4-bit pixels. Values 0 and 1 stay as they are, and any other value
// v becomes (v + 7) & 15. A carry sets the low bit of the next nibble before that nibble is
// visited, so 9 turns to 0 and a following 2 becomes 3, then 10. A carry from the highest nibble
// lands on the lowest, which was already visited. Trailing bytes short of a group are left
// untouched.
void remap_object_pixels(std::span<std::uint8_t> bytes) {
    for (std::size_t g = 0; g + 4 <= bytes.size(); g += 4) {
        std::uint32_t word = std::uint32_t{bytes[g]} << 24 | std::uint32_t{bytes[g + 1]} << 16 |
                             std::uint32_t{bytes[g + 2]} << 8 | bytes[g + 3];
        // From the group's last pixel (lowest nibble) to its first; a carry
        // goes into the next nibble visited, wrapping from the highest to the lowest.
        for (unsigned n = 0; n < 8; ++n) {
            const unsigned shift = 4 * n;
            const std::uint32_t v = (word >> shift) & 0xF;
            if (v < 2) continue;
            const std::uint32_t moved = v + 7;
            word = (word & ~(0xFu << shift)) | ((moved & 0xF) << shift);
            if (moved > 15) word |= 1u << (4 * ((n + 1) % 8));
        }
        bytes[g] = static_cast<std::uint8_t>(word >> 24);
        bytes[g + 1] = static_cast<std::uint8_t>(word >> 16);
        bytes[g + 2] = static_cast<std::uint8_t>(word >> 8);
        bytes[g + 3] = static_cast<std::uint8_t>(word);
    }
}

}  // namespace stage::data
