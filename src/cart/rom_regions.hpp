#pragma once

// Which release an image is, and the Japanese release rebuilt into the
// North-American layout.
//
// A converted Japanese image is 2 MiB: the first MiB is the Japanese game
// moved into North-American layout, the second the Japanese dump as supplied.
// It is recognised by its length and the "J" at $1F0, and by nothing else.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace rom::regions {

using Image = std::span<const std::uint8_t>;

enum class Region : std::uint8_t { NorthAmerican = 0, European = 1, Japanese = 2 };

inline constexpr std::size_t DUMP_SIZE = 0x100000;
inline constexpr std::size_t CONVERTED_SIZE = 0x200000;
inline constexpr std::size_t REGION_BYTE = 0x1F0;

inline constexpr std::uint32_t CRC_NORTH_AMERICAN = 0x5381506f;
inline constexpr std::uint32_t CRC_EUROPEAN = 0x0b6d3eb5;
inline constexpr std::uint32_t CRC_JAPANESE = 0x5b412816;

// The name shown in the start-up line.
std::string_view display_name(Region region);

// North-American bytes us_start..us_end hold the Japanese bytes from jp_start.
struct Relocation {
    std::uint32_t us_start;
    std::uint32_t us_end;  // exclusive
    std::uint32_t jp_start;

    constexpr std::uint32_t length() const { return us_end - us_start; }
};

// The data of the Japanese rebuild. The built-in tables live in
// rom_regions_data.cpp; tests hand in their own.
struct Tables {
    std::span<const Relocation> relocations;
    std::span<const std::uint32_t> word_fixups;
    std::span<const std::uint32_t> extra_word_fixups;
};

inline constexpr std::size_t RELOCATION_ROWS = 647;
inline constexpr std::size_t WORD_FIXUP_COUNT = 2179;
inline constexpr std::uint32_t RELOCATED_BYTES = 0xFAE60;

// The built-in tables.
const Tables& tables();

// Whether `t` is the whole of the rebuild's data: the row and fix-up counts and
// the bytes the rows cover. Only then may a Japanese dump be rebuilt.
bool complete(const Tables& t);

// The order rules every table obeys, complete or not: rows non-empty, ascending
// and disjoint on both sides and inside the MiB; fix-ups even, ascending and
// inside $24E..$39C5A. Returns the first rule broken.
Result<void> check(const Tables& t);

constexpr bool is_converted(Image image) {
    return image.size() == CONVERTED_SIZE && image[REGION_BYTE] == 0x4A;
}

// The release of an image: a 1 MiB dump, or the second MiB of a converted one.
Result<Region> identify(Image image);

// The image the program reads: North-American and European dumps and
// converted images unchanged, a Japanese dump rebuilt into 2 MiB. Refuses a
// Japanese dump while the built-in tables are incomplete.
Result<std::vector<std::uint8_t>> prepare(std::vector<std::uint8_t> image);

// The rebuild of a 1 MiB Japanese dump with the given tables: the rows copied
// into North-American layout, the fix-up words translated, the Japanese header
// kept, the dump appended.
Result<std::vector<std::uint8_t>> rebuild(Image jp, const Tables& t);

// Where the bytes of a North-American address lie in the image.
std::size_t source(Image image, std::size_t address);
std::size_t source(Image image, std::size_t address, std::span<const Relocation> rows);

// `rom::pointer` with the given relocation rows.
Result<std::uint32_t> pointer(Image image, std::size_t addr, std::span<const Relocation> rows);

// A Japanese 24-bit value mapped back to its North-American address.
std::uint32_t translate_value(std::uint32_t v, std::span<const Relocation> rows);

}  // namespace rom::regions
