#pragma once

// The four pieces a broken item box or a bomb's box throws off.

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

// Four pieces at (x, y), index 3 first.
void push_debris(std::vector<Debris>& debris, std::int32_t x, std::int32_t y);

// One tick of every piece; spent pieces are dropped, keeping the order.
void tick_debris(std::vector<Debris>& debris, const tables::Tables& tables);

}  // namespace stage_objects::debris
