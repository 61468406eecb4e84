#pragma once

// The round-2 flyer's constants, read from its object routine at $2B104 and
// the routines and tables around it ($25E56..$2653E, $2AFA4..$2BFC4). Plain
// data, immutable once loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/result.hpp"
#include "enemies/palette.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"

namespace bosses::boss2 {

inline constexpr std::uint32_t ROUTINE = 0x2B104;
inline constexpr std::size_t ANIMATION_COUNT = 13;
inline constexpr std::size_t MAX_FRAMES = 15;
inline constexpr std::uint32_t ANIMATIONS = 0x2BE92;
inline constexpr std::uint32_t SHELL_PERIOD = 0x25F90;
inline constexpr std::uint32_t SHELL_FRAMES = 0x25F7C;
inline constexpr std::uint32_t CYCLE_BYTES = 0x2BDF0;
inline constexpr std::uint32_t HEALTH_PALETTES = 0x2AFA4;
inline constexpr std::size_t HEALTH_PALETTE_COUNT = 11;

// One state's animation: the speed added to the 8.8 position every tick and
// up to 15 frame numbers, added to the base mapping.
struct Animation {
    std::uint8_t speed = 0;
    std::uint8_t count = 0;
    std::array<std::uint8_t, MAX_FRAMES> frames{};

    friend bool operator==(const Animation&, const Animation&) = default;
};

// Velocity and acceleration of a thrown piece, 16.16.
struct Motion {
    std::int32_t vx = 0, vy = 0, ax = 0, ay = 0;
    friend bool operator==(const Motion&, const Motion&) = default;
};

// A timed effect's look: what it shows, its tile base and its life.
struct Look {
    std::uint16_t tile = 0;
    std::uint16_t base = 0;
    std::int32_t life = 0;
    friend bool operator==(const Look&, const Look&) = default;
};

// The bob speed (<< 16) and size of an attack's approach.
struct Bob {
    std::int32_t speed = 0;
    std::int32_t size = 0;
    friend bool operator==(const Bob&, const Bob&) = default;
};

struct Sounds {
    std::uint8_t entry = 0, destroyed = 0, hit_a = 0, hit_b = 0, wreck = 0, debris = 0, bomb = 0, whistle = 0,
                 sweep = 0, gun = 0, dive = 0, warp = 0, shell_burst = 0;
    friend bool operator==(const Sounds&, const Sounds&) = default;
};

struct Data {
    std::array<Animation, ANIMATION_COUNT> animations{};
    std::uint16_t base_mapping = 0;
    // Added to the base mapping; shown in turn while the boss flashes.
    std::array<std::uint16_t, 4> flash_mappings{};
    // Speeds of the four spread shells, 16.16, in firing order.
    std::array<std::int32_t, 4> spread_speeds{};
    // The first two motion values of the bomb clones a bursting shell throws.
    std::array<std::pair<std::int32_t, std::int32_t>, 8> shrapnel{};

    play::objects::Projectile bomb, bullet, shell;
    std::uint16_t shell_frames = 0;
    // 256 / word $25F90.
    std::uint16_t shell_period = 0;
    std::uint16_t sway_step = 0;
    std::int32_t shell_line = 0;
    std::int32_t bullet_line = 0;

    std::array<Motion, 8> piece_motion{};
    std::uint16_t piece_mapping = 0;
    std::array<std::array<std::uint16_t, 7>, 5> cycle_records{};
    // Record index (0..4) of each of the 16 cycle steps.
    std::array<std::uint8_t, 16> cycle_index{};
    std::array<std::pair<std::uint16_t, std::uint16_t>, 8> cycle_pairs{};
    std::int32_t start_health = 0;
    palette::HealthPalette health;
    std::uint16_t fill_colour = 0;

    std::int32_t home_x = 0, home_y = 0;
    std::int32_t spiral_radius = 0, spiral_end = 0;
    std::int32_t hover_time = 0, hover_bob_speed = 0, hover_step = 0, hover_bob_size = 0;
    std::int32_t hover_left = 0, hover_right = 0, hover_top = 0, hover_bottom = 0;
    Look puff, dive_spark, beam;
    std::int32_t beam_speed = 0;
    // Bombing, gun and dive approaches.
    std::array<Bob, 3> attack_bob{};
    std::int32_t beam_x = 0, warp_y = 0, warp_x_left = 0, warp_x_right = 0;
    std::int32_t bombing_height = 0;
    std::int32_t strafe_first = 0, strafe_passes = 0, strafe_reload = 0;
    std::int32_t bomb_drop_y = 0;
    std::int32_t spark_y = 0;
    Look spark;
    std::uint16_t spark_frame = 0;
    std::int32_t gun_lead = 0, gun_height = 0;
    std::int32_t bullet_vx = 0, bullet_vy = 0;
    std::int32_t bullet_dx = 0, bullet_dy = 0;
    Look casing;
    std::int32_t casing_y = 0, casing_vx = 0, casing_vy = 0;
    std::uint16_t casing_frame = 0;
    std::int32_t dive_depth = 0, spread_delay = 0, dive_top = 0, dive_rest = 0;
    std::uint32_t shot_cap = 0;
    std::int32_t sweep_step = 0, sweep_growth = 0, sweep_limit = 0, sweep_end = 0;
    std::uint16_t hurt_guard = 0, recovery_guard = 0;
    std::int32_t wreck_left = 0, wreck_right = 0, wreck_floor = 0, wreck_fall = 0, wreck_speed = 0;
    std::uint8_t half_width = 0, half_height = 0;
    std::uint8_t contact = 0, flash_contact = 0;
    Sounds sounds;

    // Burst pieces: the first kind's count, look and last frame; the second
    // kind's count, frame span, frame mask and frame word.
    std::uint32_t pieces_a = 0;
    Look piece_a;
    std::uint16_t piece_a_last = 0;
    std::uint32_t pieces_b = 0;
    std::uint8_t piece_b_span = 0;
    std::uint16_t piece_b_mask = 0, piece_b_frame = 0;

    // In the order the routines read them; the first failed read ends it.
    static Result<Data> load(rom::Image image);
};

}  // namespace bosses::boss2
