#pragma once

// Round 1's boss for synthetic cartridges: every constant of the walker's
// routine with a distinct small value, its pose mappings with boxes, and
// round index 0's record jumping to $2A518. The "boss1" preset is the stage
// preset (whose 1-3 is a boss part) with the sound preset's rows, the boss
// palette sets and this data; the "boss-entry" preset builds on it.

#include <array>
#include <cstdint>

#include "support/cart/cartridge.hpp"

namespace support::boss1 {

inline constexpr std::size_t ROUND_INDEX = 0;
inline constexpr std::uint32_t ROUTINE = 0x2A518;
// The pose mappings 920..929; pose n's box header is (n, -n, 10 + 2n, 20 + n).
inline constexpr std::uint16_t FIRST_POSE_MAPPING = 920;
// Set 2 of the boss palette table: three palettes.
inline constexpr std::uint16_t HEALTH_SET = 2;

struct WeaponDef {
    // The operand bytes at c + 1, c + 7, c + 13, c + 19.
    std::int8_t x = 0, y = 0, half_width = 0, half_height = 0;
    std::uint16_t flag = 0;
};

struct Boss1Def {
    std::array<std::uint16_t, 10> poses{};
    std::array<std::uint8_t, 4> script_a{}, script_b{};
    std::array<std::int8_t, 56> reaction{};
    std::array<std::int8_t, 74> push{};
    std::uint8_t start_health = 0;
    std::uint16_t start_x_offset = 0, walk_delay = 0, walk_step = 0, reach = 0;
    std::uint16_t first_step_time = 0, step_time_a = 0, step_time_a_extra = 0, step_time_b = 0;
    std::uint8_t guard_timer = 0, guard_release = 0;
    std::uint16_t reel_first_pose = 0, reel_last_pose = 0;
    std::uint8_t reel_first_delay = 0, reel_pose_delay = 0;
    std::uint16_t windup_charge_pose = 0, windup_step = 0, windup_pose_delay = 0, windup_extra = 0, charge_pose = 0;
    std::uint32_t charge_speed = 0;
    std::int16_t charge_pull = 0;
    std::uint32_t speed_cap = 0;
    std::uint16_t right_stop = 0, left_stop = 0, intro_wait_1 = 0, intro_wait_2 = 0;
    std::uint8_t guard_box_margin = 0;
    std::int8_t blast_height = 0;
    std::uint16_t death_sound_interval = 0, death_fade_delay = 0, fade_steps = 0;
    std::uint8_t margin_width = 0, margin_height = 0;
    std::uint16_t action_limit = 0, flash_length = 0;
    std::uint8_t block_mark = 0, charge_block_mark = 0;
    std::array<std::uint16_t, 16> death_colours{};
    std::uint16_t health_set = HEALTH_SET;
    WeaponDef weapon_a, weapon_b;
    std::uint8_t weapon_damage = 0;
    // Effects rows (step A, step B, charge, death), a voices row (defeat) and
    // the vanish command itself.
    std::uint8_t step_a_row = 0, step_b_row = 0, charge_row = 0, death_row = 0, defeat_row = 0, vanish = 0;
};

Boss1Def default_boss1();
void write_boss1(Cartridge& cart, const Boss1Def& def);

}  // namespace support::boss1
