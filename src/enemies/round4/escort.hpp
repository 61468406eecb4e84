#pragma once

// The guard boat's two jet-ski escorts and its rider: effects of kind 25
// that only this record moves. The skiers start beside the boat, brake,
// turn and ski away; the rider sits on the boat until the boat sends it off
// (its `count` set to 1). Effect fields: `count` timer, `param` tick
// counter, `frame_divisor` bit 0 the ski, `stage` the phase.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round4::escort {

struct Ski {
    std::array<std::uint16_t, 2> mappings{};
    std::int32_t start_timer = 0;
    std::int32_t turn_timer = 0;
    std::int32_t spray_dy = 0;
    std::int32_t start_dy = 0;

    static Result<Ski> load(rom::Image image, std::size_t address);

    friend bool operator==(const Ski&, const Ski&) = default;
};

struct Escort {
    static constexpr std::uint8_t KIND = 25;
    // Phases of a skier; the rider's.
    static constexpr std::uint8_t WAITING = 0;
    static constexpr std::uint8_t BRAKING = 4;
    static constexpr std::uint8_t TURNING = 8;
    static constexpr std::uint8_t LEAVING = 12;
    static constexpr std::uint8_t RIDER = 16;

    std::array<Ski, 2> skis{};
    std::uint16_t mapping_base = 0;
    std::int32_t start_ax = 0;
    std::int32_t start_vx = 0;
    std::int32_t turn_ax = 0;
    std::uint8_t sound = 0;
    std::uint16_t spray_mask = 0;
    std::uint32_t spray_life = 0;
    std::uint16_t rider_mapping = 0;
    std::int32_t rider_dx = 0;
    std::int32_t rider_dy = 0;
    std::int32_t rider_jitter = 0;

    static Result<Escort> load(rom::Image image);

    // The two skiers beside the boat.
    void enter(ctx::Ctx& ctx, const play::objects::Enemy& boat) const;
    // The rider on the boat.
    void glide(ctx::Ctx& ctx, const play::objects::Enemy& boat) const;
    // One tick of every escort, then the dead ones leave the list.
    void drive(ctx::Ctx& ctx, const play::objects::Enemy& boat) const;

    friend bool operator==(const Escort&, const Escort&) = default;

private:
    void leave_turn(ctx::Ctx& ctx, play::objects::Effect& e) const;
    void spray(ctx::Ctx& ctx, const play::objects::Effect& e, const Ski& ski) const;
};

}  // namespace enemies::round4::escort
