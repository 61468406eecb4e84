#pragma once

// Animated tiles. A stage's animation routine decompresses animation art into
// work RAM at $FF5F10 and copies frames from there into tile slots every few
// frames; the routines that exist are known here by address and described as
// channels of frames, which `tick` writes into a tile set.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "video/render.hpp"
#include "cart/rom.hpp"

namespace stage::tile_anim {

// Work RAM where the animation routines unpack their art.
inline constexpr std::uint32_t ART_RAM = 0xFF5F10;
// The corlith output limit of one animation stream.
inline constexpr std::size_t ART_LIMIT = 65536;

// One frame: its tiles go to tile slot `tile` onwards.
struct Frame {
    std::size_t tile = 0;
    std::vector<render::Tile> tiles;

    friend bool operator==(const Frame&, const Frame&) = default;
};

// When a channel runs and which frame it shows.
struct Timing {
    bool phase_driven = false;
    std::size_t start = 0;   // first clock value at which the channel runs
    std::size_t delay = 0;
    std::size_t period = 1;
    std::size_t first = 0;   // frame number at `delay`

    friend bool operator==(const Timing&, const Timing&) = default;
};

struct TileChannel {
    bool phase_driven = false;
    std::size_t start = 0;
    std::size_t delay = 0;
    std::size_t period = 1;
    std::size_t first = 0;
    std::vector<Frame> frames;

    // `count` entries of 6 bytes at `list`: a RAM source address inside the
    // art buffer (which stands for RAM from $FF5F10) and a destination tile.
    static Result<TileChannel> load(rom::Image rom, std::span<const std::uint8_t> buffer, std::uint32_t list,
                                    std::size_t count, std::size_t tiles_per_frame, Timing timing);

    // The frame shown at clock `t`; `phase_frame` serves phase-driven channels.
    std::size_t frame_number(std::size_t t, std::size_t phase_frame) const;

    friend bool operator==(const TileChannel&, const TileChannel&) = default;
};

// How far an animation has run: the part that changes as it ticks.
struct TileAnimationState {
    bool switched = false;  // the second channel list has taken over, for good
    std::size_t second_clock = 0;
    std::size_t clock = 0;

    friend bool operator==(const TileAnimationState&, const TileAnimationState&) = default;
};

// An animation routine as loaded; it never changes, and its state runs apart.
struct TileAnimation {
    bool preload = false;
    std::size_t reset_clock = 2;
    std::vector<TileChannel> channels;
    std::vector<TileChannel> second_channels;
    std::uint32_t routine = 0;

    // None for a routine that animates nothing.
    static Result<std::optional<TileAnimation>> load(rom::Image rom, std::uint32_t routine, std::uint8_t part);

    // One frame: `enabled` hands over to the second channel list, `phase`
    // drives the phase-driven channels. Frames that do not fit in `tiles` are
    // not written.
    void tick(TileAnimationState& state, bool enabled, std::int32_t phase, std::span<render::Tile> tiles) const;

    friend bool operator==(const TileAnimation&, const TileAnimation&) = default;
};

// The frame phase-driven channels show for `phase`.
constexpr std::size_t phase_frame(std::int32_t phase) {
    return (((static_cast<std::uint32_t>(phase) - 1u) >> 2) & 7u) ^ 7u;
}

}  // namespace stage::tile_anim
