#pragma once

// The riding stage's pickup scheduler ($3616A): an invisible object that
// hands out pickups on a fixed schedule as the view advances, each released
// once the camera has passed its x and then moving in ahead of the player.
// Work: [0] schedule index, [1] next entry.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round2::pickups {

struct Scheduled {
    // The camera x that releases it.
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint8_t kind = 0;
    std::uint8_t layer = 0;

    friend bool operator==(const Scheduled&, const Scheduled&) = default;
};

class PickupScheduler final : public Kind {
public:
    std::array<std::vector<Scheduled>, 2> schedules;
    // Added to an entry's x: where the pickup starts.
    std::int32_t lead = 0;
    // 16.16, the pickup's horizontal speed.
    std::int32_t speed = 0;

    static constexpr std::size_t MAX_ENTRIES = 64;

    static Result<PickupScheduler> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "Enemy40 $3616A (list-7 pickup scheduler)"; }
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    // Where each pickup still to come will be when a player at x moving dx a
    // tick (both in 1/256 pixel) reaches it.
    std::vector<play::pickups::Drop> approaching_drops(const play::objects::Enemy& object,
                                                       const play::spawns::Spawn& spawn, std::int32_t x,
                                                       std::int32_t dx) const override;

protected:
    std::uint8_t reaction(const play::objects::Enemy&) const override { return PASSES; }
};

}  // namespace enemies::round2::pickups
