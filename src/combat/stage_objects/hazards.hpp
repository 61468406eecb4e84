#pragma once

// Bombs out of item boxes, the flames of a burst, and the fires that run along
// a burnable floor; and what fire can burn: the metatiles of a substage a
// floor fire spreads over.

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace stage_objects::hazards {

struct Bomb {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t timer = 0;
    // Ticks per count-down step.
    std::int32_t step_length = 0;
    std::int32_t steps_left = 0;
    std::uint16_t mapping = 0;
    // 1 new, 2 fuse, 3 counting down, 4 flashing, 5 burst, 6 and 7 lighting
    // the floor, 8 done.
    std::uint8_t state = 1;
    bool alive = true;
    std::uint8_t layer = 0;

    friend bool operator==(const Bomb&, const Bomb&) = default;
};

struct Flame {
    // Index into the flame animation.
    std::uint64_t step = 0;
    std::int32_t base_x = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    // 16.16: the flame sways about `base_x` by `spread`, growing by `spread_speed`.
    std::int32_t spread_speed = 0;
    std::int32_t spread = 0;
    std::uint16_t mapping = 0;
    std::uint16_t age = 0;
    bool flipped = false;
    bool alive = true;
    std::uint8_t layer = 0;

    friend bool operator==(const Flame&, const Flame&) = default;
};

struct FloorFire {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The signed distance to the next fire along the floor.
    std::int32_t step = 0;
    std::int32_t counter = 0;
    std::uint16_t mapping = 0;
    // 0 waiting, 1 burning, 2 spreading, 3 going out.
    std::uint8_t state = 0;
    bool alive = true;

    friend bool operator==(const FloorFire&, const FloorFire&) = default;
};

// At most 8 metatile numbers; none when the substage's index byte is 0.
Result<std::vector<std::uint8_t>> flammable_metatiles(rom::Image image, stage::id::StageId stage);

}  // namespace stage_objects::hazards
