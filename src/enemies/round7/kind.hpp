#pragma once

// What round 7's six kinds share: the contract answers they give alike (a
// fixed label, their own first mapping, a hit class of 3 inside one range of
// routine words) and the small idioms of their routines.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/wrap.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/shared.hpp"

namespace enemies::round7 {

inline constexpr std::uint32_t SHOT_CAP = 8;

// The damage of a kind's shots: the code byte at `at`, looked up in the
// shared shot-damage table.
inline Result<std::uint8_t> shot_damage_at(rom::Image image, std::size_t at) {
    const auto code = rom::byte(image, at);
    if (!code) return std::unexpected(code.error());
    return shared::shot_damage(image, *code);
}

// Hit class 3 (the roster's built-in reaction) for routine words `first` to
// `last`, 0 otherwise, whatever the weapon.
class Kind : public Behavior {
public:
    std::string label(std::uint16_t) const final { return label_text; }
    std::uint16_t initial_mapping(std::uint16_t) const final { return first_mapping(); }
    std::uint8_t hit(const combat::objects::Enemy& object) const final { return reaction(object); }
    std::uint8_t hit_by(const combat::objects::Enemy& object, std::uint16_t, std::uint8_t) const final {
        return reaction(object);
    }

protected:
    Kind(const char* label, std::uint16_t first, std::uint16_t last)
        : label_text(label), first_routine(first), last_routine(last) {}

    virtual std::uint16_t first_mapping() const = 0;

private:
    std::uint8_t reaction(const combat::objects::Enemy& o) const {
        return o.routine >= first_routine && o.routine <= last_routine ? 3 : 0;
    }

    const char* label_text;
    std::uint16_t first_routine;
    std::uint16_t last_routine;
};

inline void stop(combat::objects::Enemy& o) { o.vx = o.vy = o.ax = o.ay = 0; }

// Gone: state 7, not lingering, nothing drawn, no motion.
inline void finish(combat::objects::Enemy& o) {
    o.state = combat::objects::DYING;
    o.lingering = 0;
    o.mapping = 0;
    stop(o);
}

// A 16.16 value with a new whole part and its fraction kept.
constexpr std::int32_t with_whole(std::int32_t v, std::int32_t pixels) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(pixels) << 16) |
                                     (static_cast<std::uint32_t>(v) & 0xFFFFu));
}

// The whole part of a 16.16 value.
constexpr std::int32_t whole(std::int32_t v) { return wrap::asr(v, 16); }

// Whole pixels as a 16.16 speed.
constexpr std::int32_t speed(std::int32_t pixels) { return wrap::shl32(pixels, 16); }

// The work longs count down by one, wrapping; the new value.
constexpr std::int32_t dec(std::int32_t& v) { return v = wrap::add32(v, -1); }

// |a - b| without overflow.
constexpr std::int64_t distance(std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

// The first tick of the fixed guns: tick count 0, no motion, their own art
// word and mapping, and the routines hits send them to.
inline void mount(combat::objects::Enemy& o, std::uint16_t art_word, std::uint16_t mapping, std::uint16_t hit_routine,
                  std::uint16_t kill_routine) {
    o.flash_timer = 0;
    stop(o);
    o.art_word = art_word;
    o.mapping = mapping;
    o.hit_routine = hit_routine;
    o.kill_routine = kill_routine;
}

// A hurt pause of `ticks` updates counted in `counter`, in `pause_routine`;
// the interrupted routine resumes as the count goes below 0.
inline void start_hurt_pause(combat::objects::Enemy& o, std::int32_t& counter, std::int32_t ticks,
                             std::uint16_t pause_routine) {
    counter = wrap::add32(ticks, -1);
    o.routine = counter < 0 ? o.previous_routine : pause_routine;
}
inline void count_hurt_pause(combat::objects::Enemy& o, std::int32_t& counter) {
    if (dec(counter) < 0) o.routine = o.previous_routine;
}

inline std::uint16_t step_b(std::uint16_t& random) { return random = static_cast<std::uint16_t>(5u * random + 1u); }

inline std::int32_t sine(const ctx::Ctx& ctx, std::uint32_t k) { return ctx.shared.sine.values[k & 0x3FFu]; }
inline std::int32_t cosine(const ctx::Ctx& ctx, std::uint32_t k) { return sine(ctx, k + 256u); }

}  // namespace enemies::round7
