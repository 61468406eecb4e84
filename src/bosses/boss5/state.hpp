#pragma once

// Where the round-5 boss and its parts keep their fight state in the object's
// work area (twenty longs). The parts read the boss's commands through the
// snapshot, which carries the same words.

#include <cstddef>
#include <cstdint>

#include "base/wrap.hpp"
#include "play/objects.hpp"

namespace bosses::boss5 {

namespace work {

// The boss.
inline constexpr std::size_t ANCHOR_X = 0;
inline constexpr std::size_t ANCHOR_Y = 1;
inline constexpr std::size_t HOP_PAUSE = 2;
// Script number × 256 + index in the script.
inline constexpr std::size_t STEP = 3;
// Ticks in the current routine.
inline constexpr std::size_t COUNT = 4;
// Commands for the parts: the command in the low 4 bits, a sequence number
// above them.
inline constexpr std::size_t UPPER_COMMAND = 5;
inline constexpr std::size_t LOWER_COMMAND = 6;
inline constexpr std::size_t HURT_LEVEL = 7;
inline constexpr std::size_t FLASH = 8;
inline constexpr std::size_t SAVED_FACING = 9;
inline constexpr std::size_t DRAW_COUNT = 10;
inline constexpr std::size_t SHAKE = 11;

// A part.
inline constexpr std::size_t SEEN_COMMAND = 0;
inline constexpr std::size_t COMMAND_COUNT = 1;
inline constexpr std::size_t SWEEP_ANGLE = 2;
inline constexpr std::size_t SWEEP_PHASE = 3;
inline constexpr std::size_t BEAM_COUNT = 4;
inline constexpr std::size_t PART_FACING = 5;

// A work word of the object.
inline std::int32_t& at(play::objects::Enemy& object, std::size_t word) { return object.work[word]; }
inline std::int32_t at(const play::objects::Enemy& object, std::size_t word) { return object.work[word]; }

}  // namespace work

// The script the sequencer runs: the step word's high byte.
inline std::int32_t script_of(const play::objects::Enemy& object) {
    return wrap::asr(work::at(object, work::STEP), 8);
}
inline bool in_script(const play::objects::Enemy& object, std::int32_t script) {
    return script_of(object) == script;
}

// Part commands.
inline constexpr std::uint32_t CHARGE = 1;
inline constexpr std::uint32_t SWEEP = 2;
inline constexpr std::uint32_t PHASE_CHANGE = 3;
inline constexpr std::uint32_t LAUNCH = 1;

// The tags the boss and its parts keep in their shots' lifetime words.
inline constexpr std::uint16_t TAG_HELD = 0;
inline constexpr std::uint16_t TAG_LAUNCHED = 1;
inline constexpr std::uint16_t TAG_BEAM = 2;
inline constexpr std::uint16_t TAG_RUBBLE = 4;

// The sweep runs on angles of 1024 a turn from the middle, 256.
inline constexpr std::int32_t SWEEP_MIDDLE = 256;
// The parts' routine: up to 47 the upper part, above it the lower part.
inline constexpr std::uint16_t LOWER_ROUTINE = 48;

// The command word after `word` carrying `command`: a new sequence number,
// so that a part sees it as new even when the command repeats.
constexpr std::int32_t next_command(std::int32_t word, std::uint32_t command) {
    return static_cast<std::int32_t>(((static_cast<std::uint32_t>(word) & ~0xFu) + 16u) + command);
}

}  // namespace bosses::boss5
