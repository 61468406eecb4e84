#pragma once

// The collapse controller ($19656): an invisible object staging one scripted
// fight. It drops glass capsules until enough mutants have been killed, waits
// for the last mutant, shakes the floor while debris rains, breaks a block of
// floor metatiles and ends the part once the player has fallen through. Work:
// [0] countdown, [1] copy of the kills-still-required count, [2] copy of the
// live-mutant count, [3] sinking base, [4] wobble angle, [5] to [8] the last
// four wobble values.

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"
#include "enemies/round3/tank.hpp"

namespace enemies::round3::collapse {

// The debris falling while the floor shakes.
struct Debris {
    std::uint16_t mapping = 0;
    // The frame sequence's length.
    std::int32_t timer = 0;
    std::uint16_t x_offset = 0;
    std::uint16_t x_mask = 0;
    std::int32_t vy = 0;
    std::uint16_t gravity_base = 0;
    std::uint16_t gravity_mask = 0;
    std::uint16_t tile_word = 0;

    static Result<Debris> load(rom::Image image);

    // One piece below (x, y) at a random spread.
    void drop(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    friend bool operator==(const Debris&, const Debris&) = default;
};

class Collapse final : public Kind {
public:
    std::array<std::int32_t, 16> drop_columns{};
    // The capsule's mapping base, tile word and gravity.
    tank::Tank capsule;
    std::int32_t kills_required = 0;
    std::int32_t start_delay = 0;
    std::int32_t drop_interval = 0;
    std::uint16_t column_mask = 0;
    std::int32_t drop_height = 0;
    std::int32_t shake_delay = 0;
    std::int32_t shake_x = 0;
    std::int32_t shake_y = 0;
    std::uint16_t shake_mask = 0;
    std::int32_t sink_step = 0;
    std::int32_t sink_limit = 0;
    std::int32_t fall_line_1 = 0;
    std::int32_t fall_line_2 = 0;
    std::int32_t break_x = 0;
    std::int32_t break_y = 0;
    std::uint16_t mark_word = 0;
    std::uint16_t mark_second = 0;
    // Sound commands.
    std::uint8_t shake_sound = 0;
    std::uint8_t break_sound = 0;
    Debris debris;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t DELAY = 4;
    static constexpr std::uint16_t DROPPING = 8;
    static constexpr std::uint16_t WAIT_MUTANTS = 12;
    static constexpr std::uint16_t SHAKE_DELAY = 16;
    static constexpr std::uint16_t SHAKING = 20;
    static constexpr std::uint16_t FALL_1 = 24;
    static constexpr std::uint16_t FALL_2 = 28;
    // The player's marker from the shake delay on.
    static constexpr std::uint8_t MARKER = 6;

    static Result<Collapse> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyC0 $19656"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    bool integrates() const override { return false; }

protected:
    std::uint8_t reaction(const play::objects::Enemy&) const override { return PASSES; }

private:
    void drop_capsule(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void shake(ctx::Ctx& ctx, play::objects::Enemy& object, std::uint16_t old_ticks) const;
};

}  // namespace enemies::round3::collapse
