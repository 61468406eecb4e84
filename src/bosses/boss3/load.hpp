#pragma once

// What the Hydra and its part objects both load from the image: the 14-byte
// piece records, each a sprite or hit box placed relative to the boss.

#include <cstdint>

#include "base/result.hpp"
#include "cart/rom.hpp"

namespace bosses::boss3 {

// The two neck segments that take strikes (a third, $2C53E, is the Hydra's
// own), the mouth, the head and the thrown pieces.
inline constexpr std::uint32_t SEGMENT_RECORDS[] = {0x2C522, 0x2C530};
inline constexpr std::uint32_t MOUTH_RECORD = 0x2C878;
inline constexpr std::uint32_t HEAD_RECORD = 0x2C63C;
inline constexpr std::uint32_t PUPPET_RECORD = 0x2CA50;
// The operand word naming the head's sprite mapping.
inline constexpr std::uint32_t HEAD_MAPPING = 0x2C71A;

struct Record {
    // Offset of the piece from its anchor, pixels.
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    // Tile attribute word: priority, colour line, flips, tile.
    std::uint16_t art = 0;
    std::uint16_t mapping = 0;
    // Damage the piece deals when it touches the player.
    std::uint8_t damage = 0;
    // A per-piece count; the body's is the boss's health less one.
    std::uint8_t extra = 0;

    // The word at +8 (damage, extra), the words at +4, +6 and +10, then the
    // signed word at +12; bytes +0..+3 and +13 are not read.
    static Result<Record> load(rom::Image image, std::uint32_t address);

    friend bool operator==(const Record&, const Record&) = default;
};

}  // namespace bosses::boss3
