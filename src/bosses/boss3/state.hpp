#pragma once

// The Hydra's working state and where the boss object keeps it between
// ticks. Work words 0..6 are read by the part objects through the snapshot,
// so their packing is fixed: body x and y (16.16), the neck phase and wobble,
// head x and y (16.16), the head's state, hold and drool counter, and the
// mouth's state, opening and recoil counter.

#include <cstddef>
#include <cstdint>

#include "base/wrap.hpp"

#include "play/objects.hpp"
#include "play/objects.hpp"

namespace bosses::boss3 {

namespace work {

inline constexpr std::size_t BODY_X = 0;
inline constexpr std::size_t BODY_Y = 1;
// Low half the neck phase, high half the wobble.
inline constexpr std::size_t NECK = 2;
inline constexpr std::size_t HEAD_X = 3;
inline constexpr std::size_t HEAD_Y = 4;
// Byte 0 the head state, byte 1 the hold counter, high half the drool counter.
inline constexpr std::size_t HEAD = 5;
// Byte 0 the mouth state, byte 1 the opening, byte 2 the recoil counter.
inline constexpr std::size_t MOUTH = 6;
// Bit 0 attack, bit 1 breathe, bit 2 fireball, byte 1 the hit lock.
inline constexpr std::size_t FLAGS = 7;

}  // namespace work

// Head states.
inline constexpr std::uint8_t HEAD_REST = 60;
inline constexpr std::uint8_t HEAD_STRIKE = 64;
inline constexpr std::uint8_t HEAD_DROOL = 68;
inline constexpr std::uint8_t HEAD_RETREAT = 72;
inline constexpr std::uint8_t HEAD_DYING_RISE = 100;
inline constexpr std::uint8_t HEAD_DYING_FALL = 104;
// Mouth states.
inline constexpr std::uint8_t MOUTH_FIREBALL = 40;
inline constexpr std::uint8_t MOUTH_DEAD = 56;
inline constexpr std::uint8_t MOUTH_CLOSED = 76;
inline constexpr std::uint8_t MOUTH_OPENING = 80;
inline constexpr std::uint8_t MOUTH_BREATH = 84;
inline constexpr std::uint8_t MOUTH_COOLING = 88;

struct HydraState {
    std::int32_t body_x = 0;
    std::int32_t body_y = 0;
    std::uint16_t angle = 0;
    std::uint16_t wobble = 0;
    std::int32_t head_x = 0;
    std::int32_t head_y = 0;
    std::uint8_t head_state = 0;
    std::uint8_t head_hold = 0;
    std::int16_t head_drool_timer = 0;
    std::uint8_t mouth_state = 0;
    std::uint8_t mouth_open = 0;
    std::uint8_t fire_timer = 0;
    bool attack = false;
    bool breathe = false;
    bool fireball_live = false;
    std::uint8_t hit_lock = 0;
    // The object's velocity and acceleration.
    std::int32_t pace = 0;
    std::int32_t fall_speed = 0;
    std::int32_t drool_timer = 0;
    std::int32_t breath_timer = 0;
    // The object's home x: low half the script cursor, high half the hurt
    // sound's countdown.
    std::uint16_t cursor = 0;
    std::int16_t hurt_timer = 0;
    // Bytes 0 and 1 of the object's home y.
    std::uint8_t flash_timer = 0;
    std::uint8_t band = 0;
    // Bytes 0..3 of the object's word after home y.
    std::uint8_t shake = 0;
    std::uint8_t patch_tick = 0;
    std::uint8_t throw_timer = 0;
    std::uint8_t cycle_tick = 0;

    static HydraState load(const play::objects::Enemy& object);
    void store(play::objects::Enemy& object) const;

    friend bool operator==(const HydraState&, const HydraState&) = default;
};

// Whole pixels of a 16.16 value, and pixels as 16.16.
inline std::int32_t whole(std::int32_t v) { return wrap::asr(v, 16); }
inline std::int32_t pixels(std::int32_t v) { return wrap::shl32(v, 16); }
inline std::int32_t plus_pixels(std::int32_t v, std::int32_t n) { return wrap::add32(v, pixels(n)); }
// The whole-pixel part replaced, the fraction kept.
inline std::int32_t with_whole(std::int32_t v, std::int32_t w) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(w) << 16) | (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

}  // namespace bosses::boss3
