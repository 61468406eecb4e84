#pragma once

// The guarded laser rooms: while the player is inside the room's window a
// watcher head appears, tracks the player, locks on and charges; a finished
// charge sets off the alarm (the screen flashes, the alarm sounds, the player
// takes laser damage) and the cycle starts again. Scanner lines follow the
// player, four brackets slide out from the corners and a beam emitter sways
// and sheds sparks. When the player leaves, the room winds down and frees its
// record.

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/hits.hpp"
#include "combat/stage_objects/sprite.hpp"

namespace stage_objects::laser {

// The rooms' constants, read when a part loads, most of them from the
// operands of the room routines around $265B6..$2A1E5.
struct Constants {
    // Per bracket k: its base word and slide direction.
    std::array<std::uint16_t, 4> bracket_art{};
    std::array<std::int32_t, 4> bracket_dx{};
    std::array<std::int32_t, 4> bracket_dy{};
    // Sound indexes: the room's (made, and beam shutting down), the alarm's,
    // the beam's firing.
    std::uint8_t room_sound = 0;
    std::uint8_t alarm_start_sound = 0;
    std::uint8_t fire_sound = 0;
    std::uint8_t alarm_damage = 0;
    std::uint8_t flash_level = 0;
    // Written into colour lines 1 to 3 while the alarm flashes.
    std::uint16_t flash_colour = 0;
    std::uint8_t alarm_length = 0;
    // The palette is restored on alarm ticks with none of these bits.
    std::uint8_t flash_mask = 0;
    std::uint16_t bracket_art_base = 0;
    std::int32_t bracket_time = 0;
    // Relative to the camera.
    std::int32_t bracket_x = 0;
    std::int32_t bracket_y = 0;
    std::uint16_t scan_mapping = 0;
    std::uint16_t scan_art = 0;
    std::int32_t scan_offset = 0;
    std::uint16_t head_art = 0;
    std::array<std::int16_t, 4> head_mappings{};
    std::int32_t head_left = 0;
    std::int32_t head_width = 0;
    std::int32_t head_top = 0;
    std::int32_t head_height = 0;
    std::uint16_t head_blink = 0;
    std::int32_t lock_height = 0;
    std::int32_t lock_range = 0;
    std::uint16_t beam_idle_mapping = 0;
    std::uint16_t beam_art = 0;
    std::uint16_t beam_mapping = 0;
    // The beam's mapping by charge level 1..4.
    std::array<std::int16_t, 4> charge_mappings{};
    std::int32_t beam_x = 0;
    std::int32_t beam_y = 0;
    std::int32_t warmup = 0;
    std::uint16_t spark_mapping = 0;
    std::uint16_t spark_art = 0;
    std::int32_t spark_rise = 0;
    std::int32_t spark_gravity = 0;
    std::int32_t spark_band = 0;
    std::int32_t orbit_radius = 0;
    std::int32_t orbit_life = 0;
    std::uint16_t orbit_mapping = 0;
    std::int32_t orbit_rise = 0;
    // Screen x plus 120 and screen y plus 128, as the sprite table holds them.
    std::int32_t emitter_x0 = 0;
    std::int32_t emitter_x1 = 0;
    std::int32_t emitter_y = 0;
    std::uint16_t emitter_mapping = 0;
    std::uint16_t emitter_art = 0;

    friend bool operator==(const Constants&, const Constants&) = default;

    // Every constant in the cartridge routines' order; the first failing
    // read's message.
    static Result<Constants> load(rom::Image image);
};

struct Bracket {
    // 16.16 per tick.
    std::int32_t step_x = 0;
    std::int32_t step_y = 0;
    // 16.16.
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t timer = 0;
    std::uint16_t art = 0;
    // 0 sliding out, 4 out, 8 sliding back.
    std::uint8_t state = 0;

    friend bool operator==(const Bracket&, const Bracket&) = default;
};

struct Spark {
    static constexpr std::uint8_t FALLING = 0;
    static constexpr std::uint8_t ORBITING = 1;

    std::uint8_t kind = FALLING;
    bool started = false;
    std::uint16_t seed = 0;
    std::uint16_t speed = 0;
    std::uint16_t mapping = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    // 16.16 for falling sparks, whole pixels for orbiting ones.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t vy = 0;

    friend bool operator==(const Spark&, const Spark&) = default;
};

struct ScanLine {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t art = 0;

    friend bool operator==(const ScanLine&, const ScanLine&) = default;
};

// Head states.
inline constexpr std::uint8_t HEAD_APPEARING = 0;
inline constexpr std::uint8_t HEAD_TRACKING = 4;
inline constexpr std::uint8_t HEAD_CHARGING = 8;
inline constexpr std::uint8_t HEAD_WAITING = 12;
inline constexpr std::uint8_t HEAD_WITHDRAWING = 16;
// Beam states.
inline constexpr std::uint8_t BEAM_WARMING = 0;
inline constexpr std::uint8_t BEAM_SWAYING = 4;
inline constexpr std::uint8_t BEAM_FIRING = 8;
inline constexpr std::uint8_t BEAM_SHUTTING = 12;
// Room phases.
inline constexpr std::uint8_t WATCHING = 0;
inline constexpr std::uint8_t ALARM = 1;
inline constexpr std::uint8_t CLOSING = 2;
// Beam tags.
inline constexpr std::int32_t BEAM_FRESH = 0;
inline constexpr std::int32_t BEAM_MOVED = 1;
inline constexpr std::int32_t BEAM_NONE = 2;

struct Room {
    // Made in the order k = 3, 2, 1, 0.
    std::vector<Bracket> brackets;
    std::vector<Spark> sparks;
    // 16.16.
    std::int32_t head_x = 0;
    std::int32_t head_y = 0;
    std::uint16_t head_art = 0;
    std::uint16_t head_mapping = 0;
    std::uint8_t head_state = HEAD_APPEARING;
    std::uint8_t head_counter = 0;
    bool head_hidden = true;
    // 0 first tick, 1 running, 2 gone.
    std::uint8_t head_phase = 0;
    bool scanning = false;
    // Horizontal, then vertical.
    std::array<ScanLine, 2> lines{};
    std::int32_t beam_tag = BEAM_NONE;
    std::int32_t previous_x = 0;
    std::int32_t previous_y = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t beam_x = 0;
    std::int32_t beam_y = 0;
    std::uint16_t angle = 0;
    std::uint16_t beam_mapping = 0;
    bool shut = false;
    bool placed = false;
    std::uint8_t beam_state = BEAM_WARMING;
    std::uint8_t beam_counter = 0;
    // 0 idle, 1..4 charging, -1 charged, -2 shut down.
    std::int16_t level = 0;
    std::uint16_t random = 0;
    bool closing = false;
    std::uint8_t phase = WATCHING;
    std::uint8_t alarm_counter = 0;

    friend bool operator==(const Room&, const Room&) = default;
};

// The room a laser record makes when the player steps inside its window.
Room make_room(const Constants& constants);

// What one update reads of the world.
struct View {
    // The player's pixel position.
    std::int32_t px = 0;
    std::int32_t py = 0;
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    // The stage objects' tick counter, already advanced this tick.
    std::uint64_t ticks = 0;
    // The combat state's random word.
    std::uint16_t random = 0;
    // The record's window.
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y0 = 0;
    std::int32_t y1 = 0;
};

// What one update makes: sound-effect indexes, palette operations and the
// laser damage the player takes (0 for none). The caller keeps it between
// updates so that an update allocates nothing.
struct Outputs {
    std::vector<std::uint8_t> sounds;
    std::vector<play::hits::PaletteOp> palette_ops;
    std::uint8_t laser_damage = 0;

    void clear() {
        sounds.clear();
        palette_ops.clear();
        laser_damage = 0;
    }
};

// The alarm's flash: the first `flash_level` colours of line 0 to black, then
// lines 1 to 3 filled with the flash colour.
std::array<play::hits::PaletteOp, 4> alarm_flash(const Constants& constants);

// One update of a room; false once the room has shut down and goes.
bool update_laser(Room& room, const Constants& constants, const rom::Sine& sine, const View& view, Outputs& out);

// The room's sprites of layers 0 and 1, and of layers 9 and above, appended
// to `out` in drawing-list order (earlier entries lie on top).
void room_sprites(const Room& room, const Constants& constants, std::int32_t camera_x, std::int32_t camera_y,
                  std::vector<Sprite>& out);
void overlay_sprites(const Room& room, const Constants& constants, std::int32_t camera_x, std::int32_t camera_y,
                     std::vector<Sprite>& out);

}  // namespace stage_objects::laser
