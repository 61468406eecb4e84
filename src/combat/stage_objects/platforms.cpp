// The objects that carry the player: moving platforms, lifts, crumbling,
// route, falling, rising and bouncing platforms and collapsing floors. Each
// reads and clears its touched flag, sets its velocity for the motion step
// that follows every update, and puts a player standing on it onto its top.

#include <algorithm>
#include <cstdlib>

#include "cart/terrain.hpp"
#include "combat/stage_objects/pass.hpp"

namespace stage_objects::pass {

namespace {

// The sound-effect indexes the platforms play.
constexpr std::size_t START_SOUND = 57;
constexpr std::size_t ARRIVAL_SOUND = 37;
constexpr std::size_t BOUNCE_SOUND = 39;


// The distance from the object's top down to the player's feet, sign kept.
std::int64_t feet_above(const Pass& pass, const Object& o) { return std::int64_t{pass.py()} - o.y; }

// The 24.8 y of a player standing `pixels` above the object's exact position.
std::int32_t top(const Object& o, std::int32_t v, std::int32_t pixels) {
    // Joins y and its 16-bit fraction into 16.16, adds one tick of velocity v and drops 8 bits to
    // 24.8: y 100, fy 0x8000, v 0 gives 25728, 100.5 pixels, before `pixels` is subtracted.
    const std::int64_t at = (std::int64_t{o.y} * 65536 + o.fy + v) >> 8;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at - std::int64_t{pixels} * 256));
}


bool stage_solid(const Pass& pass, std::int32_t x, std::int32_t y) {
    // Only the low nibble of the material is the class tested for solidity.
    return game::terrain::solid(static_cast<std::uint8_t>(pass.context.terrain.material_at(x, y) & 0x0F));
}

}  // namespace

namespace {

// Poses a lift neither starts for nor crushes, nor a trap (the cartridge's
// own list).
constexpr std::uint32_t EXEMPT_POSES[] = {30, 41, 42, 43, 46, 54, 62};
// The pose the player dies in when crushed.
constexpr std::uint32_t CRUSHED_POSE = 41;

}  // namespace

bool Pass::exempt() const {
    return std::find(std::begin(EXEMPT_POSES), std::end(EXEMPT_POSES), pose()) != std::end(EXEMPT_POSES);
}

void Pass::crush() {
    // Health and shield are zeroed and the dead flag set whatever they were, then the death
    // animation starts in CRUSHED_POSE.
    combat::Combat& c = combat();
    c.status.health = 0;
    c.status.player_dead = 1;
    c.weapons.shield = 0;
    player().start_death(CRUSHED_POSE);
    events.crushed = true;
}

bool moving_platform(Pass& pass, Object& o) {
    o.vx = o.vy = 0;
    const bool touched = take_touch(o);
    // Bit 0 of param holds the platform until its first touch, which clears it and plays the start
    // sound once.
    if (touched && (o.param & 1u) != 0) {
        o.param = static_cast<std::uint16_t>(o.param & ~1u);
        pass.play(START_SOUND);
    }
    if ((o.param & 1u) != 0) return true;
    const bool horizontal = o.param < 0x100;
    const std::int32_t at = horizontal ? o.x : o.y;
    // Leaving the half-open window [x0, x1), or [y0, y1) for vertical travel (param 0x100 and up),
    // toggles bit 7, the direction.
    if (at < (horizontal ? o.x0 : o.y0) || at >= (horizontal ? o.x1 : o.y1)) o.param ^= 0x80;
    const std::int32_t speed = (o.param & 0x80u) != 0 ? -0xC000 : 0xC000;
    if (horizontal) {
        o.vx = speed;
        if (touched && feet_above(pass, o) < 17) {
            // Shifting right by 8 turns the 16.16 speed 0xC000, 0.75 pixel, into the player's 24.8
            // step 0xC0.
            pass.player().x = wrap::add32(pass.player().x, wrap::asr(speed, 8));
            pass.carry(o.y, o.fy, 0);
        }
    } else {
        o.vy = speed;
        // The vertical carry adds the speed so the player ends where the platform will be after
        // the motion step.
        if (touched && feet_above(pass, o) < 11) pass.carry(o.y, o.fy, speed);
    }
    return true;
}

bool lift(Pass& pass, Object& o) {
    o.vy = 0;
    std::int32_t b = 0;
    // An exempt pose freezes the lift's travel this tick, but the lift still carries and can bump
    // the head; it never crushes.
    const bool is_exempt = pass.exempt();
    if (!is_exempt) {
        const bool arrived = (o.param & 0x80u) != 0;
        const bool waiting = (o.param & 1u) != 0;
        if (!arrived && waiting) {
            if (!o.touched) return true;
            // Clearing bits 0 and 7 starts the ride; aux0 and aux1 keep the player's y and the
            // lift's camera-relative y plus 128 for the jump check.
            o.param = static_cast<std::uint16_t>(o.param & ~0x81u);
            pass.events.lift_started = true;
            pass.play(START_SOUND);
            o.aux0 = pass.py();
            o.aux1 = wrap::add32(wrap::sub32(o.y, pass.context.camera_y), 128);
            return true;
        }
        if (!arrived) {
            if (o.y0 < o.y) {
                o.vy = b = -0x8000;
                // A carried player that jumped far (a part change, a warp)
                // takes the lift back to its place on the screen.
                if (std::llabs(std::int64_t{pass.py()} - o.aux0) >= 256)
                    o.y = wrap::sub32(wrap::add32(pass.context.camera_y, o.aux1), 128);
                o.aux0 = pass.py();
                o.aux1 = wrap::add32(wrap::sub32(o.y, pass.context.camera_y), 128);
            } else {
                // Arrived lifts skip this block, so the arrival sound plays once.
                o.param |= 0x80;
                pass.play(ARRIVAL_SOUND);
            }
        }
    }
    if (!take_touch(o) || feet_above(pass, o) > 16) return true;
    pass.carry(o.y, o.fy, b);
    const std::int32_t x = pass.px();
    // Terrain 64 pixels above the feet bumps the head; terrain at 48 crushes a non-exempt player.
    if (stage_solid(pass, x, pass.py() - 64)) {
        auto& pose = pass.player().animator.pose;
        if (pose < 5) pose += 7;
        pass.player().head_bump = 1;
        if (!is_exempt && stage_solid(pass, x, pass.py() - 48)) pass.crush();
    }
    return true;
}

bool crumbling_platform(Pass& pass, Object& o) {
    const bool a = take_touch(o);
    if (o.state == 0) {
        if (!a || feet_above(pass, o) > 16) return true;
        const std::uint32_t pose = pass.pose();
        if (pose == 1 || pose == 8 || pose == 28) {
            o.state = 1;
            o.count = 96;
        }
    }
    if (o.timer > 0) {
        --o.timer;
        if ((o.timer & 2) == 0) o.x ^= 1;
    } else {
        // After the shake the platform accelerates down and count runs out: the update reading 1
        // removes it, so count 96 gives 96 updates, and 0 restarts at 95.
        o.ay = 4096;
        const std::int32_t c = o.count;
        o.count = c == 0 ? 95 : c - 1;
        if (c == 1) return false;
    }
    if (!a) return true;
    if (feet_above(pass, o) <= 16) pass.carry(o.y, o.fy, o.vy);
    return true;
}

bool route_platform(Pass& pass, Object& o, std::uint32_t& spawned) {
    switch (o.state) {
    case 1:
        o.mapping ^= 0x0101;
        if (--o.timer == 0) {
            pass.play(START_SOUND);
            o.state = 2;
            o.step = 0;
        }
        break;
    case 2: {
        o.timer = std::max(o.timer - 1, 0);
        o.count = std::max(o.count - 1, 0);
        // timer and count hold the x and y pixels left in the current step; the next step is read
        // only when both reach zero.
        if (o.timer != 0 || o.count != 0) break;
        const auto& route = pass.tables.routes[o.param & 3u];
        if (o.step >= route.size()) {
            ++o.step;
            o.state = 3;
            o.timer = 64;
            break;
        }
        const tables::RouteStep next = route[o.step++];
        if (next.dx == 0 && next.dy == 0) {
            o.state = 3;
            o.timer = 64;
            break;
        }
        // A step dx -3, dy 2 gives timer 3, count 2, vx -65536 and vy 65536, one pixel per tick in
        // 16.16.
        o.timer = std::abs(next.dx);
        o.count = std::abs(next.dy);
        o.vx = (next.dx > 0) - (next.dx < 0);
        o.vy = (next.dy > 0) - (next.dy < 0);
        o.vx *= 65536;
        o.vy *= 65536;
        break;
    }
    case 3:
        o.vx = o.vy = 0;
        o.mapping ^= 0x0101;
        if (--o.timer == 0) {
            // The record may come back later.
            spawned &= ~(std::uint32_t{1} << (o.record & 31u));
            return false;
        }
        break;
    default: break;
    }
    if (take_touch(o) && feet_above(pass, o) <= 16) {
        pass.player().x = wrap::add32(pass.player().x, o.vx / 256);
        pass.carry(o.y, o.fy, o.vy);
    }
    return true;
}

bool falling_platform(Pass& pass, Object& o) {
    if (o.y > 639) return false;
    const bool a = take_touch(o);
    // The platform's top is 128 pixels above its position.
    const bool on = feet_above(pass, o) + 128 < 16;
    // The top is 128 pixels above the position, so on holds for feet less than 16 pixels below it,
    // however far above.
    const auto carry = [&] { pass.player().y = top(o, o.vy, 128); };
    if (o.state == 1) {
        o.ay = 0x400;
        if (a && on) carry();
    } else if (o.state == 0 && a && on) {
        const std::uint32_t pose = pass.pose();
        if (pose == 1 || pose == 8) {
            o.state = 1;
            pass.play(START_SOUND);
            o.ay = 0x400;
        }
        // Any touching pose is carried, but only poses 1 and 8 start the fall.
        carry();
    }
    return true;
}

bool bouncer(Pass& pass, Object& o) {
    const bool a = take_touch(o);
    const std::int32_t s = o.timer;
    // Touching drives the bouncer by the signed speed in timer; untouched it moves back the other
    // way until y0 or y1 stops it.
    o.vy = a ? s : wrap::neg32(s);
    if ((o.vy < 0 && o.y <= o.y0) || (o.vy >= 0 && s != 0 && o.y >= o.y1)) o.vy = 0;
    const bool bobbing = (o.param >> 8) == 2;
    if (a) {
        if (o.state == 0 && bobbing) {
            o.state = 1;
            pass.play(BOUNCE_SOUND);
        }
        // count is the top's height above y, 80 or 0 from dress_trap.
        if (std::int64_t{pass.py()} + o.count - o.y <= 15) pass.player().y = top(o, o.vy, o.count);
    } else {
        o.state = 0;
        if (o.vy == 0 && bobbing) {
            static constexpr std::int32_t BOB[] = {0, 1, 2, 1};
            // At rest it sits at aux1, the record's y0, plus 0, 1, 2, 1 by animation phase, and y0
            // follows.
            o.y = o.y0 = wrap::add32(o.aux1, BOB[pass.context.anim_phase & 3u]);
        }
    }
    return true;
}

bool rising_platform(Pass& pass, Object& o) {
    // Its record stays spawned: a rising platform never comes back.
    if (o.hidden) return false;
    // param 0xFFF0, -16, gives -65536: one pixel up per tick in 16.16.
    o.vy = std::int32_t{wrap::signed16(o.param)} * 4096;
    if (take_touch(o) && feet_above(pass, o) <= 16) pass.carry(o.y, o.fy, o.vy);
    return true;
}

bool collapsing_floor(Pass& pass, Object& o) {
    if (o.state == 1 && o.timer > 0) {
        --o.timer;
        if (o.timer % 4 == 0) o.x ^= 2;
    }
    if (o.state == 1 && o.timer == 0) {
        // Count falls from 512 by 16 per update, so the mapping shows 292 for 16 updates, then 291
        // from count 240 down.
        o.solid = false;
        if (o.count >= 1) {
            o.count = std::max(o.count - 16, 0);
            o.mapping = static_cast<std::uint16_t>((o.count >> 8) + 291);
        }
    }
    if (take_touch(o) && feet_above(pass, o) <= 15) {
        o.state = 1;
        pass.player().y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) << 8);
    }
    return true;
}

}  // namespace stage_objects::pass
