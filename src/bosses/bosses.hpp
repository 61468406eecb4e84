#pragma once

// What the roster and the combat state ask of the bosses: the boss parts'
// behaviours, the part's boss record and the boss behaviour of a round.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"
#include "enemies/roster.hpp"

namespace bosses {

// Where a round's boss stands, how much health it has and which 68000
// routine runs it.
struct BossRecord {
    // The round index it was read for.
    std::size_t index = 0;
    // The 16-byte record's address.
    std::size_t address = 0;
    std::uint32_t routine = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t mapping = 0;
    std::uint8_t contact_damage = 0;
    std::uint8_t health_minus_one = 0;
    std::uint16_t word_8 = 0;
    std::uint16_t word_10 = 0;

    friend bool operator==(const BossRecord&, const BossRecord&) = default;
};

// Stores the boss parts' behaviours in the roster (codes 0x78 and 0x7C).
Result<void> register_parts(rom::Image image, enemies::Roster& roster);

// The part's boss record; none for a part that is no boss part. The section
// mode word's message when it cannot be read.
Result<std::optional<BossRecord>> record(rom::Image image, stage::id::StageId stage);

// The boss behaviour of a round index (the round minus one).
Result<enemies::SharedBehavior> fight(rom::Image image, std::uint32_t round_index);

}  // namespace bosses
