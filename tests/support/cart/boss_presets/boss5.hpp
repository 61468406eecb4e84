#pragma once

// The round-5 boss's data for synthetic cartridges: its seven scripts and the
// tables and words its routine reads. The "boss5" preset is the stage preset
// (whose 5-3 boss part draws the mech plane) with round index 4's boss
// record, its Boss_Jumps entry to $30654 and this data. The sound bytes it
// reads sit in the sound-test rows of the "sound" preset, and its hurt and
// charge colours are the stage preset's colour lines 59 and 67.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support::boss5 {

inline constexpr std::size_t ROUND_INDEX = 4;
inline constexpr std::uint32_t ROUTINE = 0x30654;

struct Data {
    // Each written with a $FF end byte (none for a script of 16 or more).
    std::array<std::vector<std::uint8_t>, 7> scripts;
    std::array<std::uint16_t, 16> death_palette{};
    std::array<std::uint16_t, 4> waits{};
    std::array<std::uint8_t, 4> choices{};
    std::uint8_t health_minus_one = 0;
    std::array<std::uint16_t, 2> rubble_mappings{};
    std::uint8_t rubble_damage = 0;
    std::uint16_t turn_word = 0, rubble_flags = 0;
    std::array<std::pair<std::int16_t, std::int16_t>, 3> blast_points{};
    std::uint16_t hurt_threshold = 0, hurt_step = 0;
    std::uint8_t tint_byte = 0;
    std::array<std::uint8_t, 20> shake{};
};

// A whole fight: an opening, two phases, the change between them, a wait
// script and the death, with distinct values everywhere else.
Data default_data();
void write_data(Cartridge& cart, const Data& data);

}  // namespace support::boss5
