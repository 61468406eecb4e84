#pragma once

// The spikes ($17E02 and $17F28): a spike shoots out of a wall or floor,
// holds, retracts to its rest position and rests; the second kind waits for
// the player to come near first. Spawn flag bit 0 turns it the other way.
// It cannot be killed. Work: [0] timer, [1] extend time, [2] rest time, [3]
// extend step, [4] retract step, [5] rest y.

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/behavior.hpp"

namespace enemies::round6::spike {

class Spike final : public Behavior {
public:
    static constexpr std::size_t FLOOR = 0x17E02;
    static constexpr std::size_t WAITING = 0x17F28;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t REST = 4;
    static constexpr std::uint16_t EXTEND = 8;
    static constexpr std::uint16_t HOLD = 12;
    static constexpr std::uint16_t RETRACT = 16;
    static constexpr std::uint16_t PAUSE = 20;

    std::size_t routine_address = 0;
    // Variant 1 waits for the player within the trigger distance.
    std::uint8_t variant = 0;
    std::int32_t trigger_distance = 0;
    std::int32_t start_offset = 0;
    std::int32_t extend_step = 0;
    std::int32_t retract_step = 0;
    std::int32_t hold_time = 0;
    std::int32_t rest_base = 0;
    std::uint16_t mapping = 0;
    std::uint8_t sound = 0;

    // The spike of the routine at `address` ($17E02 or $17F28).
    static Result<Spike> load(rom::Image image, std::size_t address);

    std::string label(std::uint16_t code) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    std::uint8_t hit(const play::objects::Enemy& object) const override { return object.routine != START ? 1 : 0; }
    std::uint8_t hit_by(const play::objects::Enemy& object, std::uint16_t, std::uint8_t) const override {
        return hit(object);
    }
    bool integrates() const override { return false; }
};

}  // namespace enemies::round6::spike
