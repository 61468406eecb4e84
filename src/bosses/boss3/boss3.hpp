#pragma once

// The round-3 boss (round index 2), the object routine at $2BFF2: a
// many-headed serpent whose body is plane art moved by scrolling. It runs
// four action scripts, lunges, drools, strikes with its head, breathes and
// spits a fireball, and throws pieces; its parts that can be struck follow it
// as objects of code 0x78 (bosses/boss3/parts.hpp). The constants are read
// out of the routine's operands once; the fight's state lives in the boss
// object (bosses/boss3/state.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "bosses/boss3/load.hpp"
#include "bosses/boss3/state.hpp"
#include "bosses/bosses.hpp"
#include "cart/addresses.hpp"
#include "enemies/palette.hpp"
#include "cart/rom.hpp"
#include "video/mapping.hpp"
#include "enemies/behavior.hpp"

namespace bosses::boss3 {

using Colours = palette::Colours;

inline constexpr std::uint32_t ROUTINE = 0x2BFF2;
inline constexpr std::uint32_t SCRIPT_POINTERS = 0x2C17A;
inline constexpr std::size_t SCRIPT_COUNT = 4;
// A script without an end byte is cut here.
inline constexpr std::size_t SCRIPT_MAX = 33;
inline constexpr std::uint32_t HEALTH_OFFSETS = 0x2BFCA;
inline constexpr std::uint32_t COLOUR_LINES = rom::address::COLOUR_LINES;
inline constexpr std::size_t HEALTH_PALETTES = 16;
inline constexpr std::uint8_t BODY_LINE = 1;
inline constexpr std::uint8_t FIRE_LINE = 2;
inline constexpr std::uint32_t BODY_RECORD = 0x2C138;
inline constexpr std::uint32_t BODY_MAPPING = 0x2C13E;
inline constexpr std::uint32_t THIRD_SEGMENT = 0x2C53E;
inline constexpr std::uint32_t FIREBALL_RECORD = 0x2CF4E;
inline constexpr std::uint32_t DROOL_RECORD = 0x2CB64;
inline constexpr std::uint32_t DEATH_SHAKE_X = 0x2C43C;
inline constexpr std::uint32_t DEATH_SHAKE_Y = 0x2C44C;
inline constexpr std::uint32_t LAUNCHES = 0x2CAFE;
inline constexpr std::uint32_t BANDS = 0x2D006;
inline constexpr std::size_t BAND_COUNT = 32;
inline constexpr std::array<std::uint32_t, 2> PATCH_POINTERS = {0x2CE7E, 0x2CE92};
inline constexpr std::size_t PATCH_MAX = 16;
inline constexpr std::array<std::uint32_t, 3> PLANE_CUES = {0x2D066, 0x2D06A, 0x2D06E};
inline constexpr std::uint32_t FIRE_COLOURS = 0x2D27A;
inline constexpr std::uint32_t CALM_COLOURS = 0x2D224;

// Plane-drawing commands the fight sends by address.
inline constexpr std::uint32_t HIT_PICTURE = 0x2D8D6;
inline constexpr std::uint32_t CALM_PICTURE = 0x2D920;
inline constexpr std::array<std::uint32_t, 3> HEALTH_PICTURES = {0x2D794, 0x2D782, 0x2D770};

// Routines.
inline constexpr std::uint16_t REST = 4;
inline constexpr std::uint16_t THROW = 8;
inline constexpr std::uint16_t HEAD_ATTACK = 12;
inline constexpr std::uint16_t LUNGE = 16;
inline constexpr std::uint16_t DROOL_RETURN = 20;
inline constexpr std::uint16_t HURT = 24;
inline constexpr std::uint16_t DYING = 28;
inline constexpr std::uint16_t WAIT = 32;
inline constexpr std::uint16_t BREATH = 36;

inline constexpr std::uint16_t PART_CODE = 0x78;
// The body is drawn this far below the object's plane position.
inline constexpr std::int32_t BODY_DROP = 272;

// One thrown piece's start: velocity (16.16), acceleration and offset.
struct PieceLaunch {
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;

    friend bool operator==(const PieceLaunch&, const PieceLaunch&) = default;
};

class Hydra final : public enemies::Behavior {
public:
    std::array<std::vector<std::uint8_t>, SCRIPT_COUNT> scripts;
    palette::HealthPalette health_palette;
    std::array<std::vector<std::uint32_t>, 2> patch_lists;
    Record body;
    std::array<Record, 3> segments{};
    Record mouth;
    Record head;
    Record puppet;
    Record fireball;
    Record drool_art;
    std::int32_t start_x = 0;
    std::int32_t start_y = 0;
    std::array<Pair, 8> death_shake{};
    std::array<std::uint32_t, 4> wait_by_level{};
    std::array<std::uint32_t, 4> breath_by_level{};
    std::array<std::uint32_t, 4> drool_by_level{};
    std::array<PieceLaunch, 3> puppet_launches{};
    static constexpr std::array<std::int32_t, 8> DROOL_SPEEDS = {4, 4, 4, 6, 6, 5, 5, 8};
    combat::mapping::Box hit_box;
    std::array<std::uint8_t, BAND_COUNT> bands{};
    Colours fire_colours{};
    Colours calm_colours{};
    std::int32_t rest_x = 0;
    std::int32_t lunge_vx = 0;
    std::int32_t lunge_gravity = 0;
    std::int32_t lunge_floor = 0;
    std::int32_t lunge_land_x = 0;
    std::int32_t chase_back = 0;
    std::uint32_t chase_min = 0;
    std::int32_t rise_y = 0;
    std::int32_t hurt_delay = 0;
    std::int32_t kill_drool = 0;
    std::int32_t puppet_dy = 0;
    std::int32_t breath_sound_at = 0;
    std::int32_t head_reach = 0;
    std::int32_t head_rest_y = 0;
    std::int32_t head_speed = 0;
    std::int32_t head_drool = 0;
    std::uint16_t cursor_start = 0;
    std::uint16_t wobble_rest = 0;
    std::uint16_t wobble_hit = 0;
    std::uint16_t head_mapping = 0;
    std::uint16_t drool_mapping = 0;
    std::array<std::uint32_t, 3> plane_cues{};
    std::uint8_t sound_drool = 0;
    std::uint8_t sound_hurt = 0;
    std::uint8_t sound_fall = 0;
    std::uint8_t sound_throw = 0;
    std::uint8_t sound_breath = 0;
    std::uint8_t breath_delay = 0;
    std::uint8_t fire_ticks = 0;
    std::uint8_t sound_fire = 0;
    std::uint8_t fire_life = 0;
    std::uint8_t band_start = 0;
    std::uint8_t head_hold_ticks = 0;

    static Result<Hydra> load(rom::Image image);

    // Advances the script: up to 16 bytes a call.
    void next(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state) const;
    // Counts a drool counter down; every fourth count drops a drool drop at
    // (x + dx, 496).
    void drool(enemies::ctx::Ctx& ctx, std::int32_t& counter, std::int32_t x, std::int32_t dx) const;
    // The per-call body work: wobble, post-hit colours, the idle palette
    // cycle, throw cues and the neck scroll.
    void common(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state, std::uint32_t h) const;

    std::string label(std::uint16_t code) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code, std::uint8_t damage) const override;
    bool integrates() const override { return false; }
    bool touches_player() const override { return false; }

private:
    void initialise(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state) const;
    void strikes(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state) const;
    // The object's routine; false when the death has ended the tick.
    bool routine(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state, std::uint32_t h) const;
    bool dying_step(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, HydraState& state) const;
    void throw_pieces(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void head_step(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object, HydraState& state) const;
    // The mouth; true when the fireball flicker follows.
    bool mouth_step(enemies::ctx::Ctx& ctx, HydraState& state, std::uint16_t r0, std::uint32_t h) const;
    bool breath_tick(enemies::ctx::Ctx& ctx, HydraState& state, std::int32_t m, std::uint32_t h) const;
    void flicker(enemies::ctx::Ctx& ctx, HydraState& state) const;
    void band_signal(enemies::ctx::Ctx& ctx, std::uint8_t height) const;
    void parts(enemies::ctx::Ctx& ctx, const play::objects::Enemy& object, bool contact, std::uint8_t head_before,
               std::int32_t head_x, std::int32_t head_y) const;
    std::uint32_t level(const enemies::ctx::Ctx& ctx) const;
};

// The boss behaviour of round index 2.
Result<enemies::SharedBehavior> fight(rom::Image image);

// A one-tick projectile at (x, y), uncapped, with the current spawn's
// priority: the hit and contact boxes of the Hydra and its parts. `leftward`
// bit 0 gives it the smallest leftward speed; `keep_contact` (the head's box)
// lets its touch of the player outlive it until the player's next check.
void hurtbox(enemies::ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint16_t mapping, std::uint8_t damage,
             std::uint8_t leftward, std::uint8_t contact, std::uint8_t keep_contact);

// The plane-drawing command signal (tag 2) for a cartridge address.
void plane_command(enemies::ctx::Ctx& ctx, std::uint32_t address);
// Fills `columns` by `rows` cells of the boss plane with the long `value`.
void plane_fill(enemies::ctx::Ctx& ctx, std::uint8_t columns, std::uint8_t rows, std::uint32_t value);

}  // namespace bosses::boss3
