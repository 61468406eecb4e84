#pragma once

// The cartridge's object-motion idioms the enemy routines share: stopping and
// removing an object, 16.16 values, the counters' wrapping arithmetic and the
// shared sine table.

#include <cstdint>

#include "base/wrap.hpp"
#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace enemies {

inline void stop(play::objects::Enemy& o) { o.vx = o.vy = o.ax = o.ay = 0; }

// Gone for good: state 7, not lingering, nothing drawn, no motion.
inline void finish(play::objects::Enemy& o) {
    o.state = play::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    stop(o);
}

// Whole pixels as a 16.16 value.
constexpr std::int32_t px(std::int32_t pixels) { return wrap::shl32(pixels, 16); }

// The integer part of a 16.16 value.
constexpr std::int32_t whole(std::int32_t v) { return wrap::asr(v, 16); }

// A new integer part, the fraction kept.
constexpr std::int32_t with_whole(std::int32_t v, std::int32_t pixels) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(pixels) << 16) |
                                     (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// |a - b| without overflow.
constexpr std::int64_t distance(std::int64_t a, std::int64_t b) { return a > b ? a - b : b - a; }

// Both negative or both not: the routines' EOR-and-branch test.
constexpr bool same_sign(std::int32_t a, std::int32_t b) { return (a < 0) == (b < 0); }

constexpr std::int32_t add(std::int32_t a, std::int32_t b) { return wrap::add32(a, b); }
constexpr std::int32_t minus_one(std::int32_t v) { return wrap::add32(v, -1); }

// The work longs count down by one, wrapping; the new value.
constexpr std::int32_t dec(std::int32_t& v) { return v = minus_one(v); }

// Word counters of the routines: one less, wrapping at 16 bits, read signed.
constexpr std::int32_t count_down(std::int32_t v) {
    return wrap::signed16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) - 1u));
}

constexpr std::uint8_t bit(std::uint32_t value, unsigned n) { return static_cast<std::uint8_t>((value >> n) & 1u); }

// The shared sine table, 1024 steps to a turn.
inline std::int32_t sine(const ctx::Ctx& ctx, std::uint32_t angle) { return ctx.shared.sine.values[angle & 0x3FFu]; }
inline std::int32_t cosine(const ctx::Ctx& ctx, std::uint32_t angle) { return sine(ctx, angle + 256u); }

}  // namespace enemies
