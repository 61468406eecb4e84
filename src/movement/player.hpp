#pragma once

#include "base/wrap.hpp"
#include "cart/terrain.hpp"
#include "input/input.hpp"
#include "movement/animation.hpp"
#include "movement/player/event.hpp"
#include "movement/player/water.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace game {
struct GameHooks;
}

// The hero's movement state: a 24.8 fixed-point position and velocity, the pose
// selector, the input history running and double taps depend on, the wall,
// ceiling, hang and guard state, the camera anchor and the last tick's splashes.
namespace movement::player {

// 24.8 to pixels, rounding toward minus infinity (-1 unit is pixel -1).
constexpr std::int32_t pixel(std::int32_t v) {
    const std::int64_t w = v;
    return static_cast<std::int32_t>(w >= 0 ? w / 256 : -((-w + 255) / 256));
}

// Pixel v rounded down to a multiple of 8.
constexpr std::int32_t floor8(std::int32_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & ~std::uint32_t{7});
}

// Pixels to 24.8, wrapping like the cartridge's 32-bit registers.
constexpr std::int32_t fixed(std::int32_t pixels) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pixels) << 8);
}

// Wrapping 32-bit addition.
constexpr std::int32_t wrap_add(std::int32_t a, std::int32_t b) { return wrap::add32(a, b); }

// Buttons as the tick reads them.
inline constexpr std::uint16_t LEFT = input::mask(input::Button::Left);
inline constexpr std::uint16_t RIGHT = input::mask(input::Button::Right);
inline constexpr std::uint16_t UP = input::mask(input::Button::Up);
inline constexpr std::uint16_t DOWN = input::mask(input::Button::Down);
inline constexpr std::uint16_t JUMP = input::mask(input::Button::Jump);
inline constexpr std::uint16_t ATTACK = input::mask(input::Button::Attack);
inline constexpr std::uint16_t START = input::mask(input::Button::Start);
inline constexpr std::uint16_t NINJUTSU = input::mask(input::Button::Ninjutsu);

// What combat reported against the player this tick, with the game's forced
// action.
struct HitReport {
    // Knockback source: 0, 1 (from_above may be set) or 2 (source_x is its pixel x).
    std::uint8_t source = 0;
    bool from_above = false;
    std::int32_t source_x = 0;
    std::uint8_t damage = 0;
    // None: no hit this tick; otherwise 0 or 1.
    std::optional<std::uint8_t> hit;
    // Damage the guard held back.
    std::uint8_t blocked_damage = 0;
    // A dive kick struck.
    bool bounce = false;
    event::PlayerEvent action = event::PlayerEvent::None;
};

namespace collision {

struct FloorContact {
    bool found = false;
    // Pixel x where the floor was found.
    std::int32_t x = 0;
    std::uint8_t material = 0;

    bool operator==(const FloorContact&) const = default;
};

}  // namespace collision

struct Player {
    // A player standing at pixel (x, y), the camera centred on it within the
    // stage's top 320 + 224 lines.
    Player(std::int32_t px, std::int32_t py);

    // Position and motion (24.8).
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The horizontal velocity applied by the last tick.
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    // An extra horizontal displacement for the next tick, added once.
    std::int32_t push_x = 0;
    // The gravity added to vy by the last tick: 52 or 0.
    std::int32_t gravity_used = 52;
    std::uint8_t grounded = 0;
    // 0 facing right, 1 facing left.
    std::uint8_t facing = 0;
    // The last tick changed x.
    std::uint8_t moved = 0;
    std::uint64_t ticks = 0;
    // The pixel position given at construction; Start puts the player back there.
    std::int32_t spawn_x = 0;
    std::int32_t spawn_y = 0;

    animation::PlayerAnimator animator;

    // Horizontal input memory.
    std::int32_t previous_dir = 0;
    std::uint8_t hold_count = 0;
    std::uint8_t release_count = 255;
    std::uint8_t running = 0;
    std::uint8_t dash_pending = 0;
    std::uint8_t direction_changed = 0;

    // Buttons latched for the tick.
    std::uint8_t down_held = 0;
    std::uint8_t up_held = 0;  // Up held without Down
    std::uint8_t up_pressed = 0;  // Up pressed, Down or not: what triggers answer
    std::uint8_t attack_held = 0;
    std::uint8_t attack_pressed = 0;  // Attack pressed without Ninjutsu
    std::uint8_t any_pressed = 0;     // any of Jump, Attack, Ninjutsu pressed

    // Jump and air state.
    // A pre-launch countdown 3..0, or none.
    std::optional<std::uint8_t> jump_phase;
    // Ticks during which holding Jump while rising suspends gravity.
    std::uint8_t jump_budget = 0;
    // This tick started a jump (the game plays the jump cue).
    std::uint8_t jump_press = 0;
    // The jump phase suppressed gravity this tick.
    std::uint8_t pre_launch = 0;
    // A wall jump launched this tick (cue and dust at the feet).
    std::uint8_t wall_jump_launch = 0;
    // In the air without a jump: forbids the mid-air flip.
    std::uint8_t off_ledge = 0;
    // 255 none, 0 mid-air flip, 1 wall jump, 2 ceiling grab.
    std::uint8_t air_action = 255;
    // Set while a riding mode carries the player.
    std::uint8_t riding = 0;
    // Raised by the game's ninjutsu: every jump is faster.
    std::uint8_t high_jump = 0;
    // Copied from the game's power-up flag before each tick.
    std::uint8_t powered = 0;
    // Set while a flip was cut short by a hit.
    std::uint8_t flip_hit = 0;

    // Wall contact of the last horizontal move.
    std::int32_t wall_dir = 0;
    std::uint8_t wall_material = 0;
    // 1 hit at the 1 or 24 pixel probe, 0 a higher probe, 2 no wall.
    std::uint8_t wall_class = 2;
    std::uint8_t water_wall = 0;
    std::int32_t contact_x = 0;
    std::int32_t contact_y = 0;
    std::uint8_t blocked = 0;

    // Ceiling and hanging.
    std::uint8_t head_contact = 0;
    std::uint8_t head_material = 0;
    std::int32_t head_probe_y = 0;
    std::uint8_t hanging = 0;
    // 2 none, 1 climb up, 0 drop down.
    std::uint8_t hang_action = 2;
    std::uint8_t blocked_ahead = 0;
    std::uint8_t head_blocked = 0;
    // Set when a lift pushes the head into a ceiling.
    std::uint8_t head_bump = 0;
    // Set by a moving trap that shoves the player; the movement leaves them be.
    std::uint8_t pushed = 0;
    std::array<std::uint8_t, 3> push_marks{};

    // Guard, drop-through and special sequences.
    std::uint8_t guard = 0;
    std::uint8_t guard_timer = 0;
    std::uint8_t drop = 0;
    // While it runs the floor and the head probe are ignored.
    std::uint8_t drop_timer = 0;
    std::uint8_t bounce = 0;
    std::uint8_t crouch = 0;
    std::uint8_t dash_start = 0;
    std::uint8_t soft_landing = 0;
    // The floor is close below although none is under the feet (a step down).
    std::uint8_t near_floor = 0;
    std::uint8_t floor_material = 0;
    std::uint8_t feet_material = 0;
    std::uint8_t thrown_damage = 0;
    // The thrown sequence carries the player to the right.
    std::uint8_t throw_flag = 0;
    std::uint8_t frozen = 0;
    // The hurt timer asked for while knocked down or thrown
    // (combat::KNOCKDOWN_INVULNERABILITY, THROWN_INVULNERABILITY), read by the
    // game after the tick.
    std::optional<std::uint16_t> hurt_request;
    // Harmful terrain touched with the body, feet or head; and with the head only.
    std::uint8_t harm = 0;
    std::uint8_t head_harm = 0;

    // Camera anchor: the top-left of the 320x224 view in stage pixels.
    std::int32_t camera_x = 0;
    std::int32_t camera_y = 0;
    // Written by the game from the section: bit 15 fixed horizontal anchor,
    // bits 12..14 the vertical anchor step, bit 6 the game clamps the player.
    std::uint16_t camera_flags = 0;
    std::int32_t camera_prev_h = 0;
    std::int32_t camera_prev_v = 0;
    std::uint8_t camera_h_hold = 0;
    std::uint8_t camera_v_hold = 0;
    // 1: the view leads to the right.
    std::uint8_t lead_right = 0;

    // The last tick's splashes; the game takes them after the tick.
    std::vector<water::Splash> splashes;

    // The pixel position.
    std::pair<std::int32_t, std::int32_t> position() const;
    // x - vx, y - vy, x, and y - gravity (none when grounded on mud), in pixels.
    std::array<std::int32_t, 4> anchors() const;
    // The death start in `pose`: the animator restarts there and the motion
    // a death stops is cleared (the vertical speed too for pose 41).
    void start_death(std::uint32_t pose);
    // Grounded on material 12.
    bool on_mud() const { return grounded != 0 && floor_material == 12; }

    // The floor under feet row y around centre x, a foot 14 pixels to each side.
    template <class T>
    static collision::FloorContact floor_contact(const T& terrain, std::int32_t x, std::int32_t y);
    // Whether the 16x56 body box standing at (x, y) overlaps a full block of the
    // stage itself.
    static bool occupied(const game::terrain::Terrain& stage, std::int32_t x, std::int32_t y);
    // Raises the player by up to n pixels, stopping under a full block.
    template <class T>
    void lift(const T& terrain, std::int32_t n);
    // Moves the camera anchor after a tick.
    void follow_camera(std::uint16_t held, std::int32_t gravity);

    // One 1/60 s tick. `terrain` is any terrain; the game passes the stage
    // objects' terrain over the part's stage. Compiled once for that terrain
    // and for the stage alone; a caller ticking over a terrain of its own
    // includes game/movement/player/tick.hpp.
    template <class T>
    void tick_with(std::uint16_t held, std::uint16_t pressed, const T& terrain, const HitReport& report,
                   game::GameHooks& hooks);
};

}  // namespace movement::player

#include "movement/player/collision.hpp"
#include "movement/player/handlers.hpp"
