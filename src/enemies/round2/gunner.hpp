#pragma once

// The gunner ($16358): sits in a solid spot of the stage and fires bursts
// while the player is at his height; knocked out when his spot stops being
// solid. Work: [0] timer, [1] shots left.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/gun.hpp"
#include "enemies/kind.hpp"
#include "enemies/shared.hpp"

namespace enemies::round2::gunner {

class Gunner final : public Kind {
public:
    shared::Wreckage wreckage;
    // Its muzzle comes from `muzzles`.
    Gun gun;
    // By facing.
    std::array<Point, 2> muzzles{};
    std::int32_t rest_time = 0;
    // Minus one.
    std::int32_t burst_shots = 0;
    std::int32_t height_range = 0;
    std::int32_t shot_gap = 0;
    // 16.16.
    std::int32_t death_vy = 0;
    std::int32_t death_gravity = 0;
    std::int32_t death_vx = 0;
    std::int32_t death_time = 0;
    std::int32_t knock_gravity = 0;
    std::uint16_t rest_mapping = 0;
    std::uint16_t recoil_mapping = 0;
    std::uint16_t out_mapping = 0;
    std::uint16_t kill_routine = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t REST = 4;
    static constexpr std::uint16_t FIRE = 8;
    static constexpr std::uint16_t RECOIL = 12;
    static constexpr std::uint16_t GAP = 16;
    static constexpr std::uint16_t KILLED = 20;
    static constexpr std::uint16_t FLUNG = 24;
    static constexpr std::uint16_t KNOCKED_OUT = 28;

    static Result<Gunner> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy2C $16358"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    void rest(play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::gunner
