/*
 * Serves the movement code's reads of the player tables from the loaded player assets: pose
 * animations, hang steps and successor frames, and per-frame head offsets.
 */
#include "movement/tables.hpp"

#include "cart/assets/player_animation.hpp"
#include "base/fatal.hpp"

#include <fmt/format.h>

namespace movement::tables {

namespace pa = assets::player_animation;

Sequence sequence(std::uint32_t pose) {
    const pa::PlayerTables& t = pa::PLAYER_TABLES.tables();
    if (pose >= t.animations.size()) fatal(fmt::format("player pose {} out of range", pose));
    const pa::PlayerAnimation& a = t.animations[pose];
    return {std::span<const std::uint8_t>(*a.frames), a.speed};
}

// Only the low three bits of i count, so index 9 reads entry 1.
std::int32_t ceiling_step(std::uint32_t i) { return pa::PLAYER_TABLES.tables().ceiling_steps[i & 7u]; }

std::uint8_t ceiling_frame(std::uint32_t i) { return pa::PLAYER_TABLES.tables().ceiling_frames[i & 7u]; }

std::int32_t head_offset(std::uint32_t frame) {
    if (frame > pa::LAST_FRAME) return -54;
    return pa::PLAYER_TABLES.tables().frame_offsets[frame];
}

}  // namespace movement::tables
