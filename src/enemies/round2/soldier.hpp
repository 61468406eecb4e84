/*
 * Declares the soldier's kind: the tuning that load fills, the routine words that update switches
 * on, and the private helpers that share one Enemy's work slots. Each timing field is a tick count
 * that update puts in work[1] and counts down.
 */
#pragma once

// The foot soldier ($12FD8): patrols, turning at walls and ledges, stops to
// fire, and ducks to fire low when the player's shots or sword come at him.
// Work: [0] walking frame, [1] timer, [2] ducking.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/gun.hpp"
#include "enemies/kind.hpp"

namespace enemies::round2::soldier {

class Soldier final : public Kind {
public:
    // His shot, fired with pose 0 standing and pose 1 ducked.
    Gun gun;
    // How many mappings from walk_mapping the walk cycles through.
    std::int32_t walk_frames = 0;
    std::int32_t walk_time = 0;
    std::int32_t aim_time = 0;
    std::int32_t duck_time = 0;
    std::int32_t fire_time = 0;
    std::int32_t recover_time = 0;
    std::int32_t duck_recover_time = 0;
    // 16.16.
    std::int32_t walk_speed = 0;
    std::int32_t fall_gravity = 0;
    // Whole pixels.
    std::int32_t fall_vy = 0;
    // How far across and above him a shot point may be for shot_coming to react.
    std::int32_t look_x = 0;
    std::int32_t look_y = 0;
    std::uint16_t walk_mapping = 0;
    // The firing mapping follows it.
    std::uint16_t aim_mapping = 0;
    std::uint16_t duck_mapping = 0;
    std::uint16_t fall_mapping = 0;
    // Copied into the object at START, along with hit_routine.
    std::uint16_t kill_routine = 0;
    std::uint16_t hit_routine = 0;
    // Shared sound-table index of a shot the cap refused.
    std::uint8_t click_sound = 0;

    // Routine words go up in fours, one per case in update; routines above FLYING get only the
    // off-screen check.
    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t STEP = 4;
    static constexpr std::uint16_t WALK = 8;
    static constexpr std::uint16_t AIM = 12;
    static constexpr std::uint16_t FIRED = 16;
    static constexpr std::uint16_t RECOVER = 20;
    static constexpr std::uint16_t DUCK = 24;
    static constexpr std::uint16_t DUCK_RECOVER = 28;
    static constexpr std::uint16_t HURT_ROUTINE = 32;
    static constexpr std::uint16_t LAUNCHED = 36;
    static constexpr std::uint16_t FLYING = 40;
    static constexpr std::uint16_t FALLING = 44;

    static Result<Soldier> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy04 $12FD8"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    // Hits pass through him only in START, before he has set himself up.
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    void walking_step(play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void start_walking(const ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void step_or_fall(play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void fall(play::objects::Enemy& object) const;
    bool shot_coming(const ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void fire(ctx::Ctx& ctx, const play::objects::Enemy& object, std::size_t pose) const;
};

}  // namespace enemies::round2::soldier
