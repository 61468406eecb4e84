#pragma once

// What the kinds of several rounds share: the contract answers most of them
// give alike and the readers their loaders take constants with. The
// object-motion idioms their routines use are in idioms.hpp.

#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/idioms.hpp"
#include "play/random.hpp"

namespace enemies {

// `hit` has no caller; these kinds answer it as `hit_by`, and their answer
// never depends on the code or the damage.
class Kind : public Behavior {
public:
    std::uint8_t hit(const play::objects::Enemy& object) const final { return reaction(object); }
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t, std::uint8_t) const final {
        return reaction(object);
    }

protected:
    virtual std::uint8_t reaction(const play::objects::Enemy& object) const = 0;
};

// Reaction codes.
inline constexpr std::uint8_t PASSES = 0;
inline constexpr std::uint8_t DEFAULT = 3;
inline constexpr std::uint8_t HURT = 4;
inline constexpr std::uint8_t HURT_QUIETLY = 6;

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
// The command of the row named by the byte at `at`, in the music table or
// the third table.
Result<std::uint8_t> music(rom::Image image, std::size_t at);
Result<std::uint8_t> third(rom::Image image, std::size_t at);

}  // namespace read

}  // namespace enemies
