#pragma once

// A stage part's spawn records and what combat reads of its section record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "cart/rom.hpp"
#include "cart/stage/id.hpp"

namespace play::spawns {

// Per-object-code tables, indexed by the code (a multiple of 4): the handler
// long, the BCD score word, the contact damage byte and health minus one.
inline constexpr std::uint32_t HANDLERS = 0x12E9A;
inline constexpr std::uint32_t SCORES = 0x68A8;
inline constexpr std::uint32_t CONTACT_DAMAGE = 0x68AA;
inline constexpr std::uint32_t HEALTH = 0x68AB;

// A part holds at most this many records; the next position is the end marker.
inline constexpr std::size_t MAX_SPAWNS = 31;
// The graphics groups before the records: four entries of 8 bytes.
inline constexpr std::uint32_t GROUPS_SIZE = 32;

struct Spawn {
    // The record's address; 0 for adopted children.
    std::size_t address = 0;
    // The object code's 68000 routine.
    std::size_t handler = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Bit 12: activate only on ticks that are multiples of 64; bit 14: sprite
    // priority; bit 15: never activate (the boss and adopted children).
    std::uint16_t flags = 0;
    // A multiple of 4; 0x100 is the boss.
    std::uint16_t code = 0;
    std::uint16_t score = 0;  // four BCD digits
    // Mapping shown for a code without a behaviour; 0 for none.
    std::uint16_t placeholder = 0;
    std::uint8_t contact_damage = 0;
    std::uint8_t health_minus_one = 0;

    friend bool operator==(const Spawn&, const Spawn&) = default;
};

// The section mode word of the part: bit 12 ($1000) marks a boss part.
Result<std::uint16_t> mode_flags(rom::Image image, stage::id::StageId stage);

// The address of the part's object list: four graphics groups, then the
// spawn records from +32.
Result<std::size_t> object_selection(rom::Image image, stage::id::StageId stage);

// The part's spawn records, joined with the per-code tables.
Result<std::vector<Spawn>> spawn_records(rom::Image image, stage::id::StageId stage);

// The mapping the handler routine sets with its first MOVE.W #imm,$A(An)
// within 512 words, when that mapping loads; 0 otherwise.
std::uint16_t placeholder_mapping(rom::Image image, std::size_t handler);

}  // namespace play::spawns
