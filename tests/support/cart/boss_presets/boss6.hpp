#pragma once

// The round-6 boss's data for synthetic cartridges: the tables and words the
// doorway figure's routine reads. The "boss6" preset is the stage preset
// (whose 6-3 part is the boss part) with round index 5's boss record, its
// Boss_Jumps entry to $31BB0 and this data. The sound bytes name rows of the
// "sound" preset's effects table; the health colours are set 2 of the
// "boss-palettes" preset.

#include <array>
#include <cstdint>
#include <utility>

#include "support/cart/cartridge.hpp"

namespace support::boss6 {

inline constexpr std::size_t ROUND_INDEX = 5;
inline constexpr std::uint32_t ROUTINE = 0x31BB0;

using Palette = std::array<std::uint16_t, 16>;

struct Data {
    std::uint16_t base_mapping = 0;
    std::array<std::pair<std::uint16_t, std::uint16_t>, 6> stations{};
    std::array<std::uint8_t, 30> choices{};
    std::array<std::uint8_t, 16> needle_mappings{};
    std::array<std::uint16_t, 6> rock_frames{};
    std::array<Palette, 9> entry_palettes{};
    std::array<std::uint8_t, 6> station_facing{};
    // Bytes added to the base mapping. The turn list starts on the rise's
    // last eight bytes: only its other sixteen follow.
    std::array<std::uint8_t, 88> rise{};
    std::array<std::uint8_t, 16> turn_rest{};
    std::array<std::uint8_t, 36> emerge{};
    std::array<std::uint8_t, 44> needle_frames{};
    std::array<std::uint8_t, 56> throw_frames{};
    std::array<std::uint8_t, 6> next_routines{};
    std::array<std::uint8_t, 8> needle_plan{};
    std::array<std::uint8_t, 16> needle_flags{};
    std::array<std::int8_t, 4> needle_dx{}, needle_dy{};
    std::uint8_t health_byte = 0;
    std::uint16_t phase_word = 0, health_set = 0, flash_ticks = 0;
    std::uint16_t rise_ticks = 0, rise_speed = 0;
    std::uint8_t needle_damage = 0, rock_damage = 0, spike_damage = 0;
    // Rows of the effects table.
    std::array<std::uint8_t, 9> sound_rows{};
    Palette death_colours{};
};

// Six doorways, every frame list distinct, a rise of 40 ticks at one pixel a
// tick, health 6 + 12, and sounds in effect rows 10..18.
Data default_data();
void write_data(Cartridge& cart, const Data& data);

}  // namespace support::boss6
