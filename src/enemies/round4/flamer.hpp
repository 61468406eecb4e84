#pragma once

// The flamer ($16558): hovers swaying in a figure, faces the player, and
// when the player comes near charges with sparkles and sprays a fan of
// flames, fire time + 1 of them, one every fourth tick. Work: [0] vertical
// sway phase, [1] horizontal sway phase, [2] timer, [3] fan angle.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round4::flamer {

struct Muzzle {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t vx = 0;

    friend bool operator==(const Muzzle&, const Muzzle&) = default;
};

class Flamer final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x30;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t IDLE = 4;
    static constexpr std::uint16_t CHARGE = 8;
    static constexpr std::uint16_t FIRE = 12;
    static constexpr std::uint16_t HURT = 16;
    static constexpr std::uint16_t KILLED = 20;

    // One mapping per tick of a flame's life.
    std::vector<std::uint16_t> flame_frames;
    // By facing.
    std::array<Muzzle, 2> muzzles{};
    std::int32_t idle_period = 0;
    std::int32_t charge_time = 0;
    std::int32_t fire_time = 0;
    std::int32_t attack_distance = 0;
    std::uint16_t sway_step = 0;
    std::uint16_t idle_mapping = 0;
    std::uint16_t charging_mapping = 0;
    std::uint16_t firing_mapping = 0;
    std::uint16_t fan_step = 0;
    std::uint8_t damage = 0;
    std::uint8_t fire_sound = 0;

    static Result<Flamer> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy30 $16558"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    void orbit(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void flame(ctx::Ctx& ctx, const play::objects::Enemy& object, std::int32_t h) const;
};

}  // namespace enemies::round4::flamer
