#pragma once

// Places in the game: round, substage and part, counted from the cartridge's
// own round table, and the per-stage routine addresses and music.

#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace stage::id {

// Word: the number of rounds.
inline constexpr std::uint32_t ROUND_COUNT = 0x688A;
// Pointers to the round records: word 0 the substage count, then a pointer per substage.
inline constexpr std::uint32_t ROUND_TABLE = 0x688C;
// Per-stage setup routine words, 8 bytes per round, 2 per substage.
inline constexpr std::uint32_t SCROLL_ROUTINES = rom::address::SCROLL_ROUTINES;
inline constexpr std::uint32_t PLANE_B_ROUTINES = 0x2FC8;
inline constexpr std::uint32_t PALETTE_ROUTINES = 0x9C0;

struct StageId {
    std::uint8_t round = 1;     // from 1
    std::uint8_t substage = 1;  // from 1
    std::uint8_t part = 0;      // from 0

    constexpr std::uint32_t packed() const {
        return std::uint32_t{round} | std::uint32_t{substage} << 8 | std::uint32_t{part} << 16;
    }
    static constexpr StageId unpack(std::uint32_t v) {
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
    }

    friend constexpr bool operator==(const StageId&, const StageId&) = default;
};

// The routines a stage's setup runs.
struct StageRoutines {
    std::uint16_t scroll = 0;
    std::uint16_t plane_b = 0;
    std::uint16_t palette = 0;
    std::uint32_t animation = 0;  // the stage's animation table
    std::uint32_t scenery = 0;    // the stage's scenery table

    friend bool operator==(const StageRoutines&, const StageRoutines&) = default;
};

// Substages of `round` (from 1).
Result<std::uint16_t> substage_count(rom::Image image, unsigned round);
// Part 0 of every substage of every round, in order.
Result<std::vector<StageId>> all_substages(rom::Image image);
// Round and substage indices from 0.
Result<StageRoutines> stage_routines(rom::Image image, unsigned round_index, unsigned substage_index);
// The sound command of the part's music.
Result<std::uint8_t> stage_music(rom::Image image, StageId id);
// The music played when the camera locks.
Result<std::uint8_t> camera_lock_music(rom::Image image);

}  // namespace stage::id

template <>
struct fmt::formatter<stage::id::StageId> : fmt::formatter<std::string_view> {
    auto format(const stage::id::StageId& id, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}-{} part {}", id.round, id.substage, id.part);
    }
};
