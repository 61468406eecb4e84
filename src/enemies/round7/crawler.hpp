#pragma once

// The wall crawler ($19918): clings to a wall, crawls up and down it,
// reverses at a ceiling, a floor or the wall's end, and now and then leaps
// across to the opposite wall. Work: [0] countdown to the next leap, then the
// death blink; [1] the crawl speed kept across a leap; [2] the mapping kept
// for the blink.

#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::crawler {

class Crawler final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xC4;

    std::int32_t climb_speed = 0;
    std::int32_t wait_base = 0;
    std::int32_t wall_probe = 0;
    std::int32_t nudge = 0;
    std::int32_t side_probe = 0;
    std::int32_t leap_vx = 0;
    std::int32_t leap_vy = 0;
    std::int32_t leap_gravity = 0;
    std::int32_t head_probe = 0;
    std::int32_t landing_inset = 0;
    std::int32_t death_gravity = 0;
    std::int32_t blink_ticks = 0;
    std::uint16_t mapping = 0;
    std::uint16_t wait_mask = 0;

    Crawler() : Kind("EnemyC4 $19918", 1, 0xFFFF) {}

    static Result<Crawler> load(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    std::int32_t wait(ctx::Ctx& ctx) const;
    void crawl(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void leap(play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
};

}  // namespace enemies::round7::crawler
