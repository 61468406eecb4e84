#pragma once

// The flier ($16D5E): hovers at home until the player comes near, then
// chases by steering its acceleration toward a point by the player, buzzing
// a few times; leashed to its home, it flies back and settles. Work: [0] and
// [1] home x and y, [2] buzzes left, [3] ticks to the next buzz, [4] ticks to
// the next re-aim, [5] death countdown.

#include <cstdint>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round3::flier {

class Flier final : public Kind {
public:
    std::int32_t aim_x = 0;
    std::int32_t aim_y = 0;
    std::int32_t reaim_interval = 0;
    std::int32_t wake_range = 0;
    std::int32_t return_range = 0;
    std::int32_t leash_range = 0;
    std::int32_t buzz_count = 0;
    std::int32_t first_buzz_delay = 0;
    std::int32_t buzz_interval = 0;
    // 16.16.
    std::int32_t chase_speed = 0;
    std::int32_t return_speed = 0;
    std::int32_t slow_distance = 0;
    std::int32_t arrive_distance = 0;
    std::int32_t death_gravity = 0;
    std::int32_t death_delay = 0;
    std::uint16_t flying_mapping = 0;
    std::uint16_t idle_mapping = 0;
    std::uint16_t death_mapping = 0;
    std::uint16_t death_routine = 0;
    std::uint8_t buzz_sound = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t REST = 4;
    static constexpr std::uint16_t CHASE = 8;
    static constexpr std::uint16_t HOME = 12;
    static constexpr std::uint16_t DEATH = 16;
    static constexpr std::uint16_t FALL = 20;

    static Result<Flier> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy64 $16D5E"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    void wake(play::objects::Enemy& object) const;
    void fly(play::objects::Enemy& object) const;
};

}  // namespace enemies::round3::flier
