#pragma once

// Ambient drips: the drops, sparks and debris some parts let fall through the
// view independently of any enemy. Their constants come from the drip
// routines at $9174..$9472 and the effect routines around $22D52 and $2177C;
// the part's section picks one of three rule sets.

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "play/objects.hpp"

namespace play::ambient {

// A mapping with whether every one of its pieces is high priority.
struct Frame {
    std::uint16_t mapping = 0;
    std::uint8_t high = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

struct SplashFrame {
    std::uint16_t mapping = 0;
    std::uint16_t attribute = 0;
    std::uint8_t high = 0;

    friend bool operator==(const SplashFrame&, const SplashFrame&) = default;
};

struct Art {
    std::uint16_t mapping = 0;
    std::uint16_t attribute = 0;

    friend bool operator==(const Art&, const Art&) = default;
};

struct Rules {
    std::array<Frame, 8> particle_frames{};
    std::array<SplashFrame, 4> splash_frames{};
    std::int32_t drip1_x = 0;
    std::int32_t drip1_y = 0;
    std::uint16_t drip2_x_mask = 0;
    std::int32_t drip2_x = 0;
    std::uint16_t drip2_art = 0;
    std::array<std::uint16_t, 3> drip2_words{};
    std::int32_t drift_a = 0;
    std::int32_t drift_b = 0;
    std::array<std::uint8_t, 16> drip_bytes{};
    std::uint16_t drip3_x_mask = 0;
    std::int32_t drip3_x = 0;
    std::array<Art, 4> drip3_frames{};
    std::array<std::array<Art, 3>, 4> frame_table{};
    std::uint64_t step_word = 0;
    std::int32_t step_offset = 0;
    std::int32_t step_count = 0;
    std::int32_t step_limit = 0;
    std::int32_t drip1_speed = 0;
    std::uint16_t drip2_timer_mask = 0;
    std::uint16_t drip2_timer_base = 0;
    std::int32_t drift_c = 0;
    std::uint16_t drip3_timer_mask = 0;
    std::uint16_t drip3_timer_base = 0;
    std::int32_t drip3_y = 0;
    std::int32_t drift_d = 0;
    std::int32_t sink_long = 0;
    std::int32_t sink_word = 0;
    std::uint16_t drip1_tick_mask = 0;
    std::uint16_t drip1_y_mask = 0;
    std::uint16_t drip1_fall_mask = 0;
    std::uint16_t drip1_fall = 0;
    std::uint16_t drip_mapping = 0;
    std::uint16_t drip1_art = 0;
    std::uint16_t drip3_fall = 0;

    static Result<Rules> load(rom::Image image);

    friend bool operator==(const Rules&, const Rules&) = default;
};

// The drip part of a combat state.
struct DripState {
    std::uint16_t tick = 0;
    std::int16_t timer = 0;
    // Drips tried by rule set 1; its parity halves every other drip's speed.
    std::uint16_t count = 0;
    // 0 none, 1..3.
    std::uint8_t rule_set = 0;

    friend bool operator==(const DripState&, const DripState&) = default;
};

// No new drip while more than this many are counted.
inline constexpr int DRIP_CAP = 29;

// One tick of drips: at most one new effect, pushed onto `effects`, which
// allocates nothing while their capacity lasts.
void drip_step(const Rules& rules, DripState& state, std::uint16_t& random, std::vector<objects::Effect>& effects,
               std::int32_t camera_x, std::int32_t camera_y);

}  // namespace play::ambient
