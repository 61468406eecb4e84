/*
 * Moves a spike through its routines, one per tick: START places it, REST waits (variant 1 for the
 * player), EXTEND moves y by the extend step, HOLD waits, RETRACT moves back to the rest y, and
 * the pause returns to REST. load reads each value at an offset from the routine address, except
 * the variant-1 trigger, hold time and sound, which come from fixed addresses.
 */
#include "enemies/round6/spike.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round6::spike {

Result<Spike> Spike::load(rom::Image image, std::size_t r) {
    Spike s;
    s.routine_address = r;
    s.variant = r == WAITING ? 1 : 0;
    if (s.variant == 1) s.trigger_distance = TRY(rom::word_i(image, 0x17FDC));
    // The routine adds these to the y word, where $FFFC is four pixels up.
    s.start_offset = TRY(rom::signed_word(image, r + 118));
    s.extend_step = TRY(rom::signed_word(image, r + 122));
    s.retract_step = TRY(rom::signed_word(image, r + 126));
    s.hold_time = TRY(rom::word_i(image, s.variant == 1 ? 0x18006 : r + 206));
    s.rest_base = TRY(rom::word_i(image, r + 110));
    s.mapping = TRY(rom::word(image, r - 2));
    s.sound = TRY(rom::byte(image, s.variant == 1 ? 0x17FED : r + 181));
    return s;
}

std::string Spike::label(std::uint16_t) const {
    return fmt::format("Enemy{:02X} ${:05X}", variant == 1 ? 0x90 : 0x8C, routine_address);
}

void Spike::update(ctx::Ctx& ctx, play::objects::Enemy& o, const play::spawns::Spawn&,
                   const game::terrain::Terrain&) const {
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // A kill never interrupts the spike.
    o.kill_routine = o.routine;
    const bool flipped = (ctx.spawn_flags & 1) != 0;
    switch (o.routine) {
    case START: {
        o.flash_timer = 0;
        o.vx = o.vy = o.ax = o.ay = 0;
        o.mapping = mapping;
        if (!o.art_word) o.art_word = std::uint16_t{0};
        const std::int32_t d = flipped ? -1 : 1;
        o.work[1] = (ctx.spawn_flags >> 4) & 0xF;
        // Rest time is flag bits 8-11 times 32, plus rest_base: flags 0x0300 give 0x60 +
        // rest_base.
        o.work[2] = wrap::add32((ctx.spawn_flags >> 3) & 0x1E0, rest_base);
        // With flag bit 0 set, d = -1 mirrors the start offset and both steps.
        o.y = wrap::add32(o.y, start_offset * d);
        o.work[5] = o.y;
        o.work[3] = extend_step * d;
        o.work[4] = retract_step * d;
        o.routine = REST;
        return;
    }
    case REST:
        // The 64-bit difference cannot overflow; variant 1 keeps resting while the player is
        // trigger_distance or farther away.
        if (variant == 1 && std::llabs(std::int64_t{ctx.player_x} - o.x) >= trigger_distance) return;
        o.work[0] = o.work[1];
        o.routine = EXTEND;
        ctx.visible_sound(o.x, o.y, sound);
        return;
    case EXTEND:
        o.y = wrap::add32(o.y, o.work[3]);
        o.work[0] = wrap::add32(o.work[0], -1);
        // Moves work[1] + 1 times: an extend time of 2 moves on three ticks.
        if (o.work[0] >= 0) return;
        o.work[0] = hold_time;
        o.routine = HOLD;
        return;
    case HOLD:
        o.work[0] = wrap::add32(o.work[0], -1);
        if (o.work[0] >= 0) return;
        o.routine = RETRACT;
        return;
    case RETRACT:
        o.y = wrap::add32(o.y, o.work[4]);
        // Still short of the rest y on the retracting side.
        if ((o.y < o.work[5]) != flipped && o.y != o.work[5]) return;
        // Any overshoot is snapped back to the rest y.
        o.y = o.work[5];
        o.work[0] = o.work[2];
        o.routine = PAUSE;
        return;
    default:
        o.work[0] = wrap::add32(o.work[0], -1);
        if (o.work[0] >= 0) return;
        o.routine = REST;
        return;
    }
}

}  // namespace enemies::round6::spike
