// The ninja ($1490C): hides in a tree until the player comes near, shakes
// leaves and drops; on the ground it throws stars straight, crouches and
// jumps, throwing aimed from the top of each jump.

#include "base/wrap.hpp"
#include "enemies/forest/forest.hpp"
#include "enemies/kind.hpp"
#include "play/random.hpp"

namespace enemies::forest {

namespace {

using play::objects::Enemy;
using namespace detail;

// The spawn flag that makes its jumps random.
constexpr std::uint16_t RANDOM_JUMP = 0x01;

enum : std::uint8_t { HIDDEN = 1, STANDING = 2, THROWING = 3, CROUCHING = 4, AIRBORNE = 5, KNOCKED = 6, GONE = 7 };

// Back on its feet, counting down `delay` to a straight throw.
void stand(const rules::Ninja& n, Enemy& o, std::uint16_t delay) {
    land(o);
    o.state = STANDING;
    o.flash_timer = delay;
    o.mapping = n.mappings[2];
}

// In its tree until the player comes near; then it shakes leaves every few
// ticks and drops.
void hide(ctx::Ctx& ctx, const rules::Ninja& n, Enemy& o, bool near) {
    if (o.sub_state == 0) {
        if (near) {
            o.sub_state = 1;
            o.timer_b = static_cast<std::uint16_t>(n.shakes + 1);
        }
        return;
    }
    if ((o.age & n.leaf_mask) != 0) return;
    ctx.leaf(o.x, o.y);
    if (!count_down(o.timer_b)) return;
    o.state = AIRBORNE;
    o.mapping = n.mappings[1];
    o.vx = n.drop_vx;
    o.ay = n.gravity;
}

// The throw's two poses. Thrown from the top of a jump, it comes down while
// posing and flies on; thrown on the ground, it crouches after.
void pose_throw(const rules::Ninja& n, Enemy& o, std::uint16_t delay, const game::terrain::Terrain& terrain) {
    if (o.timer_b == 1) {
        if (o.vy >= 0 && terrain.solid_at(o.x, o.y)) {
            stand(n, o, delay);
            return;
        }
        integrate(o);
        if (!count_down(o.flash_timer)) return;
        if (o.sub_state != 0) {
            o.state = AIRBORNE;
            o.mapping = n.mappings[1];
            o.timer_b = 0;
        } else {
            o.sub_state = 1;
            o.mapping = n.throw_mappings[3];
            o.flash_timer = n.after_throw;
        }
        return;
    }
    if (!count_down(o.flash_timer)) return;
    if (o.sub_state != 0) {
        o.state = CROUCHING;
        o.sub_state = 0;
        o.mapping = n.crouch_mapping;
        o.flash_timer = n.crouch;
    } else {
        o.sub_state = 1;
        o.mapping = n.throw_mappings[1];
        o.flash_timer = n.after_throw;
    }
}

// Two crouches, then the jump: high toward a player above it, low
// otherwise, or a random height with the spawn's flag.
void crouch(ctx::Ctx& ctx, const rules::Ninja& n, Enemy& o, const play::spawns::Spawn& spawn) {
    o.mapping = n.crouch_mapping;
    if (!count_down(o.flash_timer)) return;
    if (o.sub_state == 0) {
        o.sub_state = 1;
        o.flash_timer = n.second_crouch;
        return;
    }
    std::int32_t jump = ctx.player_y < o.y ? n.jump_high : n.jump_low;
    if ((spawn.flags & RANDOM_JUMP) != 0) jump = with_whole(random::next(ctx.random), whole(n.random_jump));
    o.state = AIRBORNE;
    o.timer_b = 1;
    o.mapping = n.mappings[1];
    o.ay = n.gravity;
    o.vx = o.ax;
    o.vy = play::objects::accelerate(jump, o.ay);
    move_once(o);
}

// Falling onto the ground it stands, ready to throw at once; true then.
bool lands(const rules::Ninja& n, Enemy& o, std::uint16_t delay, const game::terrain::Terrain& terrain) {
    if (o.vy < 0 || !terrain.solid_at(o.x, o.y)) return false;
    stand(n, o, delay);
    o.timer_b = 1;
    return true;
}

}  // namespace

void Forest::ninja(ctx::Ctx& ctx, Enemy& o, const play::spawns::Spawn& spawn,
                   const game::terrain::Terrain& terrain) const {
    const rules::Ninja& n = rules.ninja;
    o.facing = std::int64_t{ctx.player_x} - o.x >= 0 ? 1 : 0;
    const bool near = distance(ctx.player_x, o.x) < n.trigger;
    const std::uint16_t delay = throw_delay(spawn);
    switch (o.state) {
    case HIDDEN:
        hide(ctx, n, o, near);
        return;
    case STANDING:
        // Near the player it counts down to a straight throw.
        o.mapping = n.mappings[2];
        if (o.timer_b == 0) {
            if (near) {
                o.timer_b = 1;
                o.flash_timer = delay;
            }
        } else if (o.flash_timer != 0) {
            --o.flash_timer;
        } else {
            throw_star(ctx, o, false);
        }
        return;
    case THROWING:
        pose_throw(n, o, delay, terrain);
        return;
    case CROUCHING:
        crouch(ctx, n, o, spawn);
        return;
    case AIRBORNE: {
        if (lands(n, o, delay, terrain)) return;
        o.ay = n.gravity;
        const bool rising = o.vy < 0;
        integrate(o);
        o.mapping = n.mappings[1];
        // The aimed throw from the top of a jump.
        if (rising && o.vy >= 0 && o.timer_b == 1)
            throw_star(ctx, o, true);
        else if (off_window(ctx, o))
            o.state = GONE;
        return;
    }
    case KNOCKED:
        if (lands(n, o, delay, terrain)) return;
        integrate(o);
        if (off_window(ctx, o)) o.state = GONE;
        return;
    default: return;
    }
}

}  // namespace enemies::forest
