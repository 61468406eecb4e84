/*
 * Reads the shared mine parameters from the cartridge image once. Throwers then launch falling
 * mines as enemy shots under a cap of eight. Once a tick, `settle` turns every falling mine at or
 * below the water line into a still, drifting one, and pushes a splash effect for each. The
 * mapping tells the two states apart: a falling mine shows `mapping` and a settled one shows
 * `mapping + 1`. Because of this, `settle` only ever picks up mines that are still falling.
 */
#include "enemies/round4/mines.hpp"

#include "base/try.hpp"
#include "base/wrap.hpp"

namespace enemies::round4 {

namespace {

using play::objects::Effect;
using play::objects::Projectile;

constexpr std::uint32_t SHOT_CAP = 8;
constexpr std::uint8_t SPRAY = 23;
// The shared damage table's entry for mines.
constexpr std::uint16_t MINE_SHOT = 0x2C;
// A settled mine drifts with the current.
constexpr std::int32_t SETTLED_STEP = -8;

}  // namespace

Result<Mines> Mines::load(rom::Image image) {
    Mines m;
    m.mapping = TRY(rom::word(image, 0x1773E));
    m.line = TRY(rom::word_i(image, 0x177BA));
    m.damage = TRY(shared::shot_damage(image, MINE_SHOT));
    m.splash_life = TRY(rom::byte(image, 0x17815));
    m.offset_x = TRY(rom::signed_word(image, 0x176B2));
    m.offset_y = TRY(rom::signed_word(image, 0x176BE));
    return m;
}

// Packs the spec most significant byte first. A `shift_y` of 0x12345678 gives bytes 12 34 56 78 at
// positions 0 to 3. `shift_x` fills positions 4 to 7 the same way, and the sound goes at position
// 8. Positions 9 to 11 stay zero.
std::array<std::uint8_t, 12> burst_bytes(const shared::ExplosionSpec& spec) {
    std::array<std::uint8_t, 12> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        out[k] = static_cast<std::uint8_t>(spec.shift_y >> (24 - 8 * k));
        out[4 + k] = static_cast<std::uint8_t>(spec.shift_x >> (24 - 8 * k));
    }
    out[8] = spec.sound;
    return out;
}

Effect spray(const ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint32_t life, bool aside) {
    Effect e = Effect::pushed(SPRAY);
    e.x = x;
    e.y = y;
    // The spray moves at minus (0x40000 + sink_long), using wrapping arithmetic. With a sink of 0
    // its x velocity is -0x40000.
    e.vx = wrap::neg32(wrap::add32(0x40000, ctx.shared.ambient.sink_long));
    e.count = static_cast<std::int32_t>(life);
    e.aside = aside ? 1 : 0;
    return e;
}

bool Mines::throw_mine(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, const MineMotion& motion) const {
    Projectile p = Projectile::enemy_shot();
    p.owner = ctx.current;
    p.x = x;
    p.y = y;
    p.mapping = mapping;
    p.contact_damage = damage;
    p.vx = motion.vx;
    p.vy = motion.vy;
    p.ax = motion.ax;
    p.ay = motion.ay;
    // The high half of `fractions` becomes the x fraction and the low half the y fraction. For
    // example, 0x00018000 gives fx 1 and fy 0x8000.
    p.fx = static_cast<std::uint16_t>(motion.fractions >> 16);
    p.fy = static_cast<std::uint16_t>(motion.fractions);
    p.burst = burst_bytes(ctx.shared.explosion_c);
    p.pass_through = 1;
    p.left_cull = 1;
    // The result is whatever `shoot_capped` reports, so a throw turned away at the cap returns
    // false.
    return ctx.shoot_capped(std::move(p), SHOT_CAP);
}

void Mines::splash(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const {
    // The splash sits at the mine's position shifted by the loaded offsets. It is always set
    // aside, because this path serves mines only.
    ctx.effects.push_back(spray(ctx, wrap::add32(x, offset_x), wrap::add32(y, offset_y), splash_life, true));
}

void Mines::settle(ctx::Ctx& ctx) const {
    // Every mine settles before any splash is pushed; the splashes follow in
    // list order, so one pass suffices.
    for (Projectile& p : ctx.projectiles) {
        // A shot is skipped if it is dead, is not a falling mine (this covers settled mines and
        // every other shot), or is still above the line.
        if (p.alive == 0 || p.mapping != mapping || p.y < line) continue;
        // Showing the next mapping makes later passes skip this mine, so each mine splashes
        // exactly once.
        p.mapping = static_cast<std::uint16_t>(mapping + 1u);
        p.vx = p.vy = p.ax = p.ay = 0;
        p.fx = p.fy = 0;
        p.step_x = SETTLED_STEP;
        splash(ctx, p.x, p.y);
    }
}

}  // namespace enemies::round4
