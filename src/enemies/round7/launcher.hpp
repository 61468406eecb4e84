#pragma once

// The launcher ($1B28A): works only while it stands within a window to the
// right of the view's left edge. It waits, charges while sparkles gather on
// it, then fires a volley of explosive shots; each shot pushes it back, and
// it slides back to its place a pixel a tick before the next. Killed, it is
// flung away trailing fragments and explodes on the ground. Work: [0]
// countdown, [1] the wait between volleys (spawn flags bits 0-11), [2] its
// place before the recoil, [3] shots left, [4] hurt countdown.

#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::launcher {

class Launcher final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xEC;

    std::uint16_t reach = 0;
    std::uint16_t art_word = 0;
    std::uint16_t mapping = 0;
    std::int32_t charge_ticks = 0;
    std::uint8_t charge_sound = 0;
    std::int32_t shot_delay = 0;
    std::int32_t volley = 0;
    std::int32_t recoil_hold = 0;
    std::int32_t recoil_dx = 0;
    std::int32_t return_ticks = 0;
    std::int32_t hurt_ticks = 0;
    std::int32_t death_vx = 0, death_vy = 0;
    std::int32_t death_gravity = 0;
    std::int32_t death_ticks = 0;
    std::int32_t burst_dy = 0;
    std::uint8_t dying_sound = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t damage = 0;
    std::uint8_t shot_sound = 0;
    std::int32_t shot_vx = 0;
    std::int32_t shot_ax = 0;

    Launcher() : Kind("EnemyEC $1B28A", 4, 23) {}

    static Result<Launcher> load(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    void start_charge(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void fire(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void slide(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void fall(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
};

}  // namespace enemies::round7::launcher
