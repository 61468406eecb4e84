#pragma once

// The beam cannon ($1ACA6): rests, charges while sparkles stream into it,
// holds the charge blinking, then fires a beam straight down that opens,
// holds and closes. The beam is laid again every tick as a stationary segment
// shot living two ticks. Killed, it smoulders throwing sparks, then breaks
// apart in bursts. Work: [0] phase countdown, [1] charge frame, later the
// smoulder countdown, [2] its rest time, [3] the firing time, [4] the hurt
// pause, [5] beam phase (0 off, 1 opening, 2 holding, 3 closing), [6] index
// into the opening or closing list, [7] beam tick count.

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "enemies/round7/beam_cleanup.hpp"
#include "enemies/round7/common.hpp"
#include "enemies/round7/kind.hpp"

namespace enemies::round7::beam_cannon {

class BeamCannon final : public Kind {
public:
    static constexpr std::uint16_t CODE = 0xE8;
    static constexpr std::size_t MAX_BEAM_WORDS = 16;

    std::vector<std::uint16_t> beam_start;
    std::vector<std::uint16_t> beam_end;
    std::vector<std::uint16_t> sparkle_frames;
    // The sparkle frames as a frame list of 4 ticks a word.
    Frames sparkle_runs;
    std::int32_t charge_steps = 0;
    std::int32_t rest_base = 0;
    std::int32_t fire_ticks = 0;
    std::int32_t charge_ticks = 0;
    std::int32_t hold_ticks = 0;
    std::int32_t beam_dy = 0;
    std::array<std::uint16_t, 2> sustain_mappings{};
    std::int32_t hurt_ticks = 14;
    std::int32_t burn_ticks = 0;
    std::int32_t spark_angle = 0;
    std::int32_t smoulder_ticks = 0;
    std::int32_t burst_count = 0;
    std::int32_t sparkle_dy = 0;
    std::int32_t sparkle_dx = 0;
    std::int32_t sparkle_line = 0;
    std::uint16_t art_word = 0;
    std::uint16_t mapping = 0;
    std::uint16_t charge_base = 0;
    std::uint16_t charge_full = 0;
    std::uint16_t spark_art = 0;
    std::uint16_t sparkle_art = 0;
    std::uint8_t charge_sound = 0;
    std::uint8_t fire_sound = 0;
    std::uint8_t damage = 0;
    std::uint8_t burn_sound = 0;
    std::uint8_t burst_sound = 0;

    BeamCannon() : Kind("EnemyE8 $1ACA6", 4, 19) {}

    static Result<BeamCannon> load(rom::Image image);

    void update(ctx::Ctx& ctx, play::objects::Enemy& object, const play::spawns::Spawn& spawn,
                const game::terrain::Terrain& terrain) const override;
    // One sparkle flying from a random point below (x, y) into it.
    void charge(ctx::Ctx& ctx, std::int32_t x, std::int32_t y) const;
    // Takes back last tick's segment and lays this tick's.
    void beam(ctx::Ctx& ctx, play::objects::Enemy& object) const;

protected:
    std::uint16_t first_mapping() const override { return mapping; }

private:
    void smoulder_spark(ctx::Ctx& ctx, const play::objects::Enemy& object) const;
    void fire(ctx::Ctx& ctx, const play::objects::Enemy& object, std::uint16_t segment) const;
};

}  // namespace enemies::round7::beam_cannon
