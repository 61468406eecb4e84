#pragma once

// The part markers shown on the stage.

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace game::markers {

// A long pointer to the marker words, then a word per round and substage:
// the offset of that substage's words from the pointer.
inline constexpr std::uint32_t MARKER_POINTER = 0x376FA;
inline constexpr std::uint32_t MARKER_OFFSETS = 0x376F8;
inline constexpr std::uint16_t FIRST_MAPPING = 932;
inline constexpr std::size_t MAX_MARKERS = 32;

struct Marker {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t mapping = 0;
    friend bool operator==(const Marker&, const Marker&) = default;
};

struct Markers {
    // The part's marker; a boss part has none.
    static Result<std::optional<Marker>> entry(rom::Image image, stage::id::StageId stage, bool boss_part);
};

}  // namespace game::markers
