#pragma once

// The placed objects of a stage part: 16-byte records, one list per part,
// reached through the per-substage table at $27178.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace stage_objects::records {

inline constexpr std::uint32_t RECORD_LISTS = 0x27178;
inline constexpr std::size_t RECORD_SIZE = 16;
// A record's index is its bit in the part's 32-bit spawned mask.
inline constexpr std::size_t MAX_RECORDS = 32;

struct Record {
    std::uint64_t address = 0;
    // Activation window, stage pixels.
    std::int32_t x0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y0 = 0;
    std::int32_t y1 = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t kind = 0;
    std::uint16_t param = 0;

    friend bool operator==(const Record&, const Record&) = default;
};

// The part's records; none for a boss part or a substage whose table is empty.
Result<std::vector<Record>> stage_records(rom::Image image, stage::id::StageId stage);

}  // namespace stage_objects::records
