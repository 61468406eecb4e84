#pragma once

// The cartridge constants of round 1's five kinds, read once when the roster
// is built: the ninja's routine at $1490C, the komuso's at $15CEE, the
// leaping enemy's at $1699C and the samurai's and its leader's at $1BB1C and
// $1C5F0, with the three frame lists they step through.

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/shared.hpp"

namespace enemies::forest::rules {

struct Ninja {
    // Horizontal distance to the player below which it wakes or starts its
    // throw countdown.
    std::int32_t trigger = 0;
    std::int32_t shakes = 0;
    std::uint16_t leaf_mask = 0;
    // 16.16 values.
    std::int32_t drop_vx = 0;
    std::int32_t gravity = 0;
    std::int32_t random_jump = 0;  // only its upper word counts
    std::int32_t jump_high = 0;    // the player above it
    std::int32_t jump_low = 0;
    // Straight throw, after it, aimed throw, after it.
    std::array<std::uint16_t, 4> throw_mappings{};
    std::uint16_t crouch_mapping = 0;
    std::uint16_t knock_mapping = 0;
    std::uint16_t throw_delay = 0;
    // For the spawn records of round 6.
    std::uint16_t throw_delay_round6 = 0;
    std::uint16_t throw_pose = 0;
    std::uint16_t after_throw = 0;
    std::uint16_t crouch = 0;
    std::uint16_t second_crouch = 0;
    // 16.16; the whole part is the straight shot's step.
    std::int32_t throw_speed = 0;
    // Left (x, y), right (x, y), y again, unused.
    shared::Offsets origin;
    play::objects::Launch launch;
    // Unused, airborne, standing.
    std::array<std::uint16_t, 3> mappings{};

    friend bool operator==(const Ninja&, const Ninja&) = default;
};

struct Komuso {
    // Walking 0 and 1, unused, blowing, the dart, unused.
    std::array<std::uint16_t, 6> mappings{};
    std::uint16_t knock_mapping = 0;
    std::int32_t step = 0;  // 16.16
    std::uint16_t step_mask = 0;
    std::uint16_t blow_mask = 0;
    std::uint16_t wind_up = 0;
    std::uint16_t pause = 0;
    play::objects::Launch launch;
    std::int32_t shot_velocity = 0;  // 16.16; the whole part is the dart's step
    // (x, y) facing 0, (x, y) facing 1.
    std::array<std::int32_t, 4> shot_origin{};
    std::uint8_t shot_damage = 0;

    friend bool operator==(const Komuso&, const Komuso&) = default;
};

struct Leaper {
    // Idle and fast rise, crouch, slow rise and leaving, late fall, knocked
    // back, fall.
    std::array<std::uint16_t, 6> mappings{};
    std::int32_t trigger = 0;
    std::int32_t shakes = 0;
    std::uint16_t leaf_mask = 0;
    std::int32_t drop_vy = 0;
    std::int32_t drop_gravity = 0;
    std::int32_t rise_threshold = 0;
    std::uint16_t late_fall = 0;
    std::int32_t crouch = 0;
    std::int32_t probe = 0;
    std::int32_t leash_left = 0;
    std::int32_t leash_right = 0;
    std::int32_t leap = 0;  // only its upper word counts
    std::int32_t leave_vy = 0;
    std::int32_t leap_gravity = 0;
    std::int32_t gravity_mask = 0;
    std::int32_t leap_vx = 0;
    std::int32_t knock_crouch = 0;

    friend bool operator==(const Leaper&, const Leaper&) = default;
};

struct Samurai {
    std::uint16_t stand_mapping = 0;
    std::uint16_t hurt_mapping = 0;
    std::uint16_t shot_mapping = 0;
    std::vector<shared::FrameEntry> attack;
    std::vector<shared::FrameEntry> walk;  // the leader's
    std::vector<shared::FrameEntry> death;
    // The attack entry it fires on.
    std::uint8_t fire_index = 0;
    std::uint16_t wait = 0;
    // Sparkles while the wait is below this.
    std::uint16_t sparkle = 0;
    std::uint16_t recovery = 0;
    std::uint16_t hurt = 0;
    std::uint16_t hit_cooldown = 0;
    std::uint16_t death_cooldown = 0;
    std::int32_t death_vx = 0;
    std::uint16_t samurai_wait = 0;
    std::uint16_t leader_wait = 0;
    std::int32_t pace = 0;
    std::int32_t turn_left = 0;
    std::int32_t turn_right = 0;
    std::int32_t shot_velocity = 0;  // the whole part is the shot's step
    std::int32_t shot_dx = 0;
    std::int32_t shot_dx_mirrored = 0;
    std::uint8_t shot_damage = 0;
    std::int32_t leader_vx = 0;
    std::int32_t leader_ax = 0;
    std::uint16_t leader_lifetime = 0;
    std::int32_t leader_dx = 0;
    std::int32_t entry_x = 0;
    std::int32_t leader_trigger = 0;
    std::int32_t stop = 0;

    friend bool operator==(const Samurai&, const Samurai&) = default;
};

struct Rules {
    Ninja ninja;
    Komuso komuso;
    Leaper leaper;
    Samurai samurai;

    static Result<Rules> load(rom::Image image);

    friend bool operator==(const Rules&, const Rules&) = default;
};

}  // namespace enemies::forest::rules
