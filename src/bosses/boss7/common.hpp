#pragma once

// Small steps every routine of the round-7 boss shares: its animation word,
// its program word and the effect kinds it pushes.

#include <cstdint>

#include "base/wrap.hpp"
#include "bosses/boss7/work.hpp"
#include "play/objects.hpp"

namespace bosses::boss7 {

inline constexpr std::uint8_t DEBRIS_KIND = 12;
inline constexpr std::uint8_t SHADOW_KIND = 13;
inline constexpr std::uint8_t AFTER_IMAGE_KIND = 29;

inline bool ended(const combat::objects::Enemy& o) { return (work::bits(o, work::FLAGS) & flag::ENDED) != 0; }
inline std::uint32_t ticks_left(const combat::objects::Enemy& o) {
    return (work::bits(o, work::ANIMATION) >> 16) & 0xFFu;
}
inline std::uint32_t frame_index(const combat::objects::Enemy& o) {
    return (work::bits(o, work::ANIMATION) >> 8) & 0xFFu;
}
// Whether `mapping` shows on its frame's last tick.
inline bool last_tick(const combat::objects::Enemy& o, std::uint16_t mapping) {
    return o.mapping == mapping && ticks_left(o) == 1;
}
// A new animation word, played from its first frame on the next step.
inline void set_animation(combat::objects::Enemy& o, std::int32_t word) {
    o.work[work::ANIMATION] = word;
    work::set_bits(o, work::FLAGS, work::bits(o, work::FLAGS) | flag::RESTART);
}
inline void set_flags(combat::objects::Enemy& o, std::uint32_t set, std::uint32_t clear = 0) {
    work::set_bits(o, work::FLAGS, (work::bits(o, work::FLAGS) & ~clear) | set);
}
inline bool has(const combat::objects::Enemy& o, std::uint32_t bits) {
    return (work::bits(o, work::FLAGS) & bits) != 0;
}
inline bool program_running(const combat::objects::Enemy& o) {
    return program::number(work::bits(o, work::OBJECT_STATE)) != 0;
}
// Starts attached-object program `number` at (x, y).
inline void start_program(combat::objects::Enemy& o, std::uint32_t number, std::int32_t x, std::int32_t y,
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
