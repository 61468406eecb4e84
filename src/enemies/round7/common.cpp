/*
 * Builds short-lived effects for round-7 kinds and draws on ctx.random for them. runs turns
 * per-tick mapping words into frames, and animate and the explosion helpers push Effect values
 * into ctx.effects. bursts also moves ctx.random on, so the order of calls decides which random
 * values later callers draw.
 */
#include "enemies/round7/common.hpp"

#include "base/wrap.hpp"
#include "enemies/kind.hpp"
#include "play/random.hpp"

namespace enemies::round7 {

namespace {

using play::objects::Effect;

constexpr std::uint8_t EXPLOSION_PIECE = 1;
constexpr std::uint8_t PIECE = 12;

// A table value as a 16.16 speed: 8 v + 2 (v >> 2).
std::int32_t v8(std::int32_t v) { return 8 * v + 2 * wrap::asr(v, 2); }

// Jitter comes from r0: x gets the low 6 bits minus 31 (-31..32), y gets 0..31. vy is the first
// sine value times 8, vx is v8 of the second, and the frame divisor is 2 or 3 from r0's low bit.
void fragment(ctx::Ctx& ctx, const play::objects::Enemy& object, std::int32_t dx, std::int32_t dy, std::uint16_t r0,
              std::int32_t s, std::int32_t u) {
    Effect e = Effect::pushed(EXPLOSION_PIECE);
    e.x = wrap::add32(wrap::add32(object.x, dx), static_cast<std::int32_t>(random::after(r0) & 0x3Fu) - 31);
    e.y = wrap::add32(wrap::add32(object.y, dy), static_cast<std::int32_t>(random::after(r0, 2) & 0x1Fu));
    e.vx = v8(u);
    e.vy = 8 * s;
    e.art_word = wrap::signed16(0x8000);
    e.priority = 1;
    e.frame_divisor = static_cast<std::uint16_t>(2u | (r0 & 1u));
    ctx.effects.push_back(e);
}

// Speeds are accelerated before the position moves, so each tick's step already uses the new
// speed.
void step_motion(std::int32_t& x, std::int32_t& y, Motion& m) {
    m.vx = play::objects::accelerate(m.vx, m.ax);
    m.vy = play::objects::accelerate(m.vy, m.ay);
    play::objects::advance(x, m.x_fraction, m.vx);
    play::objects::advance(y, m.y_fraction, m.vy);
}

}  // namespace

// Only adjacent equal words merge; e.g. words {5,5,7} with step 4 give {5,8},{7,4}, and an empty
// span gives no frames.
Frames runs(std::span<const std::uint16_t> words, std::uint16_t step) {
    Frames frames;
    for (const std::uint16_t w : words) {
        if (!frames.empty() && frames.back().mapping == w)
            frames.back().ticks = static_cast<std::uint16_t>(frames.back().ticks + step);
        else
            frames.push_back({w, step});
    }
    return frames;
}

// r0 seeds the first fragment's jitter, then r jumps to random::after(r0, 3), whose bits 5..9 pick
// the sine index k, and steps once more; the second value reads k plus 258 under the same kind of
// mask.
void bursts(ctx::Ctx& ctx, const play::objects::Enemy& object, std::int32_t dx, std::int32_t dy) {
    std::uint16_t& r = ctx.random;
    const std::uint16_t r0 = r;
    r = random::after(r0, 3);
    std::uint32_t k = r & 0x3E0u;
    const std::int32_t s0 = sine(ctx, k | 2u);
    const std::int32_t u0 = sine(ctx, (k + 258u) & 0x3E2u);
    random::next(r);
    fragment(ctx, object, dx, dy, r0, s0, u0);

    // The second fragment repeats this from the updated seed, with indexes that lack the +2 of the
    // first.
    const std::uint16_t r1 = r;
    r = random::after(r1, 3);
    k = r & 0x3E0u;
    const std::int32_t s1 = sine(ctx, k);
    const std::int32_t u1 = sine(ctx, (k + 256u) & 0x3E0u);
    random::next(r);
    fragment(ctx, object, dx, dy, r1, s1, u1);
}

// Each frame copies the current path state into an effect whose delay is the ticks already spent
// plus one, then rolls the path through that frame. E.g. start 3 with frames {A,2},{B,5} gives
// delays 4 and 6; zero-tick frames are skipped without moving the path.
void animate(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, Motion motion, std::uint16_t art_word,
             std::uint16_t start, std::span<const Frame> frames, std::uint8_t blinks) {
    for (std::uint16_t i = 0; i < start; ++i)
        step_motion(x, y, motion);
    std::uint16_t count = start;
    for (const Frame& f : frames) {
        if (f.ticks == 0)
            continue;
        Effect e = Effect::pushed(PIECE);
        e.x = x;
        e.y = y;
        e.vx = motion.vx;
        e.vy = motion.vy;
        e.ax = motion.ax;
        e.ay = motion.ay;
        e.x_fraction = motion.x_fraction;
        e.y_fraction = motion.y_fraction;
        e.count = f.ticks;
        e.mapping = f.mapping;
        e.art_word = wrap::signed16(art_word);
        e.delay = static_cast<std::uint16_t>(count + 1u);
        e.blinks = blinks;
        ctx.effects.push_back(e);
        for (std::uint16_t i = 0; i < f.ticks; ++i)
            step_motion(x, y, motion);
        count = static_cast<std::uint16_t>(count + f.ticks);
    }
}

}  // namespace enemies::round7
