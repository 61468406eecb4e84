// The komuso ($15CEE): walks along the ground a step at a time, turning at
// ledges and walls, and stops now and then to blow a dart.

#include <utility>

#include "base/wrap.hpp"
#include "enemies/forest/forest.hpp"
#include "enemies/kind.hpp"

namespace enemies::forest {

namespace {

using play::objects::Enemy;
using namespace detail;


// Any other state falls to komuso's default case, which sets WALKING.
enum : std::uint8_t { WALKING = 2, BLOWING = 3, KNOCKED = 6, GONE = 7 };

// Ground under both ends of the body and nothing in front of either.
bool step_stands(const game::terrain::Terrain& terrain, const Enemy& o) {
    const auto at = [&](std::int32_t dx, std::int32_t dy) {
        return terrain.solid_at(wrap::add32(o.x, dx), wrap::add32(o.y, dy));
    };
    // Both points 16 pixels to either side at y + 8 must be solid and both at y - 8 clear; one
    // failing probe rejects the step.
    return at(16, 8) && at(-16, 8) && !at(16, -8) && !at(-16, -8);
}

}  // namespace

void Forest::komuso(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    const rules::Komuso& k = rules.komuso;
    // Shared by the walk timer and by a knocked komuso landing: it turns to the player (facing 1
    // when the player is to its left) and loads the wind-up count.
    const auto wind_up = [&] {
        o.state = BLOWING;
        o.sub_state = 0;
        o.mapping = k.mappings[3];
        o.facing = ctx.player_x < o.x ? 1 : 0;
        o.flash_timer = k.wind_up;
    };
    switch (o.state) {
    case WALKING: {
        // Checked before the step mask, so a blow tick never steps; e.g. with a blow_mask of 0x3F
        // it blows at every age that is a multiple of 64.
        if ((o.age & k.blow_mask) == 0) {
            wind_up();
            return;
        }
        if ((o.age & k.step_mask) != 0) return;
        // Flipping the low bit alternates the two walking mappings, one per step.
        o.timer_b ^= 1;
        o.mapping = k.mappings[o.timer_b & 1u];
        const std::int32_t x = o.x;
        const std::uint16_t fraction = o.x_fraction;
        play::objects::advance(o.x, o.x_fraction, o.extra);
        if (step_stands(terrain, o)) return;
        o.x = x;
        o.x_fraction = fraction;
        // A rejected step is undone exactly, fraction included, and the walker reverses velocity
        // and facing instead.
        o.extra = wrap::neg32(o.extra);
        o.facing ^= 1;
        return;
    }
    case BLOWING:
        // sub_state 0 is the wind-up, ending in the dart; sub_state 1 is the pause after it,
        // ending in a walk at k.step with facing 0.
        if (!count_down(o.flash_timer)) return;
        if (o.sub_state != 0) {
            o.state = WALKING;
            o.mapping = k.mappings[0];
            o.extra = k.step;
            o.facing = 0;
            return;
        }
        blow_dart(ctx, o);
        o.sub_state = 1;
        o.flash_timer = k.pause;
        return;
    case KNOCKED:
        // Probes only while falling or level; a wall at head height zeroes vx but leaves it
        // falling.
        if (o.vy >= 0) {
            if (terrain.solid_at(o.x, o.y)) {
                land(o);
                wind_up();
            } else if (terrain.solid_at(wrap::add32(o.x, 16), wrap::add32(o.y, -8)) ||
                       terrain.solid_at(wrap::add32(o.x, -16), wrap::add32(o.y, -8))) {
                o.vx = 0;
            }
        }
        integrate(o);
        if (off_window(ctx, o)) o.state = GONE;
        return;
    default: o.state = WALKING; return;
    }
}

// Silent: the komuso's dart plays no sound.
void Forest::blow_dart(ctx::Ctx& ctx, const Enemy& o) const {
    const rules::Komuso& k = rules.komuso;
    const std::size_t side = o.facing != 0 ? 2 : 0;
    play::objects::Projectile p = play::objects::Projectile::enemy_shot();
    p.x = wrap::add32(o.x, k.shot_origin[side]);
    p.y = wrap::add32(o.y, k.shot_origin[side + 1]);
    const std::int32_t step = whole(k.shot_velocity);
    p.step_x = o.facing != 0 ? wrap::neg32(step) : step;
    p.mapping = k.mappings[4];
    p.art_word = wrap::signed16(ctx.base(KOMUSO));
    p.contact_damage = k.shot_damage;
    ctx.shoot_capped(std::move(p), SHOT_CAP);
}

}  // namespace enemies::forest
