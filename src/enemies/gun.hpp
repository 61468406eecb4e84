#pragma once

// The rifle of round 2's soldier and gunner and of round 5's commando: a
// straight shot, a spent casing flying out backwards and the report.

#include <array>
#include <cstdint>

#include "play/objects.hpp"
#include "enemies/ctx.hpp"
#include "enemies/shared.hpp"

namespace enemies {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Gun {
    // By facing.
    std::array<Point, 2> muzzle{};
    // By pose: 0 standing, 1 crouching.
    std::array<std::int32_t, 2> shot_dy{};
    std::array<Point, 2> casing_offset{};
    std::array<std::int32_t, 2> casing_dy{};
    // Which of the shared casings; the loaders give 0 or 1.
    std::uint64_t casing = 0;
    // Whole pixels a tick, rightwards.
    std::int16_t speed = 0;
    std::uint16_t mapping = 0;
    std::uint8_t damage = 0;
    // An index into the shared sound table.
    std::uint8_t sound = 0;

    // Fires one shot from the object unless 8 enemy shots are out; the
    // answer says whether it went.
    bool fire(ctx::Ctx& ctx, const play::objects::Enemy& object, std::size_t pose) const;

    friend bool operator==(const Gun&, const Gun&) = default;
};

// An Offsets record as the two points a facing chooses between and the two
// extra y offsets a pose chooses between.
struct FacingOffsets {
    std::array<Point, 2> at{};
    std::array<std::int32_t, 2> dy{};

    static FacingOffsets of(const shared::Offsets& o);
};

}  // namespace enemies
