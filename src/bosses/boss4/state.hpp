#pragma once

#include <cstddef>
#include <cstdint>

#include "play/objects.hpp"

namespace bosses::boss4 {

// Where the fight keeps its state in the boss object's work area; the hit
// mode is the object's `step` byte and the tick count its `timer_b`.
namespace work {
inline constexpr std::size_t TIMER = 0;
inline constexpr std::size_t PHASE = 1;
inline constexpr std::size_t SWAY_X = 2;
inline constexpr std::size_t SWAY_X_PHASE = 3;
inline constexpr std::size_t SWAY_Y = 4;
inline constexpr std::size_t SWAY_Y_PHASE = 5;
inline constexpr std::size_t FLASH = 6;
inline constexpr std::size_t DRIFT = 7;
inline constexpr std::size_t REACH_VALUE = 8;
inline constexpr std::size_t REACH_X = 9;
inline constexpr std::size_t REACH_Y = 10;
inline constexpr std::size_t BOX_FROM_PART = 11;
inline constexpr std::size_t POOL = 12;
}  // namespace work

// The effect fields a part keeps its state in.
inline std::uint16_t& part_state(play::objects::Effect& e) { return e.timers[0]; }
inline std::uint16_t& part_flash(play::objects::Effect& e) { return e.timers[1]; }
// Bit 3 destroyed, bit 11 shielded (not a hit target).
inline constexpr std::uint16_t DESTROYED = 0x0008;
inline constexpr std::uint16_t SHIELDED = 0x0800;

}  // namespace bosses::boss4
