#pragma once

// The tables and pose classes the hero's tick decides by. The tick itself, one
// function per behaviour, is in game/movement/player/tick.hpp.

#include "movement/player/event.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace movement::player {

namespace update {

// The class the physics decides by: the powered and follow-up variants of a
// pose act as the plain one.
std::uint32_t decision_pose(std::uint32_t pose);
// The poses from which a pressed Attack may start an attack.
bool attack_allowed(std::uint32_t pose, bool grounded0, bool finished);
// Pixels per tick of the thrown sequence by counter / 64.
std::int32_t thrown_speed(std::uint16_t counter);
// What a forced action writes: pose, held and pressed masks, and the highest
// frame index whose counter is kept.
struct Override {
    std::uint32_t pose;
    std::uint16_t held;
    std::uint16_t pressed;
    std::uint16_t last_index;
};
std::optional<Override> override_for(event::PlayerEvent action);
// The nearest multiple of 8 pixels, in 24.8.
std::int32_t snap8(std::int32_t y);
// Poses in which no ninjutsu is cast.
bool refuses_ninjutsu(std::uint32_t pose);
// Poses a Jump press starts a jump from.
bool allows_jump(std::uint32_t pose, std::uint16_t frame_index);
// The attack request a pose makes of combat, if any.
std::optional<std::uint8_t> attack_kind(std::uint32_t pose, bool grounded0, bool down);

inline bool any_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

inline bool in_range(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }

inline std::uint8_t saturating_inc(std::uint8_t v) { return v == 255 ? 255 : static_cast<std::uint8_t>(v + 1); }

inline std::int32_t sign(std::int32_t v) { return (v > 0) - (v < 0); }

inline constexpr std::array<std::int32_t, 4> STANDING_PROBES = {1, 24, 40, 56};
inline constexpr std::array<std::int32_t, 3> CROUCHED_PROBES = {1, 24, 40};
inline constexpr std::array<std::int32_t, 2> COMPACT_PROBES = {1, 17};

}  // namespace update

}  // namespace movement::player
