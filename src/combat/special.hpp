#pragma once

// The riding mode of the riding stages: round 2 substage 1 on horseback and
// round 4 substages 1 and 3 on a board. The view scrolls on its own, the mount
// carries the player along its ground line, and the player steers within the
// screen, jumps, attacks and casts from the mount.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "cart/assets/stage_assets.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "cart/stage/sections.hpp"
#include "play/hits.hpp"
#include "combat/special/companions.hpp"

namespace special {

// What one riding tick asks of the game.
struct SpecialEvents {
    std::vector<std::uint8_t> sounds;
    std::vector<play::hits::Signal> signals;
    bool killed = false;
    bool hurt = false;
    std::uint8_t ninjutsu = 255;  // the kind 0..3 whose cast starts, 255 none
};

// Player animations of the two mounts.
struct Poses {
    std::uint32_t ride, hurt, airborne, spin, cast, throw_, swing, powered_swing;
};
inline constexpr Poses HORSE_POSES{48, 50, 51, 53, 68, 49, 52, 55};
inline constexpr Poses BOARD_POSES{56, 58, 59, 60, 72, 57, 61, 63};

struct Special {
    bool mount_sprite = false;        // a separate mount sprite is drawn (the horse)
    std::uint64_t mount_frame = 144;  // the hero frame of the mount sprite
    std::uint16_t mount_counter = 0;  // gallop counter
    std::optional<thrown::ThrownRider> thrown_rider;  // board stages
    std::optional<thrown::SlashBoard> slash_board;    // board stages
    warning::Warnings warnings;
    std::array<std::int32_t, 64> bob{};  // ground wave of the board, pixels
    std::uint64_t animation = 49;        // the ride's current attack animation
    std::int32_t direction = 0;          // Right minus Left held
    std::uint8_t held_ticks = 0;
    std::uint8_t idle_ticks = 255;
    std::uint8_t last_held = 255;
    std::optional<thrown::HorseWreck> horse_wreck;  // the horse stage
    std::int32_t scroll_x = 0;      // 24.8, the view's left edge
    std::int32_t scroll_speed = 0;  // 24.8 per tick
    std::int32_t ground_y = 0;      // 24.8
    std::int32_t vy = 0;            // 24.8 per tick
    std::int32_t gravity = 52;
    std::uint32_t air_ticks = 0;
    std::int32_t push = 0;  // horizontal push from a hit (board)
    std::int32_t vx = 0;    // 24.8 per tick, of the last tick
    std::uint16_t spin = 0;
    std::uint16_t bob_phase = 0;
    bool board = false;
    // The view auto-scrolls; the widescreen preview of what approaches is
    // shown while it does.
    bool scrolling = false;
    bool first_tick = true;
    bool airborne = false;
    bool jump_held = false;
    bool bounce_pending = false;
    bool kicked = false;
    bool spinning = false;
    bool landed = false;
    bool attack_done = false;
    std::uint8_t crouch = 0;
    std::uint8_t jump_sustain = 0;
    std::uint8_t attack_ticks = 0;
    std::uint8_t hurt_ticks = 0;
    std::uint8_t jump_sound = 0;
    std::uint8_t warning_sound = 0;
    // Set by the game when a mounted stage object ran into the player; the
    // next riding tick is handed it as its push.
    bool launch = false;

    // The riding mode of the stage, or none: not a riding stage, or one of
    // its tables could not be read. Sets the player's riding flag and frame.
    static std::optional<Special> for_stage(rom::Image image, stage::id::StageId stage,
                                            const stage::sections::Section& section,
                                            movement::player::Player& player);

    // One riding tick in place of the player's own movement. `push` is the
    // push a hit gave the board: 1 after a mounted object ran into the
    // player, else 0.
    SpecialEvents tick(std::uint16_t held, std::uint16_t pressed, std::int32_t push,
                       movement::player::Player& player, combat::Combat& combat);
    // One tick while the player's death plays.
    SpecialEvents tick_dying(movement::player::Player& player, combat::Combat& combat);
    // The player's shown frame for the riding state.
    void animate(movement::player::Player& player, std::int32_t direction) const;
    // Starts the rider's death effects at the player's 24.8 position.
    void throw_rider(std::int32_t x, std::int32_t y, combat::Combat& combat) const;

    const Poses& poses() const { return board ? BOARD_POSES : HORSE_POSES; }

    friend bool operator==(const Special&, const Special&) = default;

private:
    // The steps of one riding tick, in their order, over the values the tick
    // hands between them.
    struct RideTick;
    void take_check(RideTick& t, SpecialEvents& events);
    void stop_killed(const RideTick& t, movement::player::Player& player, SpecialEvents& events);
    void answer_hits(RideTick& t, std::int32_t push_in, const movement::player::Player& player,
                     SpecialEvents& events);
    void steer(RideTick& t);
    void end_or_keep_spin(RideTick& t);
    void keep_on_screen(movement::player::Player& player) const;
    void move_across(const RideTick& t, movement::player::Player& player);
    void launch_jump(const movement::player::Player& player, std::uint8_t sustain);
    void kick_off(RideTick& t, const movement::player::Player& player);
    void act_on_buttons(RideTick& t, const movement::player::Player& player, combat::Combat& combat,
                        SpecialEvents& events);
    void move_up_down(RideTick& t, movement::player::Player& player);
    std::uint32_t choose_pose(const RideTick& t, movement::player::Player& player, bool casting,
                              std::uint8_t ninjutsu) const;
    void run_timers(std::uint32_t pose, movement::player::Player& player, combat::Combat& combat, bool casting);
    void hand_to_player(const RideTick& t, movement::player::Player& player, combat::Combat& combat,
                        bool casting);
};

// The length in ticks of player animation `animation`: frame count x 256 /
// speed rounded up, kept to 8 bits.
std::uint8_t animation_length(std::uint64_t animation);

}  // namespace special
