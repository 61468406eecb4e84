#pragma once

// The player's side of a part's combat state: the weapon constants read from
// the cartridge, the spread shots and spent shurikens in flight, the sword
// swing, the pose of the tick with the flags derived from it, and the values
// the game copies in every tick.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "video/mapping.hpp"
#include "play/objects.hpp"

namespace combat::weapons {

// Something besides the enemies that the player's automatic aim may pick: the
// game lists the intact item boxes every tick.
struct AttackTarget {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t priority = 0;

    friend bool operator==(const AttackTarget&, const AttackTarget&) = default;
};

// The eight velocities of the spread fan ($24E92..$24EB0, 16ths of 16.16).
inline constexpr std::uint32_t SPREAD_VELOCITIES = 0x24E92;
// The steering table of turning shots.
inline constexpr std::uint32_t DIRECTIONS = 0x24BA8;
inline constexpr std::size_t DIRECTION_COUNT = 28;
// The ninjutsu casts a life starts with.
inline constexpr std::uint32_t NINJUTSU_COUNT = 0x6185;
// The mapping of direction 0 of a steered shot.
inline constexpr std::uint16_t FIRST_SHOT_MAPPING = 202;

// Sword states.
inline constexpr std::uint32_t SWINGING = 0;
inline constexpr std::uint32_t STRIKE_QUEUED = 1;
inline constexpr std::uint32_t NO_SWING = 2;

// Attack choices.
inline constexpr std::uint8_t MODE_SWORD = 0;
inline constexpr std::uint8_t MODE_THROW = 1;
inline constexpr std::uint8_t MODE_AUTOMATIC = 2;

// The point a sword strike of each kind comes from, relative to the player
// (dx mirrored when facing left).
inline constexpr std::array<std::int32_t, 15> SWORD_DX{12, 12, 16, 12, 0, 4, 20, 28, 12, 20, 36, 16, 20, 12, 28};
inline constexpr std::array<std::int32_t, 15> SWORD_DY{-48, -16, -60, -8, 0, -8, -40, -8, -8, -8, 24, -68, -24, -48, -8};

// A swing of each kind, as the sword routine times it: its length, the tick
// its swing sound plays (none: NO_SOUND), its damage, the hit sound, the
// window in which its box is live, the box's mapping and the one or two poses
// that keep it going. Sounds are positions in the shared sound table.
inline constexpr std::uint8_t NO_SOUND = 0xFF;
inline constexpr std::array<std::uint16_t, 15> SWORD_DURATION{15, 15, 15, 15, 32767, 31, 15, 15,
                                                              15, 15, 15, 15, 15,    15, 15};
inline constexpr std::array<std::uint16_t, 15> SWORD_SOUND_TICK{4, 4, 4, 4, 4, 20, 4, 8, 4, 8, 8, 4, 8, 4, 8};
inline constexpr std::array<std::uint8_t, 15> SWORD_SWING_SOUND{4, 4, 4, NO_SOUND, NO_SOUND, 37, 4, 5,
                                                                5, 5, 5, 4,        5,        4,  5};
inline constexpr std::array<std::uint8_t, 15> SWORD_DAMAGE{1, 1, 1, 1, 1, 3, 1, 3, 3, 3, 3, 1, 3, 1, 3};
inline constexpr std::array<std::uint8_t, 15> SWORD_HIT_SOUND{34, 35, 34, 36, 36, 38, 34, 34,
                                                              34, 34, 34, 34, 34, 34, 34};
inline constexpr std::array<std::uint16_t, 15> SWORD_ACTIVE_FROM{4, 4, 4, 4, 0, 20, 4, 8, 4, 8, 8, 4, 8, 4, 8};
inline constexpr std::array<std::uint16_t, 15> SWORD_ACTIVE_TO{11, 7, 11, 7, 32765, 27, 7, 11,
                                                               7,  11, 11, 11, 11, 11, 11};
inline constexpr std::array<std::uint16_t, 15> SWORD_BOX_MAPPING{210, 210, 210, 213, 215, 211, 210, 211,
                                                                 214, 211, 216, 210, 211, 210, 211};
// The second pose repeats the first where a kind has one.
inline constexpr std::array<std::array<std::uint32_t, 2>, 15> SWORD_POSES{
    {{5, 24}, {12, 12}, {18, 37}, {20, 53}, {59, 60}, {29, 29}, {34, 34}, {6, 6}, {13, 13}, {19, 38}, {35, 35},
     {52, 52}, {55, 55}, {61, 61}, {63, 63}}};
// The kind-3 swing's own length, after which it lingers while the pose asks.
inline constexpr std::uint16_t LINGER_AFTER = 15;

// A point where a player shot met the spark surface (material 15).
struct SparkPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool left = false;
};

// One shot of the spread fan, or any steered player shot (16.16 motion).
struct SpreadShot {
    std::uint32_t strike = 0;
    std::uint32_t strike_id = 0;
    // From the combat state's activation counter; also the drawing order.
    std::uint64_t id = 0;
    std::uint16_t steered = 0;
    // 0x0800 horizontal, 0x1000 vertical.
    std::uint16_t flip = 0;
    play::objects::Turn turn;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::uint16_t mapping = 0;
    // 0xFFFF marks the shot for removal.
    std::uint16_t age = 0;
    std::uint8_t priority = 0;
    std::uint8_t touched = 0;
    std::uint8_t check_terrain = 0;
    std::uint8_t left = 0;
    std::uint8_t damage = 0;
    std::uint8_t fan_index = 0;

    friend bool operator==(const SpreadShot&, const SpreadShot&) = default;
};

// A shuriken stuck in or bouncing off a wall.
struct SpentShuriken {
    std::uint64_t spinning = 0;
    std::int32_t step = 0;
    std::uint64_t index = 0;
    std::uint64_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint16_t fx = 0;
    std::uint16_t fy = 0;
    std::uint16_t mapping = 0;
    std::uint16_t flip = 0;
    // Ticks left; dropped at 0.
    std::uint16_t timer = 0;
    std::uint8_t priority = 0;

    friend bool operator==(const SpentShuriken&, const SpentShuriken&) = default;
};

struct Sword {
    std::uint32_t state = NO_SWING;
    std::uint32_t strike_id = 0;
    std::uint64_t swing_id = 0;
    std::uint16_t timer = 0;
    std::uint8_t kind = 0;

    friend bool operator==(const Sword&, const Sword&) = default;
};

// A player shot that reached a wall.
struct WallHit {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::uint64_t id = 0;
    std::uint16_t mapping = 0;
    std::uint8_t priority = 0;
};

struct PlayerWeapons {
    std::optional<std::size_t> pose;
    std::vector<SpreadShot> spread_shots;
    std::vector<SpentShuriken> spent_shurikens;
    // Sound commands the weapons queued; the game takes them every tick.
    std::vector<std::uint8_t> sounds;
    // The distance to the nearest target (NO_TARGET for none) the game found
    // before the player's update, for the attacks of that update; without it
    // an attack searches itself.
    std::optional<std::int32_t> nearest;
    // The strike of a swing replaced while its strike was still queued.
    std::optional<std::uint32_t> previous_strike;
    Sword sword;
    std::array<std::pair<std::int32_t, std::int32_t>, 8> spread_velocities{};
    std::array<std::uint16_t, DIRECTION_COUNT> directions{};
    // The sword anchors of the player's current frame.
    std::optional<std::array<Point, 2>> anchors;
    std::optional<mapping::Box> sword_box;
    // The swing was inside its active window when `sword_box` was placed;
    // outside it the box is mapping 0's and reaches no boss.
    bool sword_active = false;
    // The player's vertical speed at the start of the movement tick (24.8);
    // thrown shurikens start lower by it while airborne.
    std::int32_t throw_lift = 0;
    std::int32_t throw_speed = 0;
    bool linger = false;
    bool can_block = false;
    bool shots_pass = false;
    bool reach_low = false;
    // The player's sprite priority (layer).
    std::uint8_t priority = 0;
    bool airborne = false;
    bool spread_fired = false;
    bool powered = false;
    std::uint8_t mode = MODE_AUTOMATIC;
    // Hits the shield magic still absorbs; no ninjutsu is cast while it is up.
    std::uint8_t shield = 0;
    // Ninjutsu casts left and the selected kind 0..3.
    std::uint8_t ninjutsu = 0;
    std::uint8_t ninjutsu_kind = 0;
    std::uint8_t ninjutsu_start = 0;
    std::uint8_t power_streak = 0;
    std::uint8_t health_streak = 0;

    static Result<PlayerWeapons> load(rom::Image image);

    // Where a sword strike of `kind` at the player's (x, y) comes from.
    Point sword_origin(std::uint8_t kind, std::int32_t x, std::int32_t y, bool left) const;

    friend bool operator==(const PlayerWeapons&, const PlayerWeapons&) = default;
};

// Whether a pose blocks shots from the front, poses 3..35.
bool pose_blocks(std::size_t pose);

}  // namespace combat::weapons

namespace combat::weapons::attacks {

inline constexpr std::uint64_t SHURIKEN = 0;
inline constexpr std::uint64_t SPREAD = 1;
inline constexpr std::uint64_t SWORD = 2;

// One live player attack as a box.
struct PlayerAttack {
    std::uint64_t kind = SHURIKEN;
    // In the projectile list or in `spread_shots`; nothing for the sword.
    std::uint64_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t half_width = 0;
    std::int32_t half_height = 0;
    std::uint8_t priority = 0;

    friend bool operator==(const PlayerAttack&, const PlayerAttack&) = default;
};

}  // namespace combat::weapons::attacks
