#pragma once

// The mutant ($1B686) freed by the glass tanks and capsules: leaps at the
// player, walks (carried by conveyors), leaps again, and leaves past the
// left of the screen; killed, it is flung upside down and bursts on landing.
// It keeps the live-mutant and kills-still-required counts right. Work: [0]
// countdown, [1] hops left.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round3::mutant {

class Mutant final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xFC;

    std::uint16_t death_routine = 0;
    // 16.16.
    std::int32_t start_vy = 0;
    std::int32_t low_start_vy = 0;
    std::int32_t leap_vy = 0;
    std::int32_t x_speed = 0;
    std::uint16_t gravity = 0;
    std::int32_t hops = 0;
    std::uint16_t airborne_mapping = 0;
    std::uint16_t ground_mapping = 0;
    std::uint16_t death_mapping = 0;
    std::int32_t foot_probe = 0;
    std::int32_t landing_pause = 0;
    std::int32_t exit_line = 0;
    // Whole pixels; the fraction is random.
    std::int16_t hop_vy = 0;
    std::int32_t walk_time = 0;
    std::int32_t death_vy = 0;
    std::uint16_t death_gravity = 0;
    std::int32_t death_vx = 0;
    std::int32_t wall_probe = 0;
    std::int32_t ceiling_probe = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t LEAP = 4;
    static constexpr std::uint16_t AIRBORNE = 8;
    static constexpr std::uint16_t LANDED = 12;
    static constexpr std::uint16_t WALKING = 16;

    static Result<Mutant> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyFC $1B686"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    std::int32_t toward_player(const ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void leap(play::objects::Enemy& object) const;
};

}  // namespace enemies::round3::mutant
