#pragma once

// What round 7's six kinds share: the contract answers they give alike (a
// fixed label, their own first mapping, a hit class of 3 inside one range of
// routine words), the fixed guns' first tick and the hurt pause.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "base/wrap.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/behavior.hpp"
#include "enemies/ctx.hpp"
#include "enemies/kind.hpp"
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
class Kind : public enemies::Kind {
public:
    std::string label(std::uint16_t) const final { return label_text; }
    std::uint16_t initial_mapping(std::uint16_t) const final { return first_mapping(); }

protected:
    Kind(const char* label, std::uint16_t first, std::uint16_t last)
        : label_text(label), first_routine(first), last_routine(last) {}

    virtual std::uint16_t first_mapping() const = 0;

private:
    std::uint8_t reaction(const play::objects::Enemy& o) const final {
        return o.routine >= first_routine && o.routine <= last_routine ? 3 : 0;
    }

    const char* label_text;
    std::uint16_t first_routine;
    std::uint16_t last_routine;
};

// The first tick of the fixed guns: tick count 0, no motion, their own art
// word and mapping, and the routines hits send them to.
inline void mount(play::objects::Enemy& o, std::uint16_t art_word, std::uint16_t mapping, std::uint16_t hit_routine,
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
inline void start_hurt_pause(play::objects::Enemy& o, std::int32_t& counter, std::int32_t ticks,
                             std::uint16_t pause_routine) {
    counter = wrap::add32(ticks, -1);
    o.routine = counter < 0 ? o.previous_routine : pause_routine;
}
inline void count_hurt_pause(play::objects::Enemy& o, std::int32_t& counter) {
    if (dec(counter) < 0) o.routine = o.previous_routine;
}

}  // namespace enemies::round7
