#pragma once

// The hero's animation tables: 76 pose sequences, the ceiling-movement tables
// and the per-frame head offsets, decoded once per process.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cart/addresses.hpp"
#include "base/result.hpp"

namespace assets::player_animation {

// The pointer table of the sequences; offsets are relative to it.
inline constexpr std::uint32_t SEQUENCE_POINTERS = 0x235F6;
// Sequence offsets lie between the pointer table and the frame table at $23ADE.
inline constexpr std::uint16_t FIRST_SEQUENCE_OFFSET = 152;
inline constexpr std::uint16_t LAST_SEQUENCE_OFFSET = 1255;
inline constexpr std::uint32_t FRAME_TABLE = rom::address::PLAYER_FRAMES;
inline constexpr std::uint32_t CEILING_STEPS = 0x2028E;
inline constexpr std::uint32_t CEILING_FRAMES = 0x202B2;
inline constexpr std::size_t ANIMATION_COUNT = 76;
inline constexpr std::size_t FRAME_COUNT = 202;
inline constexpr std::uint8_t LAST_FRAME = 201;

struct PlayerAnimation {
    // Frame numbers 0..201; animations starting at one address share the list.
    std::shared_ptr<const std::vector<std::uint8_t>> frames;
    std::uint8_t number = 0;
    std::uint32_t start = 0;  // the speed byte
    std::uint32_t end = 0;    // just after the $FF terminator
    std::uint8_t speed = 0;   // frames per tick in 1/256
};

struct PlayerTables {
    std::vector<PlayerAnimation> animations;  // index = pose 0..75
    std::array<std::int32_t, 8> ceiling_steps{};
    std::array<std::uint8_t, 8> ceiling_frames{};
    std::array<std::int32_t, FRAME_COUNT> frame_offsets{};
};

// The process-wide tables: empty until the first `load_sequences`, then the
// tables or the message of that first decode, for good.
class TablesCell {
public:
    // The outcome, or nothing before the first load.
    const Result<PlayerTables>* get() const;
    // The tables for the hero's movement and animator: stops the program when
    // they were never loaded or failed to decode.
    const PlayerTables& tables() const;

private:
    friend Result<const PlayerTables*> load_sequences(std::span<const std::uint8_t> image);
    const Result<PlayerTables>& fill(std::span<const std::uint8_t> image);
};

extern TablesCell PLAYER_TABLES;

// Decodes the tables from the image (the first `load_sequences` only).
Result<PlayerTables> decode_tables(std::span<const std::uint8_t> image);

// The process's tables, decoded from the first image this is called with;
// every later call returns that outcome whatever the image.
Result<const PlayerTables*> load_sequences(std::span<const std::uint8_t> image);

}  // namespace assets::player_animation
