#pragma once

// The flyer ($1C6EE): waits above the top of the view until the player
// passes beneath, drops in, brakes and rises to a height above the player,
// then attacks in rounds: a swoop or a glide until the player lies 45 degrees
// or steeper below, a firing pass just above the player's height, a hover.
// Killed, it sinks swaying and smoking, lies smoking on the ground and blows
// up. Work: [0] attack mode, then countdowns; [1] first-tick flag of an
// attack, then the sway index; [2] the sway centre; [3] the smoke countdown.

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/common.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::flyer {

class Flyer final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0x50;
    static constexpr std::size_t SWAY_COUNT = 65;
    static constexpr std::size_t SMOKE_WORDS = 12;

    std::vector<std::int32_t> sway;
    Frames smoke_frames;
    std::uint16_t mapping = 0;
    std::uint16_t wreck_mapping = 0;
    std::int32_t entry_height = 0;
    std::int32_t trigger_width = 0;
    std::int32_t drop_speed = 0;
    std::int32_t brake_height = 0;
    std::int32_t brake = 0;
    std::int32_t rise_speed = 0;
    std::int32_t glide_ay = 0;
    std::int32_t glide_vx = 0;
    std::int32_t pass_vx = 0;
    std::int32_t pass_margin = 0;
    std::int32_t swoop_left_ax = 0, swoop_right_ax = 0;
    std::int32_t swoop_left_vy = 0, swoop_right_vy = 0;
    std::int32_t swoop_left_ay = 0, swoop_right_ay = 0;
    std::uint16_t swoop_left_limit = 0, swoop_right_limit = 0;
    std::int32_t pass_ticks = 0;
    std::int32_t band_near = 0;
    std::int32_t band_far = 0;
    std::int32_t shot_vx = 0, shot_vy = 0;
    std::uint16_t shot_mapping = 0;
    std::uint8_t damage = 0;
    std::uint8_t shot_sound = 0;
    std::int32_t fall_vy = 0;
    std::int32_t sway_start = 0;
    std::int32_t smoke_period = 0;
    std::int32_t ground_smoke_period = 0;
    std::int32_t ground_ticks = 0;
    std::int32_t smoke_dx = 0, smoke_dy = 0;
    std::int32_t smoke_spread_x = 0, smoke_spread_y = 0;

    Flyer() : Kind("Enemy50 $1C6EE", 1, 31) {}

    // The flyer's constants in the order the round's registration reads them.
    static Result<Flyer> read(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    // One smoke puff around (x, y).
    void smoke(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    void choose(const ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void attack(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void pass(ctx::Ctx& ctx, play::objects::Enemy& object) const;
    void sink(ctx::Ctx& ctx, play::objects::Enemy& object, const game::terrain::Terrain& terrain) const;
    void fire(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
};

}  // namespace enemies::round7::flyer
