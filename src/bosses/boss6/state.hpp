#pragma once

// Where the doorway figure keeps its fight in the boss object: the work
// words, the routine numbers, and the small steps its files share on them.

#include <cstddef>
#include <cstdint>

#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace bosses::boss6 {

// Work words of the boss object.
namespace work {
inline constexpr std::size_t STATION = 0;
inline constexpr std::size_t DECOY_STATION = 1;
inline constexpr std::size_t GUARD = 2;
inline constexpr std::size_t DECOY_FACING = 3;
inline constexpr std::size_t BEATEN = 4;
inline constexpr std::size_t PREVIOUS = 5;
inline constexpr std::size_t COUNT = 6;
inline constexpr std::size_t RISEN = 7;
inline constexpr std::size_t FLASH = 8;
inline constexpr std::size_t DECOY_OPEN = 9;
inline constexpr std::size_t DECOY_FADE = 10;
inline constexpr std::size_t DEBRIS_COUNT = 11;
inline constexpr std::size_t DUST_COUNT = 12;
}  // namespace work

// Routines.
inline constexpr std::uint16_t SETUP = 0;
inline constexpr std::uint16_t ENTRY = 4;
inline constexpr std::uint16_t STAND = 8;
inline constexpr std::uint16_t VANISH = 12;
inline constexpr std::uint16_t MOVE = 16;
inline constexpr std::uint16_t APPEAR = 20;
inline constexpr std::uint16_t NEEDLES = 24;
inline constexpr std::uint16_t CLIMB = 28;
inline constexpr std::uint16_t ROCKS = 32;
inline constexpr std::uint16_t LEAP = 36;
inline constexpr std::uint16_t PAUSE = 40;
inline constexpr std::uint16_t EXPLODE = 44;
inline constexpr std::uint16_t CRUMBLE = 48;
inline constexpr std::uint16_t INTERLUDE = 52;
inline constexpr std::uint16_t BLINK_OUT = 56;
inline constexpr std::uint16_t RECOIL = 60;
inline constexpr std::uint16_t HURT = 128;
inline constexpr std::uint16_t FATAL = 132;

inline std::int32_t& word(play::objects::Enemy& o, std::size_t i) { return o.work[i]; }

// The first phase runs until the interlude sets phase 2.
inline bool first_phase(const play::objects::Enemy& o) { return o.step <= 1; }

// An effect as the boss pushes it: the byte after the kind is 1.
inline play::objects::Effect effect(std::uint8_t kind) {
    play::objects::Effect e = play::objects::Effect::pushed(kind);
    e.kind_arg = 1;
    return e;
}

inline void go(play::objects::Enemy& o, std::uint16_t routine) {
    o.routine = routine;
    word(o, work::COUNT) = 0;
}

inline void flip(std::uint8_t& facing) { facing = facing != 0 ? 0 : 1; }
inline void flip(std::int32_t& facing) { facing = facing != 0 ? 0 : 1; }

}  // namespace bosses::boss6
