#pragma once

// The wall turret ($1A146): watches for the player, turns its barrel toward
// the player in one of up to 32 directions, fires one shot, recoils and
// drops a spent casing. Killed, it is blown off its mount and tumbles,
// smoking, until it meets the ground. The barrel is its own sprite, a
// one-tick effect pushed every tick. Work: [0] countdown, [1] barrel
// direction, [2] and [3] the recoil offset, [4] the tumble frame.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/common.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::turret {

class Turret final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xDC;

    std::array<std::uint8_t, 32> directions{};
    std::array<std::uint16_t, 24> angles{};
    Frames smoke_frames;
    std::int32_t depth_limit = 0;
    std::int32_t aim_range = 0;
    std::int32_t aim_ticks = 0;
    std::int32_t fire_delay = 0;
    std::int32_t recoil_ticks = 0;
    std::int32_t aim_dy = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t damage = 0;
    std::uint8_t shot_sound = 0;
    std::int32_t fall_vy = 0;
    std::int32_t fall_gravity = 0;
    std::int32_t tumble_frames = 0;
    std::int32_t smoke_gravity = 0;
    std::uint16_t aim_mapping = 0;
    std::uint16_t mapping = 0;
    std::uint16_t gun_mapping = 0;

    Turret() : Kind("EnemyDC $1A146", 1, 19) {}

    static Result<Turret> load(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    // The flight of the blown-off turret.
    void fly(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    std::int32_t aim(const ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void fire(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void barrel(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void recoil_ends(ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round7::turret
