#pragma once

// The battery ($1B4E6): a fixed launcher with four muzzles firing volleys of
// four trailing shots, muzzles 3 to 0 in turn; a series of volleys is
// followed by a long pause. The spawn flags give each battery its rhythm:
// volleys per series - 1 (bits 0-3), the pause between volleys (bits 4-7)
// and between series (bits 8-11). Work: [0] countdown, [1] next muzzle,
// [2] volleys left, [3] volley pause, [4] series pause, [5] hurt countdown.

#include <array>
#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/common.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::battery {

struct Muzzle {
    std::int32_t dx = 0;
    std::int32_t dy = 0;

    friend bool operator==(const Muzzle&, const Muzzle&) = default;
};

class Battery final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xF0;

    Frames trail_frames;
    std::array<Muzzle, 4> muzzles{};
    std::int32_t shot_vx = 0, shot_vy = 0;
    std::int32_t blast_dx = 0, blast_dy = 0;
    std::int32_t shot_interval = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t damage = 0;
    std::uint8_t shot_sound = 0;
    std::int32_t hurt_ticks = 0;
    std::uint16_t art_word = 0;
    std::uint16_t mapping = 0;

    Battery() : Kind("EnemyF0 $1B4E6", 4, 23) {}

    static Result<Battery> load(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    void fire(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void between_shots(ctx::Ctx& ctx, play::objects::Enemy& object, bool count) const;
};

}  // namespace enemies::round7::battery
