#pragma once

#include "support/cart/cartridge.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace support {

// Player tables shaped for movement scenarios: the head sits 48 pixels above
// the feet (54 in the hanging frames, reaching up to the ceiling), and the poses the movement times by their counter
// (jump, wall jump, hang, thrown sequence) have the lengths and speeds that
// let those counters land on the values the movement tests for.
// Registered as "movement".
void movement_tables(Cartridge& cart);

struct MovementTables {
    static std::vector<std::uint8_t> frames(std::uint32_t pose);
    static std::uint8_t speed(std::uint32_t pose);
    static constexpr std::int32_t HEAD_OFFSET = -48;
    static constexpr std::int32_t HANG_HEAD_OFFSET = -54;
    // Frames 64..79, shown by the hanging poses 32..36.
    static bool hanging_frame(std::uint32_t frame) { return frame >= 64 && frame < 80; }
    static constexpr std::array<std::int32_t, 8> CEILING_STEPS = {16, 16, 16, 16, 16, 16, 16, 16};
    static constexpr std::array<std::uint8_t, 8> CEILING_FRAMES = {1, 2, 3, 4, 5, 6, 7, 0};
};

// The image with the movement tables, its CRC forced to the US release.
std::vector<std::uint8_t> movement_image();

// Fills the process's player tables from `movement_image` unless another image
// filled them first; true when the movement tables are the ones in place.
bool load_movement_tables();

}  // namespace support
