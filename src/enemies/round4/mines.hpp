#pragma once

// The mines of round 4: thrown by the guard boat, the jets and the flotsam,
// they fall until they reach the water line and then float there as settled
// mines drifting with the current, each settling with a splash. Every object
// that may have mines in flight settles them once a tick before its routine.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/ctx.hpp"
#include "enemies/shared.hpp"

namespace enemies::round4 {

// The five 32-bit values a thrower gives a falling mine; `fractions` holds
// the x fraction in its high half and the y fraction in its low half.
struct MineMotion {
    std::int32_t vx = 0;
    std::int32_t vy = 0;
    std::int32_t ax = 0;
    std::int32_t ay = 0;
    std::uint32_t fractions = 0;

    friend bool operator==(const MineMotion&, const MineMotion&) = default;
};

struct Mines {
    // The splash's place relative to the settled mine.
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    // The water line: a falling mine whose y reaches it settles.
    std::int32_t line = 0;
    std::uint32_t splash_life = 0;
    // A falling mine; a settled one shows the next mapping.
    std::uint16_t mapping = 0;
    std::uint8_t damage = 0;

    // The word at $1773E first, then $177BA, the damage, $17815, $176B2 and
    // $176BE.
    static Result<Mines> load(rom::Image image);

    // One falling mine at (x, y) under the cap of 8 shots; whether it flew.
    bool throw_mine(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, const MineMotion& motion) const;
    // Settles every falling mine at or below the water line, each with a
    // splash: one pass over the shots.
    void settle(ctx::Ctx& ctx) const;
    // The splash a mine settling at (x, y) throws up.
    void splash(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

    friend bool operator==(const Mines&, const Mines&) = default;
};

// A shot's explosion bytes for an explosion spec: the y and x shifts as
// big-endian longs, then the sound command.
std::array<std::uint8_t, 12> burst_bytes(const shared::ExplosionSpec& spec);

// A spray on the water at (x, y): the current carries it left (effect kind
// 23). The boat's own sprays stay on their layer; the others are set aside.
play::objects::Effect spray(const ctx::Ctx& ctx, std::int32_t x, std::int32_t y, std::uint32_t life, bool aside);

}  // namespace enemies::round4
