/*
 * Recognises a cartridge image by its size, a 4-byte marker at 0x100 and the CRC-32 of its first
 * MiB, and can rebuild a Japanese image as a converted one. The rebuild copies relocation rows to
 * their North-American addresses, remaps fix-up words, and appends the untouched dump as a second
 * MiB. On a converted image, `source` maps an address back into the dump and `translate_value`
 * maps a value read there back to North-American terms, which is how `rom::pointer` reads. `check`
 * must accept the tables before `rebuild` writes anything, and `prepare` refuses while they are
 * incomplete.
 */
#include "cart/rom_regions.hpp"

#include <cstring>
#include <fmt/format.h>

#include "cart/compression.hpp"
#include "cart/rom.hpp"

namespace rom::regions {
namespace {

// The Japanese release is recognised, but `prepare` refuses it while the
// rebuild's tables are incomplete: these texts offer the other two.
constexpr char CHOOSE_IMAGE[] = "Choose a plain 1 MiB Sorvane III US or EU retail cartridge image (.bin).";

// `check` accepts word fix-ups only between these two addresses.
constexpr std::uint32_t FIRST_FIXUP = 0x24E;
constexpr std::uint32_t LAST_FIXUP = 0x39C5A;
// Japanese values from here on point at data the rebuilt first MiB does not
// hold; they are read from the dump in the second MiB.
constexpr std::uint32_t UNMOVED_DATA = 0x39DE2;

// Linear scan; the first row whose North-American range holds the address wins.
const Relocation* row_holding_us(std::span<const Relocation> rows, std::size_t address) {
    for (const auto& row : rows) {
        if (row.us_start <= address && address < row.us_end) return &row;
    }
    return nullptr;
}

// The fixed pairs and the table's answer, shared by pointer values and the
// rebuild's fix-up words. The two pairs win over rows that would say otherwise.
std::uint32_t map_back(std::uint32_t v, std::span<const Relocation> rows) {
    // The two fixed pairs are tested before any row.
    if (v == 0x1CD8) return 0x1E18;
    if (v == 0xA20C) return 0xA62E;
    for (const auto& row : rows) {
        // Comparing v - jp_start with the length avoids computing an end that could wrap; a value
        // held by no row is returned unchanged.
        if (row.jp_start <= v && v - row.jp_start < row.length()) return row.us_start + (v - row.jp_start);
    }
    return v;
}

}  // namespace

std::string_view display_name(Region region) {
    switch (region) {
        case Region::NorthAmerican: return "USA (1993 retail)";
        case Region::European: return "Europe (1993 retail)";
        case Region::Japanese: return "Japan / Korea (The Super Sorvane II, 1993 retail)";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

bool complete(const Tables& t) {
    // Requires exact row and fix-up counts and an exact total of covered bytes; order and overlap
    // are left to `check`.
    if (t.relocations.size() != RELOCATION_ROWS || t.word_fixups.size() != WORD_FIXUP_COUNT) return false;
    std::uint64_t covered = 0;
    for (const auto& row : t.relocations) covered += row.length();
    return covered == RELOCATED_BYTES;
}

Result<void> check(const Tables& t) {
    const Relocation* previous = nullptr;
    for (std::size_t i = 0; i < t.relocations.size(); ++i) {
        const auto& row = t.relocations[i];
        // The test jp_start > DUMP_SIZE - length is jp_start + length > DUMP_SIZE written so that
        // it cannot wrap.
        if (row.us_start >= row.us_end || row.us_end > DUMP_SIZE || row.jp_start > DUMP_SIZE - row.length()) {
            return fail(fmt::format("relocation row {} is empty or leaves the MiB", i));
        }
        // Rows must rise and stay apart on both the North-American and the Japanese side.
        if (previous && (row.us_start < previous->us_end || row.jp_start < previous->jp_start + previous->length())) {
            return fail(fmt::format("relocation row {} is out of order or overlaps row {}", i, i - 1));
        }
        previous = &row;
    }
    for (std::size_t i = 0; i < t.word_fixups.size(); ++i) {
        const std::uint32_t a = t.word_fixups[i];
        // Word fix-ups must be even, inside the code range and strictly rising, so duplicates
        // fail; extra fix-ups need no order.
        if (a % 2 != 0 || a < FIRST_FIXUP || a > LAST_FIXUP || (i > 0 && a <= t.word_fixups[i - 1])) {
            return fail(fmt::format("word fix-up {} at ${:06x} is odd, out of order or outside the code", i, a));
        }
    }
    for (const std::uint32_t a : t.extra_word_fixups) {
        if (a % 2 != 0 || a < FIRST_FIXUP || a > LAST_FIXUP) {
            return fail(fmt::format("extra word fix-up at ${:06x} is odd or outside the code", a));
        }
    }
    return {};
}

Result<Region> identify(Image image) {
    Image dump;
    // An image of exactly DUMP_SIZE is checked whole; a converted one is checked by its second
    // part, the original dump.
    if (image.size() == DUMP_SIZE) dump = image;
    else if (is_converted(image)) dump = image.subspan(DUMP_SIZE);
    else return fail(CHOOSE_IMAGE);
    if (std::memcmp(dump.data() + 0x100, "TOHL", 4) != 0) return fail(CHOOSE_IMAGE);
    const std::uint32_t crc = assets::crc32(dump);
    switch (crc) {
        case CRC_NORTH_AMERICAN: return Region::NorthAmerican;
        case CRC_EUROPEAN: return Region::European;
        case CRC_JAPANESE: return Region::Japanese;
    }
    // The message carries the computed CRC, so the user can see which dump was given.
    return fail(fmt::format(
        "Unsupported ROM (CRC32 {:08x}). Supported retail dumps: US 5381506f, EU 0b6d3eb5. "
        "Use a plain binary dump without a copier header or interleaving.",
        crc));
}

Result<std::vector<std::uint8_t>> prepare(std::vector<std::uint8_t> image) {
    auto region = identify(image);
    if (!region) return std::unexpected(std::move(region.error()));
    // Any image other than an unconverted Japanese one is returned unchanged, converted images
    // included.
    if (*region != Region::Japanese || image.size() != DUMP_SIZE) return image;
    if (!complete(tables())) {
        return fail(
            "The Japanese release cannot be rebuilt by this build: its relocation data is incomplete. "
            "Use the US or EU cartridge image.");
    }
    return rebuild(image, tables());
}

Result<std::vector<std::uint8_t>> rebuild(Image jp, const Tables& t) {
    if (jp.size() != DUMP_SIZE) return fail(CHOOSE_IMAGE);
    if (auto ok = check(t); !ok) return std::unexpected(std::move(ok.error()));

    std::vector<std::uint8_t> out;
    out.reserve(CONVERTED_SIZE);
    out.assign(jp.begin(), jp.end());
    // Blocks are copied from the untouched `jp` span, so an earlier row's write never feeds a
    // later row.
    for (const auto& row : t.relocations) {
        std::memcpy(out.data() + row.us_start, jp.data() + row.jp_start, row.length());
    }
    auto fix = [&](std::uint32_t a) {
        // Reads the word after all relocation copies, maps it back, and keeps the low 16 bits.
        const std::uint32_t w = map_back(rom::detail::load_word(out, a), t.relocations) & 0xFFFF;
        out[a] = static_cast<std::uint8_t>(w >> 8);
        out[a + 1] = static_cast<std::uint8_t>(w);
    };
    for (const std::uint32_t a : t.word_fixups) fix(a);
    for (const std::uint32_t a : t.extra_word_fixups) fix(a);
    // Puts the dump's 256 bytes from 0x100 back, undoing any row or fix-up that wrote there.
    std::memcpy(out.data() + 0x100, jp.data() + 0x100, 0x100);
    // The appended dump is the second MiB that `identify` and `source` read.
    out.insert(out.end(), jp.begin(), jp.end());
    return out;
}

std::size_t source(Image image, std::size_t address) {
    return source(image, address, tables().relocations);
}

std::size_t source(Image image, std::size_t address, std::span<const Relocation> rows) {
    if (!is_converted(image) || address >= DUMP_SIZE) return address;
    const Relocation* row = row_holding_us(rows, address);
    // An address held by no row reads the dump at the same offset.
    return DUMP_SIZE + (row ? row->jp_start + (address - row->us_start) : address);
}

std::uint32_t translate_value(std::uint32_t v, std::span<const Relocation> rows) {
    // Zero and values already past the first MiB stay as they are.
    if (v == 0 || v >= DUMP_SIZE) return v;
    // From UNMOVED_DATA on, values point into the appended dump: UNMOVED_DATA + 4 becomes
    // DUMP_SIZE + UNMOVED_DATA + 4.
    if (v >= UNMOVED_DATA) return v + static_cast<std::uint32_t>(DUMP_SIZE);
    return map_back(v, rows);
}

Result<std::uint32_t> pointer(Image image, std::size_t addr, std::span<const Relocation> rows) {
    if (!is_converted(image)) return raw_pointer(image, addr);
    // The 32 bits come from the dump's copy of `addr` and are then translated.
    auto v = raw_pointer(image, source(image, addr, rows));
    if (!v) return v;
    return translate_value(*v, rows);
}

}  // namespace rom::regions

namespace rom {

// Defined beside the rebuild it follows, so the readers need nothing of it.
Result<std::uint32_t> pointer(Image image, std::size_t addr) {
    // Plain images are read directly; converted ones use the built-in relocation table.
    if (!regions::is_converted(image)) return raw_pointer(image, addr);
    return regions::pointer(image, addr, regions::tables().relocations);
}

}  // namespace rom
