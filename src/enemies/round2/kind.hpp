#pragma once

// What the round-2 kinds have in common: the contract answers they share, the
// cartridge's object-motion idioms their routines use, and the readers their
// loaders take constants with.

#include <cstdint>

#include "base/result.hpp"
#include "base/wrap.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round2 {

// `hit` has no caller; the round's kinds answer it as `hit_by`, and their
// answer never depends on the code or the damage.
class Kind : public Behavior {
public:
    std::uint8_t hit(const combat::objects::Enemy& object) const final { return reaction(object); }
    std::uint8_t hit_by(const combat::objects::Enemy& object, std::uint16_t, std::uint8_t) const final {
        return reaction(object);
    }

protected:
    virtual std::uint8_t reaction(const combat::objects::Enemy& object) const = 0;
};

// Reaction codes.
inline constexpr std::uint8_t PASSES = 0;
inline constexpr std::uint8_t DEFAULT = 3;
inline constexpr std::uint8_t HURT = 4;
inline constexpr std::uint8_t HURT_QUIETLY = 6;

// Gone for good: state 7, not lingering, nothing drawn, no motion.
inline void remove(combat::objects::Enemy& o) {
    o.state = combat::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    o.vx = o.vy = o.ax = o.ay = 0;
}

inline void stop(combat::objects::Enemy& o) { o.vx = o.vy = o.ax = o.ay = 0; }

// Whole pixels as a 16.16 value.
constexpr std::int32_t px(std::int32_t pixels) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pixels) << 16);
}

// The integer part of a 16.16 value.
constexpr std::int32_t whole(std::int32_t v) { return wrap::asr(v, 16); }

// A new integer part, the fraction kept.
constexpr std::int32_t with_whole(std::int32_t v, std::int32_t pixels) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(pixels) << 16) | (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// Both negative or both not: the routines' EOR-and-branch test.
constexpr bool same_sign(std::int32_t a, std::int32_t b) { return (a < 0) == (b < 0); }

constexpr std::int32_t minus_one(std::int32_t v) { return wrap::add32(v, -1); }

// Generator B of the shared random state: x' = 5 x + 1; the new value.
inline std::uint16_t next_random(std::uint16_t& random) {
    return random = static_cast<std::uint16_t>(5u * random + 1u);
}

constexpr std::uint8_t bit(std::uint32_t value, unsigned n) { return static_cast<std::uint8_t>((value >> n) & 1u); }

// Readers of constants. A word of an i32 field is zero-extended; "px" words
// are whole pixels kept as 16.16.
namespace read {

inline Result<std::int32_t> word(rom::Image image, std::size_t at) { return rom::word_i(image, at); }
inline Result<std::int32_t> signed_word(rom::Image image, std::size_t at) { return rom::signed_word(image, at); }
Result<std::int32_t> pixels(rom::Image image, std::size_t at);
// Two words, high first, as stored.
Result<std::int32_t> long_value(rom::Image image, std::size_t at);
// The upper half of a 32-bit value: both words must be there.
Result<std::int16_t> upper_half(rom::Image image, std::size_t at);
// The count of the ADDQ/SUBQ opcode word at `at`.
Result<std::int32_t> quick(rom::Image image, std::size_t at);
// The command of the row named by the byte at `at`, in the music table, the
// effects table or the third table.
Result<std::uint8_t> music(rom::Image image, std::size_t at);
Result<std::uint8_t> effect(rom::Image image, std::size_t at);
Result<std::uint8_t> third(rom::Image image, std::size_t at);

}  // namespace read

}  // namespace enemies::round2
