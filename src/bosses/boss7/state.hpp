#pragma once

// Where the round-7 boss keeps its fight state in the object's work area
// (twenty longs), the bits of its flag, counter and program words, and the
// small steps its files share on them.

#include <cstddef>
#include <cstdint>

#include "base/wrap.hpp"
#include "play/objects.hpp"
#include "play/objects.hpp"

namespace bosses::boss7 {

namespace work {

// Step of routines 8, 16, 24 and 28.
inline constexpr std::size_t SUB = 0;
// Countdown or counter of the current step.
inline constexpr std::size_t TIMER = 1;
// Bits 2..7 the animation number, 8..15 the frame index, 16..23 the ticks
// left on the frame.
inline constexpr std::size_t ANIMATION = 2;
// y × 65536 + (x AND 0xFFFF) of the attached-object program.
inline constexpr std::size_t OBJECT_ORIGIN = 3;
// Bits 16..19 the program (0 none), bit 20 mirrored, bits 0..15 its ticks.
inline constexpr std::size_t OBJECT_STATE = 4;
inline constexpr std::size_t FLAGS = 5;
inline constexpr std::size_t STAMINA = 6;
// Step inside attacks 20 and 24.
inline constexpr std::size_t ATTACK_STEP = 7;
inline constexpr std::size_t GUARD_TIME = 8;
inline constexpr std::size_t PROGRAM_STEP = 9;
// Bits 8..11 the white level, 12..15 the shine level.
inline constexpr std::size_t PHASE_BITS = 10;
// Bits 0..3 parries in a row, 4..7 hits in a row, 8..15 the hit-series
// countdown, 16..23 the clank cooldown, 24..25 the attack alternation.
inline constexpr std::size_t COUNTERS = 11;
// The words of the shine signal; `SHINE_STEP` is also the volley index.
inline constexpr std::size_t SHINE = 12;
inline constexpr std::size_t SHINE_STEP = 13;
// The shine's direction; the count of volleys and of the dying sound period.
inline constexpr std::size_t TOGGLE = 14;

inline std::int32_t& at(play::objects::Enemy& object, std::size_t word) { return object.work[word]; }
inline std::int32_t at(const play::objects::Enemy& object, std::size_t word) { return object.work[word]; }

inline std::uint32_t bits(const play::objects::Enemy& object, std::size_t word) {
    return static_cast<std::uint32_t>(object.work[word]);
}
inline void set_bits(play::objects::Enemy& object, std::size_t word, std::uint32_t value) {
    object.work[word] = static_cast<std::int32_t>(value);
}

}  // namespace work

// Bits of the flags word.
namespace flag {
inline constexpr std::uint32_t ARMED = 1u << 0;
inline constexpr std::uint32_t DEFAULT_PARRY = 1u << 1;
inline constexpr std::uint32_t END_AT_LANDING = 1u << 2;
inline constexpr std::uint32_t RESTART = 1u << 3;
inline constexpr std::uint32_t ENDED = 1u << 4;
inline constexpr std::uint32_t STRUCK = 1u << 5;
inline constexpr std::uint32_t PENDING = 1u << 6;
inline constexpr std::uint32_t SECOND_PHASE = 1u << 7;
inline constexpr std::uint32_t FINAL_ATTACK = 1u << 8;
inline constexpr std::uint32_t RETREAT_USED = 1u << 9;
inline constexpr std::uint32_t LUNGING = 1u << 10;
inline constexpr std::uint32_t STAMINA_PHASE = 1u << 11;
// Bits 8 and 10 make the boss immune.
inline constexpr std::uint32_t IMMUNE = FINAL_ATTACK | LUNGING;
// The weapon marks: bit 11 + kind.
constexpr std::uint32_t weapon(std::uint32_t kind) { return 1u << (11u + kind); }
}  // namespace flag

// Routine numbers.
namespace routine {
inline constexpr std::uint16_t START = 0;
inline constexpr std::uint16_t DROP_IN = 4;
inline constexpr std::uint16_t SHINE = 8;
inline constexpr std::uint16_t DECIDE = 12;
inline constexpr std::uint16_t ATTACK = 16;
inline constexpr std::uint16_t PARRY = 20;
inline constexpr std::uint16_t PHASE_CHANGE = 24;
inline constexpr std::uint16_t TELEPORT = 28;
inline constexpr std::uint16_t KNOCKED_BACK = 32;
inline constexpr std::uint16_t DYING = 36;
inline constexpr std::uint16_t CAUGHT = 40;
inline constexpr std::uint16_t END = 44;
}  // namespace routine

// The attached-object programs.
namespace program {
inline constexpr std::uint32_t SWORD_TRAIL = 1;
inline constexpr std::uint32_t ENERGY = 2;
inline constexpr std::uint32_t CHAIN = 3;
inline constexpr std::uint32_t HOOK = 4;
inline constexpr std::uint32_t EFFECT = 5;
inline constexpr std::uint32_t MIRRORED = 1u << 20;
constexpr std::uint32_t number(std::uint32_t state) { return (state >> 16) & 0xFu; }
}  // namespace program

// The health the boss shows until its stamina phase: hits do not wear it down.
inline constexpr std::uint16_t HELD_HEALTH = 0x4000;
// The player pose the guard answers by pushing the player back.
inline constexpr std::uint8_t GUARD_POSE = 29;

// Small steps every routine shares: its animation word, its program word and
// the effect kinds it pushes.
inline constexpr std::uint8_t DEBRIS_KIND = 12;
inline constexpr std::uint8_t SHADOW_KIND = 13;
inline constexpr std::uint8_t AFTER_IMAGE_KIND = 29;

inline bool ended(const play::objects::Enemy& o) { return (work::bits(o, work::FLAGS) & flag::ENDED) != 0; }
inline std::uint32_t ticks_left(const play::objects::Enemy& o) {
    return (work::bits(o, work::ANIMATION) >> 16) & 0xFFu;
}
inline std::uint32_t frame_index(const play::objects::Enemy& o) {
    return (work::bits(o, work::ANIMATION) >> 8) & 0xFFu;
}
// Whether `mapping` shows on its frame's last tick.
inline bool last_tick(const play::objects::Enemy& o, std::uint16_t mapping) {
    return o.mapping == mapping && ticks_left(o) == 1;
}
// A new animation word, played from its first frame on the next step.
inline void set_animation(play::objects::Enemy& o, std::int32_t word) {
    o.work[work::ANIMATION] = word;
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
}
inline void set_flags(play::objects::Enemy& o, std::uint32_t set, std::uint32_t clear = 0) {
    work::set_bits(o, work::FLAGS, (work::bits(o, work::FLAGS) & ~clear) | set);
}
inline bool has(const play::objects::Enemy& o, std::uint32_t bits) {
    return (work::bits(o, work::FLAGS) & bits) != 0;
}
inline bool program_running(const play::objects::Enemy& o) {
    return program::number(work::bits(o, work::OBJECT_STATE)) != 0;
}
// Starts attached-object program `number` at (x, y).
inline void start_program(play::objects::Enemy& o, std::uint32_t number, std::int32_t x, std::int32_t y,
                          bool mirrored) {
    o.work[work::PROGRAM_STEP] = 0;
    work::set_bits(o, work::OBJECT_ORIGIN,
                   (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu));
    work::set_bits(o, work::OBJECT_STATE, (mirrored ? program::MIRRORED : 0u) | (number << 16));
}
inline std::int32_t distance(std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{a} - b;
    return static_cast<std::int32_t>(d < 0 ? -d : d);
}

}  // namespace bosses::boss7
