#pragma once

// The shard burst of round 3's glass: eight bouncing pieces, two by two
// sharing one random gravity, and the breaking sound.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round3 {

struct Shard {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // Sine-table steps.
    std::uint16_t angle = 0;
    std::uint16_t speed_shift = 0;

    friend bool operator==(const Shard&, const Shard&) = default;
};

struct Glass {
    std::array<Shard, 8> shards{};
    // Of the first and the second shard of each pair.
    std::uint16_t mapping_a = 0;
    std::uint16_t mapping_b = 0;
    std::uint16_t gravity_base = 0;
    std::uint16_t gravity_mask = 0;
    std::uint16_t tile_word = 0;
    // An index into the shared sound table.
    std::uint8_t sound = 0;

    static Result<Glass> load(rom::Image image);

    // The eight shards at (x, y), flying away from the player.
    void burst(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    void play(ctx::Ctx& ctx) const { ctx.effect_sound(sound); }

    friend bool operator==(const Glass&, const Glass&) = default;
};

}  // namespace enemies::round3
