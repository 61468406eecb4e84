// What the round-5 boss shows: its body on the boss plane with the charge
// line's cycling and the body's glow, and the sparks it throws off.

#include "base/wrap.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/state.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss5 {

namespace {

using play::hits::PaletteOp;
using play::objects::Enemy;
using work::at;

constexpr std::uint8_t BODY_LINE = 1, CHARGE_LINE = 3;
constexpr std::uint8_t FLASH_INDEX = 12;

}  // namespace

// The plane position is pushed on every call, even in script 0. Only the counting and palette work
// stop there. DRAW_COUNT rises by one per call, and on each multiple of 8 the same rotation is
// applied to the charge line twice.
void Boss5::draw_body(enemies::ctx::Ctx& ctx, Enemy& o) const {
    ctx.signals.push_back(play::hits::build(
        play::hits::signals::PlanePosition{o.facing, at(o, work::ANCHOR_X), at(o, work::ANCHOR_Y)}));
    if (in_script(o, 0)) return;
    std::int32_t& calls = at(o, work::DRAW_COUNT);
    calls = wrap::add32(calls, 1);
    if (calls % 8 != 0) return;
    ctx.palette_op(PaletteOp::rotate(CHARGE_LINE, 1, 13));
    ctx.palette_op(PaletteOp::rotate(CHARGE_LINE, 1, 13));
    // A triangle wave over 128 ticks.
    std::uint16_t t = static_cast<std::uint16_t>((o.age / 4) & 0xFu);
    if ((o.age & 64u) != 0) t = static_cast<std::uint16_t>(15u - t);
    // At age 72, 72/4 is 18 and its low nibble is 2. Bit 64 is set, so t is 13 and colour 12 of
    // the body line gets 13.
    ctx.palette_op(PaletteOp::set_colour(t, BODY_LINE, FLASH_INDEX));
}

// Velocity and acceleration are left for the caller to set.
play::objects::Effect piece(std::int32_t x, std::int32_t y) {
    play::objects::Effect e = play::objects::Effect::pushed(SPARK_KIND);
    e.x = x;
    e.y = y;
    e.art_word = wrap::signed16(0x8000);
    e.priority = 1;
    return e;
}

void particles(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::size_t n) {
    const auto& sine = ctx.shared.sine.values;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint16_t v = enemies::random::next(ctx.random);
        // a lands in 512..1023 and b is the drawn 9 bits moved on by 768 modulo 1024. Both
        // therefore index the 1024-entry sine table within range.
        const std::size_t a = (v & 0x1FFu) | 0x200u;
        const std::size_t b = ((v & 0x1FFu) + 768u) & 0x3FFu;
        const std::int32_t sb = sine[b];
        play::objects::Effect e = piece(x, y);
        // vx is about 8.5 times the sine value: for sb 100 it is 800 + 50 = 850.
        e.vx = 8 * sb + 2 * wrap::asr(sb, 2);
        e.vy = 8 * std::int32_t{sine[a]};
        e.ay = 0x200;
        ctx.effects.push_back(e);
    }
}

}  // namespace bosses::boss5
