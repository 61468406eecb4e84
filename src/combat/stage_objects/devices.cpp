// The devices and traps: the mounted object running along the stage, the
// trigger, the fused block, the falling debris that smokes and bursts, the
// moving trap that pushes and crushes, the crusher, and the mechanical hands
// a boss places.

#include <algorithm>
#include <cstdlib>

#include "combat/stage_objects/pass.hpp"
#include "play/random.hpp"

namespace stage_objects::pass {

namespace {

// Sound-effect indexes.
constexpr std::size_t BREAK_SOUND = 37;
constexpr std::size_t BURST_SOUND = 56;

constexpr std::uint8_t MOUNTED_MARKER = 11;
constexpr std::uint8_t TRIGGER_MARKER = 5;
// The crusher's laser damage while it strikes.
constexpr std::uint8_t CRUSHER_DAMAGE = 2;
constexpr std::uint16_t PARTICLE_MAPPING = 245;
constexpr std::uint16_t SMOKING_MAPPING = 248;
// The player's pose whose push depends on its counter and jump budget.
constexpr std::uint32_t PUSH_POSE = 25;

void stand_on_top(Pass& pass, const Object& o) {
    // The player's y keeps 8 fraction bits, so the object's whole-pixel y is shifted up by 8 and
    // the fraction is dropped: an o.y of 100 gives 25600.
    pass.player().y = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.y) << 8);
}

}  // namespace

bool mounted(Pass& pass, Object& o, std::vector<debris::DeviceParticle>& particles) {
    // The timer is compared before the decrement, so a timer of 3 keeps the object for two ticks
    // and drops it on the third.
    if (o.timer-- == 1) return false;
    // This is 8 pixels per tick leftward in 16.16.
    o.vx = -0x80000;
    const std::int32_t d = wrap::sub32(o.x, 8);
    // A param below 0x100 makes the object hurt, not break. It hits a player within 15 pixels of x
    // - 8 horizontally, whose y is from 32 above o.y down to o.y.
    if (o.param < 0x100) {
        const std::int64_t py = pass.py();
        if (!pass.exempt() && std::llabs(std::int64_t{d} - pass.px()) <= 15 && std::int64_t{o.y} - 32 <= py &&
            py <= o.y)
            pass.events.mounted_hit = true;
        return true;
    }
    // Otherwise it breaks once, on its first touch while in state 0, and state 1 keeps it from
    // breaking again.
    if (o.state != 0 || !pass.on_player_layer(o.layer) || !touching(placed(o.hitbox, d, o.y), pass.player_box))
        return true;
    o.state = 1;
    o.mapping = 0;
    o.solid = false;
    pass.combat().pending.object_marker = MOUNTED_MARKER;
    pass.play(BREAK_SOUND);
    // Six particles are thrown at half a pixel per tick to the right, with upward speeds of 6 down
    // to 1 pixels per tick, the same gravity, and 32 ticks of life.
    for (std::int32_t vy = -6; vy <= -1; ++vy)
        particles.push_back({.x = d, .y = o.y, .vx = 0x8000, .vy = vy * 65536, .ay = 0x3400, .life = 32,
                             .mapping = PARTICLE_MAPPING});
    return true;
}

bool trigger(Pass& pass, Object& o) {
    // Once set off (state 1), the trigger re-sends its marker, invulnerability and event on every
    // tick. The up button is read only on a touching tick.
    if (o.param > 0xFF) return true;
    if (o.state == 0) {
        if (!take_touch(o) || pass.player().up_pressed == 0) return true;
        o.state = 1;
    }
    combat::Combat& c = pass.combat();
    c.pending.object_marker = TRIGGER_MARKER;
    c.status.invulnerable_ticks = combat::TRIGGER_INVULNERABILITY;
    pass.events.trigger = 1;
    pass.events.trigger_param = o.param;
    return true;
}

bool fused_block(Pass& pass, Object& o, StageObjects& objects) {
    // The touch is taken before the state test, so it is read on every tick, not only the tick
    // that sets the fuse.
    const bool a = take_touch(o);
    if (o.state == 0) {
        if (!a) return true;
        o.state = 1;
    }
    // After the first touch the fuse only counts down, so a timer of 3 ignites on the fourth tick,
    // and the block is removed then.
    if (o.timer <= 0) {
        objects.ignite(o.x, o.y, o.layer ? 1 : 0, pass.context.camera_x, pass.context.camera_y, pass.events);
        return false;
    }
    --o.timer;
    // The player is held on top only on a touching tick, while the player's y is less than 16
    // below the block's.
    if (a && std::int64_t{pass.py()} - o.y < 16) stand_on_top(pass, o);
    return true;
}

bool falling_debris(Pass& pass, Object& o, StageObjects& objects) {
    const bool a = take_touch(o);
    switch (o.state) {
    case 0:
        if (!a) return true;
        o.state = 1;
        o.mapping = SMOKING_MAPPING;
        [[fallthrough]];
    case 1:
        // Each tick of the countdown puts one smoke puff 16 pixels below the block, spread
        // sideways by the random offset.
        if (o.timer > 0) {
            --o.timer;
            std::uint16_t& r = pass.combat().random;
            enemies::random::next(r);
            // Bits 2..7 of the new word's low byte, signed: -32..31.
            const std::int32_t spread = static_cast<std::int8_t>(r & 0xFFu) >> 2;
            objects.smoke.push_back({.step = 0, .x = wrap::add32(o.x, spread), .y = wrap::add32(o.y, 16)});
            if (a && std::int64_t{pass.py()} - o.y <= 15) stand_on_top(pass, o);
            return true;
        }
        pass.play(BURST_SOUND);
        // Each table row gives one burst piece: an x offset, whole-pixel launch speeds, a cycle
        // count and a period.
        for (const auto& row : pass.tables.burst_pieces) {
            const std::int32_t x = wrap::add32(o.x, row[0]);
            objects.bursts.push_back({.start_x = x, .start_y = o.y, .launch_vx = row[1], .launch_vy = row[2],
                                      .x = x, .y = o.y, .cycles = row[3], .period = row[4]});
        }
        // After the burst the block is thrown up at 4 pixels per tick under gravity. Because the
        // count is tested before its decrement, it is dropped on the 31st tick of state 2.
        o.vy = -0x40000;
        o.ay = 0x3400;
        o.state = 2;
        o.count = 31;
        return true;
    case 2: return o.count-- != 1;
    default: return true;
    }
}

bool moving_trap(Pass& pass, Object& o) {
    const auto& ctx = pass.context;
    // It keeps to the camera's band, within its window.
    if (o.aux1 < 225) o.y = wrap::add32(o.y, 32);
    if (o.aux1 >= 256) o.y = wrap::sub32(o.y, 32);
    // The max keeps the clamp's upper bound no lower than its lower bound when y1 is below y0.
    o.y = std::clamp(o.y, o.y0, std::max(o.y0, o.y1));
    o.aux1 = wrap::add32(wrap::sub32(o.y, ctx.camera_y), 128);
    // It stops at its window's ends.
    const std::int64_t next = ((std::int64_t{o.x} * 65536 + o.fx) + o.vx) >> 16;
    if ((o.vx < 0 && next < o.x0) || (o.vx > 0 && next >= o.x1)) {
        o.vx = 0;
        pass.play(BREAK_SOUND);
    }
    // Level with the player on its layer: close up it stops and crushes the
    // player; a little further it pushes the player, and a wall behind crushes.
    if (pass.on_player_layer(o.layer) && o.hitbox[3] > 0 && pass.player_box.half_width > 0 &&
        pass.player_box.half_height > 0) {
        const Box& p = pass.player_box;
        const std::int64_t hx = std::llabs(std::int64_t{o.x} + o.hitbox[0] - p.x);
        const bool level = std::llabs(std::int64_t{o.y} + o.hitbox[1] - p.y) < std::int64_t{o.hitbox[3]} + p.half_height;
        const std::int64_t w = p.half_width;
        // With a player half width of 8, a horizontal gap under 16 crushes, one under 32 pushes,
        // and one under 26 also moves the player beside the trap.
        if (level && hx < w + 8) {
            if (!pass.exempt()) {
                o.vx = 0;
                pass.crush();
            }
        } else if (level && hx < w + 24) {
            movement::player::Player& player = pass.player();
            // The pose timer of the cartridge's player is the hold-jump budget here.
            const bool spared = pass.pose() == PUSH_POSE && (player.animator.counter <= 256 || player.jump_budget == 0);
            if (!spared) {
                player.pushed = 1;
                player.push_marks.fill(1);
            }
            if (hx < w + 18) {
                const std::int32_t x = wrap::sub32(o.x, 33);
                // The player's x is set to 33 pixels left of the trap and keeps its own low 8
                // fraction bits.
                player.x = static_cast<std::int32_t>((static_cast<std::uint32_t>(x) << 8) |
                                                     (static_cast<std::uint32_t>(player.x) & 0xFFu));
                if (ctx.terrain.object_solid_at(wrap::sub32(o.x, 47), wrap::sub32(pass.py(), 16), false)) pass.crush();
            }
        }
    }
    // The trap does not use take_touch, so its touch flag is cleared here on every tick.
    o.touched = false;
    return true;
}

bool crusher(Pass& pass, Object& o) {
    std::int32_t c = 0;
    o.vy = 0;
    if (o.timer > 0) {
        --o.timer;
    } else {
        const bool up_first = (o.param & 1u) != 0;
        const bool fast = o.state == 0;
        // State 0 is the fast stroke at 6 pixels per tick and state 1 the slow one at 1. Param bit
        // 0 flips which way the fast stroke goes. Each end gives a 64-tick pause and switches the
        // stroke.
        const bool down = fast != up_first;
        const std::int32_t speed = (fast ? 6 : 1) * 65536;
        o.vy = c = down ? speed : -speed;
        if (down ? o.y >= o.y1 : o.y <= o.y0) {
            o.y = down ? o.y1 : o.y0;
            o.vy = c = 0;
            o.state ^= 1;
            o.timer = 64;
            if (fast) pass.play(BREAK_SOUND);
        }
    }
    // A player on the deck rides 80 pixels above the crusher.
    if (take_touch(o) && std::int64_t{pass.py()} + 80 - o.y <= 15) {
        // The crusher's y a tick ahead is put in the player's 8-fraction-bit form, less 80 pixels:
        // an o.y of 200 at rest gives 51200 - 20480 = 30720.
        const std::int64_t at = ((std::int64_t{o.y} * 65536 + c + o.fy) >> 8) - 0x5000;
        pass.player().y = static_cast<std::int32_t>(static_cast<std::uint32_t>(at));
    }
    // Only the fast stroke hurts. Taking the max keeps any higher pending damage.
    if (pass.on_player_layer(o.layer) && std::abs(c) > 0x10000 && touching(placed(o.hitbox, o.x, o.y), pass.player_box)) {
        std::uint8_t& damage = pass.combat().pending.laser_damage;
        damage = std::max(damage, CRUSHER_DAMAGE);
    }
    return true;
}

}  // namespace stage_objects::pass

namespace stage_objects {

namespace {

constexpr std::uint64_t HAND_RECORDS[] = {30, 31};
constexpr std::uint16_t HAND_MAPPINGS[] = {709, 710};

}  // namespace

void StageObjects::place_mech_hands(const std::optional<std::array<std::int32_t, 4>>& hands, combat::Combat& combat) {
    // With no hands given, every hand is removed. Otherwise record values 30 and 31 tell the two
    // hands apart, and an existing hand is only moved, keeping its hitbox from creation.
    if (!hands) {
        std::erase_if(objects, [](const Object& o) { return o.kind == KIND_MECH_HAND; });
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const std::int32_t x = (*hands)[2 * i];
        const std::int32_t y = (*hands)[2 * i + 1];
        const auto found = std::find_if(objects.begin(), objects.end(), [&](const Object& o) {
            return o.kind == KIND_MECH_HAND && o.record == HAND_RECORDS[i];
        });
        if (found != objects.end()) {
            found->x = x;
            found->y = y;
            continue;
        }
        Object hand;
        hand.kind = KIND_MECH_HAND;
        hand.record = HAND_RECORDS[i];
        hand.mapping = HAND_MAPPINGS[i];
        hand.hitbox = pass::hitbox_of(combat, hand.mapping);
        hand.x = x;
        hand.y = y;
        hand.material = 7;
        hand.layer = true;
        hand.solid = true;
        objects.push_back(std::move(hand));
    }
}

}  // namespace stage_objects
