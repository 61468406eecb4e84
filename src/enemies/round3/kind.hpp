#pragma once

// What the round-3 kinds share: the contract answers all seven give alike,
// the object-motion idioms of their routines and the readers their loaders
// take constants with.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/wrap.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round3 {

// Reaction codes.
inline constexpr std::uint8_t PASSES = 0;
inline constexpr std::uint8_t DEFAULT = 3;
inline constexpr std::uint8_t HURT = 4;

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

inline void stop(combat::objects::Enemy& o) { o.vx = o.vy = o.ax = o.ay = 0; }

// Gone for good: state 7, not lingering, nothing drawn, no motion.
inline void finish(combat::objects::Enemy& o) {
    o.state = combat::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    stop(o);
}

// A new whole part of a 16.16 value, its fraction kept.
constexpr std::int32_t with_whole(std::int32_t v, std::int32_t pixels) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(pixels) << 16) |
                                     (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// |a - b| without overflow.
constexpr std::int64_t distance(std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

// The shared random state's generator x' = 5 x + 1; the new value.
inline std::uint16_t next_random(std::uint16_t& random) {
    return random = static_cast<std::uint16_t>(5u * random + 1u);
}

// Word counters of the routines: one less, wrapping at 16 bits, read signed.
constexpr std::int32_t count_down(std::int32_t v) {
    return wrap::signed16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) - 1u));
}

constexpr std::int32_t add(std::int32_t a, std::int32_t b) { return wrap::add32(a, b); }

// The cosine of an angle of the shared sine table.
inline std::int32_t sine(const ctx::Ctx& ctx, std::uint32_t angle) { return ctx.shared.sine.values[angle & 0x3FF]; }
inline std::int32_t cosine(const ctx::Ctx& ctx, std::uint32_t angle) {
    return ctx.shared.sine.values[(angle + 256) & 0x3FF];
}

namespace read {

inline Result<std::int32_t> word(rom::Image image, std::size_t at) { return rom::word_i(image, at); }
inline Result<std::int32_t> signed_word(rom::Image image, std::size_t at) { return rom::signed_word(image, at); }
// Two words, high first, as stored.
Result<std::int32_t> long_value(rom::Image image, std::size_t at);
// The count of the ADDQ/SUBQ opcode word at `at`.
Result<std::int32_t> quick(rom::Image image, std::size_t at);
// The command of the music-table row named by the byte at `at`.
Result<std::uint8_t> music(rom::Image image, std::size_t at);

}  // namespace read

}  // namespace enemies::round3
