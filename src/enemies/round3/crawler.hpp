#pragma once

// The crawler ($19064): creeps one pixel a tick along floors, walls and
// ceilings, turning round outer and inner corners by probing the terrain; its
// touch is an electric shock. Work: [0] tile offset, [1] blink countdown,
// [2] blink toggle, [3] start direction (spawn flag bit 0).

#include <array>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/kind.hpp"

namespace enemies::round3::crawler {

struct Probe {
    std::int32_t dx = 0;
    std::int32_t dy = 0;

    friend bool operator==(const Probe&, const Probe&) = default;
};

class Crawler final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xA8;
    static constexpr std::int32_t TILE_STEP = 4;

    // P0 to P11.
    std::array<Probe, 12> probes{};
    std::int32_t tile_wrap = 0;
    std::int32_t death_gravity = 0;
    std::int32_t blink_ticks = 0;
    std::uint16_t mapping = 0;
    std::uint16_t death_routine = 0;

    static constexpr std::uint16_t START = 0;
    static constexpr std::uint16_t RIGHT = 1;
    static constexpr std::uint16_t LEFT = 2;
    static constexpr std::uint16_t DOWN = 3;
    static constexpr std::uint16_t UP = 4;
    static constexpr std::uint16_t DEATH = 5;
    static constexpr std::uint16_t BLINK = 6;

    static Result<Crawler> load(rom::Image image);

    std::string label(std::uint16_t) const override { return "EnemyA8 $19064"; }
    void activate(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn) const override;
    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    bool shocks() const override { return true; }

protected:
    std::uint8_t reaction(const play::objects::Enemy& object) const override {
        return object.routine >= RIGHT && object.routine <= UP ? DEFAULT : PASSES;
    }

private:
    void crawl_horizontally(play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void crawl_vertically(play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
};

}  // namespace enemies::round3::crawler
