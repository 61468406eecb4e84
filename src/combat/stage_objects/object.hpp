#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "combat/stage_objects/laser.hpp"

namespace stage_objects {

// One placed object, built from one of the part's object records.
struct Object {
    // x offset, y offset, half width, half height, relative to (x, y).
    std::array<std::int32_t, 4> hitbox{};
    // The record it came from (30 and 31 for the mechanical hands).
    std::uint64_t record = 0;
    // The record's activation window, kept for movement limits.
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y0 = 0;
    std::int32_t y1 = 0;
    std::uint64_t step = 0;
    // A laser object's room.
    std::optional<laser::Room> room;
    // Stage pixels.
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 16.16 pixels per tick, and per tick per tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::int32_t aux0 = 0;
    std::int32_t aux1 = 0;
    std::int32_t timer = 0;
    std::int32_t count = 0;
    // Record kind 0..17, or 28 for a mechanical hand.
    std::uint16_t kind = 0;
    std::uint16_t mapping = 0;
    std::uint16_t param = 0;
    // The collision material the object presents as terrain.
    std::uint8_t material = 0;
    std::uint8_t state = 0;
    bool layer = false;
    bool solid = false;
    bool hidden = false;
    // Set at the start of a tick when the player's movement touched the object.
    bool touched = false;
};

// Record kinds.
inline constexpr std::uint16_t KIND_MOVING_PLATFORM = 0;
inline constexpr std::uint16_t KIND_LIFT = 1;
inline constexpr std::uint16_t KIND_CRUMBLING_PLATFORM = 2;
inline constexpr std::uint16_t KIND_ROUTE_PLATFORM = 3;
inline constexpr std::uint16_t KIND_MOUNTED = 4;
inline constexpr std::uint16_t KIND_TRIGGER = 5;
inline constexpr std::uint16_t KIND_FALLING_PLATFORM = 6;
inline constexpr std::uint16_t KIND_ITEM_BOX = 8;
inline constexpr std::uint16_t KIND_FUSED_BLOCK = 9;
inline constexpr std::uint16_t KIND_FALLING_DEBRIS = 10;
inline constexpr std::uint16_t KIND_MOVING_TRAP = 11;
inline constexpr std::uint16_t KIND_CRUSHER = 12;
inline constexpr std::uint16_t KIND_BOUNCER = 13;
inline constexpr std::uint16_t KIND_LASER = 15;
inline constexpr std::uint16_t KIND_RISING_PLATFORM = 16;
inline constexpr std::uint16_t KIND_COLLAPSING_FLOOR = 17;
inline constexpr std::uint16_t KIND_MECH_HAND = 28;

}  // namespace stage_objects
