#pragma once

// What the player's attacks leave on enemies: the strike queued on an enemy
// until the next enemy update lands it, and the weapon parts and shields
// behaviours register for the attacks to meet.

#include <cstddef>
#include <cstdint>

namespace play {

// A point in stage pixels.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// A strike waiting in an enemy's slot.
struct Strike {
    // The cartridge's slot word: 2 is an empty slot; otherwise bit 0 tells
    // whether `strike_id` is set, which it always is for queued strikes.
    static constexpr std::uint32_t EMPTY = 2;

    std::uint32_t queued = 1;
    std::uint32_t strike_id = 0;
    // Where the strike came from; becomes the enemy's `effect_at`.
    Point origin;
    // The sword swing that made it, 0 for shots.
    std::uint64_t swing_id = 0;
    bool shot = false;
    bool heavy = false;   // sword kind 4
    bool recoil = false;  // sword kind 3 or 4
    std::uint8_t damage = 0;
    std::uint8_t sound = 0;

    friend bool operator==(const Strike&, const Strike&) = default;
};

// A box a behaviour registers for the player's attacks this tick.
struct WeaponContact {
    static constexpr std::uint64_t PART = 0;      // a part of the enemy at `index`
    static constexpr std::uint64_t BLOCKING = 1;  // a shield; `index` unused

    std::uint64_t kind = PART;
    std::uint64_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t half_width = 0;
    std::int32_t half_height = 0;
    // The owner's priority: an attack meets only boxes of its own.
    std::uint8_t priority = 0;

    friend bool operator==(const WeaponContact&, const WeaponContact&) = default;
};

}  // namespace play

// The names the combat code and the behaviours use.
namespace combat {
using play::Point;
using play::Strike;
using play::WeaponContact;
}  // namespace combat
