/*
 * Reads a substage's section records from the cartridge image by following pointer tables: a round
 * table gives a round record that lists substage records, and each substage record holds a section
 * count followed by 16-word records. Parallel per-round tables give each part its layout pointer
 * and its object-list pointer. A failed read or an out-of-range index returns a failure. The
 * methods of Section then test the hero against the exit and carry a 24.8 position over to the
 * section's origin.
 */
#include "cart/stage/sections.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "cart/stage/id.hpp"
#include "base/try.hpp"

namespace stage::sections {

Result<std::vector<Section>> sections(rom::Image image, unsigned r, unsigned s) {
    const std::uint16_t rounds = TRY(rom::word(image, id::ROUND_COUNT));
    // The round count read from the image must also not exceed 8. With 4 rounds, r = 3 passes and
    // r = 4 fails.
    if (r >= rounds || rounds > 8) return fail(fmt::format("round index {} outside {} rounds", r, rounds));
    const std::uint32_t round_record = TRY(rom::pointer(image, id::ROUND_TABLE + 4u * r));
    const std::uint16_t substages = TRY(rom::word(image, round_record));
    // A round record holds at most 4 substages.
    if (s >= substages || substages >= 5)
        return fail(fmt::format("substage index {} outside {} substages", s, substages));
    // The substage pointers start 2 bytes into the round record, after its count word, so substage
    // 1's pointer sits at round_record + 6.
    const std::uint32_t record = TRY(rom::pointer(image, std::size_t{round_record} + 2u + 4u * s));
    const std::uint16_t n = TRY(rom::word(image, record));
    if (n == 0 || n > MAX_SECTIONS) return fail("invalid section count");

    // Each part-table block gives 32 bytes per substage and 4 per part, which is room for the 8
    // parts that MAX_SECTIONS allows.
    const std::uint32_t block = TRY(rom::pointer(image, PART_TABLES + 4u * r));
    const std::uint32_t lists = TRY(rom::pointer(image, OBJECT_LISTS + 4u * r));
    const std::uint32_t list = TRY(rom::pointer(image, std::size_t{lists} + 4u * s));

    std::vector<Section> out;
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        Section sec;
        // The records follow the count word at 32 bytes (16 words) each, so section 2 starts at
        // record + 66.
        sec.address = record + 2u + 32u * i;
        sec.words = TRY(rom::words<16>(image, sec.address));
        sec.part_table = TRY(rom::pointer(image, std::size_t{block} + 32u * s + 4u * i));
        sec.object_records = TRY(rom::pointer(image, std::size_t{list} + 4u * i));
        // decoded sign-extends the word, so a stored 0xFFF0 becomes -16.
        for (std::size_t k = 0; k < 4; ++k) sec.values[k] = sec.decoded(k);
        sec.exit = {sec.decoded(5), sec.decoded(6)};
        sec.handoff_origin = {sec.decoded(9), sec.decoded(10)};
        sec.word12 = sec.decoded(12);
        sec.flags = sec.words[4];
        sec.mode = sec.words[7];
        out.push_back(sec);
    }
    return out;
}

bool Section::exit_reached(std::int32_t x, std::int32_t y, std::uint16_t mode_word) const {
    // The difference is taken in 64 bits, so extreme coordinates cannot overflow.
    const std::int64_t dx = std::llabs(std::int64_t{x} - exit.first);
    const std::int64_t dy = std::llabs(std::int64_t{y} - exit.second);
    // Bit 0x40 of the mode word selects a 48-pixel square. Otherwise flag bit 0 selects a wide 256
    // by 24 box. In the last case only x is tested, within 24 pixels.
    if ((mode_word & 0x40) != 0) return dx < 48 && dy < 48;
    if ((flags & 1) != 0) return dx < 256 && dy < 24;
    return dx < 24;
}

std::pair<std::int32_t, std::int32_t> Section::handoff_player_fixed8(std::int32_t x, std::int32_t y) const {
    const auto carry = [](std::int32_t c, std::int32_t origin) {
        const std::uint32_t raw = static_cast<std::uint32_t>(c);
        // Keeps pixel bits 8..16, the position within a 512-pixel window. For x = 0x12345 and
        // origin 0x100: pixel 0x123, q = 0x223, result 0x22345. The sum is cut to a signed 16-bit
        // value, so a sum past 0x7FFF becomes negative.
        const std::uint32_t pixel = (raw >> 8) & 0x1FF;
        const auto q = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(origin) + pixel));
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::int32_t{q} * 256) | (raw & 0xFF));
    };
    return {carry(x, handoff_origin.first), carry(y, handoff_origin.second)};
}

}  // namespace stage::sections
