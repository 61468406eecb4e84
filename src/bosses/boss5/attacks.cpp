// The round-5 boss's attack of its own: rubble shaken from the ceiling that
// falls, lands and bounces. Its parts fire the beams and homing shots.

#include "base/wrap.hpp"
#include "bosses/boss5/boss5.hpp"
#include "bosses/boss5/state.hpp"
#include "enemies/ctx.hpp"
#include "play/random.hpp"

namespace bosses::boss5 {

namespace {

// Passed as the cap to shoot_tiled_capped for every rubble piece, so the shot helper holds the
// number of live rubble pieces to this limit.
constexpr std::uint32_t RUBBLE_CAP = 16;
// Downward acceleration for a falling piece. A piece with no delay gets it when created; the
// others get it from rubble_fall once their delay runs out.
constexpr std::int32_t RUBBLE_FALL = 0x1000;
constexpr std::uint8_t RUBBLE_LANDING_SOUND = 37;

// A random x within the screen's 320 columns.
std::uint16_t screen_draw(std::uint16_t& random) {
    // Rejection sampling: a value whose low 9 bits are 320 or more is drawn again. The whole value
    // is returned and callers mask it with 0x1FF, so 0x0A05 is kept and gives column 5.
    std::uint16_t v = enemies::random::next(random);
    while ((v & 0x1FFu) >= 320u) v = enemies::random::next(random);
    return v;
}

}  // namespace

// Drops two pieces per call at the top of the view, each at camera_x plus its drawn column. Each
// piece gets its own mapping and a delay of 0..63 taken from the low six bits of a later draw. The
// number and order of draws decide which pieces appear.
void Boss5::rubble_shots(enemies::ctx::Ctx& ctx) const {
    auto shot = [&](std::uint16_t v, std::uint16_t mapping, std::uint16_t delay) {
        play::objects::Projectile p = play::objects::Projectile::enemy_shot();
        p.owner = ctx.current;
        p.x = wrap::add32(ctx.camera_x, static_cast<std::int32_t>(v & 0x1FFu));
        p.y = ctx.camera_y;
        p.mapping = mapping;
        p.boss_tag = TAG_RUBBLE;
        p.delay = delay;
        if (delay == 0) p.ay = RUBBLE_FALL;
        p.contact_damage = rubble_damage;
        ctx.shoot_tiled_capped(std::move(p), rubble_flags, RUBBLE_CAP);
    };
    const std::uint16_t v = screen_draw(ctx.random);
    const std::uint16_t first = rubble_mappings[((v + 1u) & 2u) != 0 ? 1 : 0];
    enemies::random::next(ctx.random);
    shot(v, first, static_cast<std::uint16_t>(enemies::random::next(ctx.random) & 0x3Fu));
    const std::uint16_t u = screen_draw(ctx.random);
    const std::uint16_t second = rubble_mappings[(enemies::random::next(ctx.random) & 2u) != 0 ? 1 : 0];
    shot(u, second, static_cast<std::uint16_t>(enemies::random::next(ctx.random) & 0x3Fu));
}

void Boss5::rubble_fall(enemies::ctx::Ctx& ctx, const game::terrain::Terrain& terrain) const {
    std::size_t landings = 0;
    for (play::objects::Projectile& p : ctx.projectiles) {
        if (p.owner != ctx.current || p.alive == 0 || p.boss_tag != TAG_RUBBLE) continue;
        // A piece with a delay counts down one per tick and starts falling on the tick the count
        // reaches zero. With delay 3 the piece waits two ticks. A piece with delay 0 goes straight
        // on.
        if (p.delay != 0 && --p.delay != 0) continue;
        p.ay = RUBBLE_FALL;
        // A set low byte in phase marks a piece that has already landed, so it is tested against
        // the terrain only once.
        if ((p.phase & 0xFFu) != 0 || !terrain.solid_at(p.x, p.y)) continue;
        // Sets the upper 16 bits of vy to ones and keeps the low 16, which makes vy negative.
        p.vy = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.vy) | 0xFFFF0000u);
        p.bounce = 1;
        p.phase = static_cast<std::uint16_t>(p.phase | 1u);
        ++landings;
    }
    // One landing sound is queued for each piece that landed this tick, after the pass.
    for (std::size_t k = 0; k < landings; ++k) ctx.effect_sound(RUBBLE_LANDING_SOUND);
}

}  // namespace bosses::boss5
