#pragma once

// The Hydra's data for synthetic cartridges: its scripts, records, operands,
// patch lists, plane cues and colours. The "boss3" preset is the stage preset
// (whose 3-3 boss part draws the Hydra's planes) with round index 2's boss
// record, its Boss_Jumps entry to $2BFF2 and this data. The segment, mouth,
// head and puppet records and the head mapping are the part data every stage
// image carries (support/cart/boss_presets/bosses.hpp); the health palettes are the stage
// preset's colour lines `HEALTH_LINE` + i, and rest x ($2C1FA) and rise y
// ($2C302) are the stage preset's, which draws the Hydra's plane from them.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/cart/boss_presets/bosses.hpp"
#include "support/cart/cartridge.hpp"

namespace support::boss3 {

inline constexpr std::size_t ROUND_INDEX = 2;
inline constexpr std::uint32_t ROUTINE = 0x2BFF2;
inline constexpr std::uint16_t HEALTH_LINE = 70;
// The voices-table rows the hurt and fall bytes select.
inline constexpr std::uint8_t HURT_ROW = 5;
inline constexpr std::uint8_t FALL_ROW = 7;

struct Launch {
    std::uint32_t vx = 0, vy = 0;
    std::int16_t ax = 0, ay = 0, dx = 0, dy = 0;
};

struct Data {
    // Written as given: a script needs its own end byte (bit 7 set).
    std::array<std::vector<std::uint8_t>, 4> scripts;
    // Colour line ids of the 16 health palettes.
    std::array<std::uint16_t, 16> health_lines{};
    // Written with a 0 terminator.
    std::array<std::vector<std::uint32_t>, 2> patch_lists;
    // The body (its mapping is the hit box's), the third segment, the
    // fireball and the drool art.
    bosses::PieceDef body, third_segment, fireball, drool_art;
    bosses::BoxHeader body_box{};
    std::uint32_t start_x = 0, start_y = 0;
    std::array<std::pair<std::int16_t, std::int16_t>, 8> death_shake{};
    std::array<std::uint16_t, 4> wait_by_level{}, breath_by_level{}, drool_by_level{};
    std::array<Launch, 3> launches{};
    std::array<std::uint8_t, 32> bands{};
    std::array<std::uint16_t, 16> fire_colours{}, calm_colours{};
    std::uint32_t lunge_gravity = 0, lunge_floor = 0, head_rest_y = 0;
    // The whole long whose high word is the head's drool offset.
    std::uint32_t head_drool_long = 0;
    std::int16_t lunge_vx = 0;
    std::uint16_t lunge_land_x = 0, chase_back = 0, hurt_delay = 0, kill_drool = 0, puppet_dy = 0;
    std::uint16_t breath_sound_at = 0, head_reach = 0, head_speed = 0;
    std::uint16_t cursor_start = 0, wobble_rest = 0, wobble_hit = 0, drool_mapping = 0;
    // Whole words whose low bytes are the counts.
    std::uint16_t breath_delay = 0, fire_ticks = 0, fire_life = 0, band_start = 0, head_hold = 0;
    std::uint8_t chase_min = 0, sound_drool = 0, sound_throw = 0, sound_breath = 0, sound_fire = 0;
    std::uint8_t hurt_row = HURT_ROW, fall_row = FALL_ROW;
    std::array<std::uint32_t, 3> plane_cues{};
};

// A whole fight with distinct values everywhere.
Data default_data();
void write_data(Cartridge& cart, const Data& data);

}  // namespace support::boss3
