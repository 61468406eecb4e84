/*
 * Builds tile animations from the cartridge for a fixed set of routine addresses and plays them
 * into a tile span each tick. Loading first unpacks one or more art streams into a byte buffer
 * that stands for the routine's work RAM. It then reads each channel's 6-byte entries to copy
 * frames of tiles out of that buffer. A TileAnimation holds channel lists that never change. Its
 * tick advances a separate TileAnimationState, which runs the first list until `enabled` switches
 * it to the second list for good. A frame is chosen either by the clock and the channel's timing
 * or by the phase.
 */
#include "cart/stage/tile_anim.hpp"
#include "cart/addresses.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <fmt/format.h>

#include "cart/compression.hpp"
#include "base/try.hpp"

namespace stage::tile_anim {

namespace {

// The art tables the animation routines take their streams from.
constexpr std::uint32_t FOREGROUND_ART = rom::address::FOREGROUND_ART;
constexpr std::uint32_t BACKGROUND_ART = rom::address::BACKGROUND_ART;

constexpr std::size_t TILE_COUNT = 2048;
constexpr std::size_t TILE_BYTES = 32;

// One stream of animation art: the pointer at `offset` of the table that the
// pointer at `table` gives, unpacked at byte `at` of the buffer.
struct Stream {
    std::uint32_t table;
    std::uint32_t offset;
    std::size_t at;
};

// The routine's RAM picture. Streams land at their offsets in order, so a
// later stream overwrites an earlier one where they overlap; bytes no stream
// reaches stay zero, and the buffer ends where the furthest stream ends.
Result<std::vector<std::uint8_t>> art_buffer(rom::Image rom, std::initializer_list<Stream> streams) {
    std::vector<std::uint8_t> buffer;
    for (const Stream& s : streams) {
        const std::uint32_t table = TRY(rom::pointer(rom, s.table));
        const std::uint32_t stream = TRY(rom::pointer(rom, std::size_t{table} + s.offset));
        // Each stream is unpacked with corlith, capped at ART_LIMIT bytes.
        const auto decoded = TRY(assets::corlith(rom, stream, ART_LIMIT));
        const std::size_t end = s.at + decoded.bytes.size();
        // For example, a stream placed at 0x400 that unpacks to 0x300 bytes grows the buffer to
        // 0x700. The gap below it stays zero unless another stream fills it.
        if (buffer.size() < end) buffer.resize(end, 0);
        std::copy(decoded.bytes.begin(), decoded.bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(s.at));
    }
    return buffer;
}

void write_frame(const Frame& frame, std::span<render::Tile> tiles) {
    // The test is written as a subtraction, so frame.tile plus the frame length cannot overflow. A
    // frame that does not fit is skipped without an error.
    if (frame.tile > tiles.size() || frame.tiles.size() > tiles.size() - frame.tile) return;
    std::copy(frame.tiles.begin(), frame.tiles.end(), tiles.begin() + static_cast<std::ptrdiff_t>(frame.tile));
}

void run(const std::vector<TileChannel>& list, std::size_t t, std::size_t phase, std::span<render::Tile> tiles) {
    for (const TileChannel& channel : list) {
        // A channel stays idle while the clock is below its start. The modulo makes the animation
        // loop: with 4 frames, frame number 5 shows frame 1.
        if (channel.start > t || channel.frames.empty()) continue;
        write_frame(channel.frames[channel.frame_number(t, phase) % channel.frames.size()], tiles);
    }
}

}  // namespace

Result<TileChannel> TileChannel::load(rom::Image rom, std::span<const std::uint8_t> buffer, std::uint32_t list,
                                      std::size_t count, std::size_t tiles_per_frame, Timing timing) {
    TileChannel channel{timing.phase_driven, timing.start, timing.delay, timing.period, timing.first, {}};
    const std::size_t frame_bytes = tiles_per_frame * TILE_BYTES;
    for (std::size_t i = 0; i < count; ++i) {
        // Each entry is a 4-byte RAM source pointer followed by a 2-byte destination tile index.
        const std::size_t entry = std::size_t{list} + 6 * i;
        const std::uint32_t source = TRY(rom::raw_pointer(rom, entry));
        const std::uint16_t destination = TRY(rom::word(rom, entry + 4));
        // The RAM address is turned into a buffer offset, for example 0xFF6310 becomes 0x400.
        if (source < ART_RAM) return fail("animation source outside buffer");
        // The frame's tiles must end within the 2048 slots, checked without overflow.
        if (tiles_per_frame > TILE_COUNT || destination > TILE_COUNT - tiles_per_frame)
            return fail("invalid animation destination");
        const std::size_t offset = source - ART_RAM;
        // All of the frame's tiles_per_frame * 32 bytes must lie inside the buffer.
        if (offset > buffer.size() || frame_bytes > buffer.size() - offset) return fail("truncated animation patch");
        Frame frame{destination, std::vector<render::Tile>(tiles_per_frame)};
        for (std::size_t k = 0; k < tiles_per_frame; ++k)
            std::memcpy(frame.tiles[k].bytes.data(), buffer.data() + offset + TILE_BYTES * k, TILE_BYTES);
        channel.frames.push_back(std::move(frame));
    }
    return channel;
}

std::size_t TileChannel::frame_number(std::size_t t, std::size_t phase) const {
    if (phase_driven) return phase;
    // Periods come from the routines' own constants and are never 0.
    return first + (t < delay ? 0 : t - delay) / std::max<std::size_t>(period, 1);
}

Result<std::optional<TileAnimation>> TileAnimation::load(rom::Image rom, std::uint32_t routine, std::uint8_t part) {
    TileAnimation anim;
    anim.routine = routine;
    switch (routine) {
    // This routine animates nothing, so it yields an empty optional rather than a failure.
    case 0x390E0:
        return std::optional<TileAnimation>{};
    case 0x390F4: {
        const auto first = TRY(art_buffer(rom, {{FOREGROUND_ART, 12, 0}}));
        anim.channels.push_back(TRY(TileChannel::load(rom, first, 0x39144, 20, 4, {false, 6, 2, 4, 0})));
        const auto second = TRY(art_buffer(rom, {{FOREGROUND_ART, 116, 0}}));
        anim.second_channels.push_back(TRY(TileChannel::load(rom, second, 0x39256, 4, 4, {false, 2, 1, 8, 0})));
        // With preload set, tick writes every frame of the first list once when the clock equals
        // reset_clock.
        anim.preload = true;
        break;
    }
    case 0x3929E: {
        const auto buffer = TRY(art_buffer(rom, {{FOREGROUND_ART, 60, 0}}));
        constexpr Timing timing{false, 2, 2, 16, 1};
        for (std::uint32_t list : {0x392E2u, 0x392FAu, 0x39312u})
            anim.channels.push_back(TRY(TileChannel::load(rom, buffer, list, 4, 4, timing)));
        for (std::uint32_t list : {0x3932Au, 0x39342u})
            anim.channels.push_back(TRY(TileChannel::load(rom, buffer, list, 4, 2, timing)));
        break;
    }
    case 0x393CA: {
        const auto buffer = TRY(art_buffer(rom, {{FOREGROUND_ART, 92, 0},
                                                 {FOREGROUND_ART, 108, 0x400},
                                                 {BACKGROUND_ART, 44, 0xB00},
                                                 {FOREGROUND_ART, 28, 0xD00}}));
        constexpr Timing timing{false, 5, 4, 1, 0};
        // Part 1 takes 2 frames of 24 tiles from a different list; every other part takes 8 frames
        // of 8 tiles.
        if (part == 1) {
            anim.channels.push_back(TRY(TileChannel::load(rom, buffer, 0x39518, 2, 24, timing)));
        } else {
            anim.channels.push_back(TRY(TileChannel::load(rom, buffer, 0x39494, 8, 8, timing)));
        }
        anim.channels.push_back(TRY(TileChannel::load(rom, buffer, 0x394C4, 6, 8, {false, 5, 5, 9, 1})));
        // This channel ignores the clock and shows the frame that the phase selects.
        anim.channels.push_back(TRY(TileChannel::load(rom, buffer, 0x394E8, 8, 2, {true, 5, 0, 1, 0})));
        break;
    }
    default:
        // An address not handled above is a failure, unlike the empty result for 0x390E0.
        return fail(fmt::format("tile animation routine ${:06x} is not interpreted", routine));
    }
    return std::optional<TileAnimation>{std::move(anim)};
}

void TileAnimation::tick(TileAnimationState& state, bool enabled, std::int32_t phase,
                         std::span<render::Tile> tiles) const {
    // The clock is raised before use, so the first tick runs at clock 1 and a channel with start 2
    // waits one tick.
    state.clock += 1;
    // phase_frame counts down every 4 phases: phase 1 gives 7 and phase 5 gives 6.
    const std::size_t phase_number = phase_frame(phase);
    // Once switched, only the second list runs, on its own clock, and `enabled` is no longer read.
    if (state.switched) {
        state.second_clock += 1;
        run(second_channels, state.second_clock, phase_number, tiles);
        return;
    }
    // The switching tick runs the second list at clock 0. A channel whose start is above 0
    // therefore writes nothing on that tick.
    if (enabled && !second_channels.empty()) {
        state.switched = true;
        state.second_clock = 0;
        run(second_channels, 0, phase_number, tiles);
        return;
    }
    // Frames are written last to first, so where frames share slots the first frame's tiles
    // remain. The run that follows on the same tick can still overwrite them.
    if (preload && state.clock == reset_clock) {
        for (const TileChannel& channel : channels)
            for (auto frame = channel.frames.rbegin(); frame != channel.frames.rend(); ++frame) write_frame(*frame, tiles);
    }
    run(channels, state.clock, phase_number, tiles);
}

}  // namespace stage::tile_anim
