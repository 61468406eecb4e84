#pragma once

// The spear guard ($15308), a fight staged like a small boss: his colours and
// music, a kite ride in, runs and leaps throwing spears ($15B60), dives with
// a contact box, a hop when that box hurts the player, and a death that ends
// the stage part. The kite he rides is a child of his own code that only
// runs the kite step.
//
// Guard work: [0] counter, [1] timer, [2] spears left, [3] dying (the spears
// watch it), [4] kite needed (the kite watches it), [5] vulnerable,
// [6] afterimage step, [7] facing of the newest trail entry, [8]..[11] trail
// positions (x high, y low, oldest first), [12]..[15] trail mappings,
// [16] (kite) the guard's index, [19] 1 on the kite.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round2/carrier.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round2::guard {

// A 16.16 motion: pixels where the fields are whole pixels.
struct Motion {
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;

    friend bool operator==(const Motion&, const Motion&) = default;
};

class Guard final : public Kind {
public:
    riders::Carrier kite;
    std::array<std::uint16_t, 7> colours{};
    std::uint8_t entrance_music = 0;
    // The kite child's entering ticks.
    std::int32_t kite_ticks = 0;
    // Taken off the kite's x when he jumps off.
    std::int32_t jump_off_dx = 0;
    // vx, vy whole pixels; ay.
    Motion jump_off;
    std::uint16_t jump_off_mapping = 0;
    std::int32_t landing_line = 0;
    // After the jump-off: vx whole pixels, ax.
    std::int32_t landing_vx = 0;
    std::int32_t landing_ax = 0;
    std::uint16_t run_mappings = 0;
    std::int32_t off_screen_wait = 0;
    std::int32_t pause_mask = 0;
    std::int32_t pause_base = 0;
    // Whole pixels.
    std::int32_t run_speed = 0;
    std::int32_t turn_speed = 0;
    Motion leap;
    std::uint16_t leap_mapping = 0;
    // Minus one.
    std::int32_t spears_per_leap = 0;
    std::int32_t first_spear_delay = 0;
    std::int32_t ground_line = 0;
    std::int32_t turn_mask = 0;
    std::int32_t turn_base = 0;
    std::int32_t trigger_distance = 0;
    Motion dive;
    std::uint16_t dive_mapping = 0;
    std::int32_t dive_hold = 0;
    std::uint8_t dive_sound = 0;
    std::uint16_t dive_second_mapping = 0;
    // vx, vy whole pixels; ax, ay.
    Motion second_stage;
    std::uint16_t second_stage_mapping = 0;
    // Shared sound-table index.
    std::uint8_t contact_sound = 0;
    // vx whole pixels, ax.
    std::int32_t dive_landing_vx = 0;
    std::int32_t dive_landing_ax = 0;
    std::int32_t return_mask = 0;
    std::int32_t return_base = 0;
    std::uint16_t hop_mapping = 0;
    Motion hop;
    std::uint16_t hurt_mapping = 0;
    std::int32_t hurt_life = 0;
    Motion hurt;
    std::int32_t run_frames = 0;
    std::uint16_t run_base = 0;
    std::array<std::uint16_t, 4> air_frames{};
    std::int32_t vulnerable_from = 0;
    std::int32_t vulnerable_reach = 0;
    std::int32_t death_vx = 0;
    std::uint16_t death_mapping = 0;
    // Minus one.
    std::int32_t death_puffs = 0;
    // Shared sound-table indexes.
    std::uint8_t puff_sound = 0;
    shared::ExplosionSpec explosion;
    std::int32_t after_explosion_wait = 0;
    std::uint8_t explosion_sound = 0;
    std::int32_t after_jingle_wait = 0;
    std::uint8_t jingle = 0;
    std::uint16_t contact_mapping = 0;
    std::int32_t contact_dx = 0;
    std::int32_t contact_dy = 0;
    std::uint8_t contact_damage = 0;
    // His own contact boxes below this y are put out.
    std::int32_t shot_floor = 0;
    std::uint8_t hop_sound = 0;
    std::int32_t spear_dy = 0;
    std::uint16_t spear_art = 0;
    std::uint16_t spear_mapping = 0;
    // vy whole pixels, ay.
    std::int32_t spear_vy = 0;
    std::int32_t spear_gravity = 0;
    std::uint8_t spear_sound = 0;

    // Routines.
    static constexpr std::uint16_t ENTRANCE = 0;
    static constexpr std::uint16_t CALL_KITE = 4;
    static constexpr std::uint16_t RIDE = 8;
    static constexpr std::uint16_t JUMP_OFF = 12;
    static constexpr std::uint16_t FIRST_RUN = 16;
    static constexpr std::uint16_t OFF_SCREEN = 20;
    static constexpr std::uint16_t PAUSE = 24;
    static constexpr std::uint16_t RUN = 28;
    static constexpr std::uint16_t LEAP = 32;
    static constexpr std::uint16_t LANDED = 36;
    static constexpr std::uint16_t TURN = 40;
    static constexpr std::uint16_t STALK = 44;
    static constexpr std::uint16_t DIVE = 48;
    static constexpr std::uint16_t DIVE_FALL = 52;
    static constexpr std::uint16_t RUN_OFF = 56;
    static constexpr std::uint16_t RETURN = 60;
    static constexpr std::uint16_t HOP = 64;
    static constexpr std::uint16_t HOPPING = 68;
    static constexpr std::uint16_t HURT_ROUTINE = 72;
    static constexpr std::uint16_t KILLED = 76;
    static constexpr std::uint16_t SMOKING = 80;
    static constexpr std::uint16_t EXPLODED = 84;
    static constexpr std::uint16_t JINGLE = 88;

    static Result<Guard> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy1C $15308 (+ kite $157D2)"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    void fly_kite(ctx::Ctx& ctx, play::objects::Enemy& kite_object) const;
    void routine(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool arrive(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool patrol(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool attack(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    bool hurt_and_death(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void run_frame(play::objects::Enemy& object) const;
    std::uint16_t air_frame(const play::objects::Enemy& object) const;
    void land(play::objects::Enemy& object, std::int32_t vx, std::int32_t ax) const;
    void throw_spear(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void fire_contact_box(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void trail(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

class Spear final : public Kind {
public:
    // 16.16.
    std::int32_t piece_b_vx = 0;
    std::int32_t piece_b_vy = 0;
    std::int32_t piece_a_vx = 0;
    std::int32_t piece_a_vy = 0;
    // Whole pixels a tick backwards after hitting the floor.
    std::int32_t bounce_speed = 0;
    std::int32_t floor_offset = 0;
    std::int32_t floor = 0;
    std::uint16_t piece_b_mapping = 0;
    std::uint16_t piece_a_mapping = 0;
    std::int32_t piece_gravity = 0;
    std::int32_t piece_life = 0;
    std::int32_t smoke_dy = 0;
    std::uint16_t break_routine = 0;

    static constexpr std::uint16_t FALLING = 4;
    static constexpr std::uint16_t BOUNCING = 8;

    static Result<Spear> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy94 $15B60"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    bool scores() const override { return false; }

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    void shatter(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::guard
