#pragma once

// The runner ($185B8): a ninja who drops in at the edge of the view onto the
// floor below, runs at the player, leaps gaps and walls, leaps onto the
// player, slashes with a short-lived blade, runs away, and looks around while
// the player is on another level. Work: [0] run frame, [1] countdown or
// sequence index, [2] timer, [4] attack style, [5] run velocity.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round6::runner {

struct Step {
    std::uint16_t mapping = 0;
    std::int32_t ticks = 0;
    // A slash step that throws a blade.
    std::uint16_t strike = 0;

    friend bool operator==(const Step&, const Step&) = default;
};

class Runner final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x9C;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t RUN = 4;
    static constexpr std::uint16_t SLASH = 8;
    static constexpr std::uint16_t SLASH_LEAD = 12;
    static constexpr std::uint16_t SLASHING = 16;
    static constexpr std::uint16_t AFTER_SLASH = 20;
    static constexpr std::uint16_t TURN_AWAY = 24;
    static constexpr std::uint16_t LOOK = 28;
    static constexpr std::uint16_t LOOK_LEAD = 32;
    static constexpr std::uint16_t LOOKING = 36;
    static constexpr std::uint16_t RUN_ONLY = 40;
    static constexpr std::uint16_t RISING = 44;
    static constexpr std::uint16_t JUMPING = 48;
    static constexpr std::uint16_t FALLING = 52;
    static constexpr std::uint16_t ON_PLAYER = 56;
    static constexpr std::uint16_t LANDED = 60;

    std::array<std::uint16_t, 6> run_cycle{};
    std::vector<Step> slash;
    std::vector<Step> look;
    std::array<std::int32_t, 3> entry_x{};
    // 16.16, as the routine derives it.
    std::int32_t run_speed = 0;
    std::uint16_t leap_mask = 0;
    std::int32_t leap_limit = 0;
    std::int32_t slash_distance = 0;
    std::int32_t leap_distance = 0;
    std::int32_t level_tolerance = 0;
    std::int32_t leap_vy = 0;
    std::int32_t gap_vy = 0;
    std::int32_t wall_vy = 0;
    std::int32_t leap_ay = 0;
    std::int32_t leap_vx = 0;
    std::int32_t slash_lead = 0;
    std::int32_t after_slash = 0;
    std::int32_t look_lead = 0;
    std::int32_t look_wait = 0;
    std::int32_t jump_time = 0;
    std::int32_t landing_time = 0;
    std::int32_t death_vy = 0;
    std::int32_t death_ay = 0;
    std::int32_t death_vx = 0;
    std::uint16_t jump_mapping = 0;
    std::uint16_t on_player_mapping = 0;
    std::uint16_t death_mapping = 0;
    std::uint16_t blade_mapping = 0;
    std::uint16_t blade_life = 0;
    std::uint8_t blade_damage = 0;
    std::uint16_t kill_routine = 0;

    static Result<Runner> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy9C $185B8"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    // One routine; whether the next routine runs in the same tick.
    bool step(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t routine,
              const game::terrain::Terrain& terrain) const;
    bool enter(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    bool slashes(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t routine) const;
    bool looks(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t routine) const;
    bool jumps(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t routine,
               const game::terrain::Terrain& terrain) const;
    bool die(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t routine,
             const game::terrain::Terrain& terrain) const;
    // The run animation's next frame on every fourth tick.
    void cycle(play::objects::Enemy& object) const;
    void run(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void leap(play::objects::Enemy& object, std::int32_t vy) const;
    // Whether the sequence has ended.
    bool slash_step(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void land(play::objects::Enemy& object, std::uint16_t mapping) const;
};

}  // namespace enemies::round6::runner
