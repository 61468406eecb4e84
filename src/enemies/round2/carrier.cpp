/*
 * Loads the kite's constants from the image and runs the kite on an enemy object as a small
 * routine machine. `launch` puts an object into the entering routine. `step` is called once a tick
 * and counts the kite through entering and gliding. During gliding, `wave` swings it about a
 * camera-relative x and `puff` leaves smoke. It then waits while the owner passes `keep`, and
 * otherwise drops until it is off screen. The routine, tick count, wave phase and x all live in
 * the object's work slots, so the owner only supplies `keep` and reads what `step` returns.
 */
#include "enemies/round2/carrier.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"
#include "enemies/kind.hpp"

namespace enemies::round2::riders {

namespace {

constexpr std::uint8_t PUFF = 12;
constexpr std::int32_t PUFF_LIFE = 2;

}  // namespace

Result<Carrier> Carrier::load(rom::Image image) {
    Carrier c;
    c.mapping = TRY(rom::word(image, 0x158DE));
    c.launch_vx = TRY(read::long_value(image, 0x158AC));
    c.launch_vy = TRY(read::long_value(image, 0x158B4));
    c.gravity = TRY(read::signed_word(image, 0x158BC));
    c.entry_offset = TRY(read::word(image, 0x158CE));
    c.entry_y = TRY(read::word(image, 0x158D2));
    c.glide = TRY(read::word(image, 0x15908));
    c.puff_mapping = TRY(rom::word(image, 0x15A1C));
    c.puff_dx = TRY(read::signed_word(image, 0x15A0C));
    c.puff_dy = TRY(read::signed_word(image, 0x15A10));
    c.jitter_x = TRY(read::word(image, 0x15A2A));
    c.jitter_y = TRY(read::quick(image, 0x15A2E));
    c.puff_vx = TRY(read::word(image, 0x15A38));
    c.puff_vy = TRY(read::word(image, 0x15A3E));
    return c;
}

void Carrier::launch(const ctx::Ctx& ctx, play::objects::Enemy& o, std::int32_t ticks) const {
    o.work[3] = ENTERING;
    // `step` counts this down and leaves entering once it goes below zero.
    o.work[4] = ticks;
    o.vx = launch_vx;
    o.vy = launch_vy;
    o.ay = gravity;
    o.timer_b = 0;
    o.mapping = mapping;
    // Drawn on layer 9.
    o.aside = 1;
    o.x = ctx.entry_x(entry_offset, mappings(), false);
    // The start y is camera-relative, so the kite enters at the same height on screen wherever the
    // view is.
    o.y = wrap::add32(ctx.camera_y, entry_y);
}

// On odd ticks the jitter is added to the offset, so successive puffs alternate between two spots.
void Carrier::puff(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, bool odd) const {
    play::objects::Effect e = play::objects::Effect::pushed(PUFF);
    e.x = wrap::add32(x, odd ? wrap::add32(puff_dx, jitter_x) : puff_dx);
    e.y = wrap::add32(y, odd ? wrap::add32(puff_dy, jitter_y) : puff_dy);
    e.vx = px(puff_vx);
    e.vy = px(puff_vy);
    e.count = PUFF_LIFE;
    e.mapping = puff_mapping;
    e.aside = 1;
    ctx.effects.push_back(e);
}

void Carrier::wave(const ctx::Ctx& ctx, play::objects::Enemy& o) const {
    // The phase is kept in 16 bits and advances 2 a tick. Only the low 10 bits index the table, so
    // one swing takes 512 ticks.
    const auto t = static_cast<std::uint32_t>(o.work[5]) & 0xFFFFu;
    o.work[5] = static_cast<std::int32_t>((t + 2) & 0xFFFFu);
    // A quarter turn ahead of the new phase.
    const std::int32_t s = ctx.shared.sine.values[(t + 258) & 1023];
    // The swing is 4.25 times the sine, built from a multiply and a shift. With s = 4096 it is
    // 17408, which moves x by 17408 >> 19 = 0 whole pixels and y by -(17408 >> 3) = -2176.
    const std::int32_t swing = 4 * s + wrap::asr(s, 2);
    o.x = wrap::add32(wrap::add32(ctx.camera_x, o.work[6]), wrap::asr(swing, 19));
    play::objects::advance(o.y, o.y_fraction, -wrap::asr(swing, 3));
}

int Carrier::step(ctx::Ctx& ctx, play::objects::Enemy& o, bool keep) const {
    std::int32_t r = o.work[3];
    // Routine 0 means the object is not flying as a kite, so nothing on it changes.
    if (r == 0) return FLYING;
    // Taken before the increment, so the puffs of one tick use the old parity.
    const bool odd = (o.flash_timer & 1u) != 0;
    o.flash_timer = wrap::add16(o.flash_timer, 1);
    // It flaps every 8 ticks.
    o.mapping = static_cast<std::uint16_t>(mapping + ((o.flash_timer >> 3) & 1u));
    // The puffs of entering and gliding use the position from before this tick's wave.
    const std::int32_t x0 = o.x;
    const std::int32_t y0 = o.y;
    if (r == ENTERING) {
        puff(ctx, x0, y0, odd);
        o.work[4] = minus_one(o.work[4]);
        if (o.work[4] >= 0) return FLYING;
        // On the tick entering ends, the kite falls through into gliding. It gets phase 256 and
        // keeps its current on-screen x as the centre of the wave.
        stop(o);
        o.work[5] = 256;
        o.work[6] = wrap::add32(x0, wrap::neg32(ctx.camera_x));
        o.work[3] = r = GLIDING;
        o.work[4] = glide;
    }
    if (r == GLIDING) {
        puff(ctx, x0, y0, odd);
        wave(ctx, o);
        o.work[4] = minus_one(o.work[4]);
        if (o.work[4] >= 0) return FLYING;
        o.work[3] = WAITING;
        // GLIDE_ENDED is reported only on the one tick gliding ends. Later waiting ticks report
        // FLYING.
        return GLIDE_ENDED;
    }
    if (r == WAITING) {
        wave(ctx, o);
        puff(ctx, o.x, o.y, odd);
        // While `keep` holds, the kite hovers and waves. Once it is dropped, the launch motion
        // returns and no later tick waves or puffs.
        if (keep) return FLYING;
        o.vx = launch_vx;
        o.vy = launch_vy;
        o.ay = gravity;
        o.work[3] = DROPPING;
        return FLYING;
    }
    // A dropping kite clears its routine and mapping on its first off-screen tick, so later steps
    // return at the routine-0 check.
    if (o.off_screen != 0) {
        o.work[3] = 0;
        o.mapping = 0;
        return GONE;
    }
    return FLYING;
}

}  // namespace enemies::round2::riders
