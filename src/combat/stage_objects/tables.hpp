#pragma once

// The constants every stage-object kind uses, read once when a part loads,
// most of them from the immediate operands of the object routines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace stage_objects::tables {

// x offset, y offset, half width, half height.
using HitBox = std::array<std::int32_t, 4>;

// Four signed bytes from `address`.
Result<HitBox> hitbox_at(rom::Image image, std::size_t address);

// One step of a route platform's path.
struct RouteStep {
    std::int8_t dx = 0;
    std::int8_t dy = 0;

    friend bool operator==(const RouteStep&, const RouteStep&) = default;
};

struct Tables {
    // Sound command per sound-effect index; index 0 plays nothing.
    std::vector<std::uint8_t> sounds;
    // Per barrel-burst piece: x offset, launch vx, launch vy, cycles, period.
    std::array<std::array<std::int32_t, 5>, 6> burst_pieces{};
    // Sound-effect index played when a pickup of kind k is collected.
    std::array<std::uint8_t, 8> pickup_sound{};
    // The four route platform paths; a (0, 0) step, kept as the last entry,
    // or the end of the list stops the platform.
    std::array<std::vector<RouteStep>, 4> routes;
    std::uint16_t box_mapping = 0;
    std::uint8_t box_material = 0;
    HitBox box_body{};
    HitBox box_target{};
    std::int32_t box_top = 0;
    std::int32_t box_top_low = 0;
    std::uint16_t box_pose_group = 0;
    std::int32_t box_height = 0;
    std::uint8_t box_clank = 0;
    std::array<std::int16_t, 8> pickup_mappings{};
    std::array<std::int16_t, 8> pickup_scores{};
    std::int32_t pickup_wait = 0;
    std::int32_t pickup_blink_period = 0;
    std::int32_t pickup_blinks = 0;
    std::int32_t pickup_rise_time = 0;
    std::int32_t pickup_rise_speed = 0;
    std::vector<std::uint16_t> pickup_vanish;
    std::uint8_t extra_life_sound = 0;
    std::array<std::uint16_t, 2> shuriken_amounts{};
    std::uint16_t shuriken_max = 0;
    std::uint8_t health_amount = 0;
    std::uint8_t ninjutsu_max = 0;
    std::uint8_t power_max = 0;
    std::array<std::int16_t, 4> debris_mappings{};
    std::array<std::int16_t, 4> debris_angles{};
    std::int32_t debris_delay = 0;
    std::int32_t debris_gravity = 0;
    std::vector<std::uint16_t> debris_anim;
    std::vector<std::uint16_t> smoke_anim;
    std::uint16_t bomb_mapping = 0;
    std::int32_t bomb_fuse = 0;
    std::int32_t bomb_step = 0;
    std::array<std::int16_t, 6> bomb_frames{};
    std::int32_t bomb_step_touched = 0;
    std::int32_t bomb_flash_time = 0;
    std::uint16_t bomb_flash_mapping = 0;
    std::uint8_t explosion_sound = 0;
    std::array<std::int16_t, 3> flame_angles{};
    std::int32_t flame_gravity = 0;
    std::vector<std::uint16_t> flame_anim;
    std::uint8_t flame_damage = 0;
    std::int32_t flame_rise = 0;
    std::int32_t fire_drop = 0;
    std::int32_t fire_time = 0;
    std::int32_t fire_spread_delay = 0;
    std::int32_t fire_step = 0;
    std::vector<std::uint16_t> fire_anim;
    rom::Sine sine;

    // Reads every table in the order above; the first failing read's message.
    static Result<Tables> load(rom::Image image);
};

}  // namespace stage_objects::tables
