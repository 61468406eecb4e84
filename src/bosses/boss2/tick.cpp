// The flyer's tick: the hit it takes and its body's contact, one routine, then
// the bob, the colour cycling, the animation, the sparks that follow it, its
// own box and its shots.

#include "base/wrap.hpp"
#include "bosses/boss2/boss2.hpp"
#include "bosses/contact.hpp"

namespace bosses::boss2 {

namespace {

using play::objects::Enemy;
using enemies::ctx::Ctx;

}  // namespace

std::string Boss2::label(std::uint16_t) const { return "Boss2 $2B104"; }
std::uint16_t Boss2::initial_mapping(std::uint16_t) const { return d_.base_mapping; }

void Boss2::activate(Ctx&, Enemy& object, const play::spawns::Spawn&) const { object.state = play::objects::ACTIVE; }

void Boss2::dying(Ctx& ctx, Enemy& object, const play::spawns::Spawn& spawn,
                  const game::terrain::Terrain& terrain) const {
    update(ctx, object, spawn, terrain);
}

// Returns 0 in START, WRECK and END whatever the flags. Otherwise the FLASHING bit gives 7, and
// without it the answer is 3 only while `flash_timer` (the hit guard) has run down to zero.
std::uint8_t Boss2::hit(const Enemy& e) const {
    if (e.routine == START || e.routine == WRECK || e.routine == END) return 0;
    if ((e.work[FLAGS] & FLASHING) != 0) return 7;
    return e.flash_timer == 0 ? 3 : 0;
}

// The weapon code and the damage are ignored, so every source of damage sees the same answer as
// `hit`.
std::uint8_t Boss2::hit_by(const Enemy& e, std::uint16_t, std::uint8_t) const { return hit(e); }

void Boss2::update(Ctx& ctx, Enemy& e, const play::spawns::Spawn&, const game::terrain::Terrain&) const {
    // Wraps at 16 bits. The same `tick` value feeds the routine, the colour cycling and the
    // animation.
    e.timer_b = static_cast<std::uint16_t>(e.timer_b + 1u);
    const std::uint16_t tick = e.timer_b;
    // A state of 1 is promoted to ACTIVE before anything else runs this tick.
    if (e.state == 1) e.state = play::objects::ACTIVE;
    take_hit(ctx, e);
    // Contact is tested before the routine moves the flyer, but it is applied only at the end.
    // WRECK and END never strike.
    const bool touched = e.routine != WRECK && e.routine != END && touching(ctx, e);
    if (e.flash_timer != 0) --e.flash_timer;
    // Kept so the contact at the end uses the flashing state from the start of the tick. The two
    // bits are cleared here, so the routine must set them again on every tick it wants them.
    const std::int32_t old_flags = e.work[FLAGS];
    e.work[FLAGS] &= ~(CYCLING_OFF | FLASHING);

    const bool bobs = routine(ctx, e, tick);

    // A dying flyer with no `lingering` left skips all drawing work, but a contact found above
    // still strikes.
    if (!(e.state == play::objects::DYING && e.lingering == 0)) {
        if (bobs) bob(ctx, e);
        if ((e.work[FLAGS] & CYCLING_OFF) == 0) cycle_colours(ctx, tick);
        animate(e, tick);
        // Each effect of kind 33 is moved to the flyer's x and to y plus `spark_y`, using a
        // wrapping 32-bit add.
        for (play::objects::Effect& fx : ctx.effects) {
            if (fx.kind != 33) continue;
            fx.origin_x = e.x;
            fx.origin_y = wrap::add32(e.y, d_.spark_y);
        }
        own_box(ctx, e);
        keep_shots(ctx, e);
    }
    if (touched) contact::strike(ctx, (old_flags & FLASHING) != 0 ? d_.flash_contact : d_.contact, false, e.x);
}

}  // namespace bosses::boss2
