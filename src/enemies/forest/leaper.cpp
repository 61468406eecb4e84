// The leaping enemy ($1699C): hides in a tree, drops when the player comes
// near, then crouches and leaps at the player with random strength until it
// has strayed too far from home, when it leaves with a poof.

#include "base/wrap.hpp"
#include "enemies/forest/forest.hpp"
#include "enemies/kind.hpp"
#include "play/random.hpp"

namespace enemies::forest {

namespace {

using play::objects::Enemy;
using namespace detail;

// Any state not listed here falls to leaper's default case, which sets CROUCHING.
enum : std::uint8_t { HIDDEN = 1, CROUCHING = 2, LEAVING = 4, AIRBORNE = 5, KNOCKED = 6, GONE = 7 };

// Widened to 64 bits so negating the most negative 32-bit value cannot overflow.
std::int64_t magnitude(std::int32_t v) { return v < 0 ? -std::int64_t{v} : v; }

}  // namespace

// Kept whole: one short case per state, in the order the leaper goes through
// them.
void Forest::leaper(ctx::Ctx& ctx, Enemy& o, const game::terrain::Terrain& terrain) const {
    const rules::Leaper& l = rules.leaper;
    switch (o.state) {
    case HIDDEN:
        if (o.sub_state == 0) {
            // The first tick the player comes within trigger arms the hiding leaper; with
            // sub_state 1, timer_b then counts down through the leaf shakes.
            if (distance(ctx.player_x, o.x) < l.trigger) {
                o.sub_state = 1;
                o.timer_b = static_cast<std::uint16_t>(l.shakes + 1);
            }
            return;
        }
        if ((o.age & l.leaf_mask) != 0) return;
        ctx.leaf(o.x, o.y);
        if (!count_down(o.timer_b)) return;
        o.facing = facing_player(ctx, o);
        o.mapping = l.mappings[0];
        o.vx = 0;
        // The drop has no horizontal speed, so it falls straight down from its hiding spot.
        o.vy = l.drop_vy;
        o.ay = l.drop_gravity;
        o.state = AIRBORNE;
        return;
    case CROUCHING: {
        o.mapping = l.mappings[1];
        if (!count_down(o.flash_timer)) return;
        o.facing = facing_player(ctx, o);
        // Three draws from one state: 5 s + 1, 25 s + 6 and 125 s + 31, the
        // last one kept.
        const std::uint16_t s = ctx.random;
        const auto s1 = random::after(s);
        const auto s2 = random::after(s, 2);
        const auto s3 = random::after(s, 3);
        // Only the third state is stored back, so the next draw from ctx.random follows all three.
        ctx.random = s3;
        const std::int32_t speed = whole(l.leap_vx);
        o.vx = play::objects::accelerate(with_whole(s1, o.facing != 0 ? speed : wrap::neg32(speed)), o.ax);
        // Gravity keeps leap_gravity's bits and adds random ones through gravity_mask; e.g. 0x2000
        // with mask 0x0FFF and s3 0x1234 gives 0x2234.
        o.ay = l.leap_gravity | (s3 & l.gravity_mask);
        o.vy = play::objects::accelerate(with_whole(s2, whole(l.leap)), o.ay);
        o.mapping = l.mappings[0];
        o.timer_b = 0;
        o.state = AIRBORNE;
        move_once(o);
        return;
    }
    case LEAVING:
        // A leaving leaper never lands: once its rise ends it puffs 32 pixels above itself and is
        // gone.
        if (o.vy >= 0) {
            ctx.poof(o.x, wrap::add32(o.y, -32));
            o.state = GONE;
            return;
        }
        integrate(o);
        if (off_window(ctx, o)) o.state = GONE;
        return;
    case AIRBORNE:
        if (o.vy < 0) {
            // A fast rise, with |vy| at least rise_threshold, shows mapping 0; a slow one shows
            // mapping 2.
            o.mapping = magnitude(o.vy) >= l.rise_threshold ? l.mappings[0] : l.mappings[2];
        } else {
            // timer_b counts falling ticks, stopping at 0xFFFF; from late_fall on, the fall
            // mapping switches from 5 to 3.
            if (o.timer_b != 0xFFFF) ++o.timer_b;
            if (terrain.solid_at(o.x, wrap::add32(o.y, l.probe))) {
                land(o);
                o.mapping = l.mappings[1];
                o.flash_timer = static_cast<std::uint16_t>(l.crouch + 1);
                o.timer_b = 0;
                // Measured in 64 bits; e.g. with home_x 1000 and leash_left 96, landing at x 904
                // gives from_home -96, so it leaves instead of crouching.
                const std::int64_t from_home = std::int64_t{o.x} - o.home_x;
                if (-from_home >= l.leash_left || from_home >= l.leash_right) {
                    o.state = LEAVING;
                    o.mapping = l.mappings[2];
                    o.vy = l.leave_vy;
                    o.ay = l.leap_gravity;
                } else {
                    o.state = CROUCHING;
                }
                return;
            }
            o.mapping = o.timer_b >= l.late_fall ? l.mappings[3] : l.mappings[5];
        }
        integrate(o);
        if (off_window(ctx, o)) o.state = GONE;
        return;
    case KNOCKED:
        // A knocked leaper that touches ground recovers into a crouch of knock_crouch + 1 and
        // leaps again from there.
        if (o.vy >= 0 && terrain.solid_at(o.x, o.y)) {
            stop(o);
            o.mapping = l.mappings[1];
            o.flash_timer = static_cast<std::uint16_t>(l.knock_crouch + 1);
            o.state = CROUCHING;
            return;
        }
        integrate(o);
        if (off_window(ctx, o)) o.state = GONE;
        return;
    default: o.state = CROUCHING; return;
    }
}

}  // namespace enemies::forest
