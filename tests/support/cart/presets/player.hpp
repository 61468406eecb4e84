#pragma once

#include <cstdint>
#include <vector>

#include "support/cart/cartridge.hpp"

namespace support {

// The hero's animation tables: 76 sequences (poses 0 and 1 share the first,
// which starts right after the pointer table), the ceiling tables, and for
// each of the 202 frames a mapping number and a one-piece sprite mapping
// whose header is the hero's body box and gives the frame's head offset.
// Registered as "player".
void player_animation_tables(Cartridge& cart);

// What the preset writes, for tests to compare with.
struct PlayerAnimationPreset {
    static std::uint16_t offset(std::size_t pose);  // from $235F6
    static std::vector<std::uint8_t> frames(std::size_t pose);
    static std::uint8_t speed(std::size_t pose);
    // The casting poses' speed: half a frame a tick, so that the counter
    // passes through every multiple of $80.
    static constexpr std::uint8_t CAST_SPEED = 0x80;
    // Frame f's mapping number: f + 10, and from frame 192 on f + 28, clear
    // of the weapons' mappings 202 to 216.
    static constexpr std::size_t FIRST_MOVED_FRAME = 192;
    static std::uint16_t mapping(std::size_t frame);
    static std::int32_t head_offset(std::size_t frame);
    // The body box's half width in every frame.
    static constexpr std::uint8_t BODY_HALF_WIDTH = 8;
    static constexpr std::int32_t CEILING_STEPS[8] = {-2, -1, 0, 1, 2, 8, 16, -32768};
    static constexpr std::uint8_t CEILING_FRAMES[8] = {10, 11, 12, 13, 14, 15, 16, 17};
};

}  // namespace support
