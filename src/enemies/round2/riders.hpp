#pragma once

// The riding stage's riders ($13466) and the invisible spawner that sends
// them ($132BC): in from the edge of the view at random intervals, or
// dropped one a second from a kite the spawner itself becomes.
//
// Spawner work: [0] riders left (first the spawn flags), [1] riders to drop,
// [2] timer, [3]..[6] the kite's words, [7] kite needed.
// Rider work: [0] timer, [1] turn distance, [2] riding frame, [3] passes
// left, [4] shot fired.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round2/carrier.hpp"
#include "enemies/gun.hpp"
#include "enemies/kind.hpp"

namespace enemies::round2::riders {

class Spawner final : public Kind {
public:
    std::int32_t entry_offset = 0;
    std::int32_t entry_y = 0;
    Carrier kite;
    std::int32_t drop_gravity = 0;
    std::uint16_t ride_mapping = 0;
    std::uint16_t drop_mapping = 0;

    static Result<Spawner> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy08 $132BC (+ carrier $157D2)"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy&) const override { return PASSES; }

private:
    void routine(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void send_rider(ctx::Ctx& ctx) const;
    void drop_rider(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
};

class Rider final : public Kind {
public:
    FacingOffsets muzzle;
    // The y a falling rider lands at.
    std::int32_t road = 0;
    // The y of a rider riding back in.
    std::int32_t lane = 0;
    std::int32_t entry_offset = 0;
    std::int32_t give_up = 0;
    // Whole pixels.
    std::int32_t leap_vy = 0;
    std::int32_t leap_gravity = 0;
    std::int32_t leap_vx = 0;
    std::int32_t leave_vx = 0;
    std::uint16_t run_mapping = 0;
    // The first of six.
    std::uint16_t ride_mapping = 0;
    std::uint16_t leap_mapping = 0;
    std::uint16_t top_mapping = 0;
    std::uint16_t fired_mapping = 0;
    std::uint16_t leave_mapping = 0;
    std::uint16_t hit_mapping = 0;
    std::uint16_t kill_routine = 0;
    // An index into the shared sound table.
    std::uint8_t sound = 0;

    // Routines.
    static constexpr std::uint16_t DROPPING = 0;
    static constexpr std::uint16_t RUNNING = 4;
    static constexpr std::uint16_t RE_ENTER = 8;
    static constexpr std::uint16_t RIDING_IN = 12;
    static constexpr std::uint16_t RIDING_FAST = 16;
    static constexpr std::uint16_t LEAP = 20;
    static constexpr std::uint16_t LEAVING = 24;
    static constexpr std::uint16_t KILLED = 28;
    static constexpr std::uint16_t FLUNG = 32;
    // Its shot.
    static constexpr std::uint16_t SHOT_MAPPING = 859;

    static Result<Rider> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy0C $13466"; }
    std::uint16_t initial_mapping(std::uint16_t) const override { return run_mapping; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

    // The shot of the leap, aimed at the player; whether it went.
    bool fire(ctx::Ctx& ctx, play::objects::Enemy& object) const;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override;

private:
    void run(ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t speed) const;
    void ride(play::objects::Enemy& object) const;
    void leap(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::riders
