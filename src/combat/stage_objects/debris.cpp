// The pieces a broken item box throws off: each flies off at its own angle,
// falls, then plays the debris animation and is gone.

#include "combat/stage_objects/debris.hpp"

#include "combat/stage_objects/pass.hpp"

namespace stage_objects::debris {

// The test reads the counter before decrementing it, so the body runs with index 3, 2, 1 and 0,
// and the unsigned counter stops at zero without wrapping.
void push_debris(std::vector<Debris>& debris, std::int32_t x, std::int32_t y) {
    for (std::uint64_t index = 4; index-- > 0;) debris.push_back(Debris{.index = index, .x = x, .y = y});
}

void tick_debris(std::vector<Debris>& debris, const tables::Tables& tables) {
    const auto& sine = tables.sine.values;
    for (Debris& d : debris) {
        switch (d.state) {
        // The first tick only sets the flight. The sine table is read modulo 1024, and the cosine
        // is the sine a quarter turn (256) further on. The x speed is about 17 times the cosine,
        // with the low two bits cleared from the extra term: c 256 gives 4096 + 256 = 4352, and c
        // -3 gives -48 + -4 = -52.
        case 0: {
            const std::int32_t a = tables.debris_angles[d.index & 3u];
            const std::int32_t s = sine[static_cast<std::size_t>(a & 1023)];
            const std::int32_t c = sine[static_cast<std::size_t>((a + 256) & 1023)];
            d.vx = 16 * c + (c & ~3);
            d.vy = 16 * s;
            d.ax = 0;
            d.ay = tables.debris_gravity;
            d.fx = d.fy = 0;
            d.timer = tables.debris_delay;
            d.mapping = static_cast<std::uint16_t>(tables.debris_mappings[d.index & 3u]);
            d.state = 1;
            break;
        }
        case 1:
            // The delay counts down through zero before the piece moves on, so a debris_delay of 2
            // keeps it flying for three ticks (1, 0, -1).
            if (--d.timer >= 0) break;
            // The timer is reused as the index into the debris animation, which starts this same
            // tick through the fallthrough.
            d.timer = 0;
            d.state = 2;
            [[fallthrough]];
        case 2:
            // The piece dies once its index passes the end of the animation, so an empty animation
            // ends it on its first animating tick.
            if (d.timer >= 0 && static_cast<std::size_t>(d.timer) < tables.debris_anim.size()) {
                d.mapping = tables.debris_anim[static_cast<std::size_t>(d.timer++)];
            } else {
                d.alive = false;
            }
            break;
        default: d.alive = false; break;
        }
    }
    // Pieces are only marked dead inside the loop, and the list is compacted once afterwards.
    pass::compact(debris);
}

namespace {

// Every cycle of a burst piece starts with this mapping.
constexpr std::uint16_t BURST_MAPPING = 924;
// The pieces are pulled upward.
constexpr std::int32_t BURST_LIFT = -0x8000;

void restart(BarrelBurst& b) {
    b.mapping = BURST_MAPPING;
    b.x = b.start_x;
    b.y = b.start_y;
    // Launch speeds are whole pixels, so shifting them into 16.16 turns a launch_vx of 3 into
    // 0x30000.
    b.vx = wrap::shl32(b.launch_vx, 16);
    b.vy = wrap::shl32(b.launch_vy, 16);
    b.ay = BURST_LIFT;
}

void grow_when_even(BarrelBurst& b) {
    // The mapping steps forward on even timer values only, so it advances every other tick of a
    // cycle.
    if (b.timer % 2 == 0) b.mapping = static_cast<std::uint16_t>(b.mapping + 1u);
}

// The end of a cycle: false when it was the last.
bool end_cycle(BarrelBurst& b) {
    if (--b.cycles == 0) return false;
    restart(b);
    b.timer = b.period - 1;
    grow_when_even(b);
    return true;
}

}  // namespace

void tick_bursts(std::vector<BarrelBurst>& bursts) {
    pass::retain(bursts, [](BarrelBurst& b) {
        b.previous_mapping = b.mapping;
        // A timer of zero is seen only on a fresh piece or when the period is 1. Otherwise the
        // countdown reaching zero ends the cycle, so a period of 4 runs timers 3, 2, 1 and then
        // restarts at 3.
        if (b.timer != 0) {
            if (--b.timer == 0) return end_cycle(b);
        } else {
            restart(b);
            b.timer = b.period - 1;
            if (b.timer == 0) return end_cycle(b);
        }
        grow_when_even(b);
        return true;
    });
}

void tick_particles(std::vector<DeviceParticle>& particles) {
    // Life is decremented before the test, so a life of 32 lasts 32 ticks and a life of 1 is
    // dropped on its first tick.
    pass::retain(particles, [](DeviceParticle& p) { return --p.life > 0; });
}

void tick_smoke(std::vector<BarrelSmoke>& smoke, const tables::Tables& tables) {
    pass::retain(smoke, [&](BarrelSmoke& s) {
        // The step is checked before it is read, so a puff is dropped on the tick after its last
        // mapping, and at once if the animation is empty.
        if (s.step >= tables.smoke_anim.size()) return false;
        s.mapping = tables.smoke_anim[s.step++];
        return true;
    });
}

}  // namespace stage_objects::debris
