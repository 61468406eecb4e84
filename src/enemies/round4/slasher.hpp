#pragma once

// The slasher ($1AA48): a soldier on the floor or hanging from the ceiling
// (spawn flag bit 0) that waits for the player, walks out in steps, throws a
// blade during a short attack and walks back to its post; killed, it is
// knocked into the air and explodes where it lands. Work: [0] timer, [1]
// frame index, [2] step countdown, [3] step period, [4] steps left, [5] post
// x, [6] spawn flags | $8000.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round4::slasher {

struct Frame {
    std::uint16_t mapping = 0;
    std::int32_t value = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

class Slasher final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xE4;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t WAIT = 4;
    static constexpr std::uint16_t WALK_OUT = 8;
    static constexpr std::uint16_t ATTACK = 12;
    static constexpr std::uint16_t PAUSE = 16;
    static constexpr std::uint16_t WALK_BACK = 20;
    static constexpr std::uint16_t KILLED = 24;
    static constexpr std::uint16_t FLUNG = 28;
    static constexpr std::uint16_t HURT = 32;

    // (mapping, ticks); ends with the first entry of negative ticks.
    std::vector<Frame> attack;
    // (mapping, step_x) toward the player and back.
    std::array<Frame, 4> walk_out{};
    std::array<Frame, 4> walk_back{};
    std::int32_t wake_distance = 0;
    std::int32_t attack_distance = 0;
    std::int32_t step_budget = 0;
    std::int32_t step_period = 0;
    std::int32_t attack_wait = 0;
    std::int32_t throw_tick = 0;
    std::uint16_t stand_mapping = 0;
    std::uint16_t death_mapping = 0;
    std::uint16_t throw_mapping = 0;
    std::uint16_t blade_mapping = 0;
    std::uint8_t blade_damage = 0;

    static Result<Slasher> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyE4 $1AA48"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine == START ? PASSES : DEFAULT;
    }

private:
    void step(play::objects::Enemy& object, const std::array<Frame, 4>& cycle) const;
    void throw_blade(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
};

}  // namespace enemies::round4::slasher
