#pragma once

// The four pieces a broken item box or a bomb's box throws off, and what the
// devices throw off: the particles of a broken mounted object, the smoke of
// falling debris and the pieces of its burst.

#include <cstdint>
#include <vector>

#include "combat/stage_objects/tables.hpp"

namespace stage_objects::debris {

struct Debris {
    // 0..3: which launch angle and mapping of the tables it takes.
    std::uint64_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick, and per tick per tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::int32_t timer = 0;
    std::uint16_t mapping = 0;
    // 0 new, 1 flying, 2 animating.
    std::uint8_t state = 0;
    bool alive = true;

    friend bool operator==(const Debris&, const Debris&) = default;
};

// A piece of a broken mounted object.
struct DeviceParticle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick, and per tick per tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::int32_t life = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const DeviceParticle&, const DeviceParticle&) = default;
};

// A puff of smoking falling debris.
struct BarrelSmoke {
    // Its place in the smoke animation.
    std::uint64_t step = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t mapping = 0;

    friend bool operator==(const BarrelSmoke&, const BarrelSmoke&) = default;
};

// A piece of a falling-debris burst: it flies from its start again at the
// start of every cycle.
struct BarrelBurst {
    std::int32_t start_x = 0;
    std::int32_t start_y = 0;
    // Whole pixels per tick.
    std::int32_t launch_vx = 0;
    std::int32_t launch_vy = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick, and per tick per tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::int32_t cycles = 0;
    std::int32_t period = 0;
    std::int32_t timer = 0;
    std::uint16_t mapping = 0;
    // The mapping of the tick before, which is what hurts the player.
    std::uint16_t previous_mapping = 0;

    friend bool operator==(const BarrelBurst&, const BarrelBurst&) = default;
};

// One tick of the burst pieces' cycles; spent pieces are dropped.
void tick_bursts(std::vector<BarrelBurst>& bursts);
// Particles whose life runs out are dropped.
void tick_particles(std::vector<DeviceParticle>& particles);
// Every puff takes its next smoke mapping; puffs past the end are dropped.
void tick_smoke(std::vector<BarrelSmoke>& smoke, const tables::Tables& tables);

// Four pieces at (x, y), index 3 first.
void push_debris(std::vector<Debris>& debris, std::int32_t x, std::int32_t y);

// One tick of every piece; spent pieces are dropped, keeping the order.
void tick_debris(std::vector<Debris>& debris, const tables::Tables& tables);

}  // namespace stage_objects::debris
