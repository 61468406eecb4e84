#pragma once

// Round 1's boss ($2A518): a walker that paces toward the player, swings one
// of two attacks when the player comes close, holds its guard, reels when
// hit, backs off and charges across the arena, and explodes and fades out
// when its health is gone, which ends the part. The behaviour holds only the
// constants read from the routine's operands and tables; the fight lives in
// the boss's enemy object.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "bosses/boss1/state.hpp"
#include "bosses/bosses.hpp"
#include "enemies/palette.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"
#include "enemies/roster.hpp"

namespace bosses::boss1 {

inline constexpr std::uint32_t ROUTINE = 0x2A518;

inline constexpr std::size_t POSES = 10;
inline constexpr std::size_t REACTIONS = 56;
inline constexpr std::size_t PUSHES = 74;

// A strike box of one of the two attacks, shown while the boss's mapping is
// the weapon's.
struct Weapon {
    // Pixels ahead of the boss (mirrored by its facing) and below it.
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
    // 0 or less: the weapon never strikes.
    std::int32_t half_width = 0;
    std::int32_t half_height = 0;
    std::uint16_t mapping = 0;
    std::uint8_t damage = 0;
    bool as_shot = false;

    // From the routine's code at c (the operands at c + 1, c + 7, c + 13 and
    // c + 19), the mapping word at m and the flag word at f.
    static Result<Weapon> read(rom::Image image, std::uint32_t c, std::uint32_t m, std::uint32_t f);

    friend bool operator==(const Weapon&, const Weapon&) = default;
};

// Sound commands of the fight.
struct Sounds {
    std::uint8_t step_a = 0;
    std::uint8_t step_b = 0;
    std::uint8_t charge = 0;
    std::uint8_t death = 0;
    std::uint8_t defeat = 0;
    std::uint8_t vanish = 0;

    friend bool operator==(const Sounds&, const Sounds&) = default;
};

// The constants, grouped as the routine uses them.
struct Constants {
    std::array<std::uint16_t, POSES> poses{};
    std::array<std::uint8_t, 4> script_a{};
    std::array<std::uint8_t, 4> script_b{};
    // Per action code: negative guards, 1 attack A, anything else attack B.
    std::array<std::int8_t, REACTIONS> reaction{};
    // Per action code: 1 pushes the player back while the boss reels.
    std::array<std::int8_t, PUSHES> push{};

    std::uint8_t start_health = 0;
    std::int32_t start_x_offset = 0;
    std::uint16_t walk_delay = 0;
    std::int32_t walk_step = 0;
    std::int32_t reach = 0;
    std::uint16_t first_step_time = 0;
    std::uint16_t step_time_a = 0;
    std::uint16_t step_time_a_extra = 0;
    std::uint16_t step_time_b = 0;
    std::uint8_t guard_timer = 0;
    std::uint8_t guard_release = 0;
    std::int32_t reel_first_pose = 0;
    std::int32_t reel_last_pose = 0;
    std::uint8_t reel_first_delay = 0;
    std::uint8_t reel_pose_delay = 0;
    std::int32_t windup_charge_pose = 0;
    std::int32_t windup_step = 0;
    std::uint16_t windup_pose_delay = 0;
    std::uint16_t windup_extra = 0;
    std::int32_t charge_pose = 0;
    // 16.16.
    std::int32_t charge_speed = 0;
    std::int32_t charge_pull = 0;
    std::int32_t speed_cap = 0;
    std::int32_t right_stop = 0;
    std::int32_t left_stop = 0;
    std::int32_t intro_wait_1 = 0;
    std::int32_t intro_wait_2 = 0;
    std::uint8_t guard_box_margin = 0;
    std::int8_t blast_height = 0;
    std::int32_t death_sound_interval = 0;
    std::int32_t death_fade_delay = 0;
    std::uint16_t fade_steps = 0;
    std::uint8_t margin_width = 0;
    std::uint8_t margin_height = 0;
    std::uint16_t action_limit = 0;
    std::uint16_t flash_length = 0;
    std::uint8_t block_mark = 0;
    std::uint8_t charge_block_mark = 0;

    std::vector<Pair> blast_offsets;
    palette::Colours death_colours{};
    std::uint16_t health_set = 0;
    palette::HealthPalette health_palette;
    palette::Flasher flasher;
    Weapon weapon_a;
    Weapon weapon_b;
    Sounds sounds;

    // The mapping of pose n: entry min(n, 9) of the pose list.
    std::uint16_t pose_mapping(std::int32_t pose) const;
};

class Boss1 final : public enemies::Behavior {
public:
    explicit Boss1(Constants constants) : k_(std::move(constants)) {}

    // Every constant in the routine's order: the poses, the scripts, the
    // reaction and push tables, the scalars, the blast offsets, the death
    // colours, the health palette, the flasher, the weapons and the sounds.
    static Result<Boss1> load(rom::Image image);

    const Constants& constants() const { return k_; }

    std::string label(std::uint16_t code) const override;
    std::uint16_t initial_mapping(std::uint16_t code) const override;
    void activate(enemies::ctx::Ctx& ctx, play::objects::Enemy& object,
                  const play::spawns::Spawn& spawn) const override;
    void update(enemies::ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    // 0 while a hit waits; otherwise by the hit zone: guarded 3, body 2, none 0.
    std::uint8_t hit(const play::objects::Enemy& object) const override;
    // A ninjutsu strike (damage 8) lands while the boss fights on its feet.
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t code,
                        std::uint8_t damage) const override;
    std::uint8_t ninjutsu_damage(std::uint16_t code, std::uint8_t damage) const override;
    bool touches_player() const override { return false; }

private:
    Constants k_;
};

// Round index 0's boss.
Result<enemies::SharedBehavior> fight(rom::Image image);

}  // namespace bosses::boss1
