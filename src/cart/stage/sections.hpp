#pragma once

// The cartridge's section records: one 16-word record per part of a substage.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace stage::sections {

// Pointers per round to the part-table blocks (32 bytes per substage).
inline constexpr std::uint32_t PART_TABLES = 0x4AB36;
// Pointers per round to the per-substage lists of object-record pointers.
inline constexpr std::uint32_t OBJECT_LISTS = 0x41EFA;
inline constexpr unsigned MAX_SECTIONS = 8;

struct Section {
    std::array<std::uint16_t, 16> words{};  // as stored
    std::uint32_t address = 0;              // of the record
    std::uint32_t part_table = 0;           // the part's layout
    std::uint32_t object_records = 0;       // the part's object list
    std::array<std::int32_t, 4> values{};   // words 0..3: camera start x, y; player start x, y
    std::pair<std::int32_t, std::int32_t> exit{};            // words 5, 6, pixels
    std::pair<std::int32_t, std::int32_t> handoff_origin{};  // words 9, 10
    std::int32_t word12 = 0;
    std::uint16_t flags = 0;  // word 4
    std::uint16_t mode = 0;   // word 7

    // Word i sign-extended.
    std::int32_t decoded(std::size_t i) const { return static_cast<std::int16_t>(words[i]); }

    // Whether the hero at pixel position (x, y) has reached this section's exit;
    // `mode` is the section's own mode word.
    bool exit_reached(std::int32_t x, std::int32_t y, std::uint16_t mode) const;
    // The hero's 24.8 position carried into this section: the sub-pixel and the
    // position within a 512-pixel window are kept, moved to the section's origin.
    std::pair<std::int32_t, std::int32_t> handoff_player_fixed8(std::int32_t x, std::int32_t y) const;

    friend bool operator==(const Section&, const Section&) = default;
};

// The sections of a substage, in part order (indices from 0).
Result<std::vector<Section>> sections(rom::Image image, unsigned round_index, unsigned substage_index);

}  // namespace stage::sections
