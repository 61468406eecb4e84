// The data of the Japanese rebuild.
//
// The complete relocation table has 647 rows covering $FAE60 North-American
// bytes, and the complete fix-up list 2179 word addresses. This build holds
// only the rows below (their row numbers in the full table in the comments)
// and none of the main fix-ups, so `complete` is false and a Japanese dump is
// refused rather than rebuilt wrongly. Filling the two arrays is all it takes
// to enable the rebuild; `check` and the tests guard their order rules.

#include "cart/rom_regions.hpp"

#include <array>

#include "cart/addresses.hpp"

namespace rom::regions {
namespace {

constexpr std::array<Relocation, 10> RELOCATIONS{{
    {0x00000, 0x00A86, 0x00000},  // row 0
    {0x00B86, 0x00BCC, 0x00A86},  // row 1
    {0x00C0C, 0x01E18, 0x00ACC},  // row 2
    {0x01E24, 0x02020, 0x01CD8},  // row 3
    {0x0202C, 0x08028, 0x01ED6},  // row 4
    {0x086C4, 0x0A420, 0x082B0},  // row 10
    {0x0A42E, 0x0A62E, 0x0A00C},  // row 11
    {0xB0E34, 0xE2F1A, 0xB0DDE},  // row 641
    {0xE2F5C, 0xFD44E, 0xE2F06},  // row 645
    {0xFD586, 0xFF2A8, 0xFD3F8},  // row 646
}};

// Places of 16-bit absolute addresses in the rebuilt code, $24E..$39C5A.
constexpr std::array<std::uint32_t, 0> WORD_FIXUPS{};

// Two more places, patched after the main list.
constexpr std::array<std::uint32_t, 2> EXTRA_WORD_FIXUPS{rom::address::SCROLL_ROUTINES, 0xA5D8};

constexpr Tables TABLES{RELOCATIONS, WORD_FIXUPS, EXTRA_WORD_FIXUPS};

}  // namespace

const Tables& tables() { return TABLES; }

}  // namespace rom::regions
