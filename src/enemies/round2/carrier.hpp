#pragma once

// The kite that carries riders and spear guards in ($157D2): it enters from
// the side of the view, glides in on a slow wave puffing smoke, waits while
// its passenger needs it, then drops away and is gone once off screen. The
// rider spawner becomes one; the guard spawns one as a child.
//
// The kite's object keeps work[3] the kite routine (0 none, 20 entering,
// 24 gliding in, 28 waiting, 32 dropping), work[4] a tick count, work[5] the
// wave phase and work[6] its x relative to the camera while gliding.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"
#include "enemies/ctx.hpp"

namespace enemies::round2::riders {

struct Carrier {
    // Added to a puff's offset on odd ticks.
    std::int32_t jitter_x = 0;
    std::int32_t jitter_y = 0;
    // Whole pixels a tick.
    std::int32_t puff_vx = 0;
    std::int32_t puff_vy = 0;
    // 16.16, entering and dropping away.
    std::int32_t launch_vx = 0;
    std::int32_t launch_vy = 0;
    std::int32_t entry_offset = 0;
    // Relative to the camera.
    std::int32_t entry_y = 0;
    std::int32_t puff_dx = 0;
    std::int32_t puff_dy = 0;
    std::int32_t gravity = 0;
    // Ticks of the first glide.
    std::int32_t glide = 0;
    // The first of its two flapping mappings.
    std::uint16_t mapping = 0;
    std::uint16_t puff_mapping = 0;

    static constexpr std::int32_t ENTERING = 20;
    static constexpr std::int32_t GLIDING = 24;
    static constexpr std::int32_t WAITING = 28;
    static constexpr std::int32_t DROPPING = 32;

    // What `step` reports.
    static constexpr int FLYING = 0;
    static constexpr int GLIDE_ENDED = 1;
    static constexpr int GONE = 2;

    static Result<Carrier> load(rom::Image image);

    std::array<std::uint16_t, 2> mappings() const { return {mapping, static_cast<std::uint16_t>(mapping + 1u)}; }

    // Makes `object` a kite entering from the edge: the first tick count is
    // the owner's; the owner sets the rest of its fields.
    void launch(const ctx::Ctx& ctx, play::objects::Enemy& object, std::int32_t ticks) const;

    // One tick of the kite; `keep` while the passenger still needs it.
    int step(ctx::Ctx& ctx, play::objects::Enemy& object, bool keep) const;

    friend bool operator==(const Carrier&, const Carrier&) = default;

private:
    void puff(ctx::Ctx& ctx, std::int32_t x, std::int32_t y, bool odd) const;
    void wave(const ctx::Ctx& ctx, play::objects::Enemy& object) const;
};

}  // namespace enemies::round2::riders
