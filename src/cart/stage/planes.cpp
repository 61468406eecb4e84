/*
 * Builds name tables from the map layouts held in the cartridge image. A loaded PlaneMap, a byte
 * map, a plain word map and the operands of an LZ word-map call all end in stamp. stamp turns each
 * row and column into a VRAM address and writes through NameTable::write, so any cell outside the
 * table's 64 × 64 cells fails the whole stamp. Compressed data is decoded by assets::corlith under
 * DECODE_LIMIT.
 */
#include "cart/stage/planes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cart/compression.hpp"
#include "base/try.hpp"

namespace stage::planes {

namespace {

constexpr std::size_t DECODE_LIMIT = 65536;

// Stamps a width × height grid at VRAM `vram`: cell (r, c) lands at
// vram + 128 r + 2 c with the word value(r, c).
template <typename Value>
Result<void> stamp(NameTable& table, std::uint64_t vram, std::uint32_t width, std::uint32_t height, Value value) {
    // vram $C000 with r = 1 and c = 3 lands at $C086. The first failing value or write stops the
    // stamp, and cells already written stay written.
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::uint16_t word = TRY(value(r, c));
            TRY(table.write(vram + std::uint64_t{ROW_BYTES} * r + 2u * c, word));
        }
    return {};
}

}  // namespace

Result<std::size_t> NameTable::cell_index(std::uint64_t vram) const {
    // An odd address, one below base, or one 8192 or more bytes past base fails. With base $E000,
    // vram $E102 is cell 129.
    if ((vram & 1u) != 0 || vram < base || (vram - base) / 2 >= CELLS)
        return fail(fmt::format("name-table write outside plane: ${:04x}", vram));
    return static_cast<std::size_t>((vram - base) / 2);
}

Result<void> NameTable::write(std::uint64_t vram, std::uint16_t word) {
    const std::size_t i = TRY(cell_index(vram));
    cells[i] = word;
    return {};
}

std::size_t NameTable::written() const {
    // Counts cells that hold a value, so writing one cell twice counts once.
    return static_cast<std::size_t>(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.has_value(); }));
}

std::string_view name(MapData data) {
    switch (data) {
    case MapData::Compressed: return "Compressed";
    case MapData::Raw: return "Raw";
    case MapData::Indirect: return "Indirect";
    }
    // Reached only for values outside the enum.
    return "Compressed";
}

Result<PlaneMap> PlaneMap::load(rom::Image rom, std::uint32_t address, MapData data) {
    PlaneMap map;
    map.address = address;
    map.data = data;
    // The header is the base word, width − 1, height − 1, a byte whose bit 0 marks byte cells, and
    // the placement count − 1, followed by 6-byte placements. A width byte of 9 and a height byte
    // of 4 give 10 × 5 = 50 cells, which is 100 bytes as words.
    map.base_word = TRY(rom::word(rom, address));
    map.width = std::uint32_t{TRY(rom::byte(rom, std::size_t{address} + 2))} + 1;
    map.height = std::uint32_t{TRY(rom::byte(rom, std::size_t{address} + 3))} + 1;
    const bool byte_cells = (TRY(rom::byte(rom, std::size_t{address} + 4)) & 1u) != 0;
    const std::uint32_t count = std::uint32_t{TRY(rom::byte(rom, std::size_t{address} + 5))} + 1;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = std::size_t{address} + 6 + 6 * k;
        Placement p;
        p.command = TRY(rom::pointer(rom, at));
        p.flags = TRY(rom::word(rom, at + 4));
        map.placements.push_back(p);
    }
    // Cell data follows the placements directly. For Indirect, that spot instead holds a pointer
    // to the corlith stream.
    const std::size_t start = std::size_t{address} + 6 + 6 * count;
    const std::size_t cell_count = std::size_t{map.width} * map.height;
    const std::size_t needed = cell_count * (byte_cells ? 1 : 2);

    std::vector<std::uint8_t> bytes;
    if (data == MapData::Raw) {
        // start is checked first so rom.size() - start cannot wrap.
        if (start > rom.size() || needed > rom.size() - start) return fail("truncated raw plane map");
        bytes.assign(rom.begin() + static_cast<std::ptrdiff_t>(start),
                     rom.begin() + static_cast<std::ptrdiff_t>(start + needed));
        map.stream_start = static_cast<std::uint32_t>(start);
        map.stream_end = static_cast<std::uint32_t>(start + needed);
    } else {
        std::size_t stream = start;
        if (data == MapData::Indirect) stream = TRY(rom::pointer(rom, start));
        auto [decoded, end] = TRY(assets::corlith(rom, stream, DECODE_LIMIT));
        // Output longer than needed is accepted and only the first cells are used. stream_end is
        // the end that corlith reports.
        if (decoded.size() < needed) return fail(fmt::format("short plane map at ${:06x}", address));
        bytes = std::move(decoded);
        map.stream_start = static_cast<std::uint32_t>(stream);
        map.stream_end = static_cast<std::uint32_t>(end);
    }

    map.cells.resize(cell_count);
    for (std::size_t i = 0; i < cell_count; ++i)
        map.cells[i] = byte_cells ? bytes[i] : static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return map;
}

Result<void> PlaneMap::apply(NameTable& table) const {
    // A default-built map has width 0 and no placements, so it writes nothing.
    if (placements.empty() || width == 0 || height == 0) return {};
    for (const Placement& p : placements) {
        const std::uint32_t vram = vram_address(p.command);
        // An odd address: the VDP would write bytes, not cells.
        if ((p.command & 0x10000u) != 0) return fail(fmt::format("name-table write outside plane: ${:04x}", vram));
        const bool flip = (p.flags & 0x1000u) != 0;
        const bool mirror = (p.flags & 0x0800u) != 0;
        // The flags are ORed into the base word only when flip or mirror is set, so the cells then
        // add onto those bits; any other flag word leaves base_word as it is.
        const std::uint16_t word = (flip || mirror) ? static_cast<std::uint16_t>(base_word | p.flags) : base_word;
        TRY(stamp(table, vram, width, height, [&](std::uint32_t r, std::uint32_t c) -> Result<std::uint16_t> {
            std::size_t i = std::size_t{r} * width + c;
            // A flip reverses every cell, so cell (0, 0) takes the last one. A mirror reverses
            // each row only, so in a width-4 map column 0 takes column 3.
            if (flip)
                i = cells.size() - 1 - i;  // the whole map turned 180°
            else if (mirror)
                i = std::size_t{r} * width + (width - 1 - c);
            return static_cast<std::uint16_t>(word + cells[i]);
        }));
    }
    return {};
}

Result<void> write_byte_map(NameTable& table, std::uint32_t command, std::uint16_t base_word, std::uint32_t width,
                            std::uint32_t height, std::span<const std::uint8_t> bytes) {
    // Needs width × height bytes; any extra bytes are ignored.
    if (bytes.size() < std::size_t{width} * height) return fail("short byte map");
    return stamp(table, vram_address(command), width, height, [&](std::uint32_t r, std::uint32_t c) -> Result<std::uint16_t> {
        return static_cast<std::uint16_t>(base_word + bytes[std::size_t{r} * width + c]);
    });
}

Result<void> write_word_map(NameTable& table, rom::Image rom, std::uint32_t address) {
    const std::uint32_t command = TRY(rom::pointer(rom, address));
    const std::uint16_t base_word = TRY(rom::word(rom, std::size_t{address} + 4));
    const std::uint32_t width = std::uint32_t{TRY(rom::word(rom, std::size_t{address} + 6))} + 1;
    const std::uint32_t height = std::uint32_t{TRY(rom::word(rom, std::size_t{address} + 8))} + 1;
    const std::size_t cells = std::size_t{address} + 10;
    // Each word is read from the image as it is stamped, so a map running past the image's end
    // fails after its earlier cells are written.
    return stamp(table, vram_address(command), width, height, [&](std::uint32_t r, std::uint32_t c) -> Result<std::uint16_t> {
        const std::uint16_t w = TRY(rom::word(rom, cells + 2 * (std::size_t{r} * width + c)));
        return static_cast<std::uint16_t>(base_word + w);
    });
}

Result<LzWordMapCall> lz_word_map_call(rom::Image rom, std::uint32_t address) {
    const std::size_t a = address;
    const auto no_call = [address] { return fail(fmt::format("no Func_00429A call at ${:06x}", address)); };
    // LEA src,A1; MOVE.L #cmd,D0; MOVE.W #base,D3; MOVEQ #w-1,D1; MOVEQ #h-1,D2; JSR Func_00429A
    if (a > rom.size() || rom.size() - a < 26) return no_call();
    // Compares the opcode words and the MOVEQ high bytes, whose low bytes hold width − 1 and
    // height − 1. The JSR target is checked with raw_pointer.
    if (TRY(rom::word(rom, a)) != 0x43F9 || TRY(rom::word(rom, a + 6)) != 0x203C ||
        TRY(rom::word(rom, a + 12)) != 0x363C || TRY(rom::byte(rom, a + 16)) != 0x72 ||
        TRY(rom::byte(rom, a + 18)) != 0x74 || TRY(rom::word(rom, a + 20)) != 0x4EB9 ||
        TRY(rom::raw_pointer(rom, a + 22)) != 0x429A)
        return no_call();
    LzWordMapCall call;
    // The operands come from their instruction fields: the LEA address at +2, the command at +8
    // and the base word at +14.
    call.source = TRY(rom::pointer(rom, a + 2));
    call.command = TRY(rom::pointer(rom, a + 8));
    call.base_word = TRY(rom::word(rom, a + 14));
    call.width = std::uint32_t{TRY(rom::byte(rom, a + 17))} + 1;
    call.height = std::uint32_t{TRY(rom::byte(rom, a + 19))} + 1;
    return call;
}

Result<void> apply_lz_word_map(NameTable& table, rom::Image rom, std::uint32_t address) {
    const LzWordMapCall call = TRY(lz_word_map_call(rom, address));
    auto [bytes, end] = TRY(assets::corlith(rom, call.source, DECODE_LIMIT));
    (void)end;
    // Needs two bytes per cell, and a trailing odd byte is ignored. Each big-endian word is added
    // to base_word with 16-bit wrap.
    if (bytes.size() / 2 < std::size_t{call.width} * call.height)
        return fail(fmt::format("short LZ word map at ${:06x}", call.source));
    return stamp(table, vram_address(call.command), call.width, call.height,
                 [&](std::uint32_t r, std::uint32_t c) -> Result<std::uint16_t> {
                     const std::size_t i = 2 * (std::size_t{r} * call.width + c);
                     return static_cast<std::uint16_t>(call.base_word + (bytes[i] << 8 | bytes[i + 1]));
                 });
}

}  // namespace stage::planes
